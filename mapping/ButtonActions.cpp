#include <array>
#include <cstring>
#include <string_view>

#include "mapping/Handlers.h"
#include "platform/ReportText.h"

namespace wq::mapping {
namespace {

enum class Pattern { Nothing, Click, Press };

struct ItemAction {
  Pattern pattern = Pattern::Nothing;
  std::string_view name;
};

// One button test: characters 1-2 (first byte) or 3-4 (second byte) of ButtonText compared
// whole with `code`. A combo-box button acts by its ItemIndex; a launcher button opens the
// text of its edit.
struct ButtonTest {
  std::size_t firstChar;
  std::string_view code;
  int comboBox;  // -1 for a launcher button
  int edit;      // 0 for a combo-box button
  std::array<ItemAction, 4> actions;
};

constexpr ItemAction Click(std::string_view name) { return {Pattern::Click, name}; }
constexpr ItemAction Press(std::string_view name) { return {Pattern::Press, name}; }
constexpr ItemAction None() { return {}; }

// In test order; the first match decides.
constexpr std::array<ButtonTest, 7> kButtonTests = {{
    {3, "08", 2, 0, {Click("LEFT"), Press("RETURN"), Press("SPACE"), None()}},        // A
    {3, "04", 5, 0, {Click("RIGHT"), Press("ESCAPE"), None(), None()}},               // B
    {3, "10", 3, 0, {Click("LEFT"), Press("DOWN"), Press("LEFT"), Press("SHIFT+TAB")}},  // minus
    {1, "10", 4, 0, {Click("RIGHT"), Press("UP"), Press("RIGHT"), Press("TAB")}},     // plus
    {3, "80", -1, 1, {}},                                                             // HOME
    {3, "02", -1, 2, {}},                                                             // 1
    {3, "01", -1, 3, {}},                                                             // 2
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

}  // namespace

void HandleButtons(const MappingTargets& targets, const std::string& reportIdText,
                   const std::string& buttonText, const std::string& previousButtonText,
                   const MotionOffsets& motion) {
  const bool motionOn = targets.controls.ComboBoxItemIndex(kMotionSensorComboBox) == kMotionSensorOn;
  const bool carriesAccel = platform::CarriesAccelerometer(reportIdText);
  if (motionOn && carriesAccel && motion.Delivered) {
    // Two moves, each from where the cursor is now: the vertical one starts at the edge
    // when the horizontal one reached it.
    targets.input.MoveCursorBy(motion.AccelX, 0);
    targets.input.MoveCursorBy(0, motion.AccelY);
  }

  for (const ButtonTest& test : kButtonTests) {
    if (platform::CutText(buttonText, test.firstChar, 2) != test.code) {
      continue;
    }
    if (test.comboBox >= 0) {
      Act(targets, test);
    } else if (platform::CutText(previousButtonText, test.firstChar, 2) != test.code) {
      // One program per press: with the motion sensor on, a short press spans a dozen
      // reports, and each would start it again.
      Launch(targets, test.edit);
    }
    return;
  }
}

}  // namespace wq::mapping
