#include "platform/hidraw/HidrawDeviceList.h"

#include <linux/input.h>

#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/hidraw/UdevHandles.h"

#ifndef BUS_SPI
#define BUS_SPI 0x1C
#endif

namespace wq::platform::hidraw {
namespace {

struct HidId {
  unsigned Bus = 0;
  std::uint16_t Vendor = 0;
  std::uint16_t Product = 0;
};

// HID_ID as the kernel writes it, "%04X:%08X:%08X": bus, vendor, product in hex. The vendor
// and product fields are 32 bits wide; their low 16 bits are the USB-style IDs.
std::optional<HidId> ParseHidId(std::string_view text) {
  unsigned fields[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::size_t colon = i < 2 ? text.find(':') : text.size();
    if (colon == std::string_view::npos || colon == 0) {
      return std::nullopt;
    }
    const std::string_view field = text.substr(0, colon);
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), fields[i], 16);
    if (error != std::errc() || end != field.data() + field.size()) {
      return std::nullopt;
    }
    text.remove_prefix(i < 2 ? colon + 1 : colon);
  }
  return HidId{fields[0], static_cast<std::uint16_t>(fields[1]), static_cast<std::uint16_t>(fields[2])};
}

// The names that matter are ASCII; each UTF-8 character beyond that becomes one '?'.
std::string AsciiName(std::string_view utf8) {
  std::string name;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      name += c;
    } else if (byte >= 0xC0) {  // a lead byte; the continuation bytes (0x80-0xBF) go
      name += '?';
    }
  }
  return name;
}

std::optional<std::string> Property(udev_device* device, const char* key) {
  const char* value = udev_device_get_property_value(device, key);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

HidrawNodeProperties PropertiesOf(udev_device* node) {
  HidrawNodeProperties properties;
  if (const char* devnode = udev_device_get_devnode(node)) {
    properties.DevNode = devnode;
  }
  // Parents belong to the device they were asked of: not released here.
  if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr)) {
    properties.HidId = Property(hid, "HID_ID");
    properties.HidName = Property(hid, "HID_NAME");
    properties.HidUniq = Property(hid, "HID_UNIQ");
  }
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device")) {
    const char* product = udev_device_get_sysattr_value(usb, "product");
    properties.UsbProduct = product != nullptr ? product : "";
  }
  return properties;
}

}  // namespace

std::optional<HidDeviceInfo> DeviceFromProperties(const HidrawNodeProperties& node) {
  if (node.DevNode.empty() || !node.HidId || !node.HidName) {
    return std::nullopt;
  }
  const std::optional<HidId> id = ParseHidId(*node.HidId);
  if (!id) {
    return std::nullopt;
  }
  const std::string unique = node.HidUniq.value_or("");
  switch (id->Bus) {
    case BUS_USB:
      return HidDeviceInfo{{id->Vendor, id->Product}, node.DevNode, AsciiName(node.UsbProduct.value_or(*node.HidName)),
                           unique};
    case BUS_BLUETOOTH:
    case BUS_I2C:
    case BUS_SPI:
      return HidDeviceInfo{{id->Vendor, id->Product}, node.DevNode, AsciiName(*node.HidName), unique};
    default:
      return std::nullopt;
  }
}

std::vector<HidDeviceInfo> ListHidrawDevices() {
  std::vector<HidDeviceInfo> list;
  const UdevContext context(udev_new());
  const UdevEnumerate enumerate(context ? udev_enumerate_new(context.get()) : nullptr);
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return list;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    const UdevDevice node(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!node) {
      continue;  // gone since the scan
    }
    if (std::optional<HidDeviceInfo> device = DeviceFromProperties(PropertiesOf(node.get()))) {
      list.push_back(std::move(*device));
    }
  }
  return list;
}

}  // namespace wq::platform::hidraw
