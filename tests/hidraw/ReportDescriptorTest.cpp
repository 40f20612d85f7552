#include "platform/ReportDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/hidraw/Fixtures.h"

namespace wq::platform::hidraw {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReportDescriptor, TheRemoteDeclaresItsReportsAndGives22And22) {
  const ReportLayout layout = ParseReportDescriptor(test::RemoteReportDescriptor());

  EXPECT_TRUE(layout.UsesReportIds);
  EXPECT_FALSE(layout.Malformed);
  const std::vector<DeclaredReport> outputs = {
      {0x10, 1}, {0x11, 1}, {0x12, 2}, {0x13, 1}, {0x14, 1}, {0x15, 1},
      {0x16, 21}, {0x17, 6}, {0x18, 21}, {0x19, 1}, {0x1A, 1}};
  const std::vector<DeclaredReport> inputs = {
      {0x20, 6}, {0x21, 21}, {0x22, 4}, {0x30, 2}, {0x31, 5}, {0x32, 10}, {0x33, 17},
      {0x34, 21}, {0x35, 21}, {0x36, 21}, {0x37, 21}, {0x3D, 21}, {0x3E, 21}, {0x3F, 21}};
  EXPECT_EQ(layout.Outputs, outputs);
  EXPECT_EQ(layout.Inputs, inputs);
  EXPECT_EQ(layout.InputReportByteLength(), 22);
  EXPECT_EQ(layout.OutputReportByteLength(), 22);
  EXPECT_FALSE(layout.FindOutput(0x00));
  EXPECT_FALSE(layout.FindOutput(0x30));  // an input report only
}

TEST(ReportDescriptor, NoPartOfTheRemotesDescriptorGivesMoreThanTheWhole) {
  const Bytes whole = test::RemoteReportDescriptor();
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const ReportLayout layout = ParseReportDescriptor(std::span(whole).first(length));
    EXPECT_LE(layout.InputReportByteLength(), 22) << length;
    EXPECT_LE(layout.OutputReportByteLength(), 22) << length;
  }
}

// Random bytes, biased towards the items that matter, never read past their end (ASan
// watches) and always give sorted, unique report IDs, none of them 0 where IDs are used.
TEST(ReportDescriptor, RandomBytesKeepTheLayoutConsistent) {
  std::mt19937 random(20240611);
  const std::uint8_t common[] = {0x75, 0x77, 0x95, 0x97, 0x85, 0x86, 0x81, 0x91, 0xA4, 0xB4, 0xFE};
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes(random() % 64);
    for (std::uint8_t& byte : bytes) {
      byte = random() % 2 == 0 ? common[random() % sizeof common] : static_cast<std::uint8_t>(random());
    }
    const ReportLayout layout = ParseReportDescriptor(bytes);
    for (const auto* reports : {&layout.Inputs, &layout.Outputs}) {
      for (std::size_t i = 0; i < reports->size(); ++i) {
        EXPECT_FALSE(layout.UsesReportIds && (*reports)[i].ReportId == 0);
        EXPECT_TRUE(i == 0 || (*reports)[i - 1].ReportId < (*reports)[i].ReportId);
        EXPECT_LE((*reports)[i].PayloadBytes, 0xFFFEu);
      }
    }
  }
}

struct Case {
  std::string name;
  Bytes descriptor;
  std::uint16_t input;
  std::uint16_t output;
  bool usesReportIds;
  bool malformed;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const testing::TestParamInfo<Case>& tested) { return tested.param.name; }

class Descriptors : public testing::TestWithParam<Case> {};

TEST_P(Descriptors, GiveTheLengthsWindowsGives) {
  const Case& c = GetParam();
  const ReportLayout layout = ParseReportDescriptor(c.descriptor);
  EXPECT_EQ(layout.InputReportByteLength(), c.input);
  EXPECT_EQ(layout.OutputReportByteLength(), c.output);
  EXPECT_EQ(layout.UsesReportIds, c.usesReportIds);
  EXPECT_EQ(layout.Malformed, c.malformed);
}

// Without report IDs Windows still puts report ID 0 in front of every report and counts it:
// a boot mouse's 3-byte report gives InputReportByteLength 4.
INSTANTIATE_TEST_SUITE_P(
    WithoutReportIds, Descriptors,
    testing::Values(
        Case{"BootMouse",
             {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01,
              0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01,
              0x75, 0x05, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,
              0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0},
             4, 0, false, false},
        Case{"BootKeyboard", test::BootKeyboardReportDescriptor(), 9, 2, false, false},
        Case{"Vendor64ByteInAndOut",
             {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
              0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0},
             65, 65, false, false},
        // 13 one-bit buttons with no padding still take 2 whole bytes.
        Case{"OddBitsRoundUp", {0x75, 0x01, 0x95, 0x0D, 0x81, 0x02}, 3, 0, false, false},
        Case{"Empty", {}, 0, 0, false, false}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    ItemHandling, Descriptors,
    testing::Values(
        // id 1 input 16 bits; Push; id 2 input 4 x 16 bits; Pop restores id 1, 8 bits x 2;
        // id 1 input 16 more bits (4 bytes), id 1 output 2 bytes.
        Case{"PushPopRestoresSizeCountAndId",
             {0x85, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xA4, 0x85, 0x02, 0x75, 0x10, 0x95,
              0x04, 0x81, 0x02, 0xB4, 0x81, 0x02, 0x91, 0x02},
             9, 3, true, false},
        // A long item whose data looks like Input and Output items is skipped whole.
        Case{"LongItemSkipped",
             {0x75, 0x08, 0x95, 0x01, 0xFE, 0x04, 0x00, 0x81, 0x02, 0x91, 0x02, 0x81, 0x02},
             2, 0, false, false},
        // Report Count 256 in two data bytes.
        Case{"TwoByteCount", {0x75, 0x08, 0x96, 0x00, 0x01, 0x81, 0x02}, 257, 0, false, false},
        // Size and count of 2^32 - 1 each: the sum stops at the longest length HIDP_CAPS holds.
        Case{"HugeCountsSaturate",
             {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02,
              0x91, 0x02},
             65535, 65535, false, false}),
    CaseName);

Bytes ManyPushes(std::size_t count) {
  Bytes bytes(count, 0xA4);
  bytes.insert(bytes.end(), {0x75, 0x08, 0x95, 0x01, 0x81, 0x02});
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, Descriptors,
    testing::Values(
        Case{"CutInsideTwoByteData", {0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x96, 0x01}, 3, 0, false, true},
        Case{"CutInsideFourByteData", {0x75, 0x08, 0x97, 0x01, 0x00}, 0, 0, false, true},
        Case{"CutLongItemHeader", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xFE}, 2, 0, false, true},
        Case{"CutLongItemData", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xFE, 0x05, 0x00, 0x01, 0x02},
             2, 0, false, true},
        Case{"PopWithoutPush", {0xB4, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, 0, 0, false, true},
        Case{"PushesTooDeep", ManyPushes(17), 0, 0, false, true},
        Case{"PushesDeepEnough", ManyPushes(16), 2, 0, false, false},
        Case{"ReportIdZero", {0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, 0, 0, true, true},
        Case{"ReportIdAbove255", {0x86, 0x00, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}, 0, 0, true, true},
        // The report before the first Report ID has no ID to be sent with; only id 1 counts.
        Case{"MainItemBeforeFirstReportId",
             {0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x85, 0x01, 0x95, 0x01, 0x81, 0x02},
             2, 0, true, true}),
    CaseName);

}  // namespace
}  // namespace wq::platform::hidraw
