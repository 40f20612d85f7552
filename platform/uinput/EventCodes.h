#pragma once

#include <cstdint>
#include <vector>

#include "platform/uinput/VirtualDevice.h"

namespace wq::platform::uinput {

// The evdev key code of a virtual-key code the mapping sends, or 0 (KEY_RESERVED) for any
// other.
int KeyCodeForVirtualKey(std::uint8_t virtualKey);

// A button press or release: BTN_LEFT or BTN_RIGHT, and 1 or 0.
struct ButtonEvent {
  int code;
  int value;
};
// The button events of mouse_event flags, in the order left down, left up, right down,
// right up; other flags give none.
std::vector<ButtonEvent> ButtonEventsForFlags(std::uint32_t flags);

// The two devices, each enabling exactly the codes the tables above can give.
DeviceDescription KeyboardDescription();
DeviceDescription MouseDescription();

}  // namespace wq::platform::uinput
