#pragma once

#include <cstdint>
#include <memory>

struct libevdev;

namespace wq::platform::uinput {

// The evdev key code of a virtual-key code the mapping sends, or 0 (KEY_RESERVED) for any
// other.
int KeyCodeForVirtualKey(std::uint8_t virtualKey);

struct LibevdevFree {
  void operator()(libevdev* device) const;
};
using DeviceDescription = std::unique_ptr<libevdev, LibevdevFree>;

// The two devices as libinput lists them: name, IDs, and exactly the codes the backend can
// send enabled.
DeviceDescription KeyboardDescription();
DeviceDescription MouseDescription();

}  // namespace wq::platform::uinput
