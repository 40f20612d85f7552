#pragma once

#include <chrono>
#include <optional>

#include "mapping/IrParameters.h"
#include "mapping/OneEuroFilter.h"
#include "mapping/SensorBar.h"
#include "remote/Accelerometer.h"
#include "remote/InputReport.h"
#include "remote/IrDots.h"

namespace wq::mapping {

// The pointer's place as a fraction of the desktop (the virtual desktop across all screens):
// 0,0 its top left corner, 1,1 its bottom right one.
struct PointerPosition {
  double x = 0.5;
  double y = 0.5;

  bool operator==(const PointerPosition&) const = default;
};

// The desktop's rectangle in pixels, and a pixel on it.
struct DesktopRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
struct DesktopPixel {
  int x = 0;
  int y = 0;

  bool operator==(const DesktopPixel&) const = default;
};

// The pixel of `desktop` at `position`: 0 its first column or row, 1 its last.
DesktopPixel ToPixel(PointerPosition position, const DesktopRect& desktop);

// What one input report tells the IR pointer.
struct IrReport {
  // When the report was read: smoothing and the bar's absence are timed by these.
  std::chrono::steady_clock::time_point arrival;
  // The camera's dots, absent in reports without them.
  std::optional<remote::IrDots> dots;
  // The accelerometer, absent in reports without it.
  std::optional<remote::AccelCounts> accel;
};

// Points with the sensor bar: the pointer goes where the Remote points. The midpoint of the
// bar's two ends, as the camera sees them, turned back by the Remote's roll (the angle
// between the ends, read the right way round by the accelerometer), is mirrored in x and
// mapped onto the desktop, the view's centre at the desktop's centre (shifted by the bar's
// place, IrParameters::barOffset), clamped at its edges. The bar is told from stray lights
// and an end out of view is rebuilt (SensorBar). With no bar in view the pointer stays where
// it was, and once that has lasted kBarLostAfter the bar counts as not seen. The midpoint is
// smoothed by a One Euro filter: held still it stays still, moved it follows closely.
//
// Every report of the link goes to OnReport (or Step), in order; Reset when the link stops.
// UI thread only.
class IrPointer {
 public:
  static constexpr std::chrono::milliseconds kBarLostAfter{1000};

  explicit IrPointer(IrParameters parameters = {});

  // The Remote's factory calibration, whenever it arrives: the roll is read without it from
  // nominal zero and one g, well enough to tell the bar's ends apart.
  void SetCalibration(const remote::AccelCalibration& calibration);

  // The pointer after this report; none until the bar has been seen.
  std::optional<PointerPosition> Step(const IrReport& report);
  // Step for an input report: its arrival, dots and accelerometer.
  std::optional<PointerPosition> OnReport(const remote::InputReport& report);
  // Whenever the link's clock ticks: a Remote that reports only what changed (the driver's
  // mode sends no report while nothing does) leaves the last report standing, and once no
  // report has come for kHoldAfter the smoothing goes on toward it, as if it came again now;
  // otherwise the pointer would halt partway after the last report of a move.
  std::optional<PointerPosition> Hold(std::chrono::steady_clock::time_point now);
  static constexpr std::chrono::milliseconds kHoldAfter{15};

  const IrParameters& Parameters() const { return parameters_; }

  // The pointer after the last report, and where it would be without smoothing.
  std::optional<PointerPosition> Position() const { return position_; }
  std::optional<PointerPosition> Unsmoothed() const { return unsmoothed_; }
  // False once the reports of kBarLostAfter showed no bar (counted from the first report).
  bool BarSeen() const;

  // Back to the state of a new link: the calibration, the bar and the place are forgotten.
  void Reset();

 private:
  using Clock = std::chrono::steady_clock;

  std::optional<double> Roll(const remote::AccelCounts& counts, Clock::time_point now);
  PointerPosition Place(CameraPoint centred) const;

  IrParameters parameters_;
  std::optional<remote::AccelCalibration> calibration_;
  SensorBar bar_;
  OneEuroFilter x_;
  OneEuroFilter y_;
  OneEuroFilter barX_;
  OneEuroFilter barY_;
  OneEuroFilter gravityX_;
  OneEuroFilter gravityZ_;
  std::optional<Clock::time_point> lastAccel_;
  std::optional<double> roll_;
  std::optional<Clock::time_point> firstReport_;
  std::optional<Clock::time_point> lastReport_;
  // What the last report showed, for Hold.
  std::optional<remote::IrDots> heldDots_;
  std::optional<remote::AccelCounts> heldAccel_;
  std::optional<Clock::time_point> lastBar_;
  std::optional<PointerPosition> position_;
  std::optional<PointerPosition> unsmoothed_;
};

}  // namespace wq::mapping
