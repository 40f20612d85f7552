#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Hid.h"
#include "platform/hidraw/DriverInputGrab.h"
#include "platform/hidraw/HidrawNode.h"
#include "platform/ReportDescriptor.h"
#include "platform/UniqueFd.h"

namespace wq::platform {

class HidrawDevice;

// What the controller and the devices it handed out share. UI thread only.
struct HidrawControllerState {
  std::filesystem::path SysfsRoot;
  NodeOpener OpenNode;
  std::filesystem::path DevInput;
  EventNodeGrabber GrabInputNode;
  bool ControllerAlive = true;
  std::function<void()> OnDeviceChange;
  std::vector<HidDeviceInfo> List;         // of the latest Enumerate
  std::vector<HidrawDevice*> CheckedOut;   // each removes itself when destroyed
};

// A checked-out hidraw node. UI thread, except that GetCaps may also be asked from the
// reader thread once the UI thread has asked it (its result is kept, under a lock).
class HidrawDevice final : public HidDevice {
 public:
  HidrawDevice(HidDeviceInfo info, std::shared_ptr<HidrawControllerState> state);
  ~HidrawDevice() override;
  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  const HidDeviceInfo& Info() const override { return info_; }
  // From the report descriptor, read once and kept; zero lengths (not kept, so a later call
  // tries again) when it cannot be read.
  HidCaps GetCaps() override;
  // False with errno telling why: the node's open(2) error, ENODEV once the controller is
  // gone.
  bool OpenFile() override;
  void CloseFile() override;
  // False with errno telling why, for whoever words the failure: ENODATA without a report
  // descriptor to check the report against, EINVAL for a report it does not declare,
  // OpenFile's errno, write(2)'s, or EIO for a report the node took only part of.
  bool WriteFile(std::span<const std::uint8_t> report, std::size_t& written) override;
  std::unique_ptr<HidReader> OpenReader() override;

 private:
  std::optional<ReportLayout> Layout();

  HidDeviceInfo info_;
  std::shared_ptr<HidrawControllerState> state_;
  std::mutex layoutMutex_;
  std::optional<ReportLayout> layout_;
  UniqueFd writeNode_;
};

}  // namespace wq::platform
