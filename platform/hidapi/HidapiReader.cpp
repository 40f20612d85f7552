#include "platform/hidapi/HidapiReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace wq::platform {

bool HidapiReader::StartRead(std::span<std::uint8_t> buffer) {
  // As with a Windows read after the device went away, or into a buffer that cannot hold
  // a report, no read starts.
  if (dead_ || buffer.empty()) {
    return false;
  }
  buffer_ = buffer;
  outstanding_ = true;
  result_ = 0;
  return true;
}

bool HidapiReader::WaitForRead(std::chrono::milliseconds slice) {
  if (!outstanding_) {
    return true;
  }
  const auto milliseconds = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(slice.count(), 0, INT_MAX));
  // hid_read_timeout polls the node for up to `milliseconds`, then reads one report: the
  // report ID first, then only that report's own bytes (hidraw does not pad to the longest
  // report). It gives 0 when nothing came, -1 on an error or when poll reports the node
  // hung up (the device went away), else the byte count.
  errno = 0;
  const int got = hid_read_timeout(handle_.get(), buffer_.data(), buffer_.size(), milliseconds);
  if (got == 0 || (got < 0 && errno == EINTR)) {
    return false;  // not yet; the next wait goes on with the same read
  }
  outstanding_ = false;
  if (got < 0) {
    dead_ = true;
    result_ = 0;
  } else {
    result_ = static_cast<std::size_t>(got);
  }
  return true;
}

void HidapiReader::CancelRead() {
  // Nothing is queued with the kernel between waits: hid_read_timeout only polls inside the
  // call and reads once data is there, so a report that arrives now stays in the hidraw
  // buffer. Forgetting the read is all a cancel has to do.
  outstanding_ = false;
  result_ = 0;
}

}  // namespace wq::platform
