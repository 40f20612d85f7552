#include "platform/DefaultLaunchers.h"

namespace wq::platform {

// Commands on $PATH rather than file paths: Debian's and Ubuntu's browser and mail packages
// install these names, and the launcher looks a bare name up on $PATH.
LauncherDefaults DefaultLaunchers() { return {"firefox", "thunderbird"}; }

}  // namespace wq::platform
