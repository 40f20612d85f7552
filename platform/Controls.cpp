#include "platform/Controls.h"

#include <cctype>
#include <cstddef>

namespace wq::platform {

void Control::NotifyViews() const {
  for (const auto& observer : observers_) {
    observer();
  }
}

void TEdit::SetText(std::string text) {
  if (text == text_) {
    return;
  }
  text_ = std::move(text);
  NotifyViews();
  if (OnChange) {
    OnChange();
  }
}

void TComboBox::SetItemIndex(int index) {
  const int next = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  if (next == itemIndex_) {
    return;
  }
  itemIndex_ = next;
  NotifyViews();
}

void TRadioButton::Group(std::vector<TRadioButton*> buttons) {
  for (TRadioButton* button : buttons) {
    button->group_ = buttons;
  }
}

void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) {
    return;
  }
  checked_ = checked;
  NotifyViews();
  if (!checked) {
    return;
  }
  for (TRadioButton* other : group_) {
    if (other != this) {
      other->SetChecked(false);
    }
  }
  if (OnClick) {
    OnClick();
  }
}

void TListBox::Add(std::string item) {
  items_.push_back(std::move(item));
  NotifyViews();
}

void TListBox::Clear() {
  items_.clear();
  itemIndex_ = -1;
  NotifyViews();
}

void TListBox::SetItemIndex(int index) {
  itemIndex_ = index >= 0 && index < Count() ? index : -1;
  NotifyViews();
}

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if (std::tolower(a) != std::tolower(b)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int TListBox::SelectString(int startAfter, std::string_view prefix) {
  const int count = Count();
  if (count == 0) {
    return LB_ERR;
  }
  const int first = startAfter >= 0 && startAfter < count ? startAfter + 1 : 0;
  for (int step = 0; step < count; ++step) {
    const int index = (first + step) % count;
    if (StartsWithIgnoringCase(items_[static_cast<std::size_t>(index)], prefix)) {
      SetItemIndex(index);
      return index;
    }
  }
  return LB_ERR;
}

void TListBox::Click(int index) {
  SetItemIndex(index);
  if (OnClick) {
    OnClick();
  }
}

}  // namespace wq::platform
