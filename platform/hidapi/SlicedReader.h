#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/Hid.h"

namespace wq::platform {

// A read waited on in slices over a call that waits up to the given milliseconds for one
// report and reads it, as hid_read_timeout does: it gives the byte count, 0 when nothing
// came in time, or -1 with errno set (EINTR: interrupted by a signal; anything else, or no
// errno, the device failed or went away). Created on the UI thread, then used and destroyed
// by the reader thread alone; the call (and whatever handle it holds) goes with it.
class SlicedReader final : public HidReader {
 public:
  using ReadCall = std::function<int(std::span<std::uint8_t> buffer, int milliseconds)>;

  explicit SlicedReader(ReadCall read) : read_(std::move(read)) {}

  // False once a read has failed (the device is gone, as a Windows read cannot be started
  // after a removal) and for a buffer that cannot hold a report.
  bool StartRead(std::span<std::uint8_t> buffer) override;
  // One call of at most `slice`: true when the read completed, with data or failed.
  bool WaitForRead(std::chrono::milliseconds slice) override;
  std::size_t ReadResult() override { return result_; }
  void CancelRead() override;
  // The call cannot be interrupted: the wait ends with its slice.
  void Wake() override {}

 private:
  ReadCall read_;
  std::span<std::uint8_t> buffer_;
  bool outstanding_ = false;
  bool dead_ = false;
  std::size_t result_ = 0;
};

}  // namespace wq::platform
