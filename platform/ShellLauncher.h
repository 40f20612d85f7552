#pragma once

#include <string_view>

namespace wq::platform {

// Opens the launcher buttons' texts and the information page. Called on the UI thread;
// failures pass silently.
class ShellLauncher {
 public:
  virtual ~ShellLauncher() = default;
  // A program, document or address to open the way the desktop does.
  virtual void Open(std::string_view target) = 0;
};

}  // namespace wq::platform
