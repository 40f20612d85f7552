#include "platform/Controls.h"

#include <cstddef>

#include "platform/AsciiCase.h"

namespace wq::platform {

struct ControlWatch::Slot {
  Control::Observer observer;
  bool active = true;
};

struct ControlWatch::Registry {
  std::vector<std::shared_ptr<Slot>> slots;
};

ControlWatch& ControlWatch::operator=(ControlWatch&& other) noexcept {
  if (this != &other) {
    End();
    registry_ = std::move(other.registry_);
    slot_ = std::move(other.slot_);
  }
  return *this;
}

void ControlWatch::End() {
  if (!slot_) {
    return;
  }
  slot_->active = false;
  if (const auto registry = registry_.lock()) {
    std::erase(registry->slots, slot_);
  }
  slot_.reset();
  registry_.reset();
}

Control::Control() : watches_(std::make_shared<ControlWatch::Registry>()) {}

ControlWatch Control::Watch(Observer observer) {
  auto slot = std::make_shared<ControlWatch::Slot>(ControlWatch::Slot{std::move(observer)});
  watches_->slots.push_back(slot);
  return ControlWatch(watches_, std::move(slot));
}

void Control::NotifyViews() const {
  // Over a copy: an observer may end watches, its own included, while this runs.
  const std::vector<std::shared_ptr<ControlWatch::Slot>> slots = watches_->slots;
  for (const auto& slot : slots) {
    if (slot->active) {
      slot->observer();
    }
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
