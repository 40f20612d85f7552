#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

struct libevdev;

namespace wq::platform::uinput {

// A virtual device could not be made: the step that failed and the errno value.
class UinputError : public std::runtime_error {
 public:
  UinputError(const std::string& step, int error)
      : std::runtime_error(step + ": " + std::strerror(error)), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

// One virtual input device, from creation to its removal with the object.
class UinputDevice {
 public:
  virtual ~UinputDevice() = default;
  // Writes one event; the owner ends each frame with SYN_REPORT. 0, or the errno value of
  // the kernel's refusal.
  virtual int Write(unsigned int type, unsigned int code, int value) = 0;
  // The event node the kernel made for the device (/dev/input/event<N>), which a reader of
  // its events opens; empty where there is none.
  virtual std::string EventNode() const = 0;
};

// Makes virtual input devices on a uinput node, so that tests can record what is made and
// written.
class UinputPort {
 public:
  virtual ~UinputPort() = default;
  // Makes the device the description gives (its name, IDs and enabled codes: the kernel drops,
  // without a word, any event whose code was not enabled). Raises UinputError naming the step
  // that failed, and leaves nothing open then.
  virtual std::unique_ptr<UinputDevice> Create(const std::string& node, const libevdev& description) = 0;
};

// The kernel's uinput, through libevdev.
UinputPort& SystemUinputPort();

}  // namespace wq::platform::uinput
