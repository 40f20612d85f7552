#include "platform/qt/TerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace wq::platform::qt {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// The write end of the living object's socket pair, -1 while there is none. A signal handler
// may touch nothing but a lock-free atomic or a volatile sig_atomic_t.
std::atomic<int> handlerFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnTerminationSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  // A full socket means a wake-up is pending already; -1 (the object going) fails harmlessly.
  [[maybe_unused]] const ssize_t ignored = ::write(handlerFd.load(), &byte, 1);
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
    throw std::runtime_error(std::string("cannot watch for termination signals: ") + std::strerror(errno));
  }
  readEnd_.Reset(fds[0]);
  writeEnd_.Reset(fds[1]);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.Get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });
  handled_.reserve(kSignals.size());

  // Published last: nothing below can fail, so a published end always has its destructor.
  int none = -1;
  if (!handlerFd.compare_exchange_strong(none, writeEnd_.Get())) {
    throw std::logic_error("the termination signals are watched already");
  }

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
  // Before the ends close: a handler still running on another thread then writes to -1
  // rather than to whatever file takes the closed number next.
  handlerFd.store(-1);
}

void TerminationSignals::Drain() {
  char buffer[16];
  bool received = false;
  while (::read(readEnd_.Get(), buffer, sizeof buffer) > 0) {
    received = true;
  }
  if (received && onSignal_) {
    onSignal_();
  }
}

}  // namespace wq::platform::qt
