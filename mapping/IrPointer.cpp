#include "mapping/IrPointer.h"

#include <algorithm>
#include <cmath>

namespace wq::mapping {
namespace {

using Seconds = std::chrono::duration<double>;

// The filters need a positive interval; reports read in one burst come nearly at once.
constexpr double kShortestFilterStep = 0.0005;
// The accelerometer's X and Z are smoothed before the roll is read from them (beta in Hz per
// g/s): held, the hand's tremor and the sensor's noise hardly turn it; rolled, it follows.
constexpr OneEuroParameters kGravitySmoothing{0.3, 5.0, 1.0};
// The vector between the bar's ends is low-passed before the roll is read from it: the camera's
// noise on the ends turns it by a few tenths of a degree, which would swing a pointer far from
// the view's centre by pixels. Held still the cutoff is low; rolled, the roll follows closely.
constexpr OneEuroParameters kBarSmoothing{1.0, 0.05, 1.0};
// Below this much gravity across X and Z (the Remote pointing steeply up or down) the roll
// is not known.
constexpr double kLeastGravityForRoll = 0.5;
// One g above zero g, and zero g, in 10-bit counts, for a Remote whose calibration is not known.
constexpr double kNominalOneGSpan = 0x1A * 4;
constexpr double kNominalZeroG = 0x80 * 4;

constexpr double kCentreX = remote::kCameraWidth / 2.0;
constexpr double kCentreY = remote::kCameraHeight / 2.0;

double ElapsedSeconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::max(Seconds(to - from).count(), kShortestFilterStep);
}

}  // namespace

DesktopPixel ToPixel(PointerPosition position, const DesktopRect& desktop) {
  const auto along = [](double fraction, int start, int length) {
    return start + static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * std::max(length - 1, 0)));
  };
  return {along(position.x, desktop.x, desktop.width), along(position.y, desktop.y, desktop.height)};
}

IrPointer::IrPointer(IrParameters parameters)
    : parameters_(parameters),
      x_(parameters.smoothing),
      y_(parameters.smoothing),
      barX_(kBarSmoothing),
      barY_(kBarSmoothing),
      gravityX_(kGravitySmoothing),
      gravityZ_(kGravitySmoothing) {}

void IrPointer::SetCalibration(const remote::AccelCalibration& calibration) { calibration_ = calibration; }

std::optional<PointerPosition> IrPointer::OnReport(const remote::InputReport& report) {
  return Step({report.arrival, report.ir, report.accel});
}

std::optional<PointerPosition> IrPointer::Hold(Clock::time_point now) {
  if (!lastReport_ || now - *lastReport_ < kHoldAfter) {
    return position_;
  }
  return Step({now, heldDots_, heldAccel_});
}

std::optional<PointerPosition> IrPointer::Step(const IrReport& report) {
  const Clock::time_point now = report.arrival;
  if (!firstReport_) {
    firstReport_ = now;
  }
  lastReport_ = now;
  if (report.dots) {
    heldDots_ = report.dots;
  }
  if (report.accel) {
    heldAccel_ = report.accel;
    roll_ = Roll(*report.accel, now);
  }
  if (!report.dots) {
    return position_;
  }
  const std::optional<BarEnds> ends = bar_.Find(*report.dots, roll_, now);
  if (!ends) {
    return position_;
  }
  // Back from a long absence the pointer goes straight to where the Remote points.
  const bool fresh = !lastBar_ || now - *lastBar_ >= kBarLostAfter;
  const double elapsed = lastBar_ ? ElapsedSeconds(*lastBar_, now) : 0.0;
  if (fresh) {
    x_.Reset();
    y_.Reset();
    barX_.Reset();
    barY_.Reset();
  }
  lastBar_ = now;

  // The midpoint from the view's centre, turned back by the roll the ends show.
  const CameraPoint midpoint = ends->Midpoint();
  const double dx = midpoint.x - kCentreX;
  const double dy = midpoint.y - kCentreY;
  const double angle = std::atan2(barY_.Filter(ends->second.y - ends->first.y, elapsed),
                                  barX_.Filter(ends->second.x - ends->first.x, elapsed));
  const CameraPoint level{dx * std::cos(angle) + dy * std::sin(angle), -dx * std::sin(angle) + dy * std::cos(angle)};
  unsmoothed_ = Place(level);
  position_ = Place({x_.Filter(level.x, elapsed), y_.Filter(level.y, elapsed)});
  return position_;
}

bool IrPointer::BarSeen() const {
  if (!lastReport_) {
    return true;
  }
  const Clock::time_point since = lastBar_ ? *lastBar_ : firstReport_.value_or(*lastReport_);
  return *lastReport_ - since < kBarLostAfter;
}

void IrPointer::Reset() { *this = IrPointer(parameters_); }

std::optional<double> IrPointer::Roll(const remote::AccelCounts& counts, Clock::time_point now) {
  double zeroX = kNominalZeroG;
  double zeroZ = kNominalZeroG;
  double spanX = kNominalOneGSpan;
  double spanZ = kNominalOneGSpan;
  if (calibration_) {
    zeroX = calibration_->zeroG.x;
    zeroZ = calibration_->zeroG.z;
    spanX = calibration_->oneG.x - zeroX;
    spanZ = calibration_->oneG.z - zeroZ;
  }
  const double elapsed = lastAccel_ ? ElapsedSeconds(*lastAccel_, now) : 0.0;
  lastAccel_ = now;
  const double gx = gravityX_.Filter((counts.x - zeroX) / spanX, elapsed);
  const double gz = gravityZ_.Filter((counts.z - zeroZ) / spanZ, elapsed);
  if (std::hypot(gx, gz) < kLeastGravityForRoll) {
    return std::nullopt;
  }
  // Rolled right, X reads above its zero; upside down, Z below.
  return std::atan2(gx, gz);
}

PointerPosition IrPointer::Place(CameraPoint level) const {
  // The Remote points left as the bar moves right in the view (larger x), down as it moves up
  // (larger y).
  const double offset = parameters_.barPosition == BarPosition::Above ? -parameters_.barOffset : parameters_.barOffset;
  return {std::clamp(0.5 - parameters_.gain * level.x / remote::kCameraWidth, 0.0, 1.0),
          std::clamp(0.5 + offset + parameters_.gain * level.y / remote::kCameraHeight, 0.0, 1.0)};
}

}  // namespace wq::mapping
