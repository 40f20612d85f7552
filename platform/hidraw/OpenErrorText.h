#pragma once

#include <string>

#include "platform/Hid.h"

namespace wq::platform::hidraw {

// The message (in Japanese, as the program speaks) of a device node that cannot be opened
// for reading: the node, the device, the cause (the system's text of `error`, an errno value)
// and, when access was denied, how to grant it.
std::string ReaderOpenErrorText(const HidDeviceInfo& device, int error);

}  // namespace wq::platform::hidraw
