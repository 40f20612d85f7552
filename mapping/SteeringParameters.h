#pragma once

#include "mapping/OneEuroFilter.h"

namespace wq::mapping {

// How tilting the Remote steers the pointer. The defaults come from the steering benchmark
// (bench/steering), which prints the figures behind them.
struct SteeringParameters {
  // Tilt, on either axis, around rest within which the pointer stays still.
  double deadZoneDegrees = 10.0;
  // Tilt at which the pointer reaches its top speed; the speed grows smoothly from zero at
  // the dead zone's edge to the top speed here and stays there beyond it.
  double ceilingDegrees = 45.0;
  double maxSpeedPixelsPerSecond = 1200.0;
  // Smoothing of both tilt angles, in degrees: beta in Hz per degree/second.
  OneEuroParameters smoothing{0.5, 0.05, 1.0};
  // After A, B, minus or plus becomes pressed, the pointer holds still this long.
  double clickFreezeSeconds = 0.2;
  // Readings whose total acceleration lies outside these bounds (in g) are not the Remote
  // held still but swung or shaken: they do not steer, nor does anything for the hold time
  // after the last of them.
  double gravityLowG = 0.85;
  double gravityHighG = 1.15;
  double gravityHoldSeconds = 0.2;
  // The pointer follows the Remote as a pointer would: rolled right it moves right, the tip
  // up it moves up. Either may be turned round.
  bool invertX = false;
  bool invertY = false;

  bool operator==(const SteeringParameters&) const = default;
};

}  // namespace wq::mapping
