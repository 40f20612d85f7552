/*
 * Turns an LED pattern text into its report byte by scanning the fixed table.
 */
#include "link/LedPatterns.h"

#include <algorithm>

namespace wq::link {

std::optional<std::uint8_t> LedByteOf(std::string_view pattern) {
  const auto* row = std::find_if(kLedPatterns.begin(), kLedPatterns.end(),
                                 [pattern](const LedPatternRow& r) { return r.Pattern == pattern; });
  // Partial or empty text lands here too.
  if (row == kLedPatterns.end()) {
    return std::nullopt;
  }
  return row->LedByte;
}

}  // namespace wq::link
