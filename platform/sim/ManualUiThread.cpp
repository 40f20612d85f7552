#include "platform/sim/ManualUiThread.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace wq::platform::sim {

class ManualUiThread::ManualTimer : public Timer {
 public:
  explicit ManualTimer(ManualUiThread& loop) : loop_(loop) { loop_.Register(this); }
  ~ManualTimer() override { loop_.Unregister(this); }
  ManualTimer(const ManualTimer&) = delete;
  ManualTimer& operator=(const ManualTimer&) = delete;

  void SetEnabled(bool enabled) override {
    if (enabled == enabled_) {
      return;
    }
    enabled_ = enabled;
    Restart();
  }
  bool Enabled() const override { return enabled_; }

  void SetInterval(std::uint32_t milliseconds) override {
    if (milliseconds == interval_) {
      return;
    }
    interval_ = milliseconds;
    Restart();
  }
  std::uint32_t Interval() const override { return interval_; }

  bool Running() const { return enabled_ && interval_ > 0; }
  std::chrono::milliseconds Due() const { return due_; }

  void Fire() {
    due_ += std::chrono::milliseconds(interval_);
    if (OnTimer) {
      OnTimer();
    }
  }

 private:
  void Restart() { due_ = loop_.Now() + std::chrono::milliseconds(interval_); }

  ManualUiThread& loop_;
  bool enabled_ = false;
  std::uint32_t interval_ = 1000;
  std::chrono::milliseconds due_{0};
};

ManualUiThread::ManualUiThread() : uiThread_(std::this_thread::get_id()) {}

ManualUiThread::~ManualUiThread() = default;

std::unique_ptr<Timer> ManualUiThread::CreateTimer() {
  return std::make_unique<ManualTimer>(*this);
}

void ManualUiThread::Register(ManualTimer* timer) { timers_.push_back(timer); }

void ManualUiThread::Unregister(ManualTimer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void ManualUiThread::Post(std::function<void()> task) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(task));
}

void ManualUiThread::Synchronize(std::function<void()> task) {
  if (OnUiThread()) {
    task();
    return;
  }
  synchronize_.RunAndWait(std::move(task), {});
}

bool ManualUiThread::CheckSynchronize(std::chrono::milliseconds timeout) {
  return synchronize_.Serve(timeout) > 0;
}

void ManualUiThread::Wake() { synchronize_.Wake(); }

int ManualUiThread::RunPending() {
  if (!OnUiThread()) {
    throw std::logic_error("ManualUiThread::RunPending called off the UI thread");
  }
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(postedMutex_);
      if (!posted_.empty()) {
        task = std::move(posted_.front());
        posted_.pop_front();
      }
    }
    if (task) {
      ++ran;
      task();
      continue;
    }
    const std::size_t served = synchronize_.Serve(std::chrono::milliseconds(0));
    if (served == 0) {
      return ran;
    }
    ran += static_cast<int>(served);
  }
}

ManualUiThread::ManualTimer* ManualUiThread::NextDue(std::chrono::milliseconds limit) const {
  ManualTimer* next = nullptr;
  for (ManualTimer* timer : timers_) {
    if (timer->Running() && timer->Due() <= limit && (!next || timer->Due() < next->Due())) {
      next = timer;
    }
  }
  return next;
}

void ManualUiThread::AdvanceBy(std::chrono::milliseconds span) {
  const std::chrono::milliseconds end = now_ + span;
  RunPending();
  while (ManualTimer* timer = NextDue(end)) {
    now_ = timer->Due();
    timer->Fire();
    RunPending();
  }
  now_ = end;
}

}  // namespace wq::platform::sim
