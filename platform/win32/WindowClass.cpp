#include "platform/win32/WindowClass.h"

#include <stdexcept>
#include <string>

#include "platform/win32/ErrorText.h"
#include "platform/win32/WideText.h"

namespace wq::platform::win32 {

void RegisterWindowClassOnce(const wchar_t* name, HICON icon, HBRUSH background) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (::GetClassInfoExW(instance, name, &windowClass)) {
    return;
  }
  windowClass = WNDCLASSEXW{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  if (::RegisterClassExW(&windowClass) == 0) {
    throw std::runtime_error(StepFailure("RegisterClassExW (" + ToUtf8(name) + ")", ::GetLastError()));
  }
}

}  // namespace wq::platform::win32
