#include "link/InputReportDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wq::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

DecodedState Decode(const Bytes& bytes, DecodedState state = {}) {
  DecodeReport(state, remote::ParseInputReport(bytes, {}));
  return state;
}

struct Case {
  const char* name;
  Bytes report;
  std::optional<remote::CoreButtons> buttons;
  std::int32_t accelX;  // expected, starting from offsets 11 and 22
  std::int32_t accelY;
  bool delivered;
};

class DecodeReportTest : public testing::TestWithParam<Case> {};

TEST_P(DecodeReportTest, DecodesTheState) {
  const Case& c = GetParam();
  DecodedState before;
  before.AccelX = 11;
  before.AccelY = 22;
  const DecodedState state = Decode(c.report, before);
  EXPECT_EQ(state.Report.bytes, c.report);
  EXPECT_EQ(state.Report.buttons, c.buttons);
  EXPECT_EQ(state.AccelX, c.accelX);
  EXPECT_EQ(state.AccelY, c.accelY);
  EXPECT_EQ(state.AccelDelivered, c.delivered);
  EXPECT_EQ(DeliversMotionOffsets(state.Report), c.delivered);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeReportTest,
    testing::Values(
        Case{"WorkedExample", {0x31, 0x00, 0x08, 0x85, 0x7B, 0x9D}, 0x0008, 3, -7, true},
        Case{"ButtonsOnlyKeepsOffsets", {0x30, 0x00, 0x08}, 0x0008, 11, 22, false},
        Case{"AAndBTogether", {0x30, 0x00, 0x0C}, 0x000C, 11, 22, false},
        Case{"Centre", {0x31, 0x00, 0x00, 130, 130, 0x9A}, 0x0000, 0, 0, true},
        Case{"Extremes", {0x31, 0x00, 0x00, 0x00, 0xFF, 0x9A}, 0x0000, -130, 125, true},
        Case{"Report33AsReport31", {0x33, 0x10, 0x80, 0x85, 0x7B, 0x9D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
             0x1080, 3, -7, true},
        // The other reports with an accelerometer leave the offsets as they were.
        Case{"Report35KeepsOffsets", {0x35, 0x00, 0x08, 0x85, 0x7B, 0x9D, 0, 0, 0, 0, 0}, 0x0008, 11, 22, false},
        Case{"Report37KeepsOffsets", {0x37, 0x00, 0x00, 0x85, 0x7B, 0x9D, 0, 0, 0, 0, 0}, 0x0000, 11, 22, false},
        // A real capture with no button held: the accelerometer's low bits sit in the
        // button bytes and are no buttons.
        Case{"RealCaptureNoButton", {0x31, 0x40, 0x20, 0x86, 0x8A, 0xA5}, 0x0000, 4, 8, true},
        Case{"AWithAccelBits60", {0x31, 0x60, 0x68, 0x82, 0x82, 0x9A}, 0x0008, 0, 0, true},
        Case{"UpWithAccelBits", {0x31, 0x68, 0x00, 0x82, 0x82, 0x9A}, 0x0800, 0, 0, true},
        Case{"HomeKeepsItsBit", {0x30, 0x00, 0x80}, 0x0080, 11, 22, false},
        // A read that ends right after the Y byte delivers both offsets; reads that did
        // not deliver both accelerometer bytes leave the offsets alone.
        Case{"Report31EndingAfterY", {0x31, 0x00, 0x08, 0x85, 0x7B}, 0x0008, 3, -7, true},
        Case{"ShortReport31", {0x31, 0x00, 0x08, 0x85}, 0x0008, 11, 22, false},
        Case{"ReportIdOnly", {0x31}, std::nullopt, 11, 22, false},
        Case{"OneButtonByte", {0x30, 0x08}, std::nullopt, 11, 22, false},
        // Extension bytes are no buttons.
        Case{"ExtensionOnly", {0x3D, 0x00, 0x08, 0, 0, 0, 0, 0}, std::nullopt, 11, 22, false},
        Case{"FailedRead", {}, std::nullopt, 11, 22, false}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(DecodeReport, TheButtonsBeforeAreKeptForThePressThatFollows) {
  DecodedState state = Decode({0x31, 0x08, 0x00, 0x90, 0x70, 0x9A});
  EXPECT_EQ(state.PreviousButtons, std::nullopt) << "nothing before the first report";
  state = Decode({0x30, 0x00, 0x04}, state);
  EXPECT_EQ(state.PreviousButtons, 0x0800);
  EXPECT_EQ(state.Report.buttons, 0x0004);
  EXPECT_EQ(state.AccelX, 0x90 - 130) << "a report without offsets keeps those before";
  EXPECT_EQ(state.AccelY, 0x70 - 130);
  EXPECT_FALSE(state.AccelDelivered);
  state = Decode({}, state);
  EXPECT_EQ(state.PreviousButtons, 0x0004);
  EXPECT_FALSE(state.Report.id) << "a failed read has no report ID";
  state = Decode({0x30, 0x00, 0x04}, state);
  EXPECT_EQ(state.PreviousButtons, std::nullopt) << "after a failed read the press is new";
}

// After a status report the Remote answers the mode set again with its state: a report with
// the buttons of the one before is that, any other is input.
TEST(DecodeReport, ARepeatAfterAStatusReportIsMarked) {
  struct Step {
    Bytes report;
    bool followsStatus;
    bool repeats;
  };
  const std::vector<Step> steps = {
      {{0x30, 0x00, 0x08}, false, false},  // A pressed
      {{0x30, 0x00, 0x08}, true, true},    // the same after a status
      {{0x30, 0x00, 0x08}, false, false},  // the same without one
      {{0x31, 0x00, 0x28, 0x80, 0x80, 0x80}, true, true},  // accelerometer bits are no buttons
      {{0x30, 0x00, 0x0C}, true, false},   // B added meanwhile
      {{}, true, false},                   // a failed read
      {{0x30, 0x00, 0x0C}, true, false},   // nothing to repeat after it
  };
  DecodedState state;
  for (const Step& step : steps) {
    DecodeReport(state, remote::ParseInputReport(step.report, {}), step.followsStatus);
    EXPECT_EQ(state.RepeatsAfterStatus, step.repeats) << testing::PrintToString(step.report);
  }
}

}  // namespace
}  // namespace wq::link
