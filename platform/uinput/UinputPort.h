#pragma once

#include <linux/input.h>
#include <linux/uinput.h>

#include <cstddef>

namespace wq::platform::uinput {

// The system calls a virtual input device is made, fed and removed with, so that tests can
// record them. Each returns what the system call returns, with errno set on failure.
class UinputPort {
 public:
  virtual ~UinputPort() = default;

  virtual int Open(const char* path, int flags) = 0;
  // An ioctl whose argument is an int (UI_SET_*BIT) or absent (UI_DEV_CREATE, UI_DEV_DESTROY).
  virtual int Ioctl(int fd, unsigned long request, int value) = 0;
  // UI_DEV_SETUP.
  virtual int Setup(int fd, const uinput_setup& setup) = 0;
  virtual long Write(int fd, const input_event* events, std::size_t count) = 0;
  virtual int Close(int fd) = 0;
};

// The real system calls.
UinputPort& SystemUinputPort();

}  // namespace wq::platform::uinput
