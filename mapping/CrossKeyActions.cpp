#include <array>
#include <string_view>

#include "mapping/Handlers.h"

namespace wq::mapping {
namespace {

// A direction of the cross key, as the whole first button byte (0x08 up, 0x04 down,
// 0x01 left, 0x02 right; a diagonal is the sum of two), and what each mode does with it.
struct Direction {
  std::string_view code;
  int dx;                         // mode 0: one cursor step
  int dy;
  std::string_view firstKey;      // mode 1: arrow keys, the vertical one first
  std::string_view secondKey;     // empty for a single key
  std::string_view focusKey;      // mode 2: empty for a diagonal
};

constexpr int kStep = 8;

constexpr std::array<Direction, 8> kDirections = {{
    {"08", 0, -kStep, "UP", "", "SHIFT+TAB"},
    {"04", 0, kStep, "DOWN", "", "TAB"},
    {"01", -kStep, 0, "LEFT", "", "SHIFT+TAB"},
    {"02", kStep, 0, "RIGHT", "", "TAB"},
    {"09", -kStep, -kStep, "UP", "LEFT", ""},
    {"0A", kStep, -kStep, "UP", "RIGHT", ""},
    {"05", -kStep, kStep, "DOWN", "LEFT", ""},
    {"06", kStep, kStep, "DOWN", "RIGHT", ""},
}};

enum Mode { kCursor = 0, kArrowKeys = 1, kFocusKeys = 2 };

}  // namespace

void HandleCrossKey(const MappingTargets& targets, const std::string& /*reportIdText*/,
                    const std::string& buttonText) {
  const std::string_view code = std::string_view(buttonText).substr(0, 2);
  const Direction* direction = nullptr;
  for (const Direction& row : kDirections) {
    if (row.code == code) {
      direction = &row;
      break;
    }
  }
  if (direction == nullptr) {
    return;
  }
  switch (targets.controls.ComboBoxItemIndex(kCrossKeyComboBox)) {
    case kCursor:
      targets.input.MoveCursorBy(direction->dx, direction->dy);
      break;
    case kArrowKeys:
      if (direction->secondKey.empty()) {
        targets.input.PressKey(direction->firstKey);
      } else {
        targets.input.PressKeyPair(direction->firstKey, direction->secondKey);
      }
      break;
    case kFocusKeys:
      if (!direction->focusKey.empty()) {
        targets.input.PressKey(direction->focusKey);
      }
      break;
    default:
      break;
  }
}

}  // namespace wq::mapping
