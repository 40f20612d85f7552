#pragma once

#include <string>

// How a failed step of a file operation is told: the step with the path it acted on, then
// the system's error text, as in "write /home/u/WiiQuibo_MK.ini: No space left on device".
namespace wq::platform::posix {

// The text of `step` failing with the errno `error`.
std::string StepFailure(const std::string& step, int error);

// Raises FileWriteError with that text when `error` is not 0.
void Require(int error, const std::string& step);

}  // namespace wq::platform::posix
