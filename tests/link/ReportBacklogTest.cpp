#include "link/ReportBacklog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace wq::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// What waits, oldest first, taken out of `backlog`.
std::vector<Bytes> TakeAll(ReportBacklog& backlog) {
  std::vector<Bytes> reports;
  while (!backlog.Empty()) {
    reports.push_back(backlog.TakeOldest().bytes);
  }
  return reports;
}

TEST(ReportBacklog, AReportWithTheNewestButtonsTakesItsPlaceAndAChangeWaitsAfterIt) {
  ReportBacklog backlog;
  const Clock::time_point start = Clock::now();
  const Bytes memoryData{0x21, 0x00, 0x08, 0xF0, 0x00, 0x16};
  backlog.Add(remote::ParseInputReport(Bytes{0x31, 0x00, 0x08, 0x82, 0x82, 0x9C}, start));
  // A, an accelerometer bit beside it
  backlog.Add(remote::ParseInputReport(Bytes{0x30, 0x00, 0x28}, start + std::chrono::milliseconds(1)));
  EXPECT_EQ(backlog.Size(), 1u);
  EXPECT_EQ(backlog.Oldest().arrival, start + std::chrono::milliseconds(1)) << "the newest's arrival";
  backlog.Add(remote::ParseInputReport(memoryData, start));  // same buttons, but memory data: never merged
  backlog.Add(remote::ParseInputReport(Bytes{0x30, 0x00, 0x08}, start));  // nor merged into it
  backlog.Add(remote::ParseInputReport(Bytes{0x30, 0x00, 0x00}, start));  // released
  backlog.Add(remote::ParseInputReport(Bytes{}, start));  // a failed read: no buttons, never merged
  backlog.Add(remote::ParseInputReport(Bytes{}, start));
  backlog.Add(remote::ParseInputReport(Bytes{0x30, 0x00}, start));  // cut short: no buttons either
  backlog.Add(remote::ParseInputReport(Bytes{0x30, 0x00}, start));
  EXPECT_EQ(TakeAll(backlog), (std::vector<Bytes>{{0x30, 0x00, 0x28}, memoryData, {0x30, 0x00, 0x08},
                                                  {0x30, 0x00, 0x00}, {}, {}, {0x30, 0x00}, {0x30, 0x00}}));
}

// A flood of changes: the oldest data reports give way, memory data and the newest report
// never do.
TEST(ReportBacklog, BeyondItsCapacityTheOldestDataReportIsPassedOver) {
  ReportBacklog backlog;
  const Bytes memoryData{0x21, 0x00, 0x00, 0xF0, 0x00, 0x16};
  backlog.Add(remote::ParseInputReport(memoryData, Clock::now()));
  std::vector<Bytes> sent;
  for (int i = 0; i < 20; ++i) {
    sent.push_back({0x30, 0x02, static_cast<std::uint8_t>(i % 2 == 0 ? 0x08 : 0x00)});
    backlog.Add(remote::ParseInputReport(sent.back(), Clock::now()));
    EXPECT_LE(backlog.Size(), ReportBacklog::kCapacity);
  }
  std::vector<Bytes> expected{memoryData};
  expected.insert(expected.end(), sent.end() - (ReportBacklog::kCapacity - 1), sent.end());
  EXPECT_EQ(TakeAll(backlog), expected);

  for (std::size_t i = 0; i <= ReportBacklog::kCapacity; ++i) {
    backlog.Add(remote::ParseInputReport(memoryData, Clock::now()));
  }
  backlog.Add(remote::ParseInputReport(Bytes{0x30, 0x00, 0x00}, Clock::now()));
  const std::vector<Bytes> all = TakeAll(backlog);
  EXPECT_EQ(all.size(), ReportBacklog::kCapacity + 2) << "memory data is never passed over";
  EXPECT_EQ(all.back(), (Bytes{0x30, 0x00, 0x00})) << "nor is the newest report";
}

}  // namespace
}  // namespace wq::link
