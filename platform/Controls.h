#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Plain control objects with the behaviour of the VCL controls the windows are made of.
// The core owns them and works on them alone; a view (the Qt windows) shows them and
// follows their changes through Watch, and forwards the user's actions to them. All
// members are for the UI thread.
namespace wq::platform {

// A view's watch of one control: the observer is called until this object is destroyed or
// ended. Either side may go first: a watch of a control that is gone does nothing.
class ControlWatch {
 public:
  ControlWatch() = default;
  ControlWatch(ControlWatch&& other) noexcept = default;
  ControlWatch& operator=(ControlWatch&& other) noexcept;
  ControlWatch(const ControlWatch&) = delete;
  ControlWatch& operator=(const ControlWatch&) = delete;
  ~ControlWatch() { End(); }

  void End();

 private:
  friend class Control;
  struct Slot;
  struct Registry;
  ControlWatch(std::weak_ptr<Registry> registry, std::shared_ptr<Slot> slot)
      : registry_(std::move(registry)), slot_(std::move(slot)) {}

  std::weak_ptr<Registry> registry_;
  std::shared_ptr<Slot> slot_;
};

class Control {
 public:
  using Observer = std::function<void()>;

  Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  // `observer` is called after every change of the control's state, for a view to redraw
  // it, as long as the returned watch lives. An observer may end its own or another watch.
  [[nodiscard]] ControlWatch Watch(Observer observer);

 protected:
  void NotifyViews() const;

 private:
  std::shared_ptr<ControlWatch::Registry> watches_;
};

// One-line edit. OnChange runs whenever the text changes, whoever changed it.
class TEdit : public Control {
 public:
  explicit TEdit(std::string text = {}) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  std::function<void()> OnChange;

 private:
  std::string text_;
};

// Drop-down list: the user can only pick one of its items. ItemIndex is -1 when nothing is
// selected; setting an index outside the items selects nothing. Setting it runs no event.
class TComboBox : public Control {
 public:
  explicit TComboBox(std::vector<std::string> items) : items_(std::move(items)) {}

  const std::vector<std::string>& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

// Radio button. Buttons joined with Group behave as the buttons of one parent window:
// 1. setting Checked to the value it has does nothing;
// 2. true to false only clears the mark;
// 3. false to true marks it, clears every other button of its group (by rule 2) and then
//    runs OnClick, before the setting returns;
// 4. a click by the user sets Checked to true.
class TRadioButton : public Control {
 public:
  explicit TRadioButton(std::string caption, bool checked = false)
      : caption_(std::move(caption)), checked_(checked) {}

  static void Group(std::vector<TRadioButton*> buttons);

  const std::string& Caption() const { return caption_; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  void Click() { SetChecked(true); }

  std::function<void()> OnClick;

 private:
  std::string caption_;
  bool checked_;
  std::vector<TRadioButton*> group_;
};

// Unsorted list box of text items. OnClick runs only for a click by the user (Click).
class TListBox : public Control {
 public:
  static constexpr int LB_ERR = -1;

  const std::vector<std::string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  void Add(std::string item);
  void Clear();  // removes every item; nothing is selected afterwards

  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // outside the items: nothing selected

  // The list box's select-string search: finds the first item that begins with `prefix`,
  // compared without regard to ASCII case, searching from the item after `startAfter` to the
  // last and then from item 0 up to `startAfter` (-1 searches from item 0). Selects and
  // returns it, or returns LB_ERR with the selection unchanged. Runs no OnClick.
  int SelectString(int startAfter, std::string_view prefix);

  // A click by the user on item `index`.
  void Click(int index);

  std::function<void()> OnClick;

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

}  // namespace wq::platform
