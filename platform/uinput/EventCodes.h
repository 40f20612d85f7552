#pragma once

#include <memory>

struct libevdev;

namespace wq::platform::uinput {

struct LibevdevFree {
  void operator()(libevdev* device) const;
};
using DeviceDescription = std::unique_ptr<libevdev, LibevdevFree>;

// The two devices as libinput lists them: name, IDs, and exactly the codes the backend can
// send enabled.
DeviceDescription KeyboardDescription();
DeviceDescription MouseDescription();

}  // namespace wq::platform::uinput
