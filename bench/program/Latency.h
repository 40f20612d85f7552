#pragma once

#include <chrono>

#include "bench/program/PrivateDisplay.h"

namespace wq::bench {

// The program's chain in this process, on the Qt event loop of a QApplication on the
// private display: the main window's logic (TMainForm1) activated over the simulated Remote,
// A assigned to the Enter key, the XTest sink. Times `reports` presses of A from the Remote
// making the report available to a separate X client receiving the key press, each after
// an idle gap, and as many X round trips alone (one XTest key press from an idle connection
// after the same gap), interleaved. The program's time is also split at the reader thread's
// wake-up and at the button handler's start, noted through thin wrappers around the
// simulated Remote's read handle and the handler. Prints the figures; false when the chain
// did not work.
bool BenchLatency(const PrivateDisplay& display, int reports, std::chrono::milliseconds gap);

}  // namespace wq::bench
