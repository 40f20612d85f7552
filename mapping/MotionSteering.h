#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "mapping/OneEuroFilter.h"
#include "mapping/SteeringParameters.h"
#include "remote/Accelerometer.h"
#include "remote/InputReport.h"

namespace wq::mapping {

// What one input report tells the steering.
struct SteeringReport {
  // When the report was read: movement follows these times, not the count of reports, so
  // the pointer keeps its speed at 50 or 100 reports a second and across reports dropped.
  std::chrono::steady_clock::time_point arrival;
  // The accelerometer at 10 bits, absent in reports without it (0x30).
  std::optional<remote::AccelCounts> accel;
  // A, B, minus or plus became pressed in this report.
  bool clickPressed = false;
};

// A whole-pixel pointer move, x to the right and y downward.
struct CursorStep {
  int dx = 0;
  int dy = 0;

  bool operator==(const CursorStep&) const = default;
};

// Pointer speed in pixels per second.
struct PointerVelocity {
  double x = 0.0;
  double y = 0.0;
};

// Steers the pointer by the Remote's tilt, as a rate control like a joystick: the tilt from
// rest, as two angles from the calibrated three axes, beyond a dead zone sets the pointer's
// speed. The angles are smoothed; readings of a swung or shaken Remote do not steer; a click
// button's press holds the pointer still for a moment so that the click lands where it was
// aimed. The pointer goes the way the Remote points: X above its zero (rolled right) moves it
// right, Y above its zero (the tip up) moves it up; the parameters may turn either round.
//
// Rest is level, by the Remote's factory calibration (SetCalibration). Until one is given,
// the mean of the first quarter second of readings is taken as level (one g nominal) and the
// pointer stays still meanwhile.
//
// Every data report of the link goes to OnReport (or Step), in order; Reset when the link
// stops. UI thread only.
class MotionSteering {
 public:
  // How long readings are gathered for the rest position when no calibration is given.
  static constexpr std::chrono::milliseconds kRestSampling{250};
  // A longer gap between reports moves the pointer no further than this much time would.
  static constexpr std::chrono::milliseconds kLongestStep{100};
  // One g above zero g, in 10-bit counts, for a Remote whose calibration is unknown.
  static constexpr double kNominalOneGSpan = 0x1A * 4;

  explicit MotionSteering(SteeringParameters parameters = {});

  // The Remote's factory calibration, whenever it arrives; it replaces the rest position
  // taken from the readings.
  void SetCalibration(const remote::AccelCalibration& calibration);

  // The pointer move for this report, fractional pixels carried over to the next one.
  CursorStep Step(const SteeringReport& report);

  // Step for a data report: its arrival, buttons and accelerometer; a press is a click button
  // that the report before did not hold. A report without buttons moves nothing and counts
  // for nothing.
  CursorStep OnReport(const remote::InputReport& report);

  // Back to the state of a new link: no calibration, no rest position, nothing carried over;
  // the next report moves nothing.
  void Reset();

  // The speed the pointer moves at after the last report: zero while it holds still.
  PointerVelocity Velocity() const;

 private:
  using Clock = std::chrono::steady_clock;

  // Counts to g per axis: (counts - zero) / span.
  struct Scale {
    std::array<double, 3> zero{};
    std::array<double, 3> span{};
  };

  void Steer(const remote::AccelCounts& counts, Clock::time_point now);
  // Gathers a reading for the rest position; true once the rest position is known.
  bool GatherRest(const remote::AccelCounts& counts, Clock::time_point now);
  double RateFor(double degrees) const;
  bool HoldsStill(Clock::time_point now) const;

  SteeringParameters parameters_;
  std::optional<Scale> scale_;
  std::optional<Clock::time_point> restStart_;
  std::array<double, 3> restSum_{};
  int restCount_ = 0;
  OneEuroFilter roll_;
  OneEuroFilter pitch_;
  std::optional<Clock::time_point> lastReport_;
  std::optional<Clock::time_point> lastSteered_;  // the last reading that went through the filters
  PointerVelocity velocity_;                      // what the filtered tilt asks for
  std::array<double, 2> carry_{};                 // fractional pixels not yet moved
  std::optional<Clock::time_point> frozenUntil_;  // the click freeze
  std::optional<Clock::time_point> gatedUntil_;   // the gravity gate's hold
  bool moving_ = false;                           // the last report moved by velocity_
  std::uint16_t previousButtons_ = 0;
};

}  // namespace wq::mapping
