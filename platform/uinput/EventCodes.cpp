#include "platform/uinput/EventCodes.h"

#include <linux/input-event-codes.h>

#include "platform/InputSink.h"

namespace wq::platform::uinput {
namespace {

// Shared by the device names and IDs: bus "virtual", vendor 0x5751 ("WQ").
constexpr std::uint16_t kVendor = 0x5751;
constexpr std::uint16_t kKeyboardProduct = 0x0001;
constexpr std::uint16_t kMouseProduct = 0x0002;

struct KeyRow {
  std::uint8_t virtualKey;
  int code;
};

// The virtual-key codes of the fourteen key names. The modifiers are the left-hand keys;
// the letters are the physical keys, whatever modifiers are held.
constexpr KeyRow kKeys[] = {
    {VK_TAB, KEY_TAB},     {VK_RETURN, KEY_ENTER},   {VK_SHIFT, KEY_LEFTSHIFT},
    {VK_CONTROL, KEY_LEFTCTRL}, {VK_ESCAPE, KEY_ESC}, {VK_SPACE, KEY_SPACE},
    {VK_LEFT, KEY_LEFT},   {VK_UP, KEY_UP},          {VK_RIGHT, KEY_RIGHT},
    {VK_DOWN, KEY_DOWN},   {VK_L, KEY_L},            {VK_M, KEY_M},
    {VK_F11, KEY_F11},
};

}  // namespace

int KeyCodeForVirtualKey(std::uint8_t virtualKey) {
  for (const KeyRow& row : kKeys) {
    if (row.virtualKey == virtualKey) {
      return row.code;
    }
  }
  return KEY_RESERVED;
}

DeviceDescription KeyboardDescription() {
  DeviceDescription description{"WiiQuibo virtual keyboard", kVendor, kKeyboardProduct, {{EV_KEY, {}}}};
  for (const KeyRow& row : kKeys) {
    description.enabled[0].codes.push_back(row.code);
  }
  return description;
}

DeviceDescription MouseDescription() {
  return {"WiiQuibo virtual mouse", kVendor, kMouseProduct,
          {{EV_KEY, {BTN_LEFT, BTN_RIGHT}}, {EV_REL, {REL_X, REL_Y}}}};
}

}  // namespace wq::platform::uinput
