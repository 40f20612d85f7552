#include "platform/hidapi/SlicedReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace wq::platform {

bool SlicedReader::StartRead(std::span<std::uint8_t> buffer) {
  if (dead_ || buffer.empty()) {
    return false;
  }
  buffer_ = buffer;
  outstanding_ = true;
  result_ = 0;
  return true;
}

bool SlicedReader::WaitForRead(std::chrono::milliseconds slice) {
  if (!outstanding_) {
    return true;
  }
  const auto milliseconds =
      static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(slice.count(), 0, INT_MAX));
  errno = 0;
  const int got = read_(buffer_, milliseconds);
  if (got == 0 || (got < 0 && errno == EINTR)) {
    return false;  // not yet; the next wait goes on with the same read
  }
  outstanding_ = false;
  if (got < 0) {
    dead_ = true;
    result_ = 0;
  } else {
    result_ = std::min(static_cast<std::size_t>(got), buffer_.size());
  }
  return true;
}

void SlicedReader::CancelRead() {
  // Nothing is queued with the kernel between waits: the call only polls while it runs and
  // reads once a report is there, so a report arriving now stays in the driver's buffer.
  // Forgetting the read is all a cancel has to do.
  outstanding_ = false;
  result_ = 0;
}

}  // namespace wq::platform
