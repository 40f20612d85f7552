#include "settings/ExecutablePath.h"

#include <system_error>

namespace wq::settings {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace wq::settings
