#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wq::link {

// A text of four characters "0" or "1", LED 1 first, and the byte 1 of output report 0x11
// that lights those LEDs (bits 4-7 = LEDs 1-4).
struct LedPatternRow {
  std::string_view Pattern;
  std::uint8_t LedByte;
};

// In the order they are matched.
inline constexpr std::array<LedPatternRow, 16> kLedPatterns = {{
    {"0000", 0x00}, {"1000", 0x10}, {"0100", 0x20}, {"1100", 0x30},
    {"0010", 0x40}, {"1010", 0x50}, {"0110", 0x60}, {"1110", 0x70},
    {"0001", 0x80}, {"1001", 0x90}, {"0101", 0xA0}, {"1101", 0xB0},
    {"0011", 0xC0}, {"1011", 0xD0}, {"0111", 0xE0}, {"1111", 0xF0},
}};

// The LED byte of the first row whose pattern equals `pattern` as a whole; none for any
// other text.
std::optional<std::uint8_t> LedByteOf(std::string_view pattern);

}  // namespace wq::link
