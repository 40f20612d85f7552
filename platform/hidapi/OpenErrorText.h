#pragma once

#include <string>
#include <string_view>

#include "platform/Hid.h"

namespace wq::platform {

// Where the install puts the udev rule (70-wiiquibo.rules in this folder) that gives the
// user at the seat access to the Wii Remote's hidraw node.
inline constexpr std::string_view kUdevRulePath = "/etc/udev/rules.d/70-wiiquibo.rules";

// The message of a device node that cannot be opened for reading: the node, the device, the
// cause (the text of `error`, an errno value) and, when access was denied, how to grant it.
std::string ReaderOpenErrorText(const HidDeviceInfo& device, int error);

}  // namespace wq::platform
