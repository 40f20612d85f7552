#include "platform/hidapi/OpenErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace wq::platform {
namespace {

const HidDeviceInfo kRemote{{0x057E, 0x0306}, "/dev/hidraw3"};

TEST(ReaderOpenErrorText, NamesTheNodeTheCauseAndTheRuleThatGrantsAccess) {
  EXPECT_EQ(ReaderOpenErrorText(kRemote, EACCES),
            "Cannot open /dev/hidraw3 (Vendor=057E Product=0306) for reading: Permission denied."
            " To grant access, install the udev rule that comes with the program as"
            " /etc/udev/rules.d/70-wiiquibo.rules (KERNEL==\"hidraw*\","
            " KERNELS==\"0005:057E:0306.*\", TAG+=\"uaccess\"), then run"
            " \"sudo udevadm control --reload-rules && sudo udevadm trigger\" and connect the"
            " Remote again.");
  EXPECT_NE(ReaderOpenErrorText(kRemote, EPERM).find("70-wiiquibo.rules"), std::string::npos);
}

TEST(ReaderOpenErrorText, OffersNoRuleWhereAccessIsNotTheCause) {
  EXPECT_EQ(ReaderOpenErrorText(kRemote, ENOENT),
            "Cannot open /dev/hidraw3 (Vendor=057E Product=0306) for reading: No such file or"
            " directory.");
  EXPECT_EQ(ReaderOpenErrorText({{0x046D, 0xC52B}, "/dev/hidraw0"}, ENODEV),
            "Cannot open /dev/hidraw0 (Vendor=046D Product=C52B) for reading: No such device.");
  EXPECT_EQ(ReaderOpenErrorText(kRemote, ENOTTY),
            "Cannot open /dev/hidraw3 (Vendor=057E Product=0306) for reading: not a hidraw device.");
}

}  // namespace
}  // namespace wq::platform
