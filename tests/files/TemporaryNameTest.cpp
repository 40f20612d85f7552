// The names of a save's temporary files, and which process a leftover one belongs to.
#include "platform/posix/TemporaryName.h"

#include <fcntl.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/posix/UniqueFd.h"
#include "tests/support/TempDir.h"

namespace wq::platform::posix {
namespace {

TEST(TemporaryName, TheTemplateAsMkostempsFillsItInNamesItsProcess) {
  test::TempDir dir;
  std::string path = (dir / TemporaryTemplate("WiiQuibo_MK.ini", 4242)).string();
  const UniqueFd fd(::mkostemps(path.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC));
  ASSERT_TRUE(fd) << path;
  EXPECT_EQ(TemporaryMaker(std::filesystem::path(path).filename().string(), "WiiQuibo_MK.ini"), 4242) << path;
}

TEST(TemporaryName, OnlyATemporaryOfASaveOfTheSameFileHasAMaker) {
  const struct {
    const char* name;
    std::optional<pid_t> maker;
  } cases[] = {
      {".WiiQuibo_MK.ini.4242.aB3xY9.tmp", 4242},
      {".WiiQuibo_MK.ini.4242.123456789.0.tmp", 4242},  // as earlier versions named them
      {".WiiQuibo_MK.ini.4242.aB3xY.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.4242.aB3-Y9.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.4242.12.x.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.4242.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.0.aB3xY9.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.+42.aB3xY9.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.99999999999.aB3xY9.tmp", std::nullopt},
      {".WiiQuibo_MK.ini.4242.aB3xY9.tmp.bak", std::nullopt},
      {"WiiQuibo_MK.ini.4242.aB3xY9.tmp", std::nullopt},
      {".other.ini.4242.aB3xY9.tmp", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemporaryMaker(c.name, "WiiQuibo_MK.ini"), c.maker) << c.name;
  }
}

}  // namespace
}  // namespace wq::platform::posix
