#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/hidraw/NodeStandIn.h"
#include "tests/support/TempDir.h"

namespace wq::test {

// The report descriptor dumped from a real Wii Remote (wii-remote-report-descriptor.hex,
// 217 bytes); fails the test when it cannot be read.
std::vector<std::uint8_t> RemoteReportDescriptor();

// A boot keyboard's report descriptor (8-byte input, 1-byte LED output, no report IDs).
std::vector<std::uint8_t> BootKeyboardReportDescriptor();

}  // namespace wq::test
