#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>

#include <cerrno>
#include <utility>

#include "platform/UniqueFd.h"
#include "platform/uinput/UinputPort.h"

namespace wq::platform::uinput {
namespace {

class SystemDevice final : public UinputDevice {
 public:
  SystemDevice(UniqueFd node, libevdev_uinput* device) : node_(std::move(node)), device_(device) {}
  // UI_DEV_DESTROY; the node is closed after it.
  ~SystemDevice() override { libevdev_uinput_destroy(device_); }
  SystemDevice(const SystemDevice&) = delete;
  SystemDevice& operator=(const SystemDevice&) = delete;

  int Write(unsigned int type, unsigned int code, int value) override {
    return -libevdev_uinput_write_event(device_, type, code, value);
  }

  std::string EventNode() const override {
    const char* node = libevdev_uinput_get_devnode(device_);
    return node != nullptr ? node : "";
  }

 private:
  UniqueFd node_;
  libevdev_uinput* device_;
};

class SystemPort final : public UinputPort {
 public:
  std::unique_ptr<UinputDevice> Create(const std::string& node, const libevdev& description) override {
    // Non-blocking: a write must never hold the UI thread (the kernel takes uinput events at
    // once or fails).
    UniqueFd fd(::open(node.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
      throw UinputError("open", errno);
    }
    libevdev_uinput* device = nullptr;
    if (const int result = libevdev_uinput_create_from_device(&description, fd.Get(), &device); result < 0) {
      throw UinputError("libevdev_uinput_create_from_device", -result);
    }
    return std::make_unique<SystemDevice>(std::move(fd), device);
  }
};

}  // namespace

UinputPort& SystemUinputPort() {
  static SystemPort port;
  return port;
}

}  // namespace wq::platform::uinput
