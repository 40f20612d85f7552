#include "platform/hidraw/SlicedReader.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/hidraw/Fixtures.h"

namespace wq::platform::hidraw {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Longer than any test runs: a wait given this slice ends only by what the test does.
constexpr std::chrono::milliseconds kForever = 1h;

UniqueFd MakeWake() { return UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

// Outcomes written short for the tables below.
HidRead Got(std::size_t length) { return {HidRead::Outcome::Report, length}; }
const HidRead kNothing{};
const HidRead kFailed{HidRead::Outcome::Failed};

MATCHER_P(Is, expected, "") { return arg.outcome == expected.outcome && arg.length == expected.length; }

// A reader over a stand-in for the node, whose device end the test plays.
class ReaderOnStandIn : public testing::Test {
 protected:
  HidRead Read(std::chrono::milliseconds timeout) { return reader_.Read(buffer_, timeout); }

  test::NodeStandIn node_;
  SlicedReader reader_{node_.Open(), MakeWake()};
  std::array<std::uint8_t, 22> buffer_{};
};

TEST_F(ReaderOnStandIn, AReadGivesTheReportCutToTheBuffer) {
  EXPECT_THAT(Read(0ms), Is(kNothing));  // nothing yet: the time runs out
  node_.Send({0x30, 0x00, 0x08});
  EXPECT_THAT(Read(kForever), Is(Got(3)));
  EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + 4), (Bytes{0x30, 0x00, 0x08, 0x00}));
  EXPECT_THAT(Read(0ms), Is(kNothing)) << "each report is read once";

  // The next read goes into the buffer it is given; a longer report is cut to it.
  node_.Send({0x31, 0x40, 0x20, 0x86, 0x8A, 0xA5});
  std::array<std::uint8_t, 4> shorter{};
  EXPECT_THAT(reader_.Read(shorter, kForever), Is(Got(4)));
  EXPECT_EQ(Bytes(shorter.begin(), shorter.end()), (Bytes{0x31, 0x40, 0x20, 0x86}));
  // Into an empty buffer nothing can be read.
  node_.Send({0x30, 0x00, 0x00});
  EXPECT_THAT(reader_.Read({}, kForever), Is(kFailed));
}

TEST_F(ReaderOnStandIn, ADeviceGoneFailsTheReadAndEveryOneAfterIt) {
  // What came before the hang-up is still read.
  node_.Send({0x30, 0x00, 0x80});
  node_.Unplug();
  EXPECT_THAT(Read(kForever), Is(Got(3)));
  EXPECT_THAT(Read(kForever), Is(kFailed));
  EXPECT_THAT(Read(0ms), Is(kFailed));
}

TEST_F(ReaderOnStandIn, AWakeBeforeTheWaitEndsItAtOnceAndTheNextReadGoesOn) {
  reader_.Wake();
  EXPECT_THAT(Read(kForever), Is(kNothing));
  node_.Send({0x30, 0x02, 0x00});
  EXPECT_THAT(Read(kForever), Is(Got(3)));
  // Several Wakes end one wait.
  reader_.Wake();
  reader_.Wake();
  EXPECT_THAT(Read(kForever), Is(kNothing));
  node_.Send({0x30, 0x02, 0x00});
  EXPECT_THAT(Read(kForever), Is(Got(3)));
}

TEST_F(ReaderOnStandIn, AWakeWithAReportWaitingStillDeliversIt) {
  node_.Send({0x30, 0x00, 0x04});
  reader_.Wake();
  EXPECT_THAT(Read(kForever), Is(Got(3)));
  EXPECT_EQ(buffer_[2], 0x04);
}

TEST_F(ReaderOnStandIn, AWakeFromAnotherThreadEndsALongWait) {
  std::atomic<bool> waiting = false;
  HidRead read = Got(99);
  std::thread readerThread([&] {
    waiting = true;
    read = Read(kForever);
  });
  while (!waiting) {
    std::this_thread::yield();
  }
  reader_.Wake();  // during the wait, or just before it: either ends it
  readerThread.join();
  EXPECT_THAT(read, Is(kNothing));

  node_.Send({0x30, 0x01, 0x00});
  EXPECT_THAT(Read(kForever), Is(Got(3)));
}

void Ignore(int) {}

// A signal that interrupts the wait is no failure: the wait ends without a report, and the
// next read goes on. The signal is sent until the wait has ended, as one sent just before it
// would be handled before the wait begins.
TEST_F(ReaderOnStandIn, ASignalEndsTheWaitButNotTheReads) {
  struct sigaction ignore {};
  ignore.sa_handler = Ignore;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &before), 0);

  std::atomic<bool> ended = false;
  HidRead read = Got(99);
  std::thread readerThread([&] {
    read = Read(kForever);
    ended = true;
  });
  while (!ended) {
    ::pthread_kill(readerThread.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(1ms);
  }
  readerThread.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_THAT(read, Is(kNothing));

  node_.Send({0x30, 0x00, 0x10});
  EXPECT_THAT(Read(kForever), Is(Got(3)));
}

// A FIFO stands in for the node as well: its reads are not kept apart, but its hang-up is
// a plain POLLHUP without a report.
TEST(SlicedReader, AFifoWhoseWriterWentAwayFailsTheRead) {
  test::TempDir dir;
  const std::string fifo = (dir.Path() / "hidraw0").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  UniqueFd readEnd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(readEnd);
  UniqueFd writeEnd(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(writeEnd);
  SlicedReader reader(std::move(readEnd), MakeWake());
  std::array<std::uint8_t, 22> buffer{};

  const std::uint8_t report[] = {0x30, 0x00, 0x08};
  ASSERT_EQ(::write(writeEnd.Get(), report, sizeof report), 3);
  EXPECT_THAT(reader.Read(buffer, kForever), Is(Got(3)));

  writeEnd.Reset();
  EXPECT_THAT(reader.Read(buffer, kForever), Is(kFailed));
  EXPECT_THAT(reader.Read(buffer, 0ms), Is(kFailed));
}

TEST(PollMilliseconds, ClampsTheSliceToWhatPollTakes) {
  const std::pair<std::chrono::milliseconds, int> cases[] = {
      {-5ms, 0},
      {0ms, 0},
      {100ms, 100},
      {std::chrono::milliseconds(INT_MAX), INT_MAX},
      {std::chrono::milliseconds(std::int64_t{INT_MAX} + 1), INT_MAX},
      {std::chrono::milliseconds(std::int64_t{1} << 40), INT_MAX},
  };
  for (const auto& [slice, milliseconds] : cases) {
    EXPECT_EQ(PollMilliseconds(slice), milliseconds) << slice.count();
  }
}

}  // namespace
}  // namespace wq::platform::hidraw
