#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/uinput/UinputPort.h"

namespace wq::platform::uinput {
namespace {

class SystemPort final : public UinputPort {
 public:
  int Open(const char* path, int flags) override { return ::open(path, flags); }
  int Ioctl(int fd, unsigned long request, int value) override { return ::ioctl(fd, request, value); }
  int Setup(int fd, const uinput_setup& setup) override { return ::ioctl(fd, UI_DEV_SETUP, &setup); }
  long Write(int fd, const input_event* events, std::size_t count) override {
    return ::write(fd, events, count * sizeof(input_event));
  }
  int Close(int fd) override { return ::close(fd); }
};

}  // namespace

UinputPort& SystemUinputPort() {
  static SystemPort port;
  return port;
}

}  // namespace wq::platform::uinput
