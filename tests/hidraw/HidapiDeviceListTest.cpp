// The device list as hidapi gives it: one entry per node, whatever hidapi repeats.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/hidraw/HidrawController.h"
#include "tests/hidraw/FakeUiThread.h"
#include "tests/hidraw/HidEnumerateStandIn.h"

namespace wq::platform {
namespace {

using test::HidapiEntry;

// hidapi lists a node once per top-level usage: a receiver with a keyboard, a mouse and a
// vendor page is three entries of one node. The list has each node once, in hidapi's order,
// with the first entry's identity, so that its indexes, ListBox0's items and the Remote's
// lookup count each device once.
TEST(HidapiDeviceList, ANodeListedOncePerUsageIsOneDevice) {
  const test::HidEnumerateStandIn standIn({
      {"/dev/hidraw2", 0x046D, 0xC52B, 0x0001, 0x0006, L"USB Receiver"},
      {"/dev/hidraw2", 0x046D, 0xC52B, 0x0001, 0x0002, L"USB Receiver"},
      {"/dev/hidraw5", 0x057E, 0x0306, 0x0001, 0x0005, L"Nintendo RVL-CNT-01"},
      {"/dev/hidraw2", 0x046D, 0xC52B, 0xFF00, 0x0001, L"USB Receiver"},
      {"/dev/hidraw7", 0x057E, 0x0330, 0x0001, 0x0005, L"Nintendo RVL-CNT-01-TR"},
      {"/dev/hidraw5", 0x057E, 0x0306, 0x000C, 0x0001, L"Nintendo RVL-CNT-01"},
  });
  test::FakeUiThread ui;
  HidrawController controller(ui);
  std::vector<std::string> listed;
  controller.Enumerate([&](const HidDeviceInfo& device, int index) {
    EXPECT_EQ(index, static_cast<int>(listed.size()));
    char ids[16];
    std::snprintf(ids, sizeof ids, " %04X:%04X", static_cast<unsigned>(device.Attributes.VendorID),
                  static_cast<unsigned>(device.Attributes.ProductID));
    listed.push_back(device.Path + ids);
    return true;
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"/dev/hidraw2 046D:C52B", "/dev/hidraw5 057E:0306",
                                              "/dev/hidraw7 057E:0330"}));
  EXPECT_EQ(controller.CheckOutByIndex(3), nullptr) << "no index past the three";
  EXPECT_EQ(standIn.Lists(), 1) << "hidapi's list, asked once";
  EXPECT_EQ(standIn.Freed(), 1) << "and given back";
}

}  // namespace
}  // namespace wq::platform
