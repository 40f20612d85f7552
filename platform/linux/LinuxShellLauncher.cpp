#include "platform/linux/LinuxShellLauncher.h"

#include <utility>

#include "platform/linux/DetachedProcess.h"
#include "platform/linux/ExecutableSearch.h"
#include "platform/linux/LaunchPlan.h"

namespace wq::platform::launch {

LinuxShellLauncher::LinuxShellLauncher(std::string opener) : opener_(std::move(opener)) {}

void LinuxShellLauncher::Open(std::string_view target) {
  try {
    if (auto command = PlanLaunch(target, opener_, CurrentSearchPath())) {
      StartDetached(std::move(*command));
    }
  } catch (...) {
    // A launch that cannot be made (no such program, no opener, no process to start) passes
    // without a sign.
  }
}

}  // namespace wq::platform::launch
