#pragma once

#include <cstddef>
#include <string_view>

// The Remote's input reports as text, taken apart the way the decoder and the button
// handler both read them: every byte as two upper-case hex digits, cut by character
// positions counted from 1.
namespace wq::platform {

// Characters `first` (counted from 1) to first + count - 1 of `text`, cut at its end;
// empty when `first` is 0 or lies beyond the end.
constexpr std::string_view CutText(std::string_view text, std::size_t first, std::size_t count) {
  if (first == 0 || first > text.size()) {
    return {};
  }
  return text.substr(first - 1, count);
}

// Whether reports with this ID ("31", two hex digits) carry the accelerometer bytes:
// 0x31 (buttons, accelerometer) and 0x33 (buttons, accelerometer, IR).
constexpr bool CarriesAccelerometer(std::string_view reportIdText) {
  return reportIdText == "31" || reportIdText == "33";
}

}  // namespace wq::platform
