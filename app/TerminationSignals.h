#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace wq::app {

// Turns SIGTERM, SIGHUP and SIGINT into a call on the event loop: the signal handler only
// writes a byte to a socket pair (async-signal-safe, no Qt, no allocation), and a socket
// notifier on the UI thread reads it and runs `onSignal`. One instance per process.
class TerminationSignals final : public QObject {
 public:
  explicit TerminationSignals(std::function<void()> onSignal);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace wq::app
