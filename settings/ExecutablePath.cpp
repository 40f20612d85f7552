#include "settings/ExecutablePath.h"

#include <unistd.h>

#include <string>

namespace wq::settings {

std::filesystem::path ExecutablePath() {
  // readlink does not say whether the name was cut, so grow the buffer until it fits.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      return {};
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace wq::settings
