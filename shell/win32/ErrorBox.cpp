#include "shell/win32/ErrorBox.h"

#include <string>

#include "platform/win32/WideText.h"
#include "shell/ErrorMessages.h"

namespace wq::shell::win32 {
namespace {

using platform::win32::ToWide;

// An owner that is hidden would hide the box with it.
HWND ShownOrNone(HWND owner) { return owner != nullptr && ::IsWindowVisible(owner) ? owner : nullptr; }

}  // namespace

void ShowErrorBox(const std::string& message, HWND owner) {
  ::MessageBoxW(ShownOrNone(owner), ToWide(ErrorBoxText(message)).c_str(), ToWide(kApplicationTitle).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void ShowException(const std::exception_ptr& error, HWND owner) { ShowErrorBox(ExceptionMessage(error), owner); }

void ShowMessageBox(const std::string& text, HWND owner) {
  ::MessageBoxW(ShownOrNone(owner), ToWide(text).c_str(), ToWide(kApplicationTitle).c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace wq::shell::win32
