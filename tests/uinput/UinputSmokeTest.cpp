// Against the machine's own /dev/uinput: the two devices appear in the kernel's input device
// list while the sink lives and are gone after it. Skipped where the node is missing or this
// user may not write it.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/uinput/EventCodes.h"
#include "platform/uinput/UinputInputSink.h"

namespace wq::platform::uinput::test {
namespace {

std::string InputDeviceList() {
  std::ifstream in("/proc/bus/input/devices");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RealUinput : public testing::Test {
 protected:
  void SetUp() override {
    if (access(kUinputNode, W_OK) != 0) {
      GTEST_SKIP() << kUinputNode << " cannot be written here (" << std::strerror(errno)
                   << "): load the uinput module and install the udev rule to run this test";
    }
  }
};

TEST_F(RealUinput, BothDevicesAppearWithTheirNamesAndGoAtTheEnd) {
  {
    auto sink = OpenUinputInputSink();
    ASSERT_EQ(sink->Unavailable(), "");
    const std::string list = InputDeviceList();
    EXPECT_NE(list.find("Name=\"WiiQuibo virtual keyboard\""), std::string::npos) << list;
    EXPECT_NE(list.find("Name=\"WiiQuibo virtual mouse\""), std::string::npos) << list;
    EXPECT_NE(list.find("Bus=0006 Vendor=5751 Product=0002"), std::string::npos) << list;
  }
  const std::string list = InputDeviceList();
  EXPECT_EQ(list.find("WiiQuibo virtual"), std::string::npos) << list;
}

// A move there and back: the kernel takes every event. The pointer ends where it was
// only without acceleration, so its position is not checked.
TEST_F(RealUinput, TheKernelTakesEveryFrameTheMouseWrites) {
  const auto mouse = SystemUinputPort().Create(kUinputNode, *MouseDescription());
  for (const int value : {1, -1}) {
    EXPECT_EQ(mouse->Write(EV_REL, REL_X, value), 0) << "the errno value of the refusal";
    EXPECT_EQ(mouse->Write(EV_SYN, SYN_REPORT, 0), 0);
  }
}

}  // namespace
}  // namespace wq::platform::uinput::test
