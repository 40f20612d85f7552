#pragma once

#include <string>

namespace wq::link {

// What the link hands its decoded reports to: the button and cross-key handlers of the
// main window. UI thread only.
class ReportHandlers {
 public:
  virtual ~ReportHandlers() = default;
  // Once per decoded report, while the reader thread waits.
  virtual void HandleButtons(const std::string& reportIdText, const std::string& buttonText) = 0;
  // On every Timer1 tick, with the texts of the latest report, however old.
  virtual void HandleCrossKey(const std::string& reportIdText, const std::string& buttonText) = 0;
};

}  // namespace wq::link
