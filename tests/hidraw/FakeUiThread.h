#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/UiThread.h"

namespace wq::test {

// A UI thread that is the test itself: Post queues from any thread, the test runs the queue
// with Drain. The HID controller uses nothing else; the rest refuses to be used.
class FakeUiThread : public platform::UiThread {
 public:
  std::unique_ptr<platform::Timer> CreateTimer() override { throw std::logic_error("no timers here"); }
  void Post(std::function<void()> task) override {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }
  void Synchronize(std::function<void()>) override { throw std::logic_error("no Synchronize here"); }
  bool CheckSynchronize(std::chrono::milliseconds) override { return false; }
  void Wake() override {}

  // Runs the tasks posted so far, and those they post; gives how many ran.
  int Drain() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
          return ran;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }

  // Waits until a task is queued or `timeout` has passed; true when one is queued.
  bool WaitForPost(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace wq::test
