#include <array>
#include <string_view>

#include "mapping/Handlers.h"

namespace wq::mapping {
namespace {

// A direction of the cross key, as the whole first button byte (a diagonal holds two
// directions), and what each mode does with it.
struct Direction {
  remote::CoreButtons code;
  int dx;                         // mode 0: one cursor step
  int dy;
  std::string_view firstKey;      // mode 1: arrow keys, the vertical one first
  std::string_view secondKey;     // empty for a single key
  std::string_view focusKey;      // mode 2: empty for a diagonal
};

constexpr int kStep = 8;

constexpr std::array<Direction, 8> kDirections = {{
    {remote::kUp, 0, -kStep, "UP", "", "SHIFT+TAB"},
    {remote::kDown, 0, kStep, "DOWN", "", "TAB"},
    {remote::kLeft, -kStep, 0, "LEFT", "", "SHIFT+TAB"},
    {remote::kRight, kStep, 0, "RIGHT", "", "TAB"},
    {remote::kUp | remote::kLeft, -kStep, -kStep, "UP", "LEFT", ""},
    {remote::kUp | remote::kRight, kStep, -kStep, "UP", "RIGHT", ""},
    {remote::kDown | remote::kLeft, -kStep, kStep, "DOWN", "LEFT", ""},
    {remote::kDown | remote::kRight, kStep, kStep, "DOWN", "RIGHT", ""},
}};

enum Mode { kCursor = 0, kArrowKeys = 1, kFocusKeys = 2 };

}  // namespace

void HandleCrossKey(const MappingTargets& targets, std::optional<remote::CoreButtons> buttons) {
  if (!buttons) {
    return;
  }
  const remote::CoreButtons code = *buttons & remote::kFirstByte;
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
