#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uinput/UinputPort.h"

namespace wq::platform::uinput {

// What a virtual device is: its name and IDs as libinput lists them, and every event type
// with the codes enabled under it. The kernel drops, without a word, any event whose code
// was not enabled.
struct DeviceDescription {
  struct Codes {
    int type;  // EV_KEY, EV_REL
    std::vector<int> codes;
  };
  std::string name;
  std::uint16_t vendor;
  std::uint16_t product;
  std::vector<Codes> enabled;
};

// A virtual device could not be made: the step that failed and the errno value.
class UinputError : public std::runtime_error {
 public:
  UinputError(const std::string& step, int error);
  int Error() const { return error_; }

 private:
  int error_;
};

// One virtual input device on a uinput node, from creation to removal. Writes go to the
// device as they are given; the owner ends each frame with SYN_REPORT.
class VirtualDevice {
 public:
  // Opens the node, enables the description's codes and creates the device; raises
  // UinputError naming the step that failed (the node is closed again).
  VirtualDevice(UinputPort& port, const std::string& node, const DeviceDescription& description);
  ~VirtualDevice();  // UI_DEV_DESTROY, then close
  VirtualDevice(const VirtualDevice&) = delete;
  VirtualDevice& operator=(const VirtualDevice&) = delete;

  // Writes the events in one write. False when the kernel refused them (errno tells why).
  bool Write(const std::vector<input_event>& events);

 private:
  UinputPort& port_;
  int fd_;
};

}  // namespace wq::platform::uinput
