#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

namespace wq::shell::win32 {

// The application's title: the caption of every message box and error box.
inline constexpr const char* kApplicationTitle = "Wii-Quibo: Mouse&Keyboard Style";

// The error box: error icon, the message with a full stop added, the title as caption, owned
// by `owner` when it is shown (null: no owner). UI thread.
void ShowErrorBox(const std::string& message, HWND owner = nullptr);
// The same for an exception caught anywhere.
void ShowException(const std::exception_ptr& error, HWND owner = nullptr);
// A modal message box with one OK button and no icon, captioned with the title.
void ShowMessageBox(const std::string& text, HWND owner = nullptr);

// Runs a handler of a window message: an exception must never leave a window procedure, so
// whatever it throws is shown in the error box and the program goes on.
template <typename Handler>
void Guarded(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

}  // namespace wq::shell::win32
