#include "mapping/MotionSteering.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "remote/CoreButtons.h"

namespace wq::mapping {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr remote::CoreButtons kClickButtons = remote::kA | remote::kB | remote::kMinus | remote::kPlus;

// The filters need a positive interval; reports read in one burst come nearly at once.
constexpr double kShortestFilterStep = 0.0005;

double SecondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to) {
  return std::clamp(Seconds(to - from).count(), 0.0,
                    Seconds(MotionSteering::kLongestStep).count());
}

std::array<double, 3> Axes(const remote::AccelCounts& counts) {
  return {static_cast<double>(counts.x), static_cast<double>(counts.y),
          static_cast<double>(counts.z)};
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Moves the whole pixels out of `carry`, keeping the fraction (toward zero) for later.
int TakeWholePixels(double& carry) {
  const double whole = std::trunc(carry);
  carry -= whole;
  return static_cast<int>(whole);
}

}  // namespace

MotionSteering::MotionSteering(SteeringParameters parameters)
    : parameters_(parameters), roll_(parameters.smoothing), pitch_(parameters.smoothing) {}

void MotionSteering::SetCalibration(const remote::AccelCalibration& calibration) {
  Scale scale{Axes(calibration.zeroG), Axes(calibration.oneG)};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    scale.span[axis] -= scale.zero[axis];
  }
  scale_ = scale;
  // Angles by the new zero may differ from those before: no speed from the jump.
  roll_.Reset();
  pitch_.Reset();
  lastSteered_.reset();
}

CursorStep MotionSteering::Step(const SteeringReport& report) {
  const Clock::time_point now = report.arrival;
  const double elapsed = lastReport_ ? SecondsBetween(*lastReport_, now) : 0.0;
  lastReport_ = now;
  if (report.clickPressed) {
    frozenUntil_ = now + std::chrono::duration_cast<Clock::duration>(
                             Seconds(parameters_.clickFreezeSeconds));
  }
  if (report.accel) {
    Steer(*report.accel, now);
  }

  moving_ = !HoldsStill(now);
  if (!moving_) {
    carry_ = {};
    return {};
  }
  carry_[0] += velocity_.x * elapsed;
  carry_[1] += velocity_.y * elapsed;
  return {TakeWholePixels(carry_[0]), TakeWholePixels(carry_[1])};
}

CursorStep MotionSteering::OnReport(const remote::InputReport& report) {
  if (!report.buttons) {
    return {};
  }
  const bool pressed = (*report.buttons & ~previousButtons_ & kClickButtons) != 0;
  previousButtons_ = *report.buttons;
  return Step({report.arrival, report.accel, pressed});
}

void MotionSteering::Reset() { *this = MotionSteering(parameters_); }

PointerVelocity MotionSteering::Velocity() const { return moving_ ? velocity_ : PointerVelocity{}; }

void MotionSteering::Steer(const remote::AccelCounts& counts, Clock::time_point now) {
  if (!scale_ && !GatherRest(counts, now)) {
    return;
  }
  const std::array<double, 3> raw = Axes(counts);
  std::array<double, 3> g{};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    g[axis] = (raw[axis] - scale_->zero[axis]) / scale_->span[axis];
  }
  const double total = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
  if (total < parameters_.gravityLowG || total > parameters_.gravityHighG) {
    gatedUntil_ = now + std::chrono::duration_cast<Clock::duration>(
                            Seconds(parameters_.gravityHoldSeconds));
    velocity_ = {};
    return;
  }

  const double elapsed =
      lastSteered_ ? std::max(SecondsBetween(*lastSteered_, now), kShortestFilterStep) : 0.0;
  lastSteered_ = now;
  // Each angle is that of its axis against the horizontal: independent of the other tilt,
  // and exact to 90 degrees.
  const double roll = Degrees(std::atan2(g[0], std::hypot(g[1], g[2])));
  const double pitch = Degrees(std::atan2(g[1], std::hypot(g[0], g[2])));
  // Screen y grows downward, and the Y axis reads above its zero when the tip is up.
  const double x = RateFor(roll_.Filter(roll, elapsed));
  const double y = -RateFor(pitch_.Filter(pitch, elapsed));
  velocity_ = {parameters_.invertX ? -x : x, parameters_.invertY ? -y : y};
}

bool MotionSteering::GatherRest(const remote::AccelCounts& counts, Clock::time_point now) {
  if (!restStart_) {
    restStart_ = now;
  }
  if (now - *restStart_ < kRestSampling || restCount_ == 0) {
    const std::array<double, 3> raw = Axes(counts);
    for (std::size_t axis = 0; axis < 3; ++axis) {
      restSum_[axis] += raw[axis];
    }
    ++restCount_;
    return false;
  }
  // Level: X and Y at their zero, Z one g above its zero.
  Scale scale;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    scale.zero[axis] = restSum_[axis] / restCount_;
    scale.span[axis] = kNominalOneGSpan;
  }
  scale.zero[2] -= kNominalOneGSpan;
  scale_ = scale;
  return true;
}

double MotionSteering::RateFor(double degrees) const {
  const double beyond = std::abs(degrees) - parameters_.deadZoneDegrees;
  if (beyond <= 0.0) {
    return 0.0;
  }
  const double range = parameters_.ceilingDegrees - parameters_.deadZoneDegrees;
  const double t = range > 0.0 ? std::min(beyond / range, 1.0) : 1.0;
  // Smoothstep: no jump at the dead zone's edge, none at the ceiling.
  const double speed = parameters_.maxSpeedPixelsPerSecond * t * t * (3.0 - 2.0 * t);
  return std::copysign(speed, degrees);
}

bool MotionSteering::HoldsStill(Clock::time_point now) const {
  return !scale_ || (frozenUntil_ && now < *frozenUntil_) || (gatedUntil_ && now < *gatedUntil_);
}

}  // namespace wq::mapping
