#pragma once

#include <cstdint>
#include <functional>

namespace wq::platform {

// A UI-thread timer in the manner of TTimer: while enabled with an interval above 0,
// OnTimer runs on the UI thread every Interval milliseconds (an interval of 0 never
// fires). Setting Enabled or Interval to the value it has changes nothing; a new interval
// restarts a running timer. Tag is free for its owner. UI thread only.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetInterval(std::uint32_t milliseconds) = 0;
  virtual std::uint32_t Interval() const = 0;

  std::function<void()> OnTimer;
  int Tag = 0;
};

}  // namespace wq::platform
