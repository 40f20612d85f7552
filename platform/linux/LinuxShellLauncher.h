#pragma once

#include <string>
#include <string_view>

#include "platform/ShellLauncher.h"

namespace wq::platform::launch {

// Opens launch texts the way a Linux desktop does: an executable file (an absolute path, or
// a bare name found on $PATH) is started directly; anything else, such as an address or a
// document, is handed as one argument to the desktop's opener (xdg-open by default), never
// as one of its options: a text that starts with "-" goes as "./<text>", a file in the
// working directory. The text never passes through a shell. Started programs are detached
// from this process and keep its working directory.
class LinuxShellLauncher final : public ShellLauncher {
 public:
  // `opener`: an absolute path, or a bare name looked up on $PATH at each launch.
  explicit LinuxShellLauncher(std::string opener = "xdg-open");

  // Called on the UI thread. Returns once the program is started or handed off, without
  // waiting for it; every failure passes silently.
  void Open(std::string_view target) override;

 private:
  std::string opener_;
};

}  // namespace wq::platform::launch
