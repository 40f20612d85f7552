#pragma once

#include <cstdint>
#include <vector>

#include "platform/uinput/VirtualDevice.h"

namespace wq::platform::uinput {

// The evdev key code of a virtual-key code the mapping sends, or 0 (KEY_RESERVED) for any
// other.
int KeyCodeForVirtualKey(std::uint8_t virtualKey);

// The two devices, each enabling exactly the codes the backend can send.
DeviceDescription KeyboardDescription();
DeviceDescription MouseDescription();

}  // namespace wq::platform::uinput
