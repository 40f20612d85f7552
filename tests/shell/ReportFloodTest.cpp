// A flood of reports: the cross key held while A toggles with every report, then everything
// released, at rates up to a report a millisecond. While a click pauses the UI thread the
// Remote goes on reporting; whatever the rate, once the last report is in, the buttons are
// that report's: the cursor stops, nothing clicks any more, and every click was released.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/MainFormFixture.h"

namespace wq::shell::test {
namespace {

using std::chrono::milliseconds;

// Reports in the flood before the release: at a report a millisecond, several times what
// the driver's buffer holds.
constexpr int kFloodReports = 200;

// The Remote's side, on a clock of the test's own: the reports `gapMs` apart, the clock moving
// only while the program pauses or waits for the next report. Back to back (gap 0), a pause
// lets in as many reports as the driver's buffer holds.
class PacedRemote {
 public:
  PacedRemote(SimHidDevice& device, std::vector<Bytes> reports, int gapMs)
      : device_(device), reports_(std::move(reports)), gapMs_(gapMs) {}

  bool Done() const { return next_ == reports_.size(); }

  // The program paused for `ms`: the reports due meanwhile arrive.
  void Pass(std::uint32_t ms) {
    if (gapMs_ == 0) {
      Arrive(SimHidDevice::kInputBufferReports);
      return;
    }
    now_ += ms;
    while (!Done() && static_cast<long long>(next_) * gapMs_ <= now_) {
      Arrive(1);
    }
  }

  // The program waits: the clock goes on to the next report, which arrives.
  void NextReport() {
    now_ = static_cast<long long>(next_) * gapMs_;
    Arrive(1);
  }

 private:
  void Arrive(std::size_t count) {
    for (; count > 0 && !Done(); --count) {
      device_.Deliver(reports_[next_++]);
    }
  }

  SimHidDevice& device_;
  const std::vector<Bytes> reports_;
  const int gapMs_;
  std::size_t next_ = 0;
  long long now_ = 0;
};

struct FloodCase {
  const char* name;
  int gapMs;  // between two reports; 0: back to back
};

class ReportFlood : public MainFormTest, public testing::WithParamInterface<FloodCase> {
 protected:
  enum class Reader { HandsOver, WaitsForAReport, Stuck };

  // Waits until the reader hands a report over or has read every report and waits for the
  // next.
  Reader AwaitReader() const {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < bound) {
      if (ui.PendingSynchronize() > 0) {
        return Reader::HandsOver;
      }
      if (remote->ReadersWaitingForAReport() > 0) {
        return Reader::WaitsForAReport;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return Reader::Stuck;
  }

  std::size_t Count(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(sink.events.begin(), sink.events.end(),
                                                  [&](const std::string& event) { return event.starts_with(prefix); }));
  }
};

TEST_P(ReportFlood, AfterTheLastReportNothingMovesOrClicksAndEveryClickIsReleased) {
  StartUp();  // the Mouse Style preset: motion sensor off, the cross key moves the cursor, A clicks
  form->Button1Click();
  ASSERT_TRUE(Link().Running());
  sink.events.clear();

  // Right held throughout, A pressed in every other report; then everything released.
  std::vector<Bytes> reports;
  for (int i = 0; i < kFloodReports; ++i) {
    reports.push_back({0x30, 0x02, static_cast<std::uint8_t>(i % 2 == 0 ? 0x08 : 0x00)});
  }
  reports.push_back({0x30, 0x00, 0x00});
  PacedRemote paced(*remote, std::move(reports), GetParam().gapMs);
  sink.onSleep = [&](std::uint32_t ms) { paced.Pass(ms); };

  // One hand-off at a time, as the event loop serves them.
  for (;;) {
    const Reader reader = AwaitReader();
    ASSERT_NE(reader, Reader::Stuck) << "the reader neither hands over nor waits for a report";
    if (reader == Reader::HandsOver) {
      ui.CheckSynchronize(milliseconds(0));
    } else if (!paced.Done()) {
      paced.NextReport();
    } else {
      break;
    }
  }
  sink.onSleep = nullptr;

  EXPECT_EQ(remote->DroppedReports(), 0) << "reports lost in the driver's buffer";
  EXPECT_EQ(Link().Decoded().Report.buttons, 0x0000) << "the buttons of the last report";
  EXPECT_GT(Count("left down"), 0u) << "A clicked during the flood";
  EXPECT_EQ(Count("left down"), Count("left up"));
  const auto atLast = static_cast<std::ptrdiff_t>(sink.events.size());
  ui.AdvanceBy(milliseconds(100));  // ten ticks of the cross key's timer
  EXPECT_EQ(Texts(sink.events.begin() + atLast, sink.events.end()), Texts{})
      << "no cursor move, click or key after the last report";
}

INSTANTIATE_TEST_SUITE_P(Rates, ReportFlood,
                         testing::Values(FloodCase{"BackToBack", 0}, FloodCase{"EveryMillisecond", 1},
                                         FloodCase{"Every5Milliseconds", 5}, FloodCase{"Every20Milliseconds", 20}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace wq::shell::test
