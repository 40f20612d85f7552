// Reading a file whole and replacing it whole, as the profile file does it.
#include "platform/AtomicFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(ReadWholeFile, ReadsARegularFileAndTellsWhyAnythingElseCannotBeRead) {
  TempDir dir;
  WriteBytes(dir / "settings.ini", std::string("[s]\r\nk=\0v\r\n", 11));
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening it must not wait for one
  const struct {
    fs::path path;
    std::string bytes;
    std::string error;
  } cases[] = {
      {dir / "settings.ini", std::string("[s]\r\nk=\0v\r\n", 11), ""},
      {dir / "missing.ini", "", ""},
      {dir / "missing" / "settings.ini", "", ""},
      {dir / "settings.ini" / "settings.ini", "", ""},
      {dir / "folder", "", (dir / "folder").string() + " is not a regular file"},
      {dir / "fifo", "", (dir / "fifo").string() + " is not a regular file"},
  };
  for (const auto& c : cases) {
    const FileContent content = ReadWholeFile(c.path.string());
    EXPECT_EQ(content.bytes, c.bytes) << c.path;
    EXPECT_EQ(content.error, c.error) << c.path;
  }
}

// Restores the process's file mode creation mask when the test ends.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// The temporary file a save makes is its owner's alone until it takes the place of a file; a
// file made new is as open to others as any new file of the process.
TEST(ReplaceFile, AFileMadeNewHasThePermissionsTheUmaskLeaves) {
  const struct {
    mode_t umask;
    fs::perms perms;
  } cases[] = {
      {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
      {077, fs::perms::owner_read | fs::perms::owner_write},
      {002, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                fs::perms::others_read},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const fs::path file = dir / ("made-new-" + std::to_string(&c - cases) + ".ini");
    {
      const ScopedUmask mask(c.umask);
      ReplaceFile(file.string(), "[s]\r\nk=1\r\n");
    }
    EXPECT_EQ(fs::status(file).permissions(), c.perms) << "umask " << c.umask;
    EXPECT_EQ(ReadBytes(file), "[s]\r\nk=1\r\n");
  }
  EXPECT_EQ(dir.Names().size(), std::size(cases)) << "no temporary file left";
}

}  // namespace
}  // namespace wq::platform
