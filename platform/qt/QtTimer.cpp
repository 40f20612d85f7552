#include "platform/qt/QtTimer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace wq::platform::qt {

QtTimer::QtTimer(std::function<void(std::exception_ptr)> onException)
    : onException_(std::move(onException)) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    try {
      if (OnTimer) {
        OnTimer();
      }
    } catch (...) {
      onException_(std::current_exception());
    }
  });
}

void QtTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  Update();
}

void QtTimer::SetInterval(std::uint32_t milliseconds) {
  if (milliseconds == interval_) {
    return;
  }
  interval_ = milliseconds;
  Update();
}

void QtTimer::Update() {
  // An interval of 0 would make QTimer fire on every pass of the event loop; a TTimer with
  // interval 0 does not run at all.
  if (enabled_ && interval_ > 0) {
    const auto msec = std::min<std::uint32_t>(interval_, std::numeric_limits<int>::max());
    timer_.start(static_cast<int>(msec));  // (re)starts the period from now
  } else {
    timer_.stop();
  }
}

}  // namespace wq::platform::qt
