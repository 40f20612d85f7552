#include "platform/hidraw/FdWatchThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace wq::platform::hidraw {

std::unique_ptr<FdWatchThread> FdWatchThread::Start(int fd, std::function<void()> onReadable,
                                                    std::string& problem) {
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
  if (!wake) {
    problem = std::string("eventfd: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<FdWatchThread> watch(new FdWatchThread(std::move(wake)));
  try {
    watch->thread_ = std::thread([self = watch.get(), fd, callback = std::move(onReadable)] {
      self->Run(fd, callback);
    });
  } catch (const std::system_error& error) {
    problem = std::string("thread: ") + error.what();
    return nullptr;
  }
  return watch;
}

FdWatchThread::FdWatchThread(UniqueFd wake) : wake_(std::move(wake)) {}

FdWatchThread::~FdWatchThread() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // An eventfd write of 1 cannot fail short of overflowing its counter.
    [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
    thread_.join();
  }
}

void FdWatchThread::Run(int fd, const std::function<void()>& onReadable) const {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
  for (;;) {
    fds[0].revents = 0;
    fds[1].revents = 0;
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0 || fds[1].revents != 0) {
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      onReadable();
    } else if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return;
    }
  }
}

}  // namespace wq::platform::hidraw
