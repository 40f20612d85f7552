#include "platform/hidraw/SlicedReader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace wq::platform {

int PollMilliseconds(std::chrono::milliseconds slice) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(slice.count(), 0, INT_MAX));
}

SlicedReader::SlicedReader(UniqueFd node, UniqueFd wake) : node_(std::move(node)), wake_(std::move(wake)) {}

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
  pollfd fds[2] = {{node_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, PollMilliseconds(slice));
  if (ready < 0) {
    return errno == EINTR ? false : Fail();
  }
  if (fds[1].revents != 0) {
    // Spends every Wake so far: reading an eventfd returns its count and sets it to 0.
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t got = ::read(wake_.Get(), &wakes, sizeof wakes);
  }
  const short node = fds[0].revents;
  if ((node & POLLIN) != 0) {
    // hidraw keeps the reports that came before the device went away readable, and marks
    // the node POLLERR | POLLHUP besides; they are read first.
    const ssize_t got = ::read(node_.Get(), buffer_.data(), buffer_.size());
    if (got > 0) {
      outstanding_ = false;
      result_ = std::min(static_cast<std::size_t>(got), buffer_.size());
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      return false;
    }
    return Fail();  // the device went away (EIO, ENODEV), or end of file
  }
  if ((node & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    return Fail();
  }
  return false;  // the slice ran out, or a Wake ended it
}

bool SlicedReader::Fail() {
  outstanding_ = false;
  dead_ = true;
  result_ = 0;
  return true;
}

void SlicedReader::CancelRead() {
  // Nothing is queued with the kernel between waits: a wait only polls while it runs and
  // reads once a report is there, so a report arriving now stays in the driver's buffer.
  // Forgetting the read is all a cancel has to do.
  outstanding_ = false;
  result_ = 0;
}

void SlicedReader::Wake() {
  const std::uint64_t one = 1;
  // An eventfd write of 1 cannot fail short of overflowing its counter.
  [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
}

}  // namespace wq::platform
