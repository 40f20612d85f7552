#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SynchronizeQueue.h"
#include "platform/UiThread.h"

namespace wq::platform::sim {

// A UI thread for tests: the thread that constructs it is the UI thread, and that thread
// drives it by hand. Its timers follow a clock that only AdvanceBy moves, so timer
// behaviour is tested without sleeping; posted and Synchronize tasks run when the test asks
// (RunPending, AdvanceBy) or, for Synchronize, inside CheckSynchronize, which waits in
// real time for the real worker threads.
class ManualUiThread : public UiThread {
 public:
  ManualUiThread();
  ~ManualUiThread() override;
  ManualUiThread(const ManualUiThread&) = delete;
  ManualUiThread& operator=(const ManualUiThread&) = delete;

  // UiThread. Timers must not outlive the loop.
  std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  void Synchronize(std::function<void()> task) override;
  bool CheckSynchronize(std::chrono::milliseconds timeout) override;
  void Wake() override;

  // UI thread: the manual clock, 0 at construction.
  std::chrono::milliseconds Now() const { return now_; }

  // UI thread: one turn of the event loop: runs posted tasks and waiting Synchronize tasks
  // until none is left, tasks queued meanwhile included. Returns how many ran. An exception
  // of a task propagates to the caller.
  int RunPending();

  // UI thread: moves the clock forward by `span`. Each enabled timer fires at every multiple
  // of its interval since it was enabled (or its interval last set); timers due at the same
  // moment fire in the order they were created. Pending tasks run first and after each tick.
  void AdvanceBy(std::chrono::milliseconds span);

  // Any thread: the number of Synchronize tasks waiting.
  std::size_t PendingSynchronize() const { return synchronize_.Pending(); }
  // Any thread: waits up to `timeout` (real time) until a Synchronize task is waiting.
  bool WaitForSynchronize(std::chrono::milliseconds timeout) {
    return synchronize_.WaitForPending(timeout);
  }

 private:
  class ManualTimer;
  friend class ManualTimer;

  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }
  void Register(ManualTimer* timer);
  void Unregister(ManualTimer* timer);
  ManualTimer* NextDue(std::chrono::milliseconds limit) const;

  const std::thread::id uiThread_;
  std::chrono::milliseconds now_{0};
  std::vector<ManualTimer*> timers_;  // in creation order

  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  SynchronizeQueue synchronize_;
};

}  // namespace wq::platform::sim
