#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Hid.h"
#include "platform/hidapi/HidapiHandle.h"

namespace wq::platform {

// The reader thread's read handle: a hidapi handle of its own on the node. Created on the UI
// thread, then used and destroyed by the reader thread alone.
class HidapiReader final : public HidReader {
 public:
  explicit HidapiReader(HidHandle handle) : handle_(std::move(handle)) {}

  bool StartRead(std::span<std::uint8_t> buffer) override;
  bool WaitForRead(std::chrono::milliseconds slice) override;
  std::size_t ReadResult() override { return result_; }
  void CancelRead() override;

 private:
  HidHandle handle_;
  std::span<std::uint8_t> buffer_;
  bool outstanding_ = false;
  bool dead_ = false;  // a read failed: the device is gone, no further read can start
  std::size_t result_ = 0;
};

}  // namespace wq::platform
