#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "remote/CoreButtons.h"

// The Remote's status report (0x20), its answer to a status request (0x15), sent unasked
// when an extension is plugged in or pulled out.
namespace wq::remote {

// Byte 3 of the status report: flags in bits 0-3, the player LEDs in bits 4-7.
inline constexpr std::uint8_t kBatteryLowFlag = 0x01;
inline constexpr std::uint8_t kExtensionFlag = 0x02;
inline constexpr std::uint8_t kSpeakerFlag = 0x04;
inline constexpr std::uint8_t kIrCameraFlag = 0x08;
inline constexpr std::uint8_t kLedBits = 0xF0;

// 20 BB BB LF 00 00 VV
struct RemoteStatus {
  CoreButtons buttons = 0;
  std::uint8_t flags = 0;    // LF: flags and LEDs
  std::uint8_t battery = 0;  // VV: the battery level, 0x00-0xFF

  bool BatteryLow() const { return (flags & kBatteryLowFlag) != 0; }
  bool ExtensionPlugged() const { return (flags & kExtensionFlag) != 0; }
  std::uint8_t Leds() const { return flags & kLedBits; }
};

// The status in a report as read (report ID first); none for other reports or one cut short.
std::optional<RemoteStatus> ParseStatus(std::span<const std::uint8_t> report);

// The battery level byte as the share of the cells' charge a user expects to see, 0 to 100:
// fresh cells 100 %, the console's four bars 60 % or more, its low warning 20 % or less.
int BatteryPercent(std::uint8_t level);

}  // namespace wq::remote
