#pragma once

#include <cstdint>
#include <string_view>

// How the Remote names itself on the HID layer.
namespace wq::remote {

inline constexpr std::uint16_t kVendorId = 0x057E;
inline constexpr std::uint16_t kRemoteProductId = 0x0306;
// The Wii Remote Plus (RVL-CNT-01-TR) speaks the same reports. The Wii U Pro Controller shares
// its IDs but not its name ("Nintendo RVL-CNT-01-UC").
inline constexpr std::uint16_t kRemotePlusProductId = 0x0330;
inline constexpr std::string_view kRemotePlusName = "Nintendo RVL-CNT-01-TR";

}  // namespace wq::remote
