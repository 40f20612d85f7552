#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the report descriptor of a hidraw node comes from. Any thread.
namespace wq::platform::hidraw {

// The node's name in sysfs: "hidraw3" for "/dev/hidraw3"; nothing for a path that does not
// end in a hidraw node name.
std::optional<std::string> HidrawName(std::string_view devnode);

// Reads <sysfsRoot>/class/hidraw/<name>/device/report_descriptor, which the kernel makes
// readable by everyone, so this works without access to the node itself.
std::optional<std::vector<std::uint8_t>> ReadSysfsReportDescriptor(
    const std::filesystem::path& sysfsRoot, std::string_view devnode);

// Asks an open hidraw node with HIDIOCGRDESCSIZE, then HIDIOCGRDESC.
std::optional<std::vector<std::uint8_t>> ReadReportDescriptorIoctl(int fd);

// sysfs first; failing that, opens the node read-only and asks it.
std::optional<std::vector<std::uint8_t>> ReadReportDescriptor(
    const std::filesystem::path& sysfsRoot, const std::string& devnode);

}  // namespace wq::platform::hidraw
