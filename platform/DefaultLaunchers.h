#pragma once

#include <string_view>

namespace wq::platform {

// The launch texts that buttons 1 and 2 hold until the user changes them: the usual web
// browser and mail client of the system. Each system's backend folder defines
// DefaultLaunchers (platform/linux on Linux); the target that needs it links that backend.
struct LauncherDefaults {
  std::string_view button1;  // web browser
  std::string_view button2;  // mail client
};

LauncherDefaults DefaultLaunchers();

}  // namespace wq::platform
