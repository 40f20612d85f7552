#pragma once

#include <cstdint>

// The Remote's core buttons: the two bytes that follow the report ID in every report that
// carries them, read as first byte << 8 | second byte.
namespace wq::remote {

using CoreButtons = std::uint16_t;

// First byte: the cross key and plus.
inline constexpr CoreButtons kLeft = 0x0100;
inline constexpr CoreButtons kRight = 0x0200;
inline constexpr CoreButtons kDown = 0x0400;
inline constexpr CoreButtons kUp = 0x0800;
inline constexpr CoreButtons kPlus = 0x1000;
// Second byte.
inline constexpr CoreButtons kTwo = 0x0001;
inline constexpr CoreButtons kOne = 0x0002;
inline constexpr CoreButtons kB = 0x0004;
inline constexpr CoreButtons kA = 0x0008;
inline constexpr CoreButtons kMinus = 0x0010;
inline constexpr CoreButtons kHome = 0x0080;

// Bits 0x20 and 0x40 of both bytes are no buttons: in reports that carry the accelerometer
// they hold its low-order bits (first byte: X bits 1-0; second byte: Y bit 1, Z bit 1).
inline constexpr std::uint8_t kButtonBitsOfByte = 0x9F;

inline constexpr CoreButtons kFirstByte = 0xFF00;
inline constexpr CoreButtons kSecondByte = 0x00FF;

// The buttons of the two bytes as read, the accelerometer's bits cleared.
constexpr CoreButtons ButtonsOf(std::uint8_t first, std::uint8_t second) {
  return static_cast<CoreButtons>((first & kButtonBitsOfByte) << 8 | (second & kButtonBitsOfByte));
}

// The whole byte in which `button` lies (`buttons` masked to that byte).
constexpr CoreButtons ByteOf(CoreButtons buttons, CoreButtons button) {
  return static_cast<CoreButtons>(buttons & ((button & kFirstByte) != 0 ? kFirstByte : kSecondByte));
}

}  // namespace wq::remote
