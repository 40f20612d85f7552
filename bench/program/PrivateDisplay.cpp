#include "bench/program/PrivateDisplay.h"

#include <X11/Xlib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace wq::bench {

PrivateDisplay::PrivateDisplay() { StartTrayHost(); }

PrivateDisplay::~PrivateDisplay() { trayHost_.reset(); }

void PrivateDisplay::StartTrayHost() {
  Display* display = XOpenDisplay(Name().c_str());
  if (display == nullptr) {
    throw std::runtime_error("cannot connect to the private X server " + Name());
  }
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  trayHost_ = std::make_unique<ChildProcess>(std::vector<std::string>{"trayer"},
                                             EnvironmentWith({{"DISPLAY", Name()}}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (XGetSelectionOwner(display, selection) == None) {
    if (std::chrono::steady_clock::now() > deadline || !trayHost_->Running()) {
      XCloseDisplay(display);
      throw std::runtime_error("trayer did not take _NET_SYSTEM_TRAY_S0 within 10 s (is the trayer package installed?)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
}

}  // namespace wq::bench
