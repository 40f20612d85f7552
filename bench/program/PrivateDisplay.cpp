#include "bench/program/PrivateDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace wq::bench {
namespace {

// Xvfb writes its display number and a line end to -displayfd once it takes connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 20000) <= 0) {
      throw std::runtime_error("Xvfb did not name its display within 20 s");
    }
    char c = 0;
    if (read(fd, &c, 1) <= 0) {
      throw std::runtime_error("Xvfb ended before naming its display (is the xvfb package installed?)");
    }
    if (c == '\n') {
      return number;
    }
    number += c;
  }
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  try {
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                 "-noreset"},
        EnvironmentWith({}), std::filesystem::path{}, fds[1]);
    close(fds[1]);
    fds[1] = -1;
    name_ = ":" + ReadDisplayNumber(fds[0]);
  } catch (...) {
    if (fds[1] >= 0) {
      close(fds[1]);
    }
    close(fds[0]);
    throw;
  }
  close(fds[0]);
  StartTrayHost();
}

PrivateDisplay::~PrivateDisplay() {
  trayHost_.reset();
  server_.reset();
}

void PrivateDisplay::StartTrayHost() {
  Display* display = XOpenDisplay(name_.c_str());
  if (display == nullptr) {
    throw std::runtime_error("cannot connect to the private X server " + name_);
  }
  const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
  trayHost_ = std::make_unique<ChildProcess>(std::vector<std::string>{"trayer"},
                                             EnvironmentWith({{"DISPLAY", name_}}));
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
