/*
 * Pins the exact Japanese text for a node that cannot be opened for reading. Each message names
 * the path, the IDs and the cause; for EACCES and EPERM it goes on to the udev rule and the reload
 * commands, and for the other errors tested it ends after the cause.
 */
#include "platform/hidraw/OpenErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "packaging/InstallPaths.h"

namespace wq::platform::hidraw {
namespace {

const HidDeviceInfo kRemote{{0x057E, 0x0306}, "/dev/hidraw3"};

// Where this build installs the rule, from the build's own settings.
std::string RuleInstalledByThisBuild() {
  // If WQ_UDEV_RULES_DIR is absolute, operator/ drops the prefix and the rules directory stands
  // alone.
  return (std::filesystem::path(WQ_INSTALL_PREFIX) / WQ_UDEV_RULES_DIR / "70-wiiquibo.rules").string();
}

TEST(ReaderOpenErrorText, NamesTheNodeTheCauseTheInstalledRuleAndTheReload) {
  EXPECT_EQ(install::kUdevRulePath, RuleInstalledByThisBuild());
  const std::string granting =
      "\nアクセスを許可するには、プログラムに付属の udev ルールが " + RuleInstalledByThisBuild() +
      " にインストールされていることを確かめ、次のコマンドで udev に読み込ませてから"
      " Wiiリモコンを接続し直してください。\n"
      "sudo udevadm control --reload-rules && sudo udevadm trigger";
  EXPECT_EQ(ReaderOpenErrorText(kRemote, EACCES),
            "/dev/hidraw3 (Vendor=057E Product=0306) を読み取り用に開けません: Permission denied" +
                granting);
  // EPERM gets the same advice as EACCES; only the path, the product ID and the cause differ.
  EXPECT_EQ(ReaderOpenErrorText({{0x057E, 0x0330}, "/dev/hidraw12"}, EPERM),
            "/dev/hidraw12 (Vendor=057E Product=0330) を読み取り用に開けません: Operation not permitted" +
                granting);
}

TEST(ReaderOpenErrorText, OffersNoRuleWhereAccessIsNotTheCause) {
  EXPECT_EQ(ReaderOpenErrorText(kRemote, ENOENT),
            "/dev/hidraw3 (Vendor=057E Product=0306) を読み取り用に開けません: No such file or directory");
  EXPECT_EQ(ReaderOpenErrorText({{0x046D, 0xC52B}, "/dev/hidraw0"}, ENODEV),
            "/dev/hidraw0 (Vendor=046D Product=C52B) を読み取り用に開けません: No such device");
  // ENOTTY has wording of its own in place of the C library's text.
  EXPECT_EQ(ReaderOpenErrorText(kRemote, ENOTTY),
            "/dev/hidraw3 (Vendor=057E Product=0306) を読み取り用に開けません: hidraw デバイスではありません");
}

}  // namespace
}  // namespace wq::platform::hidraw
