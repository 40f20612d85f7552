#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/InputSink.h"

namespace wq::mapping {

// A mouse-button name and its button.
struct MouseButtonName {
  std::string_view name;
  platform::MouseButton button;
};

// A key name and its virtual-key codes (of platform::kVirtualKeys) in press order: a pair
// presses its modifier first and releases it last.
struct KeyName {
  std::string_view name;
  std::uint8_t codes[2];
  std::size_t count;
};

// Names are whole texts, compared exactly; anything else is no name (nullptr).
const MouseButtonName* FindMouseButton(std::string_view name);
const KeyName* FindKey(std::string_view name);

}  // namespace wq::mapping
