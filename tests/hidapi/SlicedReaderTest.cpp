#include "platform/hidapi/SlicedReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <deque>
#include <memory>
#include <vector>

namespace wq::platform {
namespace {

using namespace std::chrono_literals;

// The read call's answers, one per call: a byte count (the bytes 0xA0, 0xA1, ... are put
// in the buffer), 0 for nothing yet, or -1 with an errno.
struct Answer {
  int result;
  int error = 0;
};

struct Script {
  std::deque<Answer> answers;
  std::vector<int> slices;  // the milliseconds each call was given
};

SlicedReader MakeReader(const std::shared_ptr<Script>& script) {
  return SlicedReader([script](std::span<std::uint8_t> buffer, int milliseconds) {
    script->slices.push_back(milliseconds);
    const Answer answer = script->answers.front();
    script->answers.pop_front();
    for (int i = 0; i < answer.result; ++i) {
      buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
    }
    errno = answer.error;
    return answer.result;
  });
}

TEST(SlicedReader, WaitsInSlicesUntilAReportCompletesTheRead) {
  const auto script = std::make_shared<Script>();
  script->answers = {{0}, {-1, EINTR}, {0}, {3}};
  SlicedReader reader = MakeReader(script);
  std::array<std::uint8_t, 22> buffer{};

  ASSERT_TRUE(reader.StartRead(buffer));
  EXPECT_FALSE(reader.WaitForRead(100ms));
  EXPECT_FALSE(reader.WaitForRead(100ms));  // a signal is no failure
  EXPECT_FALSE(reader.WaitForRead(100ms));
  EXPECT_TRUE(reader.WaitForRead(100ms));
  EXPECT_EQ(reader.ReadResult(), 3u);
  EXPECT_EQ(buffer[0], 0xA0);
  EXPECT_EQ(buffer[2], 0xA2);
  EXPECT_EQ(buffer[3], 0x00);
  EXPECT_EQ(script->slices, (std::vector<int>{100, 100, 100, 100}));

  // The next read goes into the buffer it is given.
  script->answers = {{2}};
  std::array<std::uint8_t, 4> second{};
  ASSERT_TRUE(reader.StartRead(second));
  EXPECT_TRUE(reader.WaitForRead(100ms));
  EXPECT_EQ(reader.ReadResult(), 2u);
  EXPECT_EQ(second[1], 0xA1);
}

TEST(SlicedReader, AFailedReadCompletesWithNothingAndNoFurtherReadStarts) {
  for (const int error : {0, EIO, ENODEV}) {  // 0: hidapi's hang-up answer leaves errno alone
    const auto script = std::make_shared<Script>();
    script->answers = {{0}, {-1, error}};
    SlicedReader reader = MakeReader(script);
    std::array<std::uint8_t, 22> buffer{};

    ASSERT_TRUE(reader.StartRead(buffer));
    EXPECT_FALSE(reader.WaitForRead(100ms));
    EXPECT_TRUE(reader.WaitForRead(100ms)) << error;
    EXPECT_EQ(reader.ReadResult(), 0u);
    EXPECT_FALSE(reader.StartRead(buffer)) << error;
    EXPECT_EQ(script->slices.size(), 2u);
  }
}

TEST(SlicedReader, NoReadStartsIntoAnEmptyBuffer) {
  const auto script = std::make_shared<Script>();
  SlicedReader reader = MakeReader(script);
  EXPECT_FALSE(reader.StartRead({}));
  EXPECT_TRUE(script->slices.empty());
}

TEST(SlicedReader, ACancelledReadIsForgottenAndTheNextOneReadsAfresh) {
  const auto script = std::make_shared<Script>();
  script->answers = {{0}, {5}};
  SlicedReader reader = MakeReader(script);
  std::array<std::uint8_t, 22> buffer{};

  ASSERT_TRUE(reader.StartRead(buffer));
  EXPECT_FALSE(reader.WaitForRead(100ms));
  reader.CancelRead();
  EXPECT_EQ(reader.ReadResult(), 0u);
  ASSERT_TRUE(reader.StartRead(buffer));
  EXPECT_TRUE(reader.WaitForRead(100ms));
  EXPECT_EQ(reader.ReadResult(), 5u);
}

TEST(SlicedReader, SlicesOutsideWhatPollTakesAreClamped) {
  const auto script = std::make_shared<Script>();
  script->answers = {{0}, {0}};
  SlicedReader reader = MakeReader(script);
  std::array<std::uint8_t, 22> buffer{};
  ASSERT_TRUE(reader.StartRead(buffer));
  reader.WaitForRead(-5ms);
  reader.WaitForRead(std::chrono::milliseconds(std::int64_t{1} << 40));
  EXPECT_EQ(script->slices, (std::vector<int>{0, INT_MAX}));
}

}  // namespace
}  // namespace wq::platform
