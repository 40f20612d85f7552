#include "platform/posix/DescriptorIo.h"

#include <unistd.h>

#include <array>

namespace wq::platform::posix {

int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return 0;
}

DescriptorRead ReadToEnd(int fd) {
  DescriptorRead read;
  std::array<char, 65536> buffer;
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {std::string(), errno};
    }
    if (got == 0) {
      return read;
    }
    read.bytes.append(buffer.data(), static_cast<std::size_t>(got));
    offset += got;
  }
}

}  // namespace wq::platform::posix
