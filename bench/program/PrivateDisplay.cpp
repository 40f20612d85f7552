#include "bench/program/PrivateDisplay.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/Desktop.h"

namespace wq::bench {

PrivateDisplay::PrivateDisplay() {
  test::Desktop desktop(Name());
  test::ChildOptions options;
  options.ownProcessGroup = true;
  options.termination = std::chrono::seconds(2);
  trayHost_ = std::make_unique<test::ChildProcess>(std::vector<std::string>{"trayer"},
                                                   std::map<std::string, std::string>{{"DISPLAY", Name()}},
                                                   "/dev/null", "/dev/null", options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (desktop.SelectionOwner("_NET_SYSTEM_TRAY_S0") == None) {
    if (std::chrono::steady_clock::now() > deadline || !trayHost_->Running()) {
      throw std::runtime_error(
          "trayer did not take _NET_SYSTEM_TRAY_S0 within 10 s (is the trayer package installed?)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace wq::bench
