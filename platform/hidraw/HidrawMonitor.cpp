#include "platform/hidraw/HidrawMonitor.h"

#include <cerrno>
#include <cstring>

#include "platform/hidraw/FdWatchThread.h"

namespace wq::platform::hidraw {

bool IsDeviceSetChange(std::string_view action) { return action == "add" || action == "remove"; }

std::unique_ptr<HidrawMonitor> HidrawMonitor::Start(std::function<void()> onChange,
                                                    std::string& problem) {
  std::unique_ptr<HidrawMonitor> self(new HidrawMonitor);
  self->udev_.reset(udev_new());
  if (!self->udev_) {
    problem = std::string("udev_new: ") + std::strerror(errno);
    return nullptr;
  }
  // "udev" events come after udevd has applied its rules, so a new node already has the
  // access the rules give it.
  self->monitor_.reset(udev_monitor_new_from_netlink(self->udev_.get(), "udev"));
  if (!self->monitor_) {
    problem = std::string("udev monitor: ") + std::strerror(errno);
    return nullptr;
  }
  int result = udev_monitor_filter_add_match_subsystem_devtype(self->monitor_.get(), "hidraw", nullptr);
  if (result >= 0) {
    result = udev_monitor_enable_receiving(self->monitor_.get());
  }
  if (result < 0) {
    problem = std::string("udev monitor: ") + std::strerror(-result);
    return nullptr;
  }
  const int fd = udev_monitor_get_fd(self->monitor_.get());
  if (fd < 0) {
    problem = std::string("udev monitor: ") + std::strerror(-fd);
    return nullptr;
  }
  self->watch_ = FdWatchThread::Start(
      fd, [monitor = self.get(), callback = std::move(onChange)] { monitor->Drain(callback); }, problem);
  if (!self->watch_) {
    return nullptr;
  }
  return self;
}

HidrawMonitor::~HidrawMonitor() { watch_.reset(); }

void HidrawMonitor::Drain(const std::function<void()>& onChange) const {
  bool changed = false;
  // The monitor's socket does not block: this returns null once no event is waiting.
  while (const UdevDevice device{udev_monitor_receive_device(monitor_.get())}) {
    const char* action = udev_device_get_action(device.get());
    changed = changed || (action != nullptr && IsDeviceSetChange(action));
  }
  if (changed) {
    onChange();
  }
}

}  // namespace wq::platform::hidraw
