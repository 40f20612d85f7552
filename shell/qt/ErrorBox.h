#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

class QWidget;

namespace wq::shell::qt {

// The application's title: the caption of every message box and error box.
inline constexpr const char* kApplicationTitle = "Wii-Quibo: Mouse&Keyboard Style";

// The application's error box: error icon, the message with a full stop added, the title as
// caption. UI thread.
void ShowErrorBox(const std::string& message);
// The same for an exception caught anywhere.
void ShowException(const std::exception_ptr& error);

// A modal message box with one OK button and no icon, captioned with the title.
void ShowMessageBox(QWidget* parent, const std::string& text);

// Wraps a handler for a Qt connection: an exception must never leave a slot, so whatever it
// throws is shown in the error box and the program goes on.
template <typename Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) {
    try {
      handler(std::forward<decltype(args)>(args)...);
    } catch (...) {
      ShowException(std::current_exception());
    }
  };
}

}  // namespace wq::shell::qt
