#include <array>
#include <cstring>
#include <string_view>

#include "mapping/Handlers.h"

namespace wq::mapping {
namespace {

enum class Pattern { Nothing, Click, Press };

struct ItemAction {
  Pattern pattern = Pattern::Nothing;
  std::string_view name;
};

// One button test: the whole byte `button` lies in equals `button`. A combo-box button acts by
// its ItemIndex; a launcher button opens the text of its edit.
struct ButtonTest {
  remote::CoreButtons button;
  int comboBox;  // -1 for a launcher button
  int edit;      // 0 for a combo-box button
  std::array<ItemAction, 4> actions;
};

constexpr ItemAction Click(std::string_view name) { return {Pattern::Click, name}; }
constexpr ItemAction Press(std::string_view name) { return {Pattern::Press, name}; }
constexpr ItemAction None() { return {}; }

// In test order; the first match decides.
constexpr std::array<ButtonTest, 7> kButtonTests = {{
    {remote::kA, 2, 0, {Click("LEFT"), Press("RETURN"), Press("SPACE"), None()}},
    {remote::kB, 5, 0, {Click("RIGHT"), Press("ESCAPE"), None(), None()}},
    {remote::kMinus, 3, 0, {Click("LEFT"), Press("DOWN"), Press("LEFT"), Press("SHIFT+TAB")}},
    {remote::kPlus, 4, 0, {Click("RIGHT"), Press("UP"), Press("RIGHT"), Press("TAB")}},
    {remote::kHome, -1, 1, {}},
    {remote::kOne, -1, 2, {}},
    {remote::kTwo, -1, 3, {}},
}};

void Act(const MappingTargets& targets, const ButtonTest& test) {
  const int index = targets.controls.ComboBoxItemIndex(test.comboBox);
  if (index < 0 || static_cast<std::size_t>(index) >= test.actions.size()) {
    return;
  }
  const ItemAction& action = test.actions[static_cast<std::size_t>(index)];
  switch (action.pattern) {
    case Pattern::Click:
      targets.input.ClickMouseButton(action.name);
      break;
    case Pattern::Press:
      targets.input.PressKey(action.name);
      break;
    case Pattern::Nothing:
      break;
  }
}

void Launch(const MappingTargets& targets, int edit) {
  const std::string text = targets.controls.EditText(edit);
  // The text goes through a fixed launch buffer, as a zero-terminated text. One that does
  // not fit is refused rather than launched cut off.
  if (text.size() >= kLaunchBufferSize) {
    return;
  }
  std::array<char, kLaunchBufferSize> buffer{};
  std::memcpy(buffer.data(), text.data(), text.size());
  targets.shell.Open(buffer.data());
}

bool Matches(std::optional<remote::CoreButtons> buttons, remote::CoreButtons button) {
  return buttons && remote::ByteOf(*buttons, button) == button;
}

}  // namespace

void HandleButtons(const MappingTargets& targets, std::optional<remote::CoreButtons> buttons,
                   std::optional<remote::CoreButtons> previousButtons, const MotionOffsets& motion) {
  const bool motionOn = targets.controls.ComboBoxItemIndex(kMotionSensorComboBox) == kMotionSensorOn;
  if (motionOn && motion.Delivered) {
    // Two moves, each from where the cursor is now: the vertical one starts at the edge
    // when the horizontal one reached it.
    targets.input.MoveCursorBy(motion.AccelX, 0);
    targets.input.MoveCursorBy(0, motion.AccelY);
  }

  for (const ButtonTest& test : kButtonTests) {
    if (!Matches(buttons, test.button)) {
      continue;
    }
    if (test.comboBox >= 0) {
      Act(targets, test);
    } else if (!Matches(previousButtons, test.button)) {
      // One program per press: with the motion sensor on, a short press spans a dozen
      // reports, and each would start it again.
      Launch(targets, test.edit);
    }
    return;
  }
}

}  // namespace wq::mapping
