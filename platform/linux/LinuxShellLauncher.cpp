#include "platform/linux/LinuxShellLauncher.h"

#include <utility>

#include "platform/AsciiCase.h"
#include "platform/linux/DetachedProcess.h"
#include "platform/linux/ExecutableSearch.h"
#include "platform/linux/LaunchPlan.h"

namespace wq::platform {
namespace {

bool IsOpenVerb(std::string_view verb) { return verb.empty() || EqualsIgnoringCase(verb, "open"); }

}  // namespace

LinuxShellLauncher::LinuxShellLauncher(std::string opener) : opener_(std::move(opener)) {}

void LinuxShellLauncher::ShellExecute(WindowHandle /*window*/, std::string_view verb,
                                      std::string_view file, std::string_view /*parameters*/,
                                      std::string_view directory, int /*showCommand*/) {
  try {
    if (!IsOpenVerb(verb) || directory.find('\0') != std::string_view::npos) {
      return;
    }
    auto command = launch::PlanLaunch(file, opener_, launch::CurrentSearchPath());
    if (!command) {
      return;
    }
    launch::StartDetached(std::move(*command), std::string(directory));
  } catch (...) {
    // A launch that cannot be made passes without a sign, like the shell's own failures.
  }
}

}  // namespace wq::platform
