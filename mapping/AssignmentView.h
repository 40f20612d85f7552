#pragma once

#include <string>

namespace wq::mapping {

// The user's assignments as the handlers read them, at the moment they act: the main
// window's controls. UI thread only.
class AssignmentView {
 public:
  virtual ~AssignmentView() = default;
  // ItemIndex of ComboBox0 (motion sensor) to ComboBox5; -1 when nothing is selected.
  virtual int ComboBoxItemIndex(int comboBox) const = 0;
  // Text of Edit1 (HOME), Edit2 (button 1) or Edit3 (button 2).
  virtual std::string EditText(int edit) const = 0;
};

// Which control assigns what.
inline constexpr int kMotionSensorComboBox = 0;
inline constexpr int kCrossKeyComboBox = 1;
// ComboBox0's items: off; on, each report moving the cursor by the raw accelerometer; on,
// the tilt steering the cursor (MotionSteering). Both "on" items switch the mode reports.
// The IR pointer: the pointer goes where the Remote points at its sensor bar (IrPointer).
inline constexpr int kMotionSensorOn = 1;
inline constexpr int kMotionSteering = 2;
inline constexpr int kIrPointer = 3;

}  // namespace wq::mapping
