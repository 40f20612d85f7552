#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/UniqueFd.h"

namespace wq::platform::hidraw {

// A thread of its own that sleeps until a file descriptor becomes readable and then calls
// `onReadable` on that thread, which must read what is waiting. Destruction wakes the thread
// through an eventfd and joins it. The thread ends by itself, calling nothing more, when the
// descriptor reports an error or hang-up.
class FdWatchThread {
 public:
  // Null, with the reason in `problem`, when the wake-up descriptor or the thread cannot be
  // made. `fd` stays owned by the caller and must outlive the watch.
  static std::unique_ptr<FdWatchThread> Start(int fd, std::function<void()> onReadable,
                                              std::string& problem);
  ~FdWatchThread();
  FdWatchThread(const FdWatchThread&) = delete;
  FdWatchThread& operator=(const FdWatchThread&) = delete;

 private:
  explicit FdWatchThread(UniqueFd wake);
  void Run(int fd, const std::function<void()>& onReadable) const;

  UniqueFd wake_;
  std::thread thread_;
};

}  // namespace wq::platform::hidraw
