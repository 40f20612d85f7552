#pragma once

#include <string>
#include <string_view>

#include "platform/Hid.h"

namespace wq::platform {

// Where the install puts the udev rule that gives the user at the seat access to the Wii
// Remote's hidraw node: 70-wiiquibo.rules in the build's WQ_UDEV_RULES_DIR.
std::string_view InstalledUdevRulePath();

// The message (in Japanese, as the program speaks) of a device node that cannot be opened
// for reading: the node, the device, the cause (the system's text of `error`, an errno value)
// and, when access was denied, how to grant it.
std::string ReaderOpenErrorText(const HidDeviceInfo& device, int error);

}  // namespace wq::platform
