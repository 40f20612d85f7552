#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>

namespace wq::platform {

// The Synchronize half of a UiThread (platform/UiThread.h), for its implementations: the
// tasks that worker threads wait on, and the UI thread's serving of them.
class SynchronizeQueue {
 public:
  // Worker thread: queues `task`, calls `notify` (no lock held) so that the UI thread's
  // event loop learns of it, then waits until the UI thread has run it. Rethrows what the
  // task threw.
  void RunAndWait(std::function<void()> task, const std::function<void()>& notify) {
    Request request;
    request.task = std::move(task);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(&request);
    }
    queued_.notify_all();
    if (notify) {
      notify();
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&request] { return request.done; });
    if (request.error) {
      std::rethrow_exception(request.error);
    }
  }

  // UI thread: runs the tasks waiting now; when there are none, waits up to `timeout` for
  // one or for Wake. Returns how many ran.
  std::size_t Serve(std::chrono::milliseconds timeout) {
    std::deque<Request*> batch;
    {
      std::unique_lock lock(mutex_);
      if (requests_.empty() && !woken_ && timeout.count() > 0) {
        queued_.wait_for(lock, timeout, [this] { return !requests_.empty() || woken_; });
      }
      woken_ = false;
      batch.swap(requests_);
    }
    for (Request* request : batch) {
      try {
        request->task();
      } catch (...) {
        request->error = std::current_exception();
      }
      {
        // The request lives on its worker's stack: once `done` is seen it may be gone.
        std::lock_guard lock(mutex_);
        request->done = true;
      }
      finished_.notify_all();
    }
    return batch.size();
  }

  // Any thread.
  void Wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    queued_.notify_all();
  }

  // Any thread: the number of tasks waiting to be run.
  std::size_t Pending() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  // Any thread: waits up to `timeout` until a task is waiting; whether one is.
  bool WaitForPending(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return queued_.wait_for(lock, timeout, [this] { return !requests_.empty(); });
  }

 private:
  struct Request {
    std::function<void()> task;
    std::exception_ptr error;
    bool done = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable queued_;    // the UI thread waits here for work
  std::condition_variable finished_;  // workers wait here for their task
  std::deque<Request*> requests_;
  bool woken_ = false;
};

}  // namespace wq::platform
