#pragma once

#include <cstddef>
#include <deque>

#include "remote/InputReport.h"

namespace wq::link {

// The reports a reader has read but not handed over yet, oldest first. The reader reads
// every report waiting before it hands one over: the driver's buffer keeps 64 reports and,
// once full, drops the newest (hidraw does), so reports left there while hand-offs run
// (a click pauses 50 ms) would lose the end of a flood, a release among it.
//
// A data report with the same buttons as the newest one waiting takes its place; a change
// of buttons waits after it, and so do memory data, status reports and acknowledgements,
// which nothing takes the place of. At most kCapacity reports wait: a report beyond that
// passes over the oldest data report waiting. So a change is lost only when more changes
// come than the link can act on, the link stays within kCapacity hand-offs of the Remote,
// and the newest report always goes over: after the last report the buttons are that
// report's.
class ReportBacklog {
 public:
  // More changes than a hand on the Remote makes while the link acts on them (a click's
  // hand-off takes 50 ms): only a flood fills it.
  static constexpr std::size_t kCapacity = 8;

  // `report` waits to go over.
  void Add(remote::InputReport report);

  bool Empty() const { return reports_.empty(); }
  std::size_t Size() const { return reports_.size(); }
  // The report to go over next, and taking it out. Not for an empty backlog.
  const remote::InputReport& Oldest() const { return reports_.front(); }
  remote::InputReport TakeOldest();

 private:
  std::deque<remote::InputReport> reports_;
};

}  // namespace wq::link
