/*
 * Pins how many bytes of a buffer are written to the device as an output report. A descriptor is
 * parsed into a layout, and the buffer's first byte is taken as the report ID. The expected result
 * is the declared length with that byte included, or nullopt when the ID is not declared for
 * output or the buffer is too short.
 */
#include "platform/OutputReportCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/hidraw/Fixtures.h"

namespace wq::platform::hidraw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `head` followed by zeros up to `length` bytes, as the link fills its report buffers.
Bytes Padded(Bytes head, std::size_t length) {
  // resize would also cut a head longer than the length, so the length must cover the whole head.
  head.resize(length, 0x00);
  return head;
}

struct Case {
  std::string name;
  Bytes report;
  // The ID byte counts: report 0x12 has 2 payload bytes, so 3 are written.
  std::optional<std::size_t> written;
};

// googletest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The result becomes part of the test's name, so it must be unique in the suite and free of spaces
// and punctuation.
std::string CaseName(const testing::TestParamInfo<Case>& tested) { return tested.param.name; }

class RemoteWrites : public testing::TestWithParam<Case> {};

TEST_P(RemoteWrites, AreCheckedAgainstTheDescriptor) {
  const ReportLayout remote = ParseReportDescriptor(test::RemoteReportDescriptor());
  EXPECT_EQ(OutputReportWriteLength(remote, GetParam().report), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteWrites,
    testing::Values(
        // The diagnostic counter write: report 0x00 is not declared.
        Case{"CounterReport00Refused", Padded({0x00, 0x05, 0x00, 0x00, 0x00}, 22), std::nullopt},
        // LEDs and reporting mode, in full 22-byte buffers: only the report's own bytes go.
        Case{"Leds11CutTo2", Padded({0x11, 0x10}, 22), 2},
        Case{"Mode12CutTo3", Padded({0x12, 0x00, 0x31}, 22), 3},
        Case{"Mode12In64ByteBuffer", Padded({0x12, 0x00, 0x30}, 64), 3},
        Case{"Mode12ExactlyItsLength", {0x12, 0x00, 0x30}, 3},
        Case{"Memory16IsTheLongest", Padded({0x16}, 22), 22},
        Case{"Mode12TooShort", {0x12, 0x00}, std::nullopt},
        Case{"InputReportId30Refused", Padded({0x30}, 22), std::nullopt},
        Case{"UndeclaredIdFFRefused", Padded({0xFF}, 22), std::nullopt},
        Case{"EmptyRefused", {}, std::nullopt}),
    CaseName);

TEST(OutputReportWriteLength, WithoutReportIdsTakesReportZeroOnly) {
  // Boot keyboard: 5 LED bits and 3 padding bits, no report IDs.
  const Bytes keyboard = {0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x75, 0x01, 0x95, 0x05,
                          0x91, 0x02, 0x75, 0x03, 0x95, 0x01, 0x91, 0x01};
  const ReportLayout layout = ParseReportDescriptor(keyboard);
  // The 5 and 3 bits make 1 payload byte, and the leading report ID 0 brings the length to 2.
  EXPECT_EQ(OutputReportWriteLength(layout, Bytes{0x00, 0x01}), 2u);
  EXPECT_EQ(OutputReportWriteLength(layout, Padded({0x00, 0x01}, 9)), 2u);
  EXPECT_EQ(OutputReportWriteLength(layout, Bytes{0x01, 0x01}), std::nullopt);
  EXPECT_EQ(OutputReportWriteLength(layout, Bytes{0x00}), std::nullopt);
}

TEST(OutputReportWriteLength, ADeviceWithoutOutputReportsTakesNothing) {
  // Three 8-bit input fields and no Output item, so even report 0 is refused.
  const Bytes mouseLike = {0x75, 0x08, 0x95, 0x03, 0x81, 0x02};
  const ReportLayout layout = ParseReportDescriptor(mouseLike);
  EXPECT_EQ(OutputReportWriteLength(layout, Bytes{0x00, 0x00, 0x00, 0x00}), std::nullopt);
}

}  // namespace
}  // namespace wq::platform::hidraw
