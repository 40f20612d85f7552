#pragma once

#include <filesystem>
#include <string>

// Where the user of this process keeps files and may make them, as the place of the settings
// file depends on it. Each system's backend has a folder of its own (platform/posix/).
namespace wq::platform {

// The user's home folder: $HOME, else the folder the system's user database gives; empty
// when neither tells.
std::string HomeFolder();

// Whether this process's user may make files in `directory` (false when it does not exist).
bool MayCreateFilesIn(const std::filesystem::path& directory);

}  // namespace wq::platform
