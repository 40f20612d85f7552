#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace wq::platform::sim {

// The report descriptor of the real Wii Remote, 217 bytes.
std::span<const std::uint8_t> WiiRemoteReportDescriptor();

}  // namespace wq::platform::sim
