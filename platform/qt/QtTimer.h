#pragma once

#include <QTimer>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/Timer.h"

namespace wq::platform::qt {

// A Timer on a QTimer of the UI thread, with Qt::PreciseTimer so a 10 ms interval stays
// 10 ms. What OnTimer throws goes to the exception handler.
class QtTimer : public Timer {
 public:
  explicit QtTimer(std::function<void(std::exception_ptr)> onException);
  QtTimer(const QtTimer&) = delete;
  QtTimer& operator=(const QtTimer&) = delete;

  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }
  void SetInterval(std::uint32_t milliseconds) override;
  std::uint32_t Interval() const override { return interval_; }

 private:
  void Update();

  const std::function<void(std::exception_ptr)> onException_;
  QTimer timer_;
  bool enabled_ = false;
  std::uint32_t interval_ = 1000;
};

}  // namespace wq::platform::qt
