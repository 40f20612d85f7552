#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wq::platform {

// Reads an integer the way the VCL runtime's StrToInt does: leading blanks, an optional
// sign, then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X".
// The whole rest of the text must be that number. Decimal values must fit a signed 32-bit
// integer; hexadecimal values are taken as 32 bits ("$FFFFFFFF" is -1). Anything else
// gives no value.
std::optional<std::int32_t> ParseVclInteger(std::string_view text);

// ParseVclInteger, or `fallback` when the text holds no such integer.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

}  // namespace wq::platform
