#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wq::platform::launch {

// A regular file (after following links) that this process may execute.
bool IsExecutableFile(const std::string& path);

// The first executable file `name` in the directories of `searchPath` (colon-separated).
// Empty and relative entries are skipped, so a bare name never runs a file from whatever
// the current directory happens to be.
std::optional<std::string> FindOnSearchPath(std::string_view name, std::string_view searchPath);

// $PATH, or the system's default search path when PATH is not set.
std::string CurrentSearchPath();

}  // namespace wq::platform::launch
