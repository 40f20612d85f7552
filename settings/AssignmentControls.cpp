#include "settings/AssignmentControls.h"

#include <array>
#include <string>
#include <vector>

#include "settings/MakerSite.h"

namespace wq::settings {
namespace {

using platform::TComboBox;

// Items of the combo boxes, by ItemIndex.
std::vector<std::string> MotionSensorItems() {
  return {"モーションセンサーOFF", "モーションセンサーON", "モーションセンサーON (手ぶれ補正)", "IRポインタ (センサーバー)"};
}
std::vector<std::string> CrossKeyItems() {
  return {"マウスカーソル", "'↑↓←→'キー", "'Shift+Tab','Tab' キー"};
}
std::vector<std::string> AButtonItems() { return {"マウス左クリック", "'Enter'キー", "'Space'キー"}; }
std::vector<std::string> MinusButtonItems() {
  return {"マウス左クリック", "'↓'キー", "'←'キー", "'Shift+Tab'キー"};
}
std::vector<std::string> PlusButtonItems() { return {"マウス右クリック", "'↑'キー", "'→'キー", "'Tab'キー"}; }
std::vector<std::string> BButtonItems() { return {"マウス右クリック", "'Esc'キー"}; }

// The two presets, in the order they are applied.
struct PresetRow {
  TComboBox AssignmentControls::*control;
  int mouseStyle;
  int keyboardStyle;
};

constexpr std::array<PresetRow, 6> kPresets{{
    {&AssignmentControls::ComboBox0, 0, 0},  // motion sensor OFF / OFF
    {&AssignmentControls::ComboBox1, 0, 1},  // mouse cursor / arrow keys
    {&AssignmentControls::ComboBox2, 0, 1},  // left click / Enter
    {&AssignmentControls::ComboBox3, 1, 3},  // down arrow / Shift+Tab
    {&AssignmentControls::ComboBox4, 1, 3},  // up arrow / Tab
    {&AssignmentControls::ComboBox5, 0, 1},  // right click / Esc
}};

}  // namespace

AssignmentControls::AssignmentControls(DesignTime, const LauncherDefaults& launchers)
    : ComboBox0(MotionSensorItems()),
      ComboBox1(CrossKeyItems()),
      ComboBox2(AButtonItems()),
      ComboBox3(MinusButtonItems()),
      ComboBox4(PlusButtonItems()),
      ComboBox5(BButtonItems()),
      Edit1(std::string(MakerSiteBase())),
      Edit2(launchers.button1),
      Edit3(launchers.button2),
      RadioButton1("Mouse Style", true),
      RadioButton2("Keyboard Style", false) {
  platform::TRadioButton::Group({&RadioButton1, &RadioButton2});
  RadioButton1.OnClick = [this] { RadioButton1Click(); };
  RadioButton2.OnClick = [this] { RadioButton2Click(); };
}

AssignmentControls::AssignmentControls(const LauncherDefaults& launchers)
    : AssignmentControls(DesignTime{}, launchers) {
  RadioButton1Click();
}

void AssignmentControls::RadioButton1Click() {
  for (const PresetRow& row : kPresets) {
    (this->*row.control).SetItemIndex(row.mouseStyle);
  }
}

void AssignmentControls::RadioButton2Click() {
  for (const PresetRow& row : kPresets) {
    (this->*row.control).SetItemIndex(row.keyboardStyle);
  }
}

}  // namespace wq::settings
