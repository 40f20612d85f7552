#include "link/InputReportDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wq::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

DecodedState Decode(const Bytes& bytes, DecodedState state = {}) {
  DecodeReport(state, bytes, bytes.size());
  return state;
}

TEST(ReportText, WorkedExample) {
  const Bytes report = {0x31, 0x00, 0x08, 0x85, 0x7B, 0x9D};
  EXPECT_EQ(ReportText(report, report.size()), "31 0008857B9D");
  EXPECT_EQ(ReportText(report, 3), "31 0008");
  EXPECT_EQ(ReportText(report, 0), "31 ");
  EXPECT_EQ(ReportText(Bytes{0x0A, 0x0A}, 2), "0A 0A");
}

struct Case {
  const char* name;
  Bytes report;
  std::string reportId;
  std::string buttons;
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
  EXPECT_EQ(state.ReportIdText, c.reportId);
  EXPECT_EQ(state.ButtonText, c.buttons);
  EXPECT_EQ(state.AccelX, c.accelX);
  EXPECT_EQ(state.AccelY, c.accelY);
  EXPECT_EQ(state.AccelDelivered, c.delivered);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeReportTest,
    testing::Values(
        Case{"WorkedExample", {0x31, 0x00, 0x08, 0x85, 0x7B, 0x9D}, "31", "0008", 3, -7, true},
        Case{"ButtonsOnlyKeepsOffsets", {0x30, 0x00, 0x08}, "30", "0008", 11, 22, false},
        Case{"Minus", {0x30, 0x00, 0x10}, "30", "0010", 11, 22, false},
        Case{"LeadingZero", {0x30, 0x00, 0x04}, "30", "0004", 11, 22, false},
        Case{"AAndBTogether", {0x30, 0x00, 0x0C}, "30", "000C", 11, 22, false},
        Case{"Centre", {0x31, 0x00, 0x00, 130, 130, 0x9A}, "31", "0000", 0, 0, true},
        Case{"Extremes", {0x31, 0x00, 0x00, 0x00, 0xFF, 0x9A}, "31", "0000", -130, 125, true},
        Case{"Report33AsReport31",
             {0x33, 0x10, 0x80, 0x85, 0x7B, 0x9D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
             "33", "1080", 3, -7, true},
        Case{"StatusReportKeepsOffsets", {0x20, 0x08, 0x02, 0x10, 0x00, 0x00, 0x99}, "20", "0802", 11, 22, false},
        // A real capture with no button held: the accelerometer's low bits sit in the
        // button bytes and are no buttons.
        Case{"RealCaptureNoButton", {0x31, 0x40, 0x20, 0x86, 0x8A, 0xA5}, "31", "0000", 4, 8, true},
        Case{"AWithAccelBits20", {0x31, 0x00, 0x28, 0x82, 0x82, 0x9A}, "31", "0008", 0, 0, true},
        Case{"AWithAccelBits40", {0x31, 0x60, 0x48, 0x82, 0x82, 0x9A}, "31", "0008", 0, 0, true},
        Case{"AWithAccelBits60", {0x31, 0x00, 0x68, 0x82, 0x82, 0x9A}, "31", "0008", 0, 0, true},
        Case{"UpWithAccelBits", {0x31, 0x68, 0x00, 0x82, 0x82, 0x9A}, "31", "0800", 0, 0, true},
        Case{"HomeKeepsItsBit", {0x30, 0x00, 0x80}, "30", "0080", 11, 22, false},
        // A read that ends right after the Y byte delivers both offsets; reads that did
        // not deliver both accelerometer bytes leave the offsets alone.
        Case{"Report31EndingAfterY", {0x31, 0x00, 0x08, 0x85, 0x7B}, "31", "0008", 3, -7, true},
        Case{"ShortReport31", {0x31, 0x00, 0x08, 0x85}, "31", "0008", 11, 22, false},
        Case{"ReportIdOnly", {0x31}, "31", "", 11, 22, false},
        Case{"OneButtonByte", {0x30, 0x08}, "30", "08", 11, 22, false}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(DecodeReport, ZeroLengthReadKeepsOffsetsAndClearsButtons) {
  DecodedState state;
  const Bytes held = {0x31, 0x00, 0x08, 0x85, 0x7B, 0x9D};
  DecodeReport(state, held, held.size());
  // A failed read: the buffer still holds the previous report, nothing was delivered.
  DecodeReport(state, held, 0);
  EXPECT_EQ(state.ReportIdText, "31");
  EXPECT_EQ(state.ButtonText, "");
  EXPECT_EQ(state.AccelX, 3);
  EXPECT_EQ(state.AccelY, -7);
  EXPECT_FALSE(state.AccelDelivered);
}

TEST(DecodeReport, AnotherReportIdReplacesTheTexts) {
  DecodedState state = Decode({0x31, 0x08, 0x00, 0x90, 0x70, 0x9A});
  state = Decode({0x22, 0x00, 0x04, 0x12, 0x00}, state);
  EXPECT_EQ(state.ReportIdText, "22");
  EXPECT_EQ(state.ButtonText, "0004");
  EXPECT_EQ(state.AccelX, 0x90 - 130);
  EXPECT_EQ(state.AccelY, 0x70 - 130);
  EXPECT_FALSE(state.AccelDelivered);
}

}  // namespace
}  // namespace wq::link
