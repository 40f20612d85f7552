#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "platform/Controls.h"
#include "shell/MainWindow1.h"

// The main window's places, texts and hints as data, for every view of it. Places are left,
// top, width, height in pixels of the client area (device-independent pixels where the
// desktop scales).
namespace wq::shell {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
  constexpr int CentreX() const { return left + width / 2; }
  constexpr int CentreY() const { return top + height / 2; }
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

inline constexpr int kMainClientWidth = 435;
inline constexpr int kMainClientHeight = 641;
inline constexpr const char* kMainCaption = "Wii-Quibo: Mouse&Keyboard";

// The assignment controls, in tab order after Button1; the member says the control's kind.
struct AssignmentRow {
  const char* name;
  std::variant<platform::TComboBox TMainForm1::*, platform::TEdit TMainForm1::*,
               platform::TRadioButton TMainForm1::*>
      control;
  Rect place;
  const char* hint;
};

inline constexpr std::size_t kAssignmentControlCount = 11;
extern const std::array<AssignmentRow, kAssignmentControlCount> kAssignmentRows;

// The activation button, the hidden WiiForm button, and the three picture buttons with the
// edit each fills; each with the form's handler of its click.
struct ButtonRow {
  const char* name;
  Rect place;
  const char* caption;
  const char* hint;
  void (TMainForm1::*handler)();
};
// The activation button's place, also for what clicks it from outside (tests, benchmarks).
inline constexpr Rect kButton1Place{264, 556, 150, 24};
inline constexpr ButtonRow kButton1{"Button1", kButton1Place, "■ 作動 (タスクトレイへ) ■",
                                     "Wiiリモコンの作動", &TMainForm1::Button1Click};
inline constexpr ButtonRow kButton2{"Button2", {4, 612, 75, 25}, "WiiForm", "", &TMainForm1::Button2Click};
extern const std::array<ButtonRow, 3> kSpeedButtons;

struct LabelRow {
  const char* name;
  Rect place;
  const char* text;
  bool rightAligned;
};
extern const std::array<LabelRow, 2> kLabels;
inline constexpr Rect kImage1{144, 20, 76, 600};

// The decoration: rounded rectangles behind everything, the callout bars over the picture.
struct ShapeRow {
  const char* name;
  Rect place;
  Rgb fill;
  bool outline;  // a black outline
  bool rounded;
};
extern const std::array<ShapeRow, 4> kShapes;

// Callouts: two-pixel black bars from a control to the button it assigns in the picture.
struct CalloutRow {
  const char* name;
  Rect place;
};
extern const std::array<CalloutRow, 10> kCallouts;

// The tray icon's menu; a null caption is a separator. An item with a setting shows it checked
// while the setting is on.
struct MenuRow {
  const char* name;
  const char* caption;
  void (TMainForm1::*handler)();
  bool TMainForm1::*setting = nullptr;
};
extern const std::array<MenuRow, 7> kPopupMenu1;
inline constexpr const char* kTrayToolTip = "Wii-Quibo: Mouse&Keyboard Style";

}  // namespace wq::shell
