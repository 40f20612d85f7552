#include "link/ReportBacklog.h"

#include <algorithm>
#include <utility>

namespace wq::link {
namespace {

// Whether `report` stands for the buttons held when it was read, and so may take the place
// of another such report or give way to a newer one. Memory data and status reports do not:
// each is handed over.
bool IsDataReport(const remote::InputReport& report) {
  return !report.Is(remote::InputReportId::ReadMemory) && !report.Is(remote::InputReportId::StatusReport);
}

// Reports without buttons (a failed read) never match anything.
bool SameButtons(const remote::InputReport& a, const remote::InputReport& b) {
  return a.buttons && b.buttons && *a.buttons == *b.buttons;
}

}  // namespace

void ReportBacklog::Add(remote::InputReport report) {
  if (!reports_.empty()) {
    remote::InputReport& newest = reports_.back();
    if (IsDataReport(newest) && IsDataReport(report) && SameButtons(newest, report)) {
      newest = std::move(report);
      return;
    }
  }
  reports_.push_back(std::move(report));
  if (reports_.size() > kCapacity) {
    // The newest is never passed over, even when all before it are memory data.
    const auto newest = reports_.end() - 1;
    const auto oldest = std::find_if(reports_.begin(), newest, IsDataReport);
    if (oldest != newest) {
      reports_.erase(oldest);
    }
  }
}

remote::InputReport ReportBacklog::TakeOldest() {
  remote::InputReport oldest = std::move(reports_.front());
  reports_.pop_front();
  return oldest;
}

}  // namespace wq::link
