#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/uinput/UinputPort.h"

namespace wq::platform::uinput::test {

// Records the uinput system calls as text ("open /dev/uinput", "3 UI_SET_KEYBIT KEY_TAB",
// "3 UI_DEV_SETUP 'name' bus=06 vendor=5751 product=0001", "3 UI_DEV_CREATE", "3 close"),
// keeps what each descriptor enabled and wrote, and fails one chosen call.
class RecordingUinputPort : public UinputPort {
 public:
  // The `occurrence`-th (from 1) call whose text starts with `call`, without the
  // descriptor ("open", "UI_DEV_CREATE"), fails with `error`.
  void FailAt(std::string call, int occurrence, int error) {
    failure_ = {std::move(call), occurrence, error};
  }

  int Open(const char* path, int flags) override;
  int Ioctl(int fd, unsigned long request, int value) override;
  int Setup(int fd, const uinput_setup& setup) override;
  long Write(int fd, const input_event* events, std::size_t count) override;
  int Close(int fd) override;

  // The writes of the device with this name, each one frame: "KEY_TAB 1, SYN_REPORT".
  std::vector<std::string> Frames(const std::string& deviceName) const;
  // The frames of all devices in the order written: "keyboard: KEY_TAB 1, SYN_REPORT".
  std::vector<std::string> AllFrames() const { return allFrames_; }
  // Every event written whose type or code its device did not enable, as text.
  std::vector<std::string> NotEnabledWrites() const { return notEnabled_; }
  // The codes enabled under `type` on the device with this name.
  std::set<int> Enabled(const std::string& deviceName, int type) const;
  int OpenFlags() const { return openFlags_; }

  std::vector<std::string> calls;

 private:
  struct Device {
    std::string name;
    std::set<int> types;
    std::set<std::pair<int, int>> codes;
    bool created = false;
  };
  struct Failure {
    std::string call;
    int occurrence = 0;
    int error = 0;
  };

  // Records the call; true (errno set) when it is the one to fail.
  bool Record(int fd, const std::string& text);

  std::map<int, Device> devices_;  // open descriptors
  std::map<std::string, std::vector<std::string>> framesByName_;
  std::vector<std::string> allFrames_;
  std::vector<std::string> notEnabled_;
  std::map<std::string, int> seen_;
  Failure failure_;
  int nextFd_ = 3;
  int openFlags_ = 0;
};

// The evdev name of a code the program uses ("KEY_LEFTSHIFT", "BTN_LEFT", "REL_X"), or its
// number.
std::string CodeName(int type, int code);

}  // namespace wq::platform::uinput::test
