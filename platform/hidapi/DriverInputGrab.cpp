#include "platform/hidapi/DriverInputGrab.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <system_error>

#include "platform/hidapi/DescriptorSource.h"

namespace wq::platform {

std::vector<std::string> DriverEventNodes(const std::filesystem::path& sysfsRoot,
                                          std::string_view hidrawNode) {
  std::vector<std::string> nodes;
  const std::optional<std::string> name = HidrawName(hidrawNode);
  if (!name) {
    return nodes;
  }
  // device/ is the HID device the hidraw node belongs to; the driver's input devices are
  // its children, each with one eventN child of its own.
  const std::filesystem::path inputs = sysfsRoot / "class" / "hidraw" / *name / "device" / "input";
  std::error_code error;
  for (const auto& input : std::filesystem::directory_iterator(inputs, error)) {
    if (!input.path().filename().string().starts_with("input")) {
      continue;
    }
    std::error_code innerError;
    for (const auto& child : std::filesystem::directory_iterator(input.path(), innerError)) {
      const std::string childName = child.path().filename().string();
      if (childName.starts_with("event") && childName.size() > 5) {
        nodes.push_back("/dev/input/" + childName);
      }
    }
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

DriverInputGrab::DriverInputGrab(const std::vector<std::string>& eventNodes) {
  for (const std::string& node : eventNodes) {
    UniqueFd fd(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd && ::ioctl(fd.Get(), EVIOCGRAB, 1) == 0) {
      grabbed_.push_back(std::move(fd));
    }
  }
}

}  // namespace wq::platform
