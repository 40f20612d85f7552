#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hidraw/UdevHandles.h"

namespace wq::platform::hidraw {

// True for the udev actions that change the set of hidraw nodes ("add", "remove"); false
// for the rest ("change", "bind", "unbind", "move", "online", "offline").
bool IsDeviceSetChange(std::string_view action);

class FdWatchThread;

// Watches the "hidraw" subsystem through a udev monitor on a thread of its own.
class HidrawMonitor {
 public:
  // `onChange` runs on the monitor's thread once for each batch of waiting events in which
  // a hidraw node was added or removed. Null, with the reason in `problem`, when no monitor
  // can be had (no udev, no netlink socket allowed, no descriptors left).
  static std::unique_ptr<HidrawMonitor> Start(std::function<void()> onChange, std::string& problem);
  // Stops and joins the thread; `onChange` is not called after this returns.
  ~HidrawMonitor();
  HidrawMonitor(const HidrawMonitor&) = delete;
  HidrawMonitor& operator=(const HidrawMonitor&) = delete;

 private:
  HidrawMonitor() = default;
  void Drain(const std::function<void()>& onChange) const;

  UdevContext udev_;
  UdevMonitor monitor_;
  std::unique_ptr<FdWatchThread> watch_;  // last: stopped before the monitor goes
};

}  // namespace wq::platform::hidraw
