#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace wq::test {

// The report descriptor dumped from a real Wii Remote (wii-remote-report-descriptor.hex,
// 217 bytes); fails the test when it cannot be read.
std::vector<std::uint8_t> RemoteReportDescriptor();

// A boot keyboard's report descriptor (8-byte input, 1-byte LED output, no report IDs).
std::vector<std::uint8_t> BootKeyboardReportDescriptor();

// Puts <sysfsRoot>/class/hidraw/<name>/device/report_descriptor with these bytes.
void WriteSysfsDescriptor(const std::filesystem::path& sysfsRoot, const std::string& name,
                          const std::vector<std::uint8_t>& descriptor);

}  // namespace wq::test
