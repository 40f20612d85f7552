#pragma once

#include <filesystem>

namespace wq::settings {

// The full path of the running executable, from /proc/self/exe, never from the working
// directory or the command line; empty when the system does not tell it.
std::filesystem::path ExecutablePath();

}  // namespace wq::settings
