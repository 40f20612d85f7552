// The user's home folder, as the settings file's place depends on them.
#include "platform/UserFiles.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScopedEnv.h"

namespace wq::platform {
namespace {

TEST(UserFiles, HomeFolderIsHomeElseTheUsersEntry) {
  const test::ScopedEnv home("HOME");
  ::setenv("HOME", "/home/elsewhere", 1);
  EXPECT_EQ(HomeFolder(), "/home/elsewhere");
  for (const bool set : {false, true}) {
    if (set) {
      ::setenv("HOME", "", 1);
    } else {
      ::unsetenv("HOME");
    }
    EXPECT_TRUE(std::filesystem::path(HomeFolder()).is_absolute()) << "HOME " << (set ? "empty" : "unset");
  }
}

}  // namespace
}  // namespace wq::platform
