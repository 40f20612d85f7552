#include "platform/ReportText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace wq::platform {
namespace {

struct CutCase {
  std::size_t first;
  std::size_t count;
  std::string_view expected;
};

class CutTextTest : public testing::TestWithParam<CutCase> {};

// "31 0008857B9D": report 0x31, buttons 0008, accelerometer 85 7B 9D.
TEST_P(CutTextTest, CutsByPositionsCountedFromOne) {
  const CutCase& c = GetParam();
  EXPECT_EQ(CutText("31 0008857B9D", c.first, c.count), c.expected)
      << "characters " << c.first << " to " << c.first + c.count - 1;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CutTextTest,
    testing::Values(CutCase{1, 2, "31"}, CutCase{4, 4, "0008"}, CutCase{8, 2, "85"},
                    CutCase{10, 2, "7B"},
                    // a run past the end is cut there; a start past the end gives nothing
                    CutCase{12, 2, "9D"}, CutCase{13, 2, "D"}, CutCase{14, 2, ""},
                    CutCase{99, 2, ""}, CutCase{1, 99, "31 0008857B9D"}, CutCase{0, 2, ""}));

TEST(CutText, EmptyTextGivesNothing) {
  EXPECT_EQ(CutText("", 1, 2), "");
}

TEST(CarriesAccelerometer, OnlyReports31And33) {
  for (const std::string_view id : {"31", "33"}) {
    EXPECT_TRUE(CarriesAccelerometer(id)) << id;
  }
  for (const std::string_view id : {"30", "32", "35", "37", "3", "331", "", "13"}) {
    EXPECT_FALSE(CarriesAccelerometer(id)) << id;
  }
}

}  // namespace
}  // namespace wq::platform
