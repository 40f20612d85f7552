#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "link/InputReportDecoder.h"

namespace wq::link::test {

// The buttons as four upper-case hex digits, first byte first ("0008"); empty for none.
inline std::string ButtonsText(std::optional<remote::CoreButtons> buttons) {
  if (!buttons) {
    return {};
  }
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(*buttons));
  return text;
}

// The latest report of `decoded` as "ID:BUTTONS" ("30:0008"; ":" before the first report and
// after a failed read).
inline std::string IdAndButtons(const DecodedState& decoded) {
  std::string id;
  if (decoded.Report.id) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(remote::Byte(*decoded.Report.id)));
    id = text;
  }
  return id + ":" + ButtonsText(decoded.Report.buttons);
}

}  // namespace wq::link::test
