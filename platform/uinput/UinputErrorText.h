#pragma once

#include <string>

namespace wq::platform::uinput {

// The message (in Japanese, as the program speaks) of a uinput node on which the virtual
// keyboard and mouse could not be made: the node, the step and its cause (the system's text
// of `error`, an errno value), the rule file that grants access and how to load the module.
std::string UinputErrorText(const std::string& node, const std::string& failure, int error);

}  // namespace wq::platform::uinput
