#include "shell/win32/ControlBindings.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/WideText.h"

namespace wq::shell::win32 {
namespace {

using platform::win32::ToUtf8;
using platform::win32::ToWide;

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The messages a list of items takes: empty it, add an item, select one.
struct ItemMessages {
  UINT reset;
  UINT add;
  UINT select;
};
constexpr ItemMessages kComboBoxItems{CB_RESETCONTENT, CB_ADDSTRING, CB_SETCURSEL};
constexpr ItemMessages kListBoxItems{LB_RESETCONTENT, LB_ADDSTRING, LB_SETCURSEL};

// Shows `control`'s items in `window` when they differ from those `shown`, then its
// selection; whether the items were shown anew.
template <typename Control>
bool SyncItems(HWND window, const Control& control, const ItemMessages& messages, std::vector<std::wstring>& shown) {
  std::vector<std::wstring> items;
  for (const std::string& item : control.Items()) {
    items.push_back(ToWide(item));
  }
  const bool changed = items != shown;
  if (changed) {
    ::SendMessageW(window, messages.reset, 0, 0);
    for (const std::wstring& item : items) {
      ::SendMessageW(window, messages.add, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    shown = std::move(items);
  }
  ::SendMessageW(window, messages.select, static_cast<WPARAM>(control.ItemIndex()), 0);
  return changed;
}

class ComboBoxBinding final : public ControlBinding {
 public:
  ComboBoxBinding(HWND box, platform::TComboBox& control) : ControlBinding(box), control_(control) {
    Follow(control, [this] { Sync(); });
  }

  void Command(WORD notification) override {
    if (notification == CBN_SELCHANGE && !Syncing()) {
      control_.SetItemIndex(static_cast<int>(::SendMessageW(Window(), CB_GETCURSEL, 0, 0)));
    }
  }

 private:
  void Sync() {
    if (SyncItems(Window(), control_, kComboBoxItems, shown_)) {
      FitDropDownList(Window());
    }
  }

  platform::TComboBox& control_;
  std::vector<std::wstring> shown_;
};

class EditBinding final : public ControlBinding {
 public:
  EditBinding(HWND edit, platform::TEdit& control) : ControlBinding(edit), control_(control) {
    Follow(control, [this] {
      const std::wstring text = ToWide(control_.Text());
      if (WindowText(Window()) != text) {  // the same text keeps the caret where it is
        ::SetWindowTextW(Window(), text.c_str());
      }
    });
  }

  void Command(WORD notification) override {
    if (notification == EN_CHANGE && !Syncing()) {
      control_.SetText(ToUtf8(WindowText(Window())));
    }
  }

 private:
  platform::TEdit& control_;
};

class RadioButtonBinding final : public ControlBinding {
 public:
  RadioButtonBinding(HWND button, platform::TRadioButton& control) : ControlBinding(button), control_(control) {
    Follow(control, [this] {
      ::SendMessageW(Window(), BM_SETCHECK, control_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    });
  }

  void Command(WORD notification) override {
    if (notification == BN_CLICKED && !Syncing()) {
      control_.Click();
    }
  }

 private:
  platform::TRadioButton& control_;
};

class ListBoxBinding final : public ControlBinding {
 public:
  ListBoxBinding(HWND list, platform::TListBox& control) : ControlBinding(list), control_(control) {
    Follow(control, [this] { SyncItems(Window(), control_, kListBoxItems, shown_); });
  }

  void Command(WORD notification) override {
    if (notification == LBN_SELCHANGE && !Syncing()) {
      control_.Click(static_cast<int>(::SendMessageW(Window(), LB_GETCURSEL, 0, 0)));
    }
  }

 private:
  platform::TListBox& control_;
  std::vector<std::wstring> shown_;
};

}  // namespace

void FitDropDownList(HWND box) {
  HDC dc = ::GetDC(box);
  const HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
  int widest = 0;
  const int count = static_cast<int>(::SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring item(static_cast<std::size_t>(::SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                      L'\0');
    item.resize(static_cast<std::size_t>(
        ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()))));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, item.c_str(), static_cast<int>(item.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  ::SelectObject(dc, before);
  ::ReleaseDC(box, dc);
  const int margins = 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL) + 8;
  ::SendMessageW(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + margins), 0);
}

std::unique_ptr<ControlBinding> BindComboBox(HWND box, platform::TComboBox& control) {
  return std::make_unique<ComboBoxBinding>(box, control);
}
std::unique_ptr<ControlBinding> BindEdit(HWND edit, platform::TEdit& control) {
  return std::make_unique<EditBinding>(edit, control);
}
std::unique_ptr<ControlBinding> BindRadioButton(HWND button, platform::TRadioButton& control) {
  return std::make_unique<RadioButtonBinding>(button, control);
}
std::unique_ptr<ControlBinding> BindListBox(HWND list, platform::TListBox& control) {
  return std::make_unique<ListBoxBinding>(list, control);
}

}  // namespace wq::shell::win32
