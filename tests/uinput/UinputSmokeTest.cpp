// Against the machine's own /dev/uinput: the two devices appear in the kernel's input device
// list while the sink lives and are gone after it. Skipped where the node is missing or this
// user may not write it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/uinput/EventCodes.h"
#include "platform/uinput/UinputInputSink.h"
#include "platform/uinput/VirtualDevice.h"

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

// A move there and back: the kernel takes every frame whole. The pointer ends where it was
// only without acceleration, so its position is not checked.
TEST_F(RealUinput, TheKernelTakesEveryFrameTheMouseWrites) {
  VirtualDevice mouse(SystemUinputPort(), kUinputNode, MouseDescription());
  const auto frame = [](int code, int value) {
    input_event move{};
    move.type = EV_REL;
    move.code = static_cast<std::uint16_t>(code);
    move.value = value;
    input_event sync{};
    sync.type = EV_SYN;
    sync.code = SYN_REPORT;
    return std::vector<input_event>{move, sync};
  };
  EXPECT_TRUE(mouse.Write(frame(REL_X, 1))) << std::strerror(errno);
  EXPECT_TRUE(mouse.Write(frame(REL_X, -1))) << std::strerror(errno);
}

}  // namespace
}  // namespace wq::platform::uinput::test
