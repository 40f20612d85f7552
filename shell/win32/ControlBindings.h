#pragma once

// The core's headers come before <windows.h>, whose macros (LB_ERR, VK_TAB) would hide
// names of the core's.
#include "platform/Controls.h"

#include <windows.h>

#include <memory>

// One child window bound to one core control: the window shows the control once, mirrors its
// changes (with the window's own notifications of them ignored), and forwards only the user's
// action to it. The binding's watch of the control ends with the binding. UI thread only.
namespace wq::shell::win32 {

class ControlBinding {
 public:
  virtual ~ControlBinding() = default;
  ControlBinding(const ControlBinding&) = delete;
  ControlBinding& operator=(const ControlBinding&) = delete;

  HWND Window() const { return window_; }
  // A WM_COMMAND notification the window sent its parent (CBN_SELCHANGE, EN_CHANGE, ...).
  virtual void Command(WORD notification) = 0;

 protected:
  explicit ControlBinding(HWND window) : window_(window) {}
  // Runs `sync` now and whenever the control changes, with the window's notifications
  // ignored meanwhile.
  template <typename Sync>
  void Follow(platform::Control& control, Sync sync);
  bool Syncing() const { return syncing_; }

 private:
  HWND window_;
  bool syncing_ = false;
  platform::ControlWatch watch_;
};

// A drop-down list ("COMBOBOX", CBS_DROPDOWNLIST): its items, the selection, a list as wide as
// its widest item; the user's pick sets ItemIndex.
std::unique_ptr<ControlBinding> BindComboBox(HWND box, platform::TComboBox& control);
// Makes the dropped-down list of a drop-down list as wide as its widest item in the box's
// font (never narrower than the box): again whenever the items or the font change.
void FitDropDownList(HWND box);
// A one-line edit ("EDIT"): the text; the user's typing sets Text.
std::unique_ptr<ControlBinding> BindEdit(HWND edit, platform::TEdit& control);
// A radio button ("BUTTON", BS_RADIOBUTTON): the check; the user's click clicks the control,
// whose group unchecks the others.
std::unique_ptr<ControlBinding> BindRadioButton(HWND button, platform::TRadioButton& control);
// A list box ("LISTBOX", LBS_NOTIFY): the items and the selection; the user's click clicks
// the row.
std::unique_ptr<ControlBinding> BindListBox(HWND list, platform::TListBox& control);

template <typename Sync>
void ControlBinding::Follow(platform::Control& control, Sync sync) {
  const auto run = [this, sync] {
    syncing_ = true;
    sync();
    syncing_ = false;
  };
  run();
  watch_ = control.Watch(run);
}

}  // namespace wq::shell::win32
