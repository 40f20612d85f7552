/*
 * Runs damaged or outsized content through TIniFile: random bytes, NULs, ten-megabyte lines,
 * broken UTF-8, an unclosed header and ten thousand sections. Each test puts its bytes at the
 * fixture's path, opens a TIniFile there and reads values back. It then makes one or two writes,
 * calls UpdateFile and compares the whole file byte for byte, so damage far from the written key
 * shows up as well.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

// Settings files are outside input: whatever they hold, reading gives the right values or
// the defaults and a save keeps what it does not replace.
namespace wq::platform {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using namespace std::string_literals;

class BadInput : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& content) {
    WriteBytes(path_, content);
    return path_;
  }
  TempDir dir_;
  // Must stay below dir_: members are initialised in declaration order, and this initialiser uses
  // dir_.
  std::filesystem::path path_ = dir_ / "profile.ini";
};

std::string Junk(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  // Draws int and narrows afterwards, because the standard does not allow char as the type of this
  // distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  std::string junk(size, '\0');
  for (char& c : junk) {
    c = static_cast<char>(byte(random));
  }
  return junk;
}

TEST_F(BadInput, BinaryJunkAroundARealSection) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const std::string junk = Junk(1 << 20, seed);
    // The "\n" put before this tail makes the header start a line of its own, whatever byte the
    // junk ends with.
    const std::string tail = "[SET1]\r\nC1_00=4\r\n";
    Write(junk + "\n" + tail);
    TIniFile file(path_.string());
    EXPECT_EQ(file.ReadInteger("SET1", "C1_00", -7), 4);
    EXPECT_EQ(file.ReadInteger("SET1", "C1_01", -7), -7);
    file.WriteInteger("SET1", "C1_00", 5);
    file.UpdateFile();
    EXPECT_EQ(ReadBytes(path_), junk + "\n[SET1]\r\nC1_00=5\r\n") << "seed " << seed;
  }
}

TEST_F(BadInput, NulBytesAreOrdinaryBytes) {
  // The s suffix keeps the full length; as a plain literal the text would end at its first NUL and
  // the file would be empty.
  const std::string content = "\0\0junk\0\n[s]\nk=a\0b\n\0=\0\nm=2\n"s;
  Write(content);
  TIniFile file(path_.string());
  EXPECT_EQ(file.ReadString("s", "k", ""), std::string("a\0b", 3));
  EXPECT_EQ(file.ReadString("s", std::string("\0", 1), ""), std::string("\0", 1));
  EXPECT_EQ(file.ReadInteger("s", "m", 0), 2);
  file.WriteInteger("s", "m", 3);
  file.UpdateFile();
  std::string expected = content;
  // The last two bytes are the value 2 and its line feed, so size() - 2 is the digit that the save
  // replaces.
  expected[expected.size() - 2] = '3';
  EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(BadInput, TenMegabyteLines) {
  const std::string huge(10 << 20, 'x');
  // A huge line that is no key, a huge key name and a huge value.
  const std::string content = huge + "\n[s]\n" + huge + "=1\nbig=" + huge + "\nk=2\n";
  Write(content);
  TIniFile file(path_.string());
  EXPECT_EQ(file.ReadInteger("s", "k", 0), 2);
  EXPECT_EQ(file.ReadString("s", huge, ""), "1");
  // The length limit applies to what a read returns, not to what is stored: the save below still
  // writes all ten megabytes of this value.
  EXPECT_EQ(file.ReadString("s", "big", ""), std::string(TIniFile::kMaxValueLength, 'x'));
  file.WriteInteger("s", "k", 3);
  file.WriteInteger("s", "new", 4);
  file.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), huge + "\n[s]\n" + huge + "=1\nbig=" + huge + "\nk=3\nnew=4\r\n");
}

TEST_F(BadInput, HundredThousandByteValueSurvivesASaveOfAnotherKey) {
  std::string value = Junk(100000, 9);
  // A CR or LF among the random bytes would end the line and split the value.
  for (char& c : value) {
    if (c == '\r' || c == '\n') {
      c = '.';
    }
  }
  value.front() = value.back() = 'v';  // no outer blank or quote
  Write("[s]\nlong=" + value + "\n");
  TIniFile file(path_.string());
  EXPECT_EQ(file.ReadString("s", "long", ""), value.substr(0, TIniFile::kMaxValueLength));
  file.WriteString("s", "other", "x");
  file.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), "[s]\nlong=" + value + "\nother=x\r\n");
}

TEST_F(BadInput, InvalidUtf8IsStoredUnchanged) {
  Write("[\xff\xfe]\n\xc3=\x80\xff\n");
  TIniFile file(path_.string());
  EXPECT_EQ(file.ReadString("\xff\xfe", "\xc3", ""), "\x80\xff");
  file.WriteString("\xff\xfe", "\xc3", "\xe3\x81");
  file.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), "[\xff\xfe]\n\xc3=\xe3\x81\n");
}

TEST_F(BadInput, HeaderWithoutClosingBracketOpensNoSection) {
  Write("[SET1\r\nC1_00=3\r\n");
  TIniFile file(path_.string());
  EXPECT_EQ(file.ReadInteger("SET1", "C1_00", 9), 9);
  EXPECT_TRUE(file.ReadSections().empty());
  file.WriteInteger("SET1", "C1_00", 0);
  file.UpdateFile();
  // The unclosed line opens nothing, so the write adds a proper section at the end and leaves both
  // old lines alone.
  EXPECT_EQ(ReadBytes(path_), "[SET1\r\nC1_00=3\r\n[SET1]\r\nC1_00=0\r\n");
}

TEST_F(BadInput, TenThousandSections) {
  std::string content;
  for (int i = 0; i < 10000; ++i) {
    content += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  }
  Write(content);
  TIniFile file(path_.string());
  EXPECT_EQ(file.ReadSections().size(), 10000u);
  EXPECT_EQ(file.ReadInteger("S0", "k", -1), 0);
  // Looks up the last section with the case of both names changed.
  EXPECT_EQ(file.ReadInteger("s9999", "K", -1), 9999);
  EXPECT_EQ(file.ReadInteger("S10000", "k", -1), -1);
  file.WriteInteger("S5000", "k", 7);
  file.WriteInteger("S9999", "j", 8);
  file.UpdateFile();
  std::string expected = content;
  // 15 is the length of the text searched for: 7 for the header, 6 for k=5000 and two line feeds.
  expected.replace(expected.find("[S5000]\nk=5000\n"), 15, "[S5000]\nk=7\n");
  // S9999 is the last section, so its new key lands at the end of the file.
  expected += "j=8\r\n";
  EXPECT_EQ(ReadBytes(path_), expected);
}

}  // namespace
}  // namespace wq::platform
