#pragma once

#include <windows.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "platform/UiThread.h"

namespace wq::platform::win32 {

// The UI thread on a Windows message loop. A message-only window of the UI thread receives
// everything: WM_TIMER for the timers (SetTimer on that window, one id per timer), and one
// private "tasks are waiting" message for the posted tasks and the Synchronize tasks, which
// wait in queues of our own. Synchronize makes the worker wait until the UI thread has run
// its task, as VCL's TThread::Synchronize does.
//
// Timers follow SetTimer: an interval below 10 ms runs at 10 ms, one above 0x7FFFFFFF ms at
// 0x7FFFFFFF ms (Interval() still tells the value set).
class Win32UiThread : public UiThread {
 public:
  // Receives what a posted task or a timer handler throws: a window procedure cannot carry
  // exceptions on. UI thread.
  using ExceptionHandler = std::function<void(std::exception_ptr)>;

  // On the thread that is to be the UI thread, which then runs Run (or ProcessMessages).
  // The handler is required: a Windows program has no console to fall back on. Throws
  // std::runtime_error when the window cannot be made.
  explicit Win32UiThread(ExceptionHandler onException);
  // UI thread, after every worker that could Synchronize has ended. Tasks still posted are
  // dropped. Its timers must be gone first.
  ~Win32UiThread() override;
  Win32UiThread(const Win32UiThread&) = delete;
  Win32UiThread& operator=(const Win32UiThread&) = delete;

  // UiThread. Post throws std::runtime_error when the UI thread cannot be told (the task
  // stays queued and runs with the next one).
  std::unique_ptr<Timer> CreateTimer() override;
  void Post(std::function<void()> task) override;
  void Synchronize(std::function<void()> task) override;
  bool CheckSynchronize(std::chrono::milliseconds timeout) override;
  void Wake() override;

  // UI thread: the message loop (GetMessageW, TranslateMessage, DispatchMessageW) until
  // Quit or WM_QUIT; returns the exit code. Messages of the thread's other windows are
  // dispatched as well; a window with WS_EX_CONTROLPARENT gets the dialog keys
  // (IsDialogMessageW): Tab between its controls, arrows within a radio group.
  int Run();
  // UI thread: dispatches the messages waiting now, without waiting for more, as VCL's
  // Application.ProcessMessages does. Returns false when it met a quit request, which it
  // leaves in the queue for Run.
  bool ProcessMessages();
  // Any thread: makes Run return `exitCode` once the messages before this request are
  // dispatched.
  void Quit(int exitCode = 0);

 private:
  class Impl;
  class MessageTimer;
  static void Dispatch(MSG& message);
  std::unique_ptr<Impl> impl_;
};

}  // namespace wq::platform::win32
