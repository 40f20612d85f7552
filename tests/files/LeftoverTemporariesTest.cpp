// The temporary files of killed saves, which a save by rename clears from beside its file.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

constexpr uid_t kNobody = 65534;

// Saves `file` as a user other than root, to whom kill(pid, 0) answers EPERM for another
// user's process; the exit code tells how it went and standard error why.
[[noreturn]] void SaveAsOrdinaryUser(const fs::path& file) {
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    std::fprintf(stderr, "cannot change to the user nobody: %s\n", std::strerror(errno));
    std::_Exit(2);
  }
  try {
    ReplaceFile(file.string(), "[s]\r\nk=1\r\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the save failed: %s\n", e.what());
    std::_Exit(1);
  }
  std::_Exit(0);
}

std::vector<std::string> SortedNames(const TempDir& dir) {
  std::vector<std::string> names = dir.Names();
  std::sort(names.begin(), names.end());
  return names;
}

// Process 1 runs as root: to any other user it is a live process of another user, whose
// save may be writing its temporary file right now.
TEST(LeftoverTemporaries, ASaveKeepsThoseOfAnotherUsersLiveProcessAndRemovesThoseOfTheDead) {
  if (::geteuid() != 0 && ::kill(1, 0) == 0) {
    GTEST_SKIP() << "process 1 is this user's own here, and this user is not root to become another";
  }
  pid_t never = 4194304;  // pid_max bounds every process ID: no process has it
  std::ifstream("/proc/sys/kernel/pid_max") >> never;
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::all);  // the ordinary user may remove anything in it
  const std::vector<std::string> kept = {
      ".WiiQuibo_MK.ini.1.aB3xY9.tmp",
      ".WiiQuibo_MK.ini.1.123456789.0.tmp",
  };
  const std::vector<std::string> gone = {
      ".WiiQuibo_MK.ini." + std::to_string(never) + ".aB3xY9.tmp",
      ".WiiQuibo_MK.ini." + std::to_string(never) + ".123456789.0.tmp",
  };
  for (const std::string& name : kept) {
    WriteBytes(dir / name, "C1_00=1\r\n");
  }
  for (const std::string& name : gone) {
    WriteBytes(dir / name, "C1_00=1\r\n");
  }

  GTEST_FLAG_SET(death_test_style, "fast");  // the child must act on this test's folder
  EXPECT_EXIT(SaveAsOrdinaryUser(dir / "WiiQuibo_MK.ini"), testing::ExitedWithCode(0), "");

  std::vector<std::string> expected = kept;
  expected.push_back("WiiQuibo_MK.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedNames(dir), expected);
}

}  // namespace
}  // namespace wq::platform
