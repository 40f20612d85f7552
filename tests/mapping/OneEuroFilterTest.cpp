#include "mapping/OneEuroFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace wq::mapping {
namespace {

// A still signal: the filter is a first-order low-pass at its minimum cutoff. A step reaches
// 63 % (1 - 1/e) of its height after one time constant, 1/(2*pi*fc).
TEST(OneEuroFilter, AStepReachesTwoThirdsAfterOneTimeConstant) {
  for (const double cutoffHz : {0.5, 1.0, 4.0}) {
    OneEuroFilter filter({cutoffHz, 0.0, 1.0});
    constexpr double kStep = 0.0005;
    filter.Filter(0.0, kStep);
    double seconds = 0.0;
    while (filter.Filter(1.0, kStep) < 1.0 - std::exp(-1.0) && seconds < 10.0) {
      seconds += kStep;
    }
    const double timeConstant = 1.0 / (2.0 * std::numbers::pi * cutoffHz);
    EXPECT_NEAR(seconds, timeConstant, 0.05 * timeConstant) << cutoffHz << " Hz";
  }
}

// White noise around a still value is cut to the spread a first-order low-pass leaves:
// sigma * sqrt(alpha / (2 - alpha)), 0.175 of it at 1 Hz and 100 samples a second.
TEST(OneEuroFilter, NoiseOnAStillSignalIsCutByTheLowPassFactor) {
  OneEuroFilter filter({1.0, 0.0, 1.0});
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  constexpr double kPeriod = 0.01;
  double sum = 0.0;
  double squares = 0.0;
  constexpr int kSamples = 40000;
  for (int i = 0; i < kSamples + 100; ++i) {
    const double out = filter.Filter(noise(random), kPeriod);
    if (i >= 100) {  // past the start, where the first value passed unchanged
      sum += out;
      squares += out * out;
    }
  }
  const double mean = sum / kSamples;
  const double spread = std::sqrt(squares / kSamples - mean * mean);
  const double tau = 1.0 / (2.0 * std::numbers::pi);
  const double alpha = 1.0 / (1.0 + tau / kPeriod);
  EXPECT_NEAR(spread, std::sqrt(alpha / (2.0 - alpha)), 0.02);
}

// On the move the cutoff rises with the speed: a ramp is followed with less lag the larger
// beta is, and a still signal is smoothed alike whatever beta.
TEST(OneEuroFilter, SpeedRaisesTheCutoffSoARampLagsLess) {
  const auto lagAfterOneSecond = [](double beta) {
    OneEuroFilter filter({1.0, beta, 1.0});
    double out = 0.0;
    for (int i = 0; i <= 100; ++i) {
      out = filter.Filter(10.0 * i * 0.01, 0.01);  // 10 units per second
    }
    return 10.0 - out;
  };
  const double still = lagAfterOneSecond(0.0);
  EXPECT_NEAR(still, 10.0 / (2.0 * std::numbers::pi), 0.3) << "a low-pass lags a ramp by speed * tau";
  EXPECT_LT(lagAfterOneSecond(0.1), 0.6 * still);
  EXPECT_LT(lagAfterOneSecond(1.0), 0.3 * lagAfterOneSecond(0.1));
}

TEST(OneEuroFilter, TheFirstValueAndTheFirstAfterAResetPassUnchanged) {
  OneEuroFilter filter({1.0, 0.5, 1.0});
  EXPECT_EQ(filter.Filter(42.0, 0.01), 42.0);
  EXPECT_LT(filter.Filter(0.0, 0.01), 42.0);
  EXPECT_GT(filter.Filter(0.0, 0.01), 0.0);
  filter.Reset();
  EXPECT_EQ(filter.Filter(-3.0, 0.01), -3.0);
}

}  // namespace
}  // namespace wq::mapping
