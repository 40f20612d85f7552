#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/RemoteModel.h"
#include "remote/Accelerometer.h"
#include "remote/InputReport.h"
#include "remote/OutputReports.h"

namespace wq::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A Remote's calibration block as published (wiibrew, EEPROM dump at 0x0020):
// 82 82 82 15 | 9C 9C 9E 38 | 40 | 3E.
const Bytes kPublished = {0x82, 0x82, 0x82, 0x15, 0x9C, 0x9C, 0x9E, 0x38, 0x40, 0x3E};

// The answer to the calibration read: 21 BB BB SE AA AA, then 16 data bytes.
Bytes ReadAnswer(std::uint8_t sizeAndError, std::uint16_t address, const Bytes& data) {
  // Made at its full length first: GCC 12 warns falsely (-Warray-bounds) about an insert
  // into the six-byte head when optimising.
  Bytes report(std::max<std::size_t>(22, 6 + data.size()), 0x00);
  report[0] = 0x21;
  report[3] = sizeAndError;
  report[4] = static_cast<std::uint8_t>(address >> 8);
  report[5] = static_cast<std::uint8_t>(address & 0xFF);
  std::copy(data.begin(), data.end(), report.begin() + 6);
  return report;
}

TEST(AccelCalibrationTest, TheTenStoredBytesGiveZeroAndOneGAtTenBits) {
  const std::optional<AccelCalibration> calibration = ParseAccelCalibration(kPublished);
  ASSERT_TRUE(calibration);
  // Low bits 0x15 = --01 01 01, 0x38 = --11 10 00.
  EXPECT_EQ(calibration->zeroG, (AccelCounts{0x209, 0x209, 0x209}));
  EXPECT_EQ(calibration->oneG, (AccelCounts{0x273, 0x272, 0x278}));
}

// The request the link sends, answered by the simulated Remote, whose calibration is that of
// a recorded Remote: zero g 0x84 0x82 0x80, one g 0x1A above, no low bits.
TEST(AccelCalibrationTest, TheCalibrationReadAsTheSimulatedRemoteAnswersIt) {
  platform::sim::RemoteModel model;
  const std::vector<Bytes> answers = model.Receive(CalibrationReadRequest());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(CalibrationFromReadAnswer(answers[0]),
            (AccelCalibration{{0x84 << 2, 0x82 << 2, 0x80 << 2}, {0x9E << 2, 0x9C << 2, 0x9A << 2}}));
}

TEST(AccelCalibrationTest, RefusesBlocksThatCannotBeACalibration) {
  struct Case {
    std::string what;
    Bytes data;
  };
  // The published block with its checksum one off.
  const Bytes badChecksum = {0x82, 0x82, 0x82, 0x15, 0x9C, 0x9C, 0x9E, 0x38, 0x40, 0x3F};
  // Z's one g 8 counts above its zero (0x84 for 0x9E), the checksum mended (0x3E - 0x1A).
  const Bytes flatAxis = {0x82, 0x82, 0x82, 0x15, 0x9C, 0x9C, 0x84, 0x38, 0x40, 0x24};
  const std::vector<Case> cases = {
      {"checksum off by one", badChecksum},
      {"nine bytes", Bytes(kPublished.begin(), kPublished.end() - 1)},
      {"an axis without a span", flatAxis},
      {"blank memory", Bytes(10, 0x00)},
      {"erased memory", Bytes(10, 0xFF)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseAccelCalibration(c.data)) << c.what;
  }
}

TEST(AccelCalibrationTest, TheReadAnswerCarriesItOnlyWhenItIsTheCalibrationsOwn) {
  struct Case {
    std::string what;
    Bytes report;
    bool carries;
  };
  Bytes longer = kPublished;
  longer.resize(16, 0x55);
  const std::vector<Case> cases = {
      {"10 bytes from 0x0016", ReadAnswer(0x90, 0x0016, kPublished), true},
      {"16 bytes from 0x0016", ReadAnswer(0xF0, 0x0016, longer), true},
      {"with the buttons held", [] { Bytes r = ReadAnswer(0x90, 0x0016, kPublished); r[2] = 0x08; return r; }(),
       true},
      {"error 8: no such memory", ReadAnswer(0x98, 0x0016, kPublished), false},
      {"from 0x0020", ReadAnswer(0x90, 0x0020, kPublished), false},
      {"only 4 bytes read", ReadAnswer(0x30, 0x0016, kPublished), false},
      {"a status report", [] { Bytes r = ReadAnswer(0x90, 0x0016, kPublished); r[0] = 0x20; return r; }(),
       false},
      {"cut short", [] { Bytes r = ReadAnswer(0x90, 0x0016, kPublished); r.resize(12); return r; }(), false},
  };
  for (const Case& c : cases) {
    const std::optional<AccelCalibration> calibration = CalibrationFromReadAnswer(c.report);
    EXPECT_EQ(calibration.has_value(), c.carries) << c.what;
    if (c.carries && calibration) {
      EXPECT_EQ(*calibration, *ParseAccelCalibration(kPublished)) << c.what;
    }
  }
}

TEST(AccelCalibrationTest, ReadingsAtTenBitsAsTheKernelDriverDecodesThem) {
  struct Case {
    Bytes report;
    std::optional<AccelCounts> accel;
    std::optional<CoreButtons> buttons;
  };
  const std::vector<Case> cases = {
      // Lines of the recording of a Remote lying still, with the driver's values beside them.
      {{0x31, 0x60, 0x60, 0x84, 0x82, 0x9b}, AccelCounts{0x213, 0x20a, 0x26e}, 0x0000},
      {{0x31, 0x00, 0x20, 0x86, 0x81, 0x9a}, AccelCounts{0x218, 0x206, 0x268}, 0x0000},
      {{0x31, 0x60, 0x40, 0x84, 0x81, 0x98}, AccelCounts{0x213, 0x204, 0x262}, 0x0000},
      // A held, in every form the low bits give it.
      {{0x31, 0x20, 0x68, 0x86, 0x8a, 0xa5}, AccelCounts{0x219, 0x22a, 0x296}, 0x0008},
      {{0x33, 0x10, 0x08, 0x80, 0x80, 0x80, 0xFF}, AccelCounts{0x200, 0x200, 0x200}, 0x1008},
      {{0x30, 0x00, 0x48}, std::nullopt, 0x0008},
      {{0x31, 0x00, 0x08, 0x80}, std::nullopt, 0x0008},  // cut short
      {{0x35, 0x00, 0x08, 0x80, 0x80, 0x80}, AccelCounts{0x200, 0x200, 0x200}, 0x0008},
      {{0x21, 0x00, 0x48, 0x80, 0x80, 0x80}, std::nullopt, 0x0008},  // memory data: buttons, no reading
      {{0x3D, 0x00, 0x08, 0x80, 0x80, 0x80}, std::nullopt, std::nullopt},  // extension bytes only
      {{0x31}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const InputReport report = ParseInputReport(c.report, {});
    EXPECT_EQ(report.accel, c.accel) << testing::PrintToString(c.report);
    EXPECT_EQ(report.buttons, c.buttons) << testing::PrintToString(c.report);
  }
}

}  // namespace
}  // namespace wq::remote
