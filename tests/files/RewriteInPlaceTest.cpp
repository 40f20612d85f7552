// The rewrite of a file in place, as a save does it where no new file can be made: its room
// on a full disk, a kill before its cut, and a failed cut.
#include "platform/posix/RewriteInPlace.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/posix/UniqueFd.h"
#include "tests/files/FtruncateFault.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::platform::posix {
namespace {

namespace fs = std::filesystem;
using test::FtruncateFault;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The error text of the rewrite, or "" when it worked.
std::string Rewrite(const fs::path& file, const std::string& bytes) {
  try {
    RewriteInPlace(file.string(), bytes);
    return "";
  } catch (const FileWriteError& e) {
    return e.what();
  }
}

// A tmpfs of `bytes` at `where`, in a mount namespace this test process takes for its own so
// that no other process sees it; unmounted when the object goes. Root only.
class SmallDisk {
 public:
  SmallDisk(fs::path where, std::size_t bytes) : where_(std::move(where)) {
    fs::create_directory(where_);
    const std::string options = "size=" + std::to_string(bytes);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      throw std::runtime_error("cannot mount a tmpfs at " + where_.string() + ": " + std::strerror(errno));
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() { ::umount2(where_.c_str(), MNT_DETACH); }

  // Takes every block left, in a file of its own, which it first gives back.
  void Fill() const {
    fs::remove(where_ / "filler");
    const UniqueFd filler(::open((where_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (!filler) {
      throw std::runtime_error("cannot fill " + where_.string() + ": " + std::strerror(errno));
    }
    const std::string block(4096, 'f');
    while (::write(filler.Get(), block.data(), block.size()) > 0) {
    }
  }

 private:
  fs::path where_;
};

// A settings text of `length` bytes, its one value as long as it must be.
std::string SettingsText(std::size_t length) {
  const std::string frame = "[SET1]\r\nC2_01=\r\n";
  return "[SET1]\r\nC2_01=" + std::string(length - frame.size(), 'a') + "\r\n";
}

// The disk is full but for the slack in the file's last block: a growth that fits there
// needs no new block, so only what the file grows by may be reserved.
TEST(RewriteInPlace, OnAFullDiskReservesOnlyWhatTheFileGrowsBy) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  TempDir dir;
  const SmallDisk disk(dir / "disk", 64 * 1024);
  const fs::path file = dir / "disk" / "WiiQuibo_MK.ini";
  const std::string old = SettingsText(4125);  // one block and 29 bytes of the next
  const struct {
    const char* what;
    std::size_t newLength;
    std::string error;
  } cases[] = {
      {"a few bytes more, within the last block", 4128, ""},
      {"a block more than the disk has left", 4125 + 4096,
       "make room for 8221 bytes in " + file.string() + ": No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, old);
    disk.Fill();
    const std::string longer = SettingsText(c.newLength);
    EXPECT_EQ(Rewrite(file, longer), c.error);
    const std::string held = ReadBytes(file);
    EXPECT_TRUE(held == (c.error.empty() ? longer : old)) << "the file holds " << held.size() << " bytes";
  }
}

// A text shorter than the old one and without its last key.
const std::string kOld = "[SET1]\r\nC2_01=" + std::string(300, 'a') + "\r\nC2_03=thunderbird\r\n";
const std::string kShorter = "[SET1]\r\nC2_01=x\r\n";

TEST(RewriteInPlace, AKillBeforeTheCutLeavesTheNewTextFollowedOnlyByBlankLines) {
  TempDir dir;
  const fs::path file = dir / "WiiQuibo_MK.ini";
  WriteBytes(file, kOld);
  {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must act on this test's file
    const FtruncateFault kill(file, FtruncateFault::Action::kKill);
    EXPECT_EXIT(Rewrite(file, kShorter), testing::KilledBySignal(SIGKILL), "");
  }
  const std::string left = ReadBytes(file);
  EXPECT_EQ(left.substr(0, kShorter.size()), kShorter);
  EXPECT_EQ(left.find_first_not_of('\n', kShorter.size()), std::string::npos)
      << "after the new text: " << left.substr(kShorter.size());
  const TIniFile settings(file.string());
  EXPECT_EQ(settings.ReadSection("SET1"), std::vector<std::string>{"C2_01"});
  EXPECT_EQ(settings.ReadString("SET1", "C2_01", ""), "x");
}

TEST(RewriteInPlace, ACutThatFailsPutsTheEarlierBytesBack) {
  TempDir dir;
  const fs::path file = dir / "WiiQuibo_MK.ini";
  WriteBytes(file, kOld);
  const FtruncateFault fail(file, FtruncateFault::Action::kFail);
  EXPECT_EQ(Rewrite(file, kShorter), "truncate " + file.string() + ": Input/output error");
  EXPECT_TRUE(fail.Acted());
  EXPECT_EQ(ReadBytes(file), kOld);
}

}  // namespace
}  // namespace wq::platform::posix
