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
  // Any thread: runs `task` on the UI thread later.
  virtual void Post(std::function<void()> task) = 0;
  // Any thread but the UI thread: runs `task` on the UI thread and waits until it has
  // returned, as TThread::Synchronize does. An exception of the task is raised here.
  virtual void Synchronize(std::function<void()> task) = 0;
  // UI thread: runs the Synchronize tasks waiting now; when there are none, waits up to
  // `timeout` for one (or for Wake). Returns whether a task ran.
  virtual bool CheckSynchronize(std::chrono::milliseconds timeout) = 0;
  // Any thread: ends a CheckSynchronize wait early.
  virtual void Wake() = 0;
};

}  // namespace wq::platform
