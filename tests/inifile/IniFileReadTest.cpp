/*
 * Checks what TIniFile reads from a given text: strings, integers and the lists of sections and
 * keys. The parameterised tests take one table row each, store its content through ProfileOnDisk
 * and compare a single read with the expected value. The defaults they pass differ from every
 * value a row stores, so a default coming back cannot be mistaken for a value that was found. The
 * plain tests cover a missing file, a directory in the file's place, the length limit and the
 * listings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::platform {
namespace {

using test::TempDir;
using test::WriteBytes;

// Writes `content` to a file and opens it.
class ProfileOnDisk {
 public:
  explicit ProfileOnDisk(const std::string& content) {
    WriteBytes(path_, content);
    // Built here rather than as a direct member, so that the content is on disk before the
    // TIniFile exists.
    file_ = std::make_unique<TIniFile>(path_.string());
  }
  TIniFile& operator*() { return *file_; }
  TIniFile* operator->() { return file_.get(); }

 private:
  TempDir dir_;
  std::filesystem::path path_ = dir_ / "profile.ini";
  // Declared last and so destroyed first: a TIniFile can save in its destructor, and dir_ must
  // still be there then.
  std::unique_ptr<TIniFile> file_;
};

struct StringCase {
  // Printed when the row fails, to tell which one it was.
  const char* what;
  std::string content;
  std::string section;
  std::string key;
  std::string expected;  // "<default>" when the default must come back
};

class ReadStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(ReadStringTest, ReadsAsTheWindowsProfileFunctions) {
  const StringCase& c = GetParam();
  ProfileOnDisk file(c.content);
  EXPECT_EQ(file->ReadString(c.section, c.key, "<default>"), c.expected) << c.what;
}

// Blanks are trimmed first, then one matching pair of quotes goes, so ""a"" reads as "a" with its
// inner quotes, and a lone quote stays because a pair needs two characters. The indented comment
// row asks for the key "; k" to show that such a line is not a key under that odd name either.
// Only CR followed by LF is a single line end. A repeated section is never searched, even for a
// key the first one lacks. É and é differ in their UTF-8 bytes and are not folded.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadStringTest,
    ::testing::Values(
        StringCase{"plain", "[SET1]\r\nC2_01=http://x\r\n", "SET1", "C2_01", "http://x"},
        StringCase{"names ignore ASCII case", "[set1]\r\nc2_01=v\r\n", "SeT1", "C2_01", "v"},
        StringCase{"blanks around names, = and value", "  [ SET1 ]  \n \tC2_01 \t=\t  a b  \n", "SET1",
                   "C2_01", "a b"},
        StringCase{"blanks around the requested names", "[SET1]\nC2_01=v\n", "  SET1 ", " C2_01\t", "v"},
        StringCase{"value keeps later '='", "[s]\nk=a=b\n", "s", "k", "a=b"},
        StringCase{"empty value is not the default", "[s]\nk=\n", "s", "k", ""},
        StringCase{"blank value is empty", "[s]\nk=   \n", "s", "k", ""},
        StringCase{"double quotes removed", "[s]\nk=\"a b\"\n", "s", "k", "a b"},
        StringCase{"single quotes removed", "[s]\nk='a b'\n", "s", "k", "a b"},
        StringCase{"blanks inside quotes kept", "[s]\nk=\" a \"\n", "s", "k", " a "},
        StringCase{"only one pair removed", "[s]\nk=\"\"a\"\"\n", "s", "k", "\"a\""},
        StringCase{"empty quotes", "[s]\nk=\"\"\n", "s", "k", ""},
        StringCase{"unmatched quotes kept", "[s]\nk=\"a'\n", "s", "k", "\"a'"},
        StringCase{"lone quote kept", "[s]\nk=\"\n", "s", "k", "\""},
        StringCase{"inner quotes kept", "[s]\nk=a \"b\" c\n", "s", "k", "a \"b\" c"},
        StringCase{"comment line", "[s]\n;k=1\n", "s", "k", "<default>"},
        StringCase{"indented comment line", "[s]\n  ; k=1\n", "s", "; k", "<default>"},
        StringCase{"semicolon later on is part of the value", "[s]\nk=1 ; note\n", "s", "k", "1 ; note"},
        StringCase{"line without '=' is no key", "[s]\nk\n", "s", "k", "<default>"},
        StringCase{"first duplicate key wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        StringCase{"only the first duplicate section is searched", "[s]\na=1\n[t]\n[S]\na=2\nb=3\n", "s", "b",
                   "<default>"},
        StringCase{"first duplicate section still found", "[s]\na=1\n[t]\n[S]\na=2\n", "s", "a", "1"},
        StringCase{"keys before the first section are unreachable", "k=1\n[s]\n", "s", "k", "<default>"},
        StringCase{"missing section", "[s]\nk=1\n", "t", "k", "<default>"},
        StringCase{"missing key", "[s]\nk=1\n", "s", "j", "<default>"},
        StringCase{"key of the next section is not ours", "[s]\n[t]\nk=1\n", "s", "k", "<default>"},
        StringCase{"LF only", "[s]\nk=lf\n", "s", "k", "lf"},
        StringCase{"CR only", "[a]\rx=1\r[s]\rk=cr\r", "s", "k", "cr"},
        StringCase{"mixed line ends", "[a]\r\nx=1\r[s]\nj=2\r\nk=mixed", "s", "k", "mixed"},
        StringCase{"LF CR is two line ends", "[s]\n\rk=v\n\r", "s", "k", "v"},
        StringCase{"no final line end", "[s]\r\nk=last", "s", "k", "last"},
        StringCase{"blank lines", "\r\n\r\n[s]\r\n\r\n\r\nk=v\r\n\r\n", "s", "k", "v"},
        StringCase{"section name between '[' and the last ']'", "[a]b]\nk=1\n", "a]b", "k", "1"},
        StringCase{"header without ']' is no section", "[s]\n[t\nk=1\n", "s", "k", "1"},
        StringCase{"header without ']' can be a key", "[s]\n[t=5\n", "s", "[t", "5"},
        StringCase{"empty section name", "[]\nk=1\n", "", "k", "1"},
        StringCase{"byte-order mark skipped", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "1"},
        StringCase{"UTF-8 names and values", "[設定]\nキー=値\n", "設定", "キー", "値"},
        StringCase{"case folding is ASCII only", "[É]\nk=1\n", "é", "k", "<default>"},
        StringCase{"empty file", "", "s", "k", "<default>"}));

TEST(ReadString, MissingFileGivesTheDefault) {
  TempDir dir;
  // Opening a path that does not exist is no error; the object acts as an empty file.
  TIniFile file((dir / "none.ini").string());
  EXPECT_EQ(file.ReadString("s", "k", "fallback"), "fallback");
  EXPECT_EQ(file.ReadInteger("s", "k", 42), 42);
}

TEST(ReadString, DirectoryInPlaceOfTheFileGivesTheDefault) {
  TempDir dir;
  // On Linux a directory can be opened for reading and fails only at the read itself, so this is a
  // different failure from a missing file.
  std::filesystem::create_directory(dir / "profile.ini");
  TIniFile file((dir / "profile.ini").string());
  EXPECT_EQ(file.ReadString("s", "k", "fallback"), "fallback");
}

TEST(ReadString, TextIsCutAfter2047Bytes) {
  struct Case {
    std::string stored;
    std::string expected;
  };
  const std::string v2047(2047, 'v');
  // The limit counts the bytes left after the quotes are gone. The fourth row stores 2049 bytes,
  // of which 2047 remain, and nothing is cut; cutting first would lose the closing quote and leave
  // the opening one in the value. The last row has 2049 bytes inside its quotes and loses two of
  // them.
  const std::vector<Case> cases = {
      {v2047, v2047},
      {v2047 + "w", v2047},
      {std::string(5000, 'v'), v2047},
      {"\"" + v2047 + "\"", v2047},             // quotes removed first
      {"\"" + std::string(2046, 'v') + "\"", std::string(2046, 'v')},
      {"\"" + v2047 + "ww\"", v2047},
  };
  for (const Case& c : cases) {
    ProfileOnDisk file("[s]\nk=" + c.stored + "\n");
    EXPECT_EQ(file->ReadString("s", "k", ""), c.expected) << c.stored.size() << " bytes stored";
  }
}

struct IntegerCase {
  std::string stored;  // the whole line after "k=", or "<none>" for no key
  int expected;        // with 100 as the default
};

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsAsStrToIntDef) {
  const IntegerCase& c = GetParam();
  ProfileOnDisk file(c.stored == "<none>" ? "[s]\n" : "[s]\nk=" + c.stored + "\n");
  EXPECT_EQ(file->ReadInteger("s", "k", 100), c.expected) << '"' << c.stored << '"';
}

// Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1, while decimal 2147483648
// is out of range and gives the default. Leading zeros do not count against the width, but
// $100000000 needs 33 bits and is refused. A blank before the number is accepted and one after it
// is not: " 3" in quotes gives 3 and "12 " in quotes gives 100. Without quotes the outer blanks
// are already trimmed away, so 7 between blanks is read.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadIntegerTest,
    ::testing::Values(IntegerCase{"5", 5}, IntegerCase{"-1", -1}, IntegerCase{"+7", 7}, IntegerCase{"  7  ", 7},
                      IntegerCase{"0x1", 1}, IntegerCase{"0X1f", 31}, IntegerCase{"x10", 16},
                      IntegerCase{"X10", 16}, IntegerCase{"$10", 16}, IntegerCase{"-0x10", -16},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$0000000010", 16},
                      IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"\"3\"", 3}, IntegerCase{"\" 3\"", 3},
                      // no integer as a whole: the default
                      IntegerCase{"", 100}, IntegerCase{"<none>", 100}, IntegerCase{"two", 100},
                      IntegerCase{"12abc", 100}, IntegerCase{"\"12 \"", 100}, IntegerCase{"1.0", 100},
                      IntegerCase{"2147483648", 100}, IntegerCase{"-2147483649", 100},
                      IntegerCase{"$100000000", 100}, IntegerCase{"0x", 100}));

TEST(ReadSections, ListsEachReachableNameOnceInFileOrder) {
  ProfileOnDisk file("k=0\n[SET1]\na=1\nB=2\nA=3\n;c=4\n[other]\n[set1]\nd=5\n[SET2]\ne=6\n");
  // The later [set1] equals SET1 apart from case, so it is not listed again, and k=0 belongs to no
  // section.
  EXPECT_EQ(file->ReadSections(), (std::vector<std::string>{"SET1", "other", "SET2"}));
  // A=3 repeats a and ;c=4 is a comment. d=5 stands under the second [set1], where no read finds
  // it, so it is left out too.
  EXPECT_EQ(file->ReadSection("set1"), (std::vector<std::string>{"a", "B"}));
  // A section without keys and a section that does not exist give the same empty list; only
  // ReadSections tells them apart.
  EXPECT_EQ(file->ReadSection("other"), std::vector<std::string>{});
  EXPECT_EQ(file->ReadSection("none"), std::vector<std::string>{});
}

}  // namespace
}  // namespace wq::platform
