#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "remote/CoreButtons.h"
#include "mapping/MotionSteering.h"
#include "tests/steering/RemoteStream.h"

namespace wq::mapping {
namespace {

using test::Generate;
using test::Motion;
using test::RecordedRemoteCalibration;
using test::ReportPattern;
using test::Steer;
using test::Tilt;
using test::TimedReport;
using test::Travel;

const std::filesystem::path kLyingStill =
    std::filesystem::path(WQ_STEERING_TEST_DIR) / "remote-lying-still-0x31.replay";

constexpr double kMaxSpeed = SteeringParameters{}.maxSpeedPixelsPerSecond;

MotionSteering Calibrated(const SteeringParameters& parameters = {}) {
  MotionSteering steering(parameters);
  steering.SetCalibration(RecordedRemoteCalibration());
  return steering;
}

Motion Held(double rollDegrees, double pitchDegrees = 0.0, double tremorCounts = 0.0) {
  Motion motion;
  motion.tilt = [=](double) { return Tilt{rollDegrees, pitchDegrees}; };
  motion.tremorCounts = tremorCounts;
  return motion;
}

std::vector<TimedReport> Stream(const Motion& motion, double seconds = 4.0,
                                ReportPattern pattern = ReportPattern::Alternating) {
  return Generate(RecordedRemoteCalibration(), pattern, seconds, motion);
}

// Pixels per second from `from` to `to`, in x and y.
std::pair<double, double> Speed(MotionSteering& steering, const std::vector<TimedReport>& reports,
                                double from, double to) {
  const Travel travel = Steer(steering, reports, from, to);
  return {static_cast<double>(travel.dx) / (to - from), static_cast<double>(travel.dy) / (to - from)};
}

TEST(MotionSteeringTest, ARemoteAtRestNeverMovesThePointer) {
  struct Case {
    std::string what;
    std::vector<TimedReport> reports;
  };
  const std::vector<Case> cases = {
      {"the recording of a Remote lying still", test::Replay(kLyingStill, 10.0)},
      {"tremor of 2 counts at 100 Hz", Stream(Held(0.0, 0.0, 2.0), 10.0, ReportPattern::Every10ms)},
      {"tremor, held 6 degrees off level", Stream(Held(6.0, -6.0, 2.0), 10.0)},
  };
  for (const Case& c : cases) {
    for (const bool calibrated : {true, false}) {
      MotionSteering steering = calibrated ? Calibrated() : MotionSteering();
      const Travel travel = Steer(steering, c.reports);
      EXPECT_EQ(travel.path, 0.0) << c.what << (calibrated ? ", calibrated" : ", rest from readings");
    }
  }
}

TEST(MotionSteeringTest, SpeedGrowsWithTiltFromTheDeadZoneToTheCeiling) {
  struct Case {
    double roll;
    double pitch;
    double expectedX;  // pixels per second
    double expectedY;
    double tolerance;  // the sensor's steps move a tilt by up to about 0.3 degrees
  };
  const std::vector<Case> cases = {
      {10.0, 0.0, 0.0, 0.0, 0.5},  // the dead zone's edge
      {12.0, 0.0, 11.3, 0.0, 3.0},
      {20.0, 0.0, 0.198 * kMaxSpeed, 0.0, 15.0},
      {45.0, 0.0, kMaxSpeed, 0.0, 1.0},
      {60.0, 0.0, kMaxSpeed, 0.0, 1.0},  // beyond the ceiling
      {-20.0, 0.0, -0.198 * kMaxSpeed, 0.0, 15.0},
      // The tip up moves the pointer up (screen y falls), the tip down moves it down.
      {0.0, 20.0, 0.0, -0.198 * kMaxSpeed, 15.0},
      {0.0, -45.0, 0.0, kMaxSpeed, 1.0},
      {30.0, -30.0, 0.606 * kMaxSpeed, 0.606 * kMaxSpeed, 20.0},
  };
  for (const Case& c : cases) {
    MotionSteering steering = Calibrated();
    const auto [x, y] = Speed(steering, Stream(Held(c.roll, c.pitch)), 1.0, 3.0);
    EXPECT_NEAR(x, c.expectedX, c.tolerance) << "roll " << c.roll << " pitch " << c.pitch;
    EXPECT_NEAR(y, c.expectedY, c.tolerance) << "roll " << c.roll << " pitch " << c.pitch;
  }
}

TEST(MotionSteeringTest, EitherAxisMayBeTurnedRound) {
  struct Case {
    bool invertX;
    bool invertY;
    int signX;  // of the speed with the Remote rolled right and its tip up
    int signY;
  };
  for (const Case& c : {Case{false, false, 1, -1}, Case{true, false, -1, -1}, Case{false, true, 1, 1},
                        Case{true, true, -1, 1}}) {
    SteeringParameters parameters;
    parameters.invertX = c.invertX;
    parameters.invertY = c.invertY;
    MotionSteering steering(parameters);
    steering.SetCalibration(RecordedRemoteCalibration());
    const auto [x, y] = Speed(steering, Stream(Held(30.0, 30.0)), 1.0, 3.0);
    EXPECT_NEAR(x, c.signX * 0.606 * kMaxSpeed, 20.0) << c.invertX << c.invertY;
    EXPECT_NEAR(y, c.signY * 0.606 * kMaxSpeed, 20.0) << c.invertX << c.invertY;
  }
}

TEST(MotionSteeringTest, SpeedFollowsTheReportsTimesNotTheirNumber) {
  const Motion motion = Held(30.0);
  std::vector<double> speeds;
  for (const ReportPattern pattern :
       {ReportPattern::Every10ms, ReportPattern::Every20ms, ReportPattern::Alternating}) {
    MotionSteering steering = Calibrated();
    speeds.push_back(Speed(steering, Stream(motion, 4.0, pattern), 1.0, 3.0).first);
  }
  EXPECT_GT(speeds[0], 0.5 * kMaxSpeed);
  EXPECT_NEAR(speeds[1], speeds[0], 1.0) << "50 reports a second";
  EXPECT_NEAR(speeds[2], speeds[0], 1.0) << "0x31 and 0x30 in turn";

  // Reports that stop for a second: the first one after moves no more than the longest step.
  std::vector<TimedReport> gap = Stream(Held(45.0), 4.0, ReportPattern::Every10ms);
  std::erase_if(gap, [](const TimedReport& r) { return r.seconds > 2.0 && r.seconds < 3.0; });
  MotionSteering steering = Calibrated();
  const Travel afterGap = Steer(steering, gap, 3.0, 3.005);
  EXPECT_GT(afterGap.dx, 0);
  EXPECT_LE(afterGap.dx, kMaxSpeed * 0.1 + 1);
}

TEST(MotionSteeringTest, AClickButtonsPressHoldsThePointerStillForAMoment) {
  struct Case {
    std::string what;
    std::uint16_t button;
    bool freezes;
  };
  const std::vector<Case> cases = {
      {"A", remote::kA, true},        {"B", remote::kB, true},      {"minus", remote::kMinus, true},
      {"plus", remote::kPlus, true},  {"HOME", remote::kHome, false},    {"1", remote::kOne, false},
      {"cross key up", 0x0800, false},
  };
  constexpr double kPressLength = 0.12;
  for (const Case& c : cases) {
    // 2.00 s falls on a report 0x31, 2.01 s on a report 0x30 without the accelerometer.
    for (const double pressAt : {2.00, 2.01}) {
      Motion motion = Held(20.0, 0.0, 2.0);
      motion.buttons = [&](double t) -> std::uint16_t {
        return t >= pressAt - 1e-9 && t < pressAt + kPressLength - 1e-9 ? c.button : 0;
      };
      const std::vector<TimedReport> reports = Stream(motion);
      MotionSteering steering = Calibrated();
      // From the press report to the release report, both included.
      const Travel press = Steer(steering, reports, pressAt - 1e-9, pressAt + kPressLength + 1e-9);
      const std::string where = c.what + " pressed at " + std::to_string(pressAt);
      if (c.freezes) {
        EXPECT_EQ(press.path, 0.0) << where;
      } else {
        EXPECT_GT(press.path, 15.0) << where;
      }
      MotionSteering again = Calibrated();
      EXPECT_GT(Steer(again, reports, pressAt + 0.2, pressAt + 0.5).dx, 40) << where << ": afterwards";
    }
  }

  // A click button held on: the pointer moves again after the freeze, held or not.
  Motion held = Held(20.0);
  held.buttons = [](double t) -> std::uint16_t { return t >= 2.0 ? remote::kA : 0; };
  MotionSteering steering = Calibrated();
  const auto [x, y] = Speed(steering, Stream(held), 2.5, 3.5);
  EXPECT_NEAR(x, 0.198 * kMaxSpeed, 15.0);
}

TEST(MotionSteeringTest, ASwungOrShakenRemoteDoesNotSteer) {
  // Shaken for two seconds from 1 s on, twice a second, by up to 2 g.
  const auto shake = [](double t) {
    return t >= 1.0 && t < 3.0 ? 2.0 * std::sin(2 * std::numbers::pi * 2 * t) : 0.0;
  };
  struct Case {
    std::string what;
    std::function<test::Accel(double)> hand;
    bool gated;
  };
  const std::vector<Case> cases = {
      {"side to side", [&](double t) { return test::Accel{shake(t), 0.0, 0.0}; }, true},
      {"forward and back", [&](double t) { return test::Accel{0.0, shake(t), 0.0}; }, true},
      {"side to side, gate open", [&](double t) { return test::Accel{shake(t), 0.0, 0.0}; }, false},
  };
  for (const Case& c : cases) {
    SteeringParameters parameters;
    if (!c.gated) {
      parameters.gravityLowG = 0.0;
      parameters.gravityHighG = 100.0;
    }
    Motion motion;
    motion.hand = c.hand;
    // Level while shaken, then tilted to steer.
    motion.tilt = [](double t) { return Tilt{t < 3.0 ? 0.0 : 20.0, 0.0}; };
    const std::vector<TimedReport> reports = Stream(motion, 4.5);
    MotionSteering during = Calibrated(parameters);
    const Travel shaken = Steer(during, reports, 1.0, 3.0);
    if (c.gated) {
      EXPECT_EQ(shaken.path, 0.0) << c.what;
    } else {
      EXPECT_GT(shaken.path, 100.0) << c.what;
    }
    MotionSteering after = Calibrated(parameters);
    EXPECT_GT(Steer(after, reports, 3.5, 4.5).dx, 150) << c.what << ": steering again afterwards";
  }
}

TEST(MotionSteeringTest, WithoutCalibrationTheFirstQuarterSecondIsRest) {
  // A Remote whose zero lies 6 counts off the usual, level for a second, then tilted.
  remote::AccelCalibration offCentre = RecordedRemoteCalibration();
  offCentre.zeroG.x = 0x8A << 2;
  offCentre.oneG.x = (0x8A + 0x1A) << 2;
  Motion motion;
  motion.tilt = [](double t) { return Tilt{t < 1.0 ? 0.0 : 45.0, 0.0}; };
  const std::vector<TimedReport> reports = Generate(offCentre, ReportPattern::Alternating, 3.0, motion);
  MotionSteering steering;
  EXPECT_EQ(Steer(steering, reports, 0.0, 1.0).path, 0.0);
  MotionSteering again;
  EXPECT_NEAR(Speed(again, reports, 1.5, 2.5).first, kMaxSpeed, 1.0);

  // Held at 20 degrees from the start, that is rest until the Remote's calibration comes.
  const std::vector<TimedReport> tilted = Stream(Held(20.0));
  const std::vector<TimedReport> first(tilted.begin(), tilted.begin() + 200);  // 2 s
  const std::vector<TimedReport> then(tilted.begin() + 200, tilted.end());
  MotionSteering late;
  EXPECT_EQ(Steer(late, first).path, 0.0);
  late.SetCalibration(RecordedRemoteCalibration());
  EXPECT_NEAR(Speed(late, then, 2.5, 3.5).first, 0.198 * kMaxSpeed, 15.0);
}

TEST(MotionSteeringTest, ResetStopsThePointerUntilANewLinkSteersIt) {
  const std::vector<TimedReport> reports = Stream(Held(45.0), 3.0);
  const std::vector<TimedReport> before(reports.begin(), reports.begin() + 100);
  const std::vector<TimedReport> after(reports.begin() + 100, reports.end());
  MotionSteering steering = Calibrated();
  ASSERT_GT(Steer(steering, before).dx, 500);

  steering.Reset();
  EXPECT_EQ(steering.Velocity().x, 0.0);
  // Still tilted, but nothing says where level is: the readings become rest.
  EXPECT_EQ(Steer(steering, after).path, 0.0);

  steering.Reset();
  steering.SetCalibration(RecordedRemoteCalibration());
  const mapping::CursorStep first = steering.OnReport(remote::ParseInputReport(after[0].bytes, test::StreamTime(after[0].seconds)));
  EXPECT_EQ(first, CursorStep{}) << "the first report after a reset has no time to move for";
  EXPECT_GT(Steer(steering, after).dx, 500);
}

}  // namespace
}  // namespace wq::mapping
