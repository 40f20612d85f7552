#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/UniqueFd.h"

class QSocketNotifier;

namespace wq::platform::qt {

// Turns SIGTERM, SIGHUP and SIGINT into a call on the event loop: the signal handler only
// writes a byte to a socket pair (async-signal-safe, no Qt, no allocation), and a socket
// notifier on the UI thread reads it and runs `onSignal`. A signal that the parent process
// set to be ignored (as nohup does for SIGHUP) stays ignored. Once the object is gone the
// signals are ignored: the program is then ending, and a late signal must neither end it
// with that signal nor cut its shutdown short. One instance at a time in a process (a second
// raises std::logic_error), made and destroyed on the thread of the QCoreApplication's event
// loop.
class TerminationSignals final {
 public:
  explicit TerminationSignals(std::function<void()> onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  UniqueFd readEnd_;
  // The handler's end: it reaches the handler through the one number a handler may read,
  // published while this object lives.
  UniqueFd writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<int> handled_;  // the signals this object handles
};

}  // namespace wq::platform::qt
