#include "platform/linux/ExecutableSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace wq::platform::launch {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnSearchPath(std::string_view name, std::string_view searchPath) {
  while (!searchPath.empty()) {
    const std::size_t colon = searchPath.find(':');
    const std::string_view directory = searchPath.substr(0, colon);
    searchPath = colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
    if (directory.empty() || directory.front() != '/') {
      continue;
    }
    std::string candidate(directory);
    if (candidate.back() != '/') {
      candidate += '/';
    }
    candidate += name;
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::string CurrentSearchPath() {
  if (const char* path = std::getenv("PATH")) {
    return path;
  }
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) {
    return "/usr/bin:/bin";
  }
  std::string fallback(size, '\0');
  confstr(_CS_PATH, fallback.data(), size);
  fallback.resize(size - 1);
  return fallback;
}

}  // namespace wq::platform::launch
