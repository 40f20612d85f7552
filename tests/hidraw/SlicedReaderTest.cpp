#include "platform/hidraw/SlicedReader.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/hidraw/Fixtures.h"

namespace wq::platform {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Longer than any test runs: a wait given this slice ends only by what the test does.
constexpr std::chrono::milliseconds kForever = 1h;

UniqueFd MakeWake() { return UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

// A reader over a stand-in for the node, whose device end the test plays.
class ReaderOnStandIn : public testing::Test {
 protected:
  test::NodeStandIn node_;
  SlicedReader reader_{node_.Open(), MakeWake()};
  std::array<std::uint8_t, 22> buffer_{};
};

TEST_F(ReaderOnStandIn, AReadCompletesWithTheReportCutToTheBuffer) {
  ASSERT_TRUE(reader_.StartRead(buffer_));
  EXPECT_FALSE(reader_.WaitForRead(0ms));  // nothing yet: the slice runs out
  EXPECT_FALSE(reader_.WaitForRead(0ms));
  node_.Send({0x30, 0x00, 0x08});
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);
  EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + 4), (Bytes{0x30, 0x00, 0x08, 0x00}));
  EXPECT_TRUE(reader_.WaitForRead(0ms));  // no read outstanding

  // The next read goes into the buffer it is given; a longer report is cut to it.
  node_.Send({0x31, 0x40, 0x20, 0x86, 0x8A, 0xA5});
  std::array<std::uint8_t, 4> shorter{};
  ASSERT_TRUE(reader_.StartRead(shorter));
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 4u);
  EXPECT_EQ(Bytes(shorter.begin(), shorter.end()), (Bytes{0x31, 0x40, 0x20, 0x86}));
}

TEST_F(ReaderOnStandIn, NoReadStartsIntoAnEmptyBuffer) {
  node_.Send({0x30, 0x00, 0x00});
  EXPECT_FALSE(reader_.StartRead({}));
  EXPECT_TRUE(reader_.WaitForRead(kForever));  // nothing was started, so nothing is waited for
  EXPECT_EQ(reader_.ReadResult(), 0u);
}

TEST_F(ReaderOnStandIn, ACancelledReadIsForgottenAndTheNextOneReadsAfresh) {
  ASSERT_TRUE(reader_.StartRead(buffer_));
  EXPECT_FALSE(reader_.WaitForRead(0ms));
  reader_.CancelRead();
  EXPECT_EQ(reader_.ReadResult(), 0u);
  // A report that comes after the cancel waits for the next read.
  node_.Send({0x30, 0x10, 0x00});
  ASSERT_TRUE(reader_.StartRead(buffer_));
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);
  EXPECT_EQ(buffer_[1], 0x10);
}

TEST_F(ReaderOnStandIn, ADeviceGoneCompletesTheReadWithNothingAndNoFurtherReadStarts) {
  // What came before the hang-up is still read.
  node_.Send({0x30, 0x00, 0x80});
  node_.Unplug();
  ASSERT_TRUE(reader_.StartRead(buffer_));
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);

  ASSERT_TRUE(reader_.StartRead(buffer_));
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 0u);
  EXPECT_FALSE(reader_.StartRead(buffer_));
}

TEST_F(ReaderOnStandIn, AWakeBeforeTheWaitEndsItAtOnceAndTheReadGoesOn) {
  ASSERT_TRUE(reader_.StartRead(buffer_));
  reader_.Wake();
  EXPECT_FALSE(reader_.WaitForRead(kForever));
  node_.Send({0x30, 0x02, 0x00});
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);

  // A Wake while no read is outstanding ends the wait of the next one.
  reader_.Wake();
  ASSERT_TRUE(reader_.StartRead(buffer_));
  EXPECT_FALSE(reader_.WaitForRead(kForever));
}

TEST_F(ReaderOnStandIn, AWakeWithAReportWaitingStillDeliversIt) {
  node_.Send({0x30, 0x00, 0x04});
  ASSERT_TRUE(reader_.StartRead(buffer_));
  reader_.Wake();
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);
  EXPECT_EQ(buffer_[2], 0x04);
}

TEST_F(ReaderOnStandIn, AWakeFromAnotherThreadEndsALongWait) {
  ASSERT_TRUE(reader_.StartRead(buffer_));
  std::atomic<bool> waiting = false;
  bool completed = true;
  std::thread readerThread([&] {
    waiting = true;
    completed = reader_.WaitForRead(kForever);
  });
  while (!waiting) {
    std::this_thread::yield();
  }
  reader_.Wake();  // during the wait, or just before it: either ends it
  readerThread.join();
  EXPECT_FALSE(completed);

  node_.Send({0x30, 0x01, 0x00});
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);
}

void Ignore(int) {}

// A signal that interrupts the wait is no failure: the wait ends without the read, which goes
// on. The signal is sent until the wait has ended, as one sent just before it would be
// handled before the wait begins.
TEST_F(ReaderOnStandIn, ASignalEndsTheWaitButNotTheRead) {
  struct sigaction ignore {};
  ignore.sa_handler = Ignore;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &before), 0);

  ASSERT_TRUE(reader_.StartRead(buffer_));
  std::atomic<bool> ended = false;
  bool completed = true;
  std::thread readerThread([&] {
    completed = reader_.WaitForRead(kForever);
    ended = true;
  });
  while (!ended) {
    ::pthread_kill(readerThread.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(1ms);
  }
  readerThread.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_FALSE(completed);

  node_.Send({0x30, 0x00, 0x10});
  EXPECT_TRUE(reader_.WaitForRead(kForever));
  EXPECT_EQ(reader_.ReadResult(), 3u);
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
  ASSERT_TRUE(reader.StartRead(buffer));
  EXPECT_TRUE(reader.WaitForRead(kForever));
  EXPECT_EQ(reader.ReadResult(), 3u);

  writeEnd.Reset();
  ASSERT_TRUE(reader.StartRead(buffer));
  EXPECT_TRUE(reader.WaitForRead(kForever));
  EXPECT_EQ(reader.ReadResult(), 0u);
  EXPECT_FALSE(reader.StartRead(buffer));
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
}  // namespace wq::platform
