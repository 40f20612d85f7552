#pragma once

#include "shell/MainWindowLayout.h"
#include "shell/win32/ControlBindings.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The child windows of one of the program's windows, made from the layout's rows: each placed
// at its row's place for the window's DPI (again when the DPI changes), given the window's
// font, its hint as a tool tip, and its WM_COMMAND notifications passed to its binding or its
// click handler. Made in tab order: the order of making is the order of Tab. UI thread only.
namespace wq::shell::win32 {

class ChildWindows {
 public:
  explicit ChildWindows(HWND parent);
  ~ChildWindows();
  ChildWindows(const ChildWindows&) = delete;
  ChildWindows& operator=(const ChildWindows&) = delete;

  // Makes a child of `windowClass` ("BUTTON", "COMBOBOX", ...) with `text`; WS_CHILD and
  // WS_VISIBLE are added to `style`. A drop-down list gets room below its place for the list.
  HWND Add(const wchar_t* windowClass, const std::string& text, DWORD style, const Rect& place,
           const std::string& hint = {});
  // What the child's notifications do.
  void Bind(std::unique_ptr<ControlBinding> binding);
  void OnClick(HWND child, std::function<void()> handler);

  // Places every child for `dpi` and gives it `font` (or its own, where SetFont gave one).
  void Layout(UINT dpi, HFONT font);
  void SetFont(HWND child, HFONT font);
  // A WM_COMMAND of the parent; whether it came from one of these children.
  bool Command(WPARAM wParam, LPARAM lParam);
  // The child's text, as the core's UTF-8.
  static std::string Text(HWND child);

 private:
  struct Child {
    HWND window;
    Rect place;
    bool dropDown;         // a drop-down list, which gets room below its place for the list
    HFONT font = nullptr;  // null: the window's font
  };

  HWND parent_;
  HWND tips_ = nullptr;
  int nextId_ = 100;
  std::vector<Child> children_;
  std::map<HWND, std::unique_ptr<ControlBinding>> bindings_;
  std::map<HWND, std::function<void()>> clicks_;
};

}  // namespace wq::shell::win32
