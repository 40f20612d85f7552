#pragma once

#include <cstdint>
#include <functional>

namespace wq::platform {

// A UI-thread timer in the manner of TTimer: while enabled, OnTimer runs on the UI thread
// every Interval milliseconds. Tag is free for its owner. UI thread only.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  // A new interval restarts a running timer.
  virtual void SetInterval(std::uint32_t milliseconds) = 0;
  virtual std::uint32_t Interval() const = 0;

  std::function<void()> OnTimer;
  int Tag = 0;
};

}  // namespace wq::platform
