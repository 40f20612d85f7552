#pragma once

#include <memory>
#include <span>
#include <utility>

#include "platform/Hid.h"

namespace wq::platform {

// A checked-out device that passes every call on to another; a wrapper overrides only what
// it watches or changes. Same threads as the device it wraps.
class ForwardingHidDevice : public HidDevice {
 public:
  explicit ForwardingHidDevice(std::unique_ptr<HidDevice> device) : device_(std::move(device)) {}

  const HidDeviceInfo& Info() const override { return device_->Info(); }
  HidCaps GetCaps() override { return device_->GetCaps(); }
  bool OpenFile() override { return device_->OpenFile(); }
  void CloseFile() override { device_->CloseFile(); }
  bool WriteFile(std::span<const std::uint8_t> report, std::size_t& written) override {
    return device_->WriteFile(report, written);
  }
  std::unique_ptr<HidReader> OpenReader() override { return device_->OpenReader(); }

 protected:
  HidDevice& Wrapped() const { return *device_; }

 private:
  const std::unique_ptr<HidDevice> device_;
};

}  // namespace wq::platform
