#include "platform/qt/TerminationSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace wq::platform::qt {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// The write end for the handler: a plain int, as a signal handler may touch nothing else.
volatile std::sig_atomic_t signalWriteFd = -1;
int signalReadFd = -1;

extern "C" void OnTerminationSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full socket means a wake-up is pending already.
  [[maybe_unused]] const ssize_t ignored = ::write(signalWriteFd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
    throw std::runtime_error(std::string("cannot watch for termination signals: ") + std::strerror(errno));
  }
  signalReadFd = fds[0];
  signalWriteFd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(signalReadFd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) {
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    if (::sigaction(signal, &action, nullptr) == 0) {
      handled_.push_back(signal);
    }
  }
}

TerminationSignals::~TerminationSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  for (const int signal : handled_) {
    ::sigaction(signal, &action, nullptr);
  }
  notifier_.reset();
  // A handler already running on another thread writes to -1 rather than to whatever file
  // takes the closed number next.
  const int writeFd = signalWriteFd;
  signalWriteFd = -1;
  ::close(writeFd);
  ::close(signalReadFd);
  signalReadFd = -1;
}

void TerminationSignals::Drain() {
  char buffer[16];
  bool received = false;
  while (::read(signalReadFd, buffer, sizeof buffer) > 0) {
    received = true;
  }
  if (received && onSignal_) {
    onSignal_();
  }
}

}  // namespace wq::platform::qt
