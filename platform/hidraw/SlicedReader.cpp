#include "platform/hidraw/SlicedReader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace wq::platform::hidraw {

int PollMilliseconds(std::chrono::milliseconds slice) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(slice.count(), 0, INT_MAX));
}

SlicedReader::SlicedReader(UniqueFd node, UniqueFd wake) : node_(std::move(node)), wake_(std::move(wake)) {}

HidRead SlicedReader::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  if (dead_ || buffer.empty()) {
    return {HidRead::Outcome::Failed};
  }
  pollfd fds[2] = {{node_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, PollMilliseconds(timeout));
  if (ready < 0) {
    return errno == EINTR ? HidRead{} : Fail();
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
    const ssize_t got = ::read(node_.Get(), buffer.data(), buffer.size());
    if (got > 0) {
      return {HidRead::Outcome::Report, std::min(static_cast<std::size_t>(got), buffer.size())};
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      return {};
    }
    return Fail();  // the device went away (EIO, ENODEV), or end of file
  }
  if ((node & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    return Fail();
  }
  return {};  // the time ran out, or a Wake ended the wait
}

HidRead SlicedReader::Fail() {
  dead_ = true;
  return {HidRead::Outcome::Failed};
}

void SlicedReader::Wake() {
  const std::uint64_t one = 1;
  // An eventfd write of 1 cannot fail short of overflowing its counter.
  [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
}

}  // namespace wq::platform::hidraw
