#include "platform/linux/LinuxShellLauncher.h"

#include <algorithm>
#include <cctype>

#include "platform/linux/DetachedProcess.h"
#include "platform/linux/ExecutableSearch.h"
#include "platform/linux/LaunchPlan.h"

namespace wq::platform {
namespace {

bool IsOpenVerb(std::string_view verb) {
  constexpr std::string_view kOpen = "open";
  return verb.empty() ||
         std::equal(verb.begin(), verb.end(), kOpen.begin(), kOpen.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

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
