#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/Timer.h"

namespace wq::platform {

// What the core needs of the UI thread's event loop.
class UiThread {
 public:
  virtual ~UiThread() = default;
  // UI thread: a new, disabled timer with an interval of 1000 ms.
  virtual std::unique_ptr<Timer> CreateTimer() = 0;
  // Any thread: runs `task` on the UI thread later, from its event loop, in the order posted.
  virtual void Post(std::function<void()> task) = 0;
  // Any thread: runs `task` on the UI thread and waits until it has returned, as
  // TThread::Synchronize does; on the UI thread itself the task runs at once. An exception
  // of the task is raised here. The task runs from the event loop or from CheckSynchronize,
  // whichever comes first.
  virtual void Synchronize(std::function<void()> task) = 0;
  // UI thread: runs the Synchronize tasks waiting now; when there are none, waits up to
  // `timeout` for one (or for Wake). Runs nothing else: no timer, no posted task. Returns
  // whether a task ran.
  virtual bool CheckSynchronize(std::chrono::milliseconds timeout) = 0;
  // Any thread: ends a CheckSynchronize wait early. A Wake while nobody waits is kept for
  // the next CheckSynchronize, which then returns at once.
  virtual void Wake() = 0;
};

}  // namespace wq::platform
