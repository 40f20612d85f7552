#pragma once

#include <cstdint>
#include <string_view>

namespace wq::platform {

// The native handle of the window a launch is made for (0 when there is none).
using WindowHandle = std::uintptr_t;

inline constexpr int SW_SHOW = 5;

// Opens a program, document or address the way the desktop does, shaped after
// ShellExecuteA. Called on the UI thread; failures pass silently.
class ShellLauncher {
 public:
  virtual ~ShellLauncher() = default;
  virtual void ShellExecute(WindowHandle window, std::string_view verb, std::string_view file,
                            std::string_view parameters, std::string_view directory,
                            int showCommand) = 0;
};

}  // namespace wq::platform
