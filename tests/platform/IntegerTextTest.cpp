#include "platform/IntegerText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wq::platform {
namespace {

struct Case {
  std::string text;
  std::optional<std::int32_t> value;
};

class ParseVclIntegerTest : public testing::TestWithParam<Case> {};

TEST_P(ParseVclIntegerTest, ReadsAsTheRuntimeDoes) {
  EXPECT_EQ(ParseVclInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseVclIntegerTest,
    testing::Values(
        Case{"250", 250}, Case{"0", 0}, Case{"-3", -3}, Case{"+7", 7}, Case{"   42", 42},
        Case{"$10", 16}, Case{"x1f", 31}, Case{"X1F", 31}, Case{"0x1", 1}, Case{"0X1", 1},
        Case{"-0x10", -16}, Case{"$FFFFFFFF", -1}, Case{"$0000000010", 16},
        Case{"2147483647", 2147483647}, Case{"-2147483648", INT32_MIN},
        Case{"0000000000000000000000012", 12},
        // not a number as a whole
        Case{"", std::nullopt}, Case{" ", std::nullopt}, Case{"two", std::nullopt},
        Case{"abc", std::nullopt}, Case{"12abc", std::nullopt}, Case{"12 ", std::nullopt},
        Case{"1a", std::nullopt}, Case{"A", std::nullopt},
        Case{"-", std::nullopt}, Case{"$", std::nullopt}, Case{"0x", std::nullopt},
        Case{"$G", std::nullopt}, Case{"1.5", std::nullopt}, Case{"--1", std::nullopt},
        Case{"\t5", std::nullopt}, Case{std::string("5\0", 2), std::nullopt},
        // out of range
        Case{"2147483648", std::nullopt}, Case{"-2147483649", std::nullopt},
        Case{"$100000000", std::nullopt}, Case{"99999999999999999999999", std::nullopt}));

TEST(StrToIntDef, GivesTheFallbackForNoInteger) {
  EXPECT_EQ(StrToIntDef("abc", 100), 100);
  EXPECT_EQ(StrToIntDef("$10", 100), 16);
}

}  // namespace
}  // namespace wq::platform
