#include "platform/uinput/EventCodes.h"

#include <libevdev/libevdev.h>

#include <new>

#include "platform/VirtualKeys.h"

namespace wq::platform::uinput {
namespace {

// Shared by the device names and IDs: bus "virtual", vendor 0x5751 ("WQ").
constexpr int kVendor = 0x5751;
constexpr int kKeyboardProduct = 0x0001;
constexpr int kMouseProduct = 0x0002;

DeviceDescription Describe(const char* name, int product) {
  DeviceDescription device(libevdev_new());
  if (!device) {
    throw std::bad_alloc();
  }
  libevdev_set_name(device.get(), name);
  libevdev_set_id_bustype(device.get(), BUS_VIRTUAL);
  libevdev_set_id_vendor(device.get(), kVendor);
  libevdev_set_id_product(device.get(), product);
  libevdev_set_id_version(device.get(), 1);
  return device;
}

void Enable(const DeviceDescription& device, unsigned int type, int code) {
  libevdev_enable_event_code(device.get(), type, static_cast<unsigned int>(code), nullptr);
}

}  // namespace

void LibevdevFree::operator()(libevdev* device) const { libevdev_free(device); }

DeviceDescription KeyboardDescription() {
  DeviceDescription keyboard = Describe("WiiQuibo virtual keyboard", kKeyboardProduct);
  for (const VirtualKey& key : kVirtualKeys) {
    Enable(keyboard, EV_KEY, key.evdev);
  }
  return keyboard;
}

DeviceDescription MouseDescription() {
  DeviceDescription mouse = Describe("WiiQuibo virtual mouse", kMouseProduct);
  Enable(mouse, EV_KEY, BTN_LEFT);
  Enable(mouse, EV_KEY, BTN_RIGHT);
  Enable(mouse, EV_REL, REL_X);
  Enable(mouse, EV_REL, REL_Y);
  return mouse;
}

}  // namespace wq::platform::uinput
