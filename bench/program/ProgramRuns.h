#pragma once

#include <chrono>
#include <filesystem>

#include "bench/program/PrivateDisplay.h"

namespace wq::bench {

// The main window's caption, by which the benchmark knows it.
inline constexpr const char* kMainWindowTitle = "Wii-Quibo: Mouse&Keyboard";

// Starts the simulated program `starts` times, each from a copy in a temporary folder (its
// own settings file), and prints the time from the start of the process to its main window
// mapped. Returns false when a start failed (the window never came).
bool BenchStartup(const PrivateDisplay& display, const std::filesystem::path& program, int starts);

// Runs the simulated program once: its resident memory with the window shown, then activated
// through its button while a replay plays presses of A and the cross key for `replay`.
bool BenchMemory(const PrivateDisplay& display, const std::filesystem::path& program, std::chrono::seconds replay);

// Runs the simulated program with the motion sensor on, activated through its button, for
// `span`, and prints its resident memory after each minute and the growth from the first
// minute on.
bool BenchLongRun(const PrivateDisplay& display, const std::filesystem::path& program, std::chrono::minutes span);

}  // namespace wq::bench
