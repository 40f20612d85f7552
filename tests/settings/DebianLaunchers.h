#pragma once

#include "settings/AssignmentControls.h"

namespace wq::settings {

// What the program gives buttons 1 and 2 on Linux: the commands of Debian's browser and mail
// packages.
inline const LauncherDefaults kDebianLaunchers{"firefox", "thunderbird"};

}  // namespace wq::settings
