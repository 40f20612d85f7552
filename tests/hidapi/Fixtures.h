#pragma once

#include <cstdint>
#include <vector>

namespace wq::test {

// The report descriptor dumped from a real Wii Remote (wii-remote-report-descriptor.hex,
// 217 bytes); fails the test when it cannot be read.
std::vector<std::uint8_t> RemoteReportDescriptor();

}  // namespace wq::test
