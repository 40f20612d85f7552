#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueFd.h"

// The kernel's own Wii Remote driver (hid-wiimote) binds the Remote and makes input devices
// of its own: arrow keys and buttons, the accelerometer, the camera. Their events reach the
// desktop beside the program's, so every press would count twice. While the program reads a
// device it holds an exclusive grab on those input devices, which keeps their events from
// everyone else; the grab ends when the program lets go of the device.
namespace wq::platform {

// The event nodes of the input devices that a driver made for the HID device behind a
// hidraw node, from sysfs: <sysfsRoot>/class/hidraw/<name>/device/input/input*/event*, as
// "/dev/input/eventN", sorted. Empty when there are none. Any thread.
std::vector<std::string> DriverEventNodes(const std::filesystem::path& sysfsRoot,
                                          std::string_view hidrawNode);

// Grabs (EVIOCGRAB) every node it can open; closing the nodes releases the grabs. A node
// that cannot be opened or grabbed (no access, grabbed by someone else) is left alone: the
// program still works, only the driver's events are doubled then.
class DriverInputGrab {
 public:
  explicit DriverInputGrab(const std::vector<std::string>& eventNodes);

  // How many nodes are held.
  std::size_t Held() const { return grabbed_.size(); }

 private:
  std::vector<UniqueFd> grabbed_;
};

}  // namespace wq::platform
