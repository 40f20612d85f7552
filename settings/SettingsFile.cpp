#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/Overloaded.h"
#include "settings/AssignmentControls.h"

// The settings file of the assignment controls: a profile file with the sections "SET1"
// and "SET2", read once at start-up and written at every close of the main window.
namespace wq::settings {
namespace {

using platform::Overloaded;
using platform::TComboBox;
using platform::TEdit;
using platform::TIniFile;
using platform::TRadioButton;

// Each control kind is stored its own way: a combo box as its ItemIndex, an edit as its
// text, a radio button as 1 (checked) or 0.
using ControlMember = std::variant<TComboBox AssignmentControls::*, TEdit AssignmentControls::*,
                                   TRadioButton AssignmentControls::*>;

struct SettingRow {
  std::string_view section;
  std::string_view key;
  ControlMember control;
};

// Reading and writing both go through the controls in this order.
constexpr std::array<SettingRow, 11> kSettings{{
    {"SET1", "C1_00", &AssignmentControls::ComboBox0},
    {"SET1", "C1_01", &AssignmentControls::ComboBox1},
    {"SET1", "C1_02", &AssignmentControls::ComboBox2},
    {"SET1", "C1_03", &AssignmentControls::ComboBox3},
    {"SET1", "C1_04", &AssignmentControls::ComboBox4},
    {"SET1", "C1_05", &AssignmentControls::ComboBox5},
    {"SET1", "C2_01", &AssignmentControls::Edit1},
    {"SET1", "C2_02", &AssignmentControls::Edit2},
    {"SET1", "C2_03", &AssignmentControls::Edit3},
    {"SET2", "C9_01", &AssignmentControls::RadioButton1},
    {"SET2", "C9_02", &AssignmentControls::RadioButton2},
}};

constexpr std::string_view kLinkSection = "LINK";
constexpr std::string_view kResumeKey = "Resume";

}  // namespace

void AssignmentControls::LoadSettings(const std::filesystem::path& fileName) {
  const TIniFile file(fileName.string());
  for (const SettingRow& row : kSettings) {
    std::visit(Overloaded{
                   [&](TComboBox AssignmentControls::*member) {
                     TComboBox& box = this->*member;
                     box.SetItemIndex(file.ReadInteger(row.section, row.key, box.ItemIndex()));
                   },
                   [&](TEdit AssignmentControls::*member) {
                     TEdit& edit = this->*member;
                     edit.SetText(file.ReadString(row.section, row.key, edit.Text()));
                   },
                   [&](TRadioButton AssignmentControls::*member) {
                     TRadioButton& button = this->*member;
                     // Through Checked: turning a button on clears the other and runs its
                     // OnClick, which applies that style's preset.
                     button.SetChecked(file.ReadInteger(row.section, row.key, button.Checked() ? 1 : 0) != 0);
                   },
               },
               row.control);
  }
  Resume = file.ReadInteger(kLinkSection, kResumeKey, Resume ? 1 : 0) != 0;
}

void AssignmentControls::SaveSettings(const std::filesystem::path& fileName) const {
  // The folder of a per-user settings file may not exist yet; if it cannot be made, the
  // save below reports that the file cannot be written.
  std::error_code ignored;
  if (fileName.has_parent_path() && !std::filesystem::exists(fileName.parent_path(), ignored)) {
    std::filesystem::create_directories(fileName.parent_path(), ignored);
  }

  TIniFile file(fileName.string());
  for (const SettingRow& row : kSettings) {
    std::visit(Overloaded{
                   [&](TComboBox AssignmentControls::*member) {
                     file.WriteInteger(row.section, row.key, (this->*member).ItemIndex());
                   },
                   [&](TEdit AssignmentControls::*member) {
                     file.WriteString(row.section, row.key, (this->*member).Text());
                   },
                   [&](TRadioButton AssignmentControls::*member) {
                     file.WriteInteger(row.section, row.key, (this->*member).Checked() ? 1 : 0);
                   },
               },
               row.control);
  }
  const std::vector<std::string> link = file.ReadSection(kLinkSection);
  const bool stored = std::any_of(link.begin(), link.end(),
                                  [](const std::string& key) { return platform::EqualsIgnoringCase(key, kResumeKey); });
  if (Resume || stored) {
    file.WriteInteger(kLinkSection, kResumeKey, Resume ? 1 : 0);
  }
  file.UpdateFile();
}

}  // namespace wq::settings
