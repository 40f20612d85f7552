#include "link/ReportBacklog.h"

#include <algorithm>

#include "link/WaitingReports.h"

namespace wq::link {
namespace {

// Whether `report` stands for the buttons held when it was read, and so may take the place
// of another such report or give way to a newer one.
bool IsDataReport(std::span<const std::uint8_t> report) { return !IsMemoryData(report); }

}  // namespace

void ReportBacklog::Add(std::span<const std::uint8_t> report, std::chrono::steady_clock::time_point arrival) {
  if (!reports_.empty()) {
    Report& newest = reports_.back();
    if (IsDataReport(newest.bytes) && IsDataReport(report) && SameButtons(newest.bytes, report)) {
      newest.bytes.assign(report.begin(), report.end());
      newest.arrival = arrival;
      return;
    }
  }
  reports_.push_back({{report.begin(), report.end()}, arrival});
  if (reports_.size() > kCapacity) {
    // The newest is never passed over, even when all before it are memory data.
    const auto newest = reports_.end() - 1;
    const auto oldest = std::find_if(reports_.begin(), newest,
                                     [](const Report& waiting) { return IsDataReport(waiting.bytes); });
    if (oldest != newest) {
      reports_.erase(oldest);
    }
  }
}

}  // namespace wq::link
