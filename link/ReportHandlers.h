#pragma once

#include "link/InputReportDecoder.h"

namespace wq::link {

// What the link hands its decoded reports to: the button and cross-key handlers of the
// main window. UI thread only.
class ReportHandlers {
 public:
  virtual ~ReportHandlers() = default;
  // Once per decoded report, while the reader thread waits.
  virtual void HandleButtons(const DecodedState& decoded) = 0;
  // On every Timer1 tick, with the state of the latest report, however old.
  virtual void HandleCrossKey(const DecodedState& decoded) = 0;
};

}  // namespace wq::link
