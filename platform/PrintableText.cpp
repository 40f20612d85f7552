#include "platform/PrintableText.h"

#include <cstdio>

namespace wq::platform {

std::string PrintableText(std::string_view text, std::size_t limit) {
  std::string shown;
  const std::string_view part = text.substr(0, limit);
  char escaped[5];
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      shown += '\\';
      shown += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  if (part.size() < text.size()) {
    shown += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return shown;
}

}  // namespace wq::platform
