// The device list's entries from what udev tells of each hidraw node.
#include "platform/hidraw/HidrawDeviceList.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace wq::platform::hidraw {
namespace {

// A row pairs one node's properties with the entry expected for it. The second property holds bus,
// vendor and product as hex fields: "0005:0000057E:00000306" is bus 0005, VendorID 0x057E and
// ProductID 0x0306. A row that gives fewer values leaves the last members at their defaults, and
// those are compared too.
struct Case {
  const char* what;
  // The fourth value replaces the name on bus 0003 only. There an empty string still counts as a
  // name, so /dev/hidraw3 is listed with "" and not "Some Device", while nullopt leaves the third
  // value in place. On bus 0005 "Bluetooth Radio" does not replace "Nintendo RVL-CNT-01-TR".
  HidrawNodeProperties node;
  // Holds nullopt when the node must be left out: bus 0006, no path, no ID or name, or an ID that
  // is not three hex fields.
  std::optional<HidDeviceInfo> listed;
};

// The Remote Plus is told apart by its name alone, the Pro Controller by its product ID, so
// both reach the list as the kernel gives them.
const std::vector<Case> kCases = {
    {"a Remote over Bluetooth, its address its unique",
     {"/dev/hidraw5", "0005:0000057E:00000306", "Nintendo RVL-CNT-01", std::nullopt, "00:19:1d:5a:3c:01"},
     HidDeviceInfo{{0x057E, 0x0306}, "/dev/hidraw5", "Nintendo RVL-CNT-01", "00:19:1d:5a:3c:01"}},
    {"a Remote Plus, behind a USB Bluetooth adapter",
     {"/dev/hidraw7", "0005:0000057E:00000330", "Nintendo RVL-CNT-01-TR", "Bluetooth Radio"},
     HidDeviceInfo{{0x057E, 0x0330}, "/dev/hidraw7", "Nintendo RVL-CNT-01-TR"}},
    {"a USB receiver: the USB device's product string, not HID_NAME",
     {"/dev/hidraw2", "0003:0000046D:0000C52B", "Logitech USB Receiver", "USB Receiver"},
     HidDeviceInfo{{0x046D, 0xC52B}, "/dev/hidraw2", "USB Receiver"}},
    {"a USB device without a product string",
     {"/dev/hidraw3", "0003:00001234:00005678", "Some Device", ""},
     HidDeviceInfo{{0x1234, 0x5678}, "/dev/hidraw3", ""}},
    {"a USB device made through uhid, with no USB device above it",
     {"/dev/hidraw4", "0003:0000057E:00000306", "Nintendo RVL-CNT-01", std::nullopt},
     HidDeviceInfo{{0x057E, 0x0306}, "/dev/hidraw4", "Nintendo RVL-CNT-01"}},
    {"an I2C touchpad",
     {"/dev/hidraw0", "0018:000004F3:00003147", "ELAN0504:01 04F3:3147", std::nullopt},
     HidDeviceInfo{{0x04F3, 0x3147}, "/dev/hidraw0", "ELAN0504:01 04F3:3147"}},
    {"an SPI keyboard",
     {"/dev/hidraw1", "001C:000005AC:00000277", "Apple SPI Keyboard", std::nullopt},
     HidDeviceInfo{{0x05AC, 0x0277}, "/dev/hidraw1", "Apple SPI Keyboard"}},
    {"characters beyond ASCII, one '?' each",
     {"/dev/hidraw6", "0005:0000057E:00000330", "Pro Controller \xE2\x9C\x93 \xC3\xA9", std::nullopt},
     HidDeviceInfo{{0x057E, 0x0330}, "/dev/hidraw6", "Pro Controller ? ?"}},
    {"the low 16 bits of wider IDs",
     {"/dev/hidraw8", "0005:0001057E:00010306", "Nintendo RVL-CNT-01", std::nullopt},
     HidDeviceInfo{{0x057E, 0x0306}, "/dev/hidraw8", "Nintendo RVL-CNT-01"}},
    {"a uhid device on the virtual bus",
     {"/dev/hidraw9", "0006:0000057E:00000306", "Nintendo RVL-CNT-01", std::nullopt}, std::nullopt},
    {"no device node", {"", "0005:0000057E:00000306", "Nintendo RVL-CNT-01", std::nullopt}, std::nullopt},
    {"no HID device", {"/dev/hidraw5", std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
    {"no HID_NAME", {"/dev/hidraw5", "0005:0000057E:00000306", std::nullopt, std::nullopt}, std::nullopt},
    {"a HID_ID of two fields", {"/dev/hidraw5", "0005:0000057E", "Remote", std::nullopt}, std::nullopt},
    {"a HID_ID that is not hex", {"/dev/hidraw5", "0005:0000057E:0000030G", "Remote", std::nullopt}, std::nullopt},
    {"a HID_ID with an empty field", {"/dev/hidraw5", "0005::00000306", "Remote", std::nullopt}, std::nullopt},
};

TEST(HidrawDeviceList, ListsNodesOfKnownBusesByTheirHidDevice) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<HidDeviceInfo> listed = DeviceFromProperties(c.node);
    // The members below can be read only when both sides hold a value. A mismatch leaves the whole
    // test, so the rows after it do not run.
    ASSERT_EQ(listed.has_value(), c.listed.has_value());
    if (listed) {
      EXPECT_EQ(listed->Path, c.listed->Path);
      // An ID wider than 16 bits keeps its low half: 0001057E is listed as 0x057E.
      EXPECT_EQ(listed->Attributes.VendorID, c.listed->Attributes.VendorID);
      EXPECT_EQ(listed->Attributes.ProductID, c.listed->Attributes.ProductID);
      // One '?' stands for a whole UTF-8 sequence, not for a byte: E2 9C 93 gives one, and so does
      // C3 A9.
      EXPECT_EQ(listed->ProductName, c.listed->ProductName);
      EXPECT_EQ(listed->Unique, c.listed->Unique);
    }
  }
}

}  // namespace
}  // namespace wq::platform::hidraw
