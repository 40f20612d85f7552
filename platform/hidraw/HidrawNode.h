#pragma once

#include <functional>
#include <string>

#include "platform/UniqueFd.h"

// How the device nodes of the HID controller are opened. A hidraw node is then read and
// written with plain read(2) and write(2): a read gives one report, report ID first, cut to
// the buffer; a write sends exactly the bytes given.
namespace wq::platform::hidraw {

// Opens a device node with these open(2) flags; an empty descriptor, with the errno value in
// `error`, when it cannot (ENOTTY: it opened, but is no hidraw node).
using NodeOpener = std::function<UniqueFd(const std::string& path, int flags, int& error)>;

// Opens the node close-on-exec and asks it for its report descriptor's size
// (HIDIOCGRDESCSIZE), to tell a hidraw node from anything else.
UniqueFd OpenHidrawNode(const std::string& path, int flags, int& error);

}  // namespace wq::platform::hidraw
