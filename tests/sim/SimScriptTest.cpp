#include "platform/sim/SimScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace wq::platform::sim {
namespace {

using std::chrono::milliseconds;
using Kind = ScriptEvent::Kind;

TEST(ParseScript, ReadsReportsPlugsCommentsAndBlankLines) {
  const auto events = ParseScript(
      "# a Remote pressing A\n"
      "\n"
      "0 30 00 08   # A down\r\n"
      "10\t30 00 00\n"
      "  5 unplug\n"
      "250 plug\n"
      "1 31 0 a 86 8A a5\n"
      "86400000 unplug  # a whole day, the longest delay");
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0], (ScriptEvent{milliseconds(0), Kind::Report, {0x30, 0x00, 0x08}, 3}));
  EXPECT_EQ(events[1], (ScriptEvent{milliseconds(10), Kind::Report, {0x30, 0x00, 0x00}, 4}));
  EXPECT_EQ(events[2], (ScriptEvent{milliseconds(5), Kind::Unplug, {}, 5}));
  EXPECT_EQ(events[3], (ScriptEvent{milliseconds(250), Kind::Plug, {}, 6}));
  EXPECT_EQ(events[4],
            (ScriptEvent{milliseconds(1), Kind::Report, {0x31, 0x00, 0x0A, 0x86, 0x8A, 0xA5}, 7}));
  EXPECT_EQ(events[5], (ScriptEvent{kMaxScriptDelay, Kind::Unplug, {}, 8}));
  EXPECT_EQ(kMaxScriptDelay, std::chrono::hours(24));
}

TEST(ParseScript, EmptyScriptHasNoEvents) {
  EXPECT_TRUE(ParseScript("").empty());
  EXPECT_TRUE(ParseScript("# nothing\n\n   \n").empty());
}

struct BadLine {
  const char* text;
  const char* message;
};

class ParseScriptErrors : public testing::TestWithParam<BadLine> {};

TEST_P(ParseScriptErrors, NameTheLineAndTheFault) {
  try {
    ParseScript(GetParam().text);
    FAIL() << "no error for " << GetParam().text;
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseScriptErrors,
    testing::Values(
        BadLine{"0 30 00\nx 30", "line 2: the delay \"x\" is not a whole number of milliseconds"},
        BadLine{"-5 30", "line 1: the delay \"-5\" is not a whole number of milliseconds"},
        BadLine{"# c\n\n10", "line 3: a report, \"unplug\" or \"plug\" must follow the delay"},
        BadLine{"0 30 0G", "line 1: \"0G\" is not a byte (one or two hex digits)"},
        BadLine{"0 30 100", "line 1: \"100\" is not a byte (one or two hex digits)"},
        BadLine{"0 0x30", "line 1: \"0x30\" is not a byte (one or two hex digits)"},
        BadLine{"0 unplug now", "line 1: nothing may follow \"unplug\""},
        BadLine{"0 Unplug", "line 1: \"Unplug\" is not a byte (one or two hex digits)"},
        BadLine{"86400001 30", "line 1: the delay 86400001 ms is longer than a day"},
        BadLine{"99999999999 30", "line 1: the delay 99999999999 ms is longer than a day"}));

TEST(ParseScript, RefusesReportsLongerThan64Bytes) {
  std::string line = "0";
  for (int i = 0; i < 64; ++i) {
    line += " 00";
  }
  EXPECT_EQ(ParseScript(line).at(0).Report.size(), 64u);
  EXPECT_THROW(ParseScript(line + " 00"), ScriptError);
}

TEST(LoadScript, ReadsAFileAndNamesItInErrors) {
  const test::TempDir dir;
  const auto good = dir / "good.txt";
  const auto bad = dir / "bad.txt";
  std::ofstream(good) << "5 30 00 08\n";
  std::ofstream(bad) << "5 30 00 08\n5 zz\n";

  EXPECT_EQ(LoadScript(good).size(), 1u);
  try {
    LoadScript(bad);
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()),
              bad.string() + ", line 2: \"zz\" is not a byte (one or two hex digits)");
  }
  try {
    LoadScript(dir / "missing.txt");
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_NE(std::string(error.what()).find("missing.txt: No such file"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace wq::platform::sim
