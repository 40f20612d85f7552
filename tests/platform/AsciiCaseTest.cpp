#include "platform/AsciiCase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wq::platform {
namespace {

struct Case {
  std::string a;
  std::string b;
  bool equal;        // EqualsIgnoringCase(a, b)
  bool aStartsWithB; // StartsWithIgnoringCase(a, b)
};

void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.a << "\" / \"" << c.b << '"'; }

class AsciiCaseTest : public testing::TestWithParam<Case> {};

TEST_P(AsciiCaseTest, FoldsOnlyTheAsciiLetters) {
  const Case& c = GetParam();
  EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal);
  EXPECT_EQ(EqualsIgnoringCase(c.b, c.a), c.equal);
  EXPECT_EQ(StartsWithIgnoringCase(c.a, c.b), c.aStartsWithB);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, AsciiCaseTest,
    testing::Values(
        Case{"OPEN", "open", true, true}, Case{"oPeN", "OpEn", true, true},
        Case{"A", "a", true, true}, Case{"Z", "z", true, true}, Case{"", "", true, true},
        Case{"Firefox", "fIRE", false, true}, Case{"fire", "Firefox", false, false},
        Case{"open", "opens", false, false}, Case{"x", "", false, true},
        // the neighbours of the letters differ from each other by the same bit
        Case{"@", "`", false, false}, Case{"[", "{", false, false}, Case{"^", "~", false, false},
        // bytes above 0x7F are never folded, whatever the locale: Latin-1 "Ä" and "ä",
        // and UTF-8 sequences
        Case{"\xC4", "\xE4", false, false}, Case{"ÄRGER", "äRGER", false, false},
        Case{"日本語", "日本", false, true}));

TEST(AsciiCase, LowerAsciiChangesOnlyTheCapitals) {
  EXPECT_EQ(LowerAscii("AbZ@[`{ÄÖ\xC4 SET1"), "abz@[`{ÄÖ\xC4 set1");
  EXPECT_EQ(LowerAscii(""), "");
}

}  // namespace
}  // namespace wq::platform
