#pragma once

#include <windows.h>

namespace wq::platform::win32 {

// Registers a window class of the program under `name` unless it is registered already:
// the arrow cursor, `icon` and `background` (either may be null), DefWindowProcW as its
// procedure until a window sets its own. Throws std::runtime_error when it cannot.
void RegisterWindowClassOnce(const wchar_t* name, HICON icon = nullptr, HBRUSH background = nullptr);

}  // namespace wq::platform::win32
