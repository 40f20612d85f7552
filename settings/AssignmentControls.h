#pragma once

#include <filesystem>
#include <string>

#include "platform/Controls.h"

namespace wq::settings {

// The launch texts that buttons 1 and 2 hold until the user changes them: the usual web
// browser and mail client of the system, which the program knows.
struct LauncherDefaults {
  std::string button1;  // web browser
  std::string button2;  // mail client
};

// The eleven controls of the main window that hold what each button of the Remote does.
// They are the settings themselves; no other copy exists. The main window owns one object
// and shows its controls; the mapping reads them at the moment it acts. Everything here is
// for the UI thread.
class AssignmentControls {
 public:
  struct DesignTime {};

  // The controls as the form loads them: no combo box selected (ItemIndex -1), the
  // launcher texts at their defaults (HOME: the maker's site; 1 and 2: `launchers`),
  // RadioButton1 checked, the two radio buttons grouped and their OnClick handlers set to
  // RadioButton1Click and RadioButton2Click.
  AssignmentControls(DesignTime, const LauncherDefaults& launchers);
  // A new main window: the design-time controls, then the Mouse Style preset applied by
  // calling RadioButton1Click directly (Checked is not set, so no radio-button rule runs).
  explicit AssignmentControls(const LauncherDefaults& launchers);

  AssignmentControls(const AssignmentControls&) = delete;
  AssignmentControls& operator=(const AssignmentControls&) = delete;

  // Set the six combo boxes, ComboBox0 to ComboBox5 in order, to the Mouse Style or the
  // Keyboard Style preset. Neither touches the edits or the radio buttons.
  void RadioButton1Click();
  void RadioButton2Click();

  // Reads the settings file into the controls, in the order of the settings table; a key
  // that is absent or holds no value of its kind leaves its control as it is. The radio
  // buttons are set through Checked, so reading Keyboard Style applies its preset over the
  // indices just read. Reading never fails.
  void LoadSettings(const std::filesystem::path& fileName);
  // Writes the eleven values in the order of the settings table, and Resume, and commits them
  // at once.
  // Creates the file's folder when it is missing. Throws platform::EIniFileException
  // ("<path> に書き込めません") when the file cannot be written; it is then unchanged.
  void SaveSettings(const std::filesystem::path& fileName) const;

  platform::TComboBox ComboBox0;  // motion sensor
  platform::TComboBox ComboBox1;  // cross key
  platform::TComboBox ComboBox2;  // A button
  platform::TComboBox ComboBox3;  // minus button
  platform::TComboBox ComboBox4;  // plus button
  platform::TComboBox ComboBox5;  // B button
  platform::TEdit Edit1;          // HOME button launcher
  platform::TEdit Edit2;          // button 1 launcher
  platform::TEdit Edit3;          // button 2 launcher

  // Whether the link starts again by itself when the Remote it ran on comes back after it
  // went away while active ([LINK] Resume=1; off unless the file says so). Not an assignment:
  // it is written only once it is on or the file holds it already, so a file the program has
  // never been told of it stays as the design writes it.
  bool Resume = false;
  platform::TRadioButton RadioButton1;  // "Mouse Style"
  platform::TRadioButton RadioButton2;  // "Keyboard Style"
};

}  // namespace wq::settings
