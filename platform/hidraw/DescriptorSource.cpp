#include "platform/hidraw/DescriptorSource.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/UniqueFd.h"

namespace wq::platform::hidraw {
namespace {

// The kernel keeps no longer descriptor than this (HID_MAX_DESCRIPTOR_SIZE).
constexpr std::size_t kMaxDescriptorSize = sizeof(hidraw_report_descriptor::value);

}  // namespace

std::optional<std::string> HidrawName(std::string_view devnode) {
  const std::size_t slash = devnode.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? devnode : devnode.substr(slash + 1);
  constexpr std::string_view kPrefix = "hidraw";
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) {
    return std::nullopt;
  }
  for (const char c : name.substr(kPrefix.size())) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  return std::string(name);
}

std::optional<std::vector<std::uint8_t>> ReadSysfsReportDescriptor(
    const std::filesystem::path& sysfsRoot, std::string_view devnode) {
  const std::optional<std::string> name = HidrawName(devnode);
  if (!name) {
    return std::nullopt;
  }
  const std::filesystem::path file = sysfsRoot / "class" / "hidraw" / *name / "device" / "report_descriptor";
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    return std::nullopt;
  }
  // One byte more than a descriptor can have, to tell an oversized file from a full one.
  std::vector<std::uint8_t> bytes(kMaxDescriptorSize + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd.Get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled == 0 || filled > kMaxDescriptorSize) {
    return std::nullopt;
  }
  bytes.resize(filled);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadReportDescriptorIoctl(int fd) {
  int size = 0;
  if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 ||
      static_cast<std::size_t>(size) > kMaxDescriptorSize) {
    return std::nullopt;
  }
  hidraw_report_descriptor descriptor{};
  descriptor.size = static_cast<std::uint32_t>(size);
  if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(descriptor.value, descriptor.value + descriptor.size);
}

std::optional<std::vector<std::uint8_t>> ReadReportDescriptor(
    const std::filesystem::path& sysfsRoot, const std::string& devnode) {
  if (auto bytes = ReadSysfsReportDescriptor(sysfsRoot, devnode)) {
    return bytes;
  }
  const UniqueFd fd(::open(devnode.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    return std::nullopt;
  }
  return ReadReportDescriptorIoctl(fd.Get());
}

}  // namespace wq::platform::hidraw
