#include "platform/uinput/VirtualDevice.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace wq::platform::uinput {
namespace {

struct SetBit {
  unsigned long request;
  const char* name;
};

SetBit SetBitFor(int type) {
  if (type == EV_REL) {
    return {UI_SET_RELBIT, "UI_SET_RELBIT"};
  }
  return {UI_SET_KEYBIT, "UI_SET_KEYBIT"};
}

// Closes the node unless released: a device half set up goes away with its descriptor.
class OpenNode {
 public:
  OpenNode(UinputPort& port, int fd) : port_(port), fd_(fd) {}
  ~OpenNode() {
    if (fd_ >= 0) {
      port_.Close(fd_);
    }
  }
  OpenNode(const OpenNode&) = delete;
  OpenNode& operator=(const OpenNode&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  UinputPort& port_;
  int fd_;
};

int Check(int result, const char* step) {
  if (result < 0) {
    throw UinputError(step, errno);
  }
  return result;
}

}  // namespace

UinputError::UinputError(const std::string& step, int error)
    : std::runtime_error(step + ": " + std::strerror(error)), error_(error) {}

VirtualDevice::VirtualDevice(UinputPort& port, const std::string& node,
                             const DeviceDescription& description)
    : port_(port), fd_(-1) {
  // Non-blocking: a write must never hold the UI thread (the kernel takes uinput events at
  // once or fails).
  OpenNode open(port, Check(port.Open(node.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), "open"));
  const int fd = open.Get();
  for (const DeviceDescription::Codes& codes : description.enabled) {
    Check(port.Ioctl(fd, UI_SET_EVBIT, codes.type), "UI_SET_EVBIT");
    const SetBit setBit = SetBitFor(codes.type);
    for (const int code : codes.codes) {
      Check(port.Ioctl(fd, setBit.request, code), setBit.name);
    }
  }
  uinput_setup setup{};
  setup.id.bustype = BUS_VIRTUAL;
  setup.id.vendor = description.vendor;
  setup.id.product = description.product;
  setup.id.version = 1;
  // The name is cut to the field, which keeps its terminating zero.
  description.name.copy(setup.name, sizeof setup.name - 1);
  Check(port.Setup(fd, setup), "UI_DEV_SETUP");
  Check(port.Ioctl(fd, UI_DEV_CREATE, 0), "UI_DEV_CREATE");
  fd_ = open.Release();
}

VirtualDevice::~VirtualDevice() {
  port_.Ioctl(fd_, UI_DEV_DESTROY, 0);
  port_.Close(fd_);
}

bool VirtualDevice::Write(const std::vector<input_event>& events) {
  const long written = port_.Write(fd_, events.data(), events.size());
  return written == static_cast<long>(events.size() * sizeof(input_event));
}

}  // namespace wq::platform::uinput
