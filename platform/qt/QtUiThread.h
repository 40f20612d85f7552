#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "platform/UiThread.h"

namespace wq::platform::qt {

// The UI thread on a Qt event loop (Qt Core alone): QTimer timers with Qt::PreciseTimer,
// posted tasks as events to an object of the UI thread, and Synchronize as a queued call
// onto the UI thread while the worker waits, as VCL's TThread::Synchronize does.
class QtUiThread : public UiThread {
 public:
  // Receives what a posted task or a timer handler throws: the event loop cannot carry
  // exceptions on. UI thread.
  using ExceptionHandler = std::function<void(std::exception_ptr)>;

  // On the thread that runs the QCoreApplication's event loop, once the application object
  // exists. Without a handler, escaped exceptions are written to standard error and the loop
  // goes on.
  explicit QtUiThread(ExceptionHandler onException = {});
  // UI thread, after every worker that could Synchronize has ended. Tasks still posted are
  // dropped. Its timers must be gone first.
  ~QtUiThread() override;
  QtUiThread(const QtUiThread&) = delete;
  QtUiThread& operator=(const QtUiThread&) = delete;

  std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  void Synchronize(std::function<void()> task) override;
  bool CheckSynchronize(std::chrono::milliseconds timeout) override;
  void Wake() override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wq::platform::qt
