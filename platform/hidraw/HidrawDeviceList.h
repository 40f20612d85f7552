#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Hid.h"

// The plugged-in hidraw nodes as udev lists them, one entry per node, each with the identity
// and name of the HID device it belongs to.
namespace wq::platform::hidraw {

// What udev tells of one hidraw node.
struct HidrawNodeProperties {
  std::string DevNode;  // "/dev/hidraw3"; empty when udev names none
  // The uevent properties of the node's HID device: HID_ID ("0005:0000057E:00000306", bus,
  // vendor and product) and HID_NAME ("Nintendo RVL-CNT-01"); nothing without a HID device.
  std::optional<std::string> HidId;
  std::optional<std::string> HidName;
  // Only where a USB device lies above the node: its "product" string (empty without one).
  std::optional<std::string> UsbProduct;
  // HID_UNIQ of the HID device: a Bluetooth device's address; nothing where it gives none.
  std::optional<std::string> HidUniq{};
};

// The device the list shows for a node; nothing for a node without a device node, without a
// HID device that gives its identity and name, or on a bus other than USB, Bluetooth, I2C
// and SPI (a uhid device on the virtual bus). The product name is the USB device's product
// string for USB (HID_NAME for a USB device made through uhid), HID_NAME otherwise; its
// characters outside ASCII become '?'. Its unique is HID_UNIQ, or empty.
std::optional<HidDeviceInfo> DeviceFromProperties(const HidrawNodeProperties& node);

// The plugged-in nodes in udev's order (by sysfs path); empty when udev cannot be asked.
std::vector<HidDeviceInfo> ListHidrawDevices();

}  // namespace wq::platform::hidraw
