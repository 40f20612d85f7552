#include "platform/hidraw/HidrawNode.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace wq::platform::hidraw {

UniqueFd OpenHidrawNode(const std::string& path, int flags, int& error) {
  UniqueFd node(::open(path.c_str(), flags | O_CLOEXEC));
  int descriptorSize = 0;
  if (!node || ::ioctl(node.Get(), HIDIOCGRDESCSIZE, &descriptorSize) < 0) {
    error = errno;
    return UniqueFd();
  }
  return node;
}

}  // namespace wq::platform::hidraw
