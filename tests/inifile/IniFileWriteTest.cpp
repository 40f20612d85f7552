/*
 * Checks which bytes a save writes and at which moment it happens. WriteTest takes rows of
 * content, writes and expected result, and compares whole files, so each row also proves that the
 * rest of the file stayed as it was. The tests after it cover reading written values back, names
 * that are refused, and the life of pending writes: they are visible to reads at once, go to disk
 * with UpdateFile or else with the destructor, and are dropped when an exception cuts the writing
 * short.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::platform {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

struct WriteCase {
  const char* what;
  std::string before;  // "<missing>": no file
  // Runs on the open file; WriteTest calls UpdateFile afterwards, so the rows do not save for
  // themselves.
  std::function<void(TIniFile&)> writes;
  std::string after;
};

class WriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTest, ChangesOnlyWhatItWrites) {
  const WriteCase& c = GetParam();
  TempDir dir;
  const auto path = dir / "profile.ini";
  // An empty string is different from "<missing>": it creates a file of zero bytes.
  if (c.before != "<missing>") {
    WriteBytes(path, c.before);
  }
  TIniFile file(path.string());
  c.writes(file);
  file.UpdateFile();
  EXPECT_EQ(ReadBytes(path), c.after) << c.what;
}

// Mixes LF, CRLF and CR line ends, uneven blanks, comments, a quoted value and a line that is no
// key, so that any tidying up by a save would show.
const std::string kForeign =
    "; written by hand\n"
    "[Other]\n"
    "Colour = blue \n"
    "\n"
    "[SET1]\n"
    "\tC1_00 =  3   \n"
    "junk line without equals\n"
    "C1_01=1\r\n"
    "; trailing comment\n"
    "\n"
    "[Tail]\r"
    "x=\"quoted\"\r";

// A replacement changes only the value's own bytes: the blanks around the 3 in SET1 stay around
// the 0. A new key follows the last key line of its section, ahead of trailing comments and blank
// lines, or the header if there are no keys. Added lines end in CRLF whatever the file uses, and
// an unterminated last line is first closed with CRLF. A value stops at its first line break, so
// the text after "one" cannot add a section.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTest,
    ::testing::Values(
        WriteCase{"a replaced value keeps every other byte", kForeign,
                  [](TIniFile& f) { f.WriteInteger("set1", "c1_00", 0); },
                  "; written by hand\n"
                  "[Other]\n"
                  "Colour = blue \n"
                  "\n"
                  "[SET1]\n"
                  "\tC1_00 =  0   \n"
                  "junk line without equals\n"
                  "C1_01=1\r\n"
                  "; trailing comment\n"
                  "\n"
                  "[Tail]\r"
                  "x=\"quoted\"\r"},
        WriteCase{"a new key goes after the last key line of its section", kForeign,
                  [](TIniFile& f) { f.WriteString("SET1", "C2_01", "http://x"); },
                  "; written by hand\n"
                  "[Other]\n"
                  "Colour = blue \n"
                  "\n"
                  "[SET1]\n"
                  "\tC1_00 =  3   \n"
                  "junk line without equals\n"
                  "C1_01=1\r\n"
                  "C2_01=http://x\r\n"
                  "; trailing comment\n"
                  "\n"
                  "[Tail]\r"
                  "x=\"quoted\"\r"},
        WriteCase{"a new section goes at the end", kForeign,
                  [](TIniFile& f) { f.WriteInteger("SET2", "C9_01", 1); },
                  kForeign + "[SET2]\r\nC9_01=1\r\n"},
        WriteCase{"a value that already reads back stays as written", kForeign,
                  [](TIniFile& f) {
                    // The stored text has quotes, or a trailing blank in the next line's case, but
                    // already reads as the value given. Writing it out again would change bytes
                    // for nothing.
                    f.WriteString("Tail", "x", "quoted");
                    f.WriteString("Other", "colour", "blue");
                  },
                  kForeign},
        WriteCase{"missing file is created with CRLF lines", "<missing>",
                  [](TIniFile& f) {
                    f.WriteInteger("SET1", "C1_00", 0);
                    f.WriteInteger("SET1", "C1_01", -1);
                    // An empty value still gets its line, as a key without a value reads
                    // differently from a key that is absent.
                    f.WriteString("SET1", "C2_01", "");
                    f.WriteInteger("SET2", "C9_01", 1);
                  },
                  "[SET1]\r\nC1_00=0\r\nC1_01=-1\r\nC2_01=\r\n[SET2]\r\nC9_01=1\r\n"},
        WriteCase{"CR-only file", "[s]\ra=1\rb=2\r[t]\rc=3\r",
                  [](TIniFile& f) {
                    // The replaced value keeps its CR, while the line added after it ends in CRLF
                    // and stays ahead of [t].
                    f.WriteString("s", "b", "20");
                    f.WriteString("s", "n", "new");
                  },
                  "[s]\ra=1\rb=20\rn=new\r\n[t]\rc=3\r"},
        WriteCase{"LF-only file", "[s]\na=1\n\n[t]\nc=3\n",
                  [](TIniFile& f) {
                    // Changes the later section first and then inserts a line ahead of it, so both
                    // edits must land correctly although the text between them moves.
                    f.WriteString("t", "c", "30");
                    f.WriteString("s", "n", "new");
                  },
                  "[s]\na=1\nn=new\r\n\n[t]\nc=30\n"},
        WriteCase{"section without keys takes the key after its header", "[s]\n; note\n[t]\n",
                  [](TIniFile& f) { f.WriteString("s", "k", "v"); }, "[s]\nk=v\r\n; note\n[t]\n"},
        WriteCase{"no final line end before a new key", "[s]\na=1",
                  [](TIniFile& f) { f.WriteString("s", "b", "2"); }, "[s]\na=1\r\nb=2\r\n"},
        WriteCase{"no final line end before a new section", "[s]\na=1",
                  [](TIniFile& f) { f.WriteString("t", "b", "2"); }, "[s]\na=1\r\n[t]\r\nb=2\r\n"},
        WriteCase{"header is the unterminated last line", "[s]",
                  [](TIniFile& f) { f.WriteString("s", "b", "2"); }, "[s]\r\nb=2\r\n"},
        WriteCase{"empty value at the very end replaced", "[s]\na=",
                  [](TIniFile& f) {
                    // The value to replace is empty and sits at the very end of the text. The
                    // second write then finds a=1 without a line end and has to close that line
                    // before adding its own.
                    f.WriteString("s", "a", "1");
                    f.WriteString("s", "b", "2");
                  },
                  "[s]\na=1\r\nb=2\r\n"},
        WriteCase{"only the first duplicate key is replaced", "[s]\nk=1\nk=2\n",
                  [](TIniFile& f) { f.WriteString("s", "K", "9"); }, "[s]\nk=9\nk=2\n"},
        WriteCase{"only the first duplicate section is written", "[s]\na=1\n[t]\n[s]\nb=2\n",
                  [](TIniFile& f) { f.WriteString("s", "b", "3"); }, "[s]\na=1\nb=3\r\n[t]\n[s]\nb=2\n"},
        WriteCase{"keys before the first section are left alone", "k=1\n[s]\n",
                  [](TIniFile& f) { f.WriteString("s", "k", "2"); }, "k=1\n[s]\nk=2\r\n"},
        WriteCase{"names are written trimmed", "",
                  [](TIniFile& f) { f.WriteString(" s ", " k ", "v"); }, "[s]\r\nk=v\r\n"},
        WriteCase{"outer blanks and quotes are kept by quoting", "",
                  [](TIniFile& f) {
                    // A read trims outer blanks and removes one pair of quotes, so a value that
                    // would lose something gets an extra pair around it. That is why the quoted
                    // path ends up with two pairs. Quotes further inside need no help, and neither
                    // does a lone quote, which is not a pair.
                    f.WriteString("s", "a", " lead");
                    f.WriteString("s", "b", "\"C:\\Program Files\\x.exe\"");
                    f.WriteString("s", "c", "'x'");
                    f.WriteString("s", "d", "a \"b\" c");
                    f.WriteString("s", "e", "\"");
                  },
                  "[s]\r\na=\" lead\"\r\nb=\"\"C:\\Program Files\\x.exe\"\"\r\nc=\"'x'\"\r\n"
                  "d=a \"b\" c\r\ne=\"\r\n"},
        WriteCase{"a value is stored up to its first line break", "[s]\nk=1\n",
                  [](TIniFile& f) { f.WriteString("s", "k", "one\r\n[SET2]\r\nC9_01=0"); },
                  "[s]\nk=one\n"}));

TEST(Write, WrittenValuesReadBackExactly) {
  TempDir dir;
  const auto path = (dir / "profile.ini").string();
  const std::vector<std::string> values = {"", " ", "  a  ", "\"", "\"\"", "'a'", "\"a'", "x=y", "; not a comment",
                                           "[not a section]", "tab\tinside", std::string("nul\0byte", 8),
                                           "日本語", "\xff\xfe"};
  {
    TIniFile file(path);
    for (std::size_t i = 0; i < values.size(); ++i) {
      file.WriteString("s", "k" + std::to_string(i), values[i]);
      // Pending values must already follow the rules that apply after a save, including the
      // quoting added on writing.
      EXPECT_EQ(file.ReadString("s", "k" + std::to_string(i), "<default>"), values[i]) << "before saving";
    }
    file.UpdateFile();
  }
  // A second object, so that the values come from the disk and not from the first one's memory.
  TIniFile reread(path);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(reread.ReadString("s", "k" + std::to_string(i), "<default>"), values[i]) << i;
  }
}

TEST(Write, NamesTheFileCannotHoldAreRefused) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "[s]\nk=1\n");
  TIniFile file(path.string());
  EXPECT_THROW(file.WriteString("s\n", "k", "v"), std::invalid_argument);
  // Stored as a=b=v, this would read back as the key a with the value b=v.
  EXPECT_THROW(file.WriteString("s", "a=b", "v"), std::invalid_argument);
  EXPECT_THROW(file.WriteString("s", "a\rb", "v"), std::invalid_argument);
  // Once trimmed, this name begins with a semicolon and its line would be a comment.
  EXPECT_THROW(file.WriteString("s", " ;k", "v"), std::invalid_argument);
  // A line that starts with a bracket and also has a closing one could be taken for a section
  // header.
  EXPECT_THROW(file.WriteString("s", "[k]", "v"), std::invalid_argument);
  // The refused writes must leave nothing pending, so this save changes nothing.
  file.UpdateFile();
  EXPECT_EQ(ReadBytes(path), "[s]\nk=1\n");
}

TEST(Write, NothingReachesTheDiskBeforeUpdateFile) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "[s]\nk=1\n");
  TIniFile file(path.string());
  file.WriteString("s", "k", "2");
  // Reads see the pending value at once, while the file below still holds the old one.
  EXPECT_EQ(file.ReadString("s", "k", ""), "2");
  EXPECT_EQ(ReadBytes(path), "[s]\nk=1\n");
  file.UpdateFile();
  EXPECT_EQ(ReadBytes(path), "[s]\nk=2\n");
}

TEST(Write, DestructorCommitsWhenUpdateFileWasNotCalled) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  {
    // The inner block ends the object's life before the file is checked.
    TIniFile file(path.string());
    file.WriteString("s", "k", "v");
  }
  EXPECT_EQ(ReadBytes(path), "[s]\r\nk=v\r\n");
}

// Writes cut short by an exception are a set the caller never finished: the object
// destroyed by the unwinding drops them.
struct InterruptedWrites {
  const char* what;
  std::function<void(TIniFile&)> writesThenThrows;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Failures then show the description instead of raw bytes.
void PrintTo(const InterruptedWrites& c, std::ostream* out) { *out << c.what; }

class InterruptedWritesTest : public ::testing::TestWithParam<InterruptedWrites> {};

TEST_P(InterruptedWritesTest, LeaveTheFileAsItWas) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "[SET1]\r\nC1_00=0\r\n");
  // The object has to live inside this statement: the exception then destroys it while unwinding,
  // before the file is compared.
  EXPECT_ANY_THROW({
    TIniFile file(path.string());
    GetParam().writesThenThrows(file);
  });
  EXPECT_EQ(ReadBytes(path), "[SET1]\r\nC1_00=0\r\n") << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedWritesTest,
    ::testing::Values(
        InterruptedWrites{"a name the file cannot hold, after two writes",
                          [](TIniFile& f) {
                            // This write and the next are valid and pending when the third throws
                            // because of the '=' in its key; the last one is never reached.
                            f.WriteInteger("SET1", "C1_00", 1);
                            f.WriteString("SET1", "C2_02", "firefox");
                            f.WriteString("SET1", "C2=03", "thunderbird");
                            f.WriteInteger("SET2", "C9_01", 1);
                          }},
        InterruptedWrites{"an exception of the caller's own, between writes",
                          [](TIniFile& f) {
                            f.WriteInteger("SET1", "C1_00", 1);
                            throw std::runtime_error("the controls could not be read");
                          }}));

// An object made while another exception is already unwinding (in a destructor that
// saves) is not cut short by it, and commits.
TEST(Write, DestructorCommitsWhenMadeDuringAnotherUnwinding) {
  struct SavesWhenDestroyed {
    std::filesystem::path path;
    ~SavesWhenDestroyed() {
      // An exception is in flight both when this object is made and when it is destroyed. Dropping
      // the writes merely because one is in flight would lose them here; what counts is whether
      // unwinding began during the object's life.
      TIniFile file(path.string());
      file.WriteString("s", "k", "saved");
    }
  };
  TempDir dir;
  const auto path = dir / "profile.ini";
  EXPECT_THROW(
      {
        SavesWhenDestroyed saves{path};
        throw std::runtime_error("unwinding");
      },
      std::runtime_error);
  EXPECT_EQ(ReadBytes(path), "[s]\r\nk=saved\r\n");
}

TEST(Write, NoWritesNoFile) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  {
    TIniFile file(path.string());
    EXPECT_EQ(file.ReadString("s", "k", "d"), "d");
    // With nothing pending, neither this call nor the destructor after it creates the file.
    file.UpdateFile();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace wq::platform
