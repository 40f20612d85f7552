#include "mapping/IrPointer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "remote/IrDots.h"

namespace wq::mapping {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using remote::AccelCounts;
using remote::IrDot;
using remote::IrDots;

// Counts of a Remote without calibration: zero g at 0x200, one g 104 above.
constexpr AccelCounts kLevel{512, 512, 616};
constexpr AccelCounts kRolledRight90{616, 512, 512};
constexpr AccelCounts kUpsideDown{512, 512, 408};

Clock::time_point At(int ms) { return Clock::time_point() + milliseconds(ms); }

constexpr std::pair<int, int> kEmpty{-1, -1};

// Dots in slot order; kEmpty leaves a slot empty.
IrDots Dots(std::vector<std::pair<int, int>> points) {
  IrDots dots;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i] != kEmpty) {
      dots.inSlot[i] = IrDot{static_cast<std::uint16_t>(points[i].first), static_cast<std::uint16_t>(points[i].second),
                            std::nullopt};
    }
  }
  return dots;
}

// Unsmoothed places on a screen the bar's centre maps to the centre of.
IrParameters Unshifted(double gain = 1.5) {
  IrParameters parameters;
  parameters.barOffset = 0.0;
  parameters.gain = gain;
  return parameters;
}

void ExpectPlace(const std::optional<PointerPosition>& place, PointerPosition expected, const std::string& what) {
  ASSERT_TRUE(place) << what;
  EXPECT_NEAR(place->x, expected.x, 1e-4) << what;
  EXPECT_NEAR(place->y, expected.y, 1e-4) << what;
}

// With gain 1.5, 200 camera units across are 0.29297 of the screen's width and 100 units up
// 0.19531 of its height.
TEST(IrPointerTest, WhereTheBarsMidpointPutsThePointer) {
  struct Case {
    std::string what;
    IrDots dots;
    std::optional<AccelCounts> accel;
    PointerPosition expected;
  };
  const std::vector<Case> cases = {
      {"pointing at the bar", Dots({{412, 384}, {612, 384}}), kLevel, {0.5, 0.5}},
      {"dots in the other slot order", Dots({{612, 384}, {412, 384}}), kLevel, {0.5, 0.5}},
      {"the bar seen left: pointing right", Dots({{212, 384}, {412, 384}}), kLevel, {0.79297, 0.5}},
      {"the bar seen right: pointing left", Dots({{612, 384}, {812, 384}}), kLevel, {0.20703, 0.5}},
      {"the bar seen lower: pointing up", Dots({{412, 284}, {612, 284}}), kLevel, {0.5, 0.30469}},
      {"the bar seen higher: pointing down", Dots({{412, 484}, {612, 484}}), kLevel, {0.5, 0.69531}},
      {"without an accelerometer, level is taken", Dots({{412, 284}, {612, 284}}), std::nullopt, {0.5, 0.30469}},
      // Pointing right as above, rolled 90 degrees right: the picture turned a quarter.
      {"rolled right 90 degrees, pointing right", Dots({{512, 84}, {512, 284}}), kRolledRight90, {0.79297, 0.5}},
      {"rolled, the slots the other way round", Dots({{512, 284}, {512, 84}}), kRolledRight90, {0.79297, 0.5}},
      // Pointing up, upside down: the picture turned a half; only the accelerometer tells it
      // from pointing down.
      {"upside down, pointing up", Dots({{612, 484}, {412, 484}}), kUpsideDown, {0.5, 0.30469}},
      {"beyond the right edge: clamped", Dots({{0, 384}, {150, 384}}), kLevel, {1.0, 0.5}},
      {"beyond the top: clamped", Dots({{412, 20}, {612, 20}}), kLevel, {0.5, 0.0}},
      // A lamp up to the right: the level pair is the bar.
      {"a stray third dot", Dots({{412, 384}, {900, 100}, {612, 384}}), kLevel, {0.5, 0.5}},
      // The end at their mean, 609,386.
      {"two blobs of one end count as one", Dots({{412, 384}, {612, 384}, {606, 388}}), kLevel, {0.50220, 0.50195}},
  };
  for (const Case& c : cases) {
    IrPointer pointer(Unshifted());
    pointer.Step({At(0), c.dots, c.accel});
    ExpectPlace(pointer.Unsmoothed(), c.expected, c.what);
    ExpectPlace(pointer.Position(), c.expected, c.what + " (a first place is not smoothed)");
  }
}

TEST(IrPointerTest, TheBarAboveOrBelowTheScreenShiftsTheCentre) {
  for (const auto& [position, y] : {std::pair{BarPosition::Above, 0.25}, std::pair{BarPosition::Below, 0.75}}) {
    IrParameters parameters;
    parameters.barPosition = position;
    IrPointer pointer(parameters);
    ExpectPlace(pointer.Step({At(0), Dots({{412, 384}, {612, 384}}), kLevel}), {0.5, y}, "pointing at the bar");
    // Pointing 100 units higher moves up as much either way.
    ExpectPlace(pointer.Step({At(2000), Dots({{412, 284}, {612, 284}}), kLevel}), {0.5, y - 0.19531}, "higher");
  }
}

TEST(IrPointerTest, OnlyThePairThatFitsTheLastBarIsTaken) {
  struct Case {
    std::string what;
    IrDots next;
    PointerPosition expected;
  };
  const std::vector<Case> cases = {
      // In line with the bar, to its right: the pair of the lamp and the bar's near end is as
      // level and almost as long, but lies off where the bar was.
      {"a lamp in line with the bar", Dots({{850, 384}, {412, 384}, {612, 384}}), {0.5, 0.5}},
      {"a lamp below one end", Dots({{612, 600}, {412, 384}, {612, 384}}), {0.5, 0.5}},
      {"a lamp beside, moved with the bar", Dots({{422, 384}, {622, 384}, {200, 394}}), {0.48535, 0.5}},
  };
  for (const Case& c : cases) {
    IrPointer pointer(Unshifted());
    pointer.Step({At(0), Dots({{412, 384}, {612, 384}}), kLevel});
    pointer.Step({At(10), c.next, kLevel});
    ExpectPlace(pointer.Unsmoothed(), c.expected, c.what);
  }
}

TEST(IrPointerTest, AnEndOutOfViewIsRebuiltFromTheLastVector) {
  struct Case {
    std::string what;
    std::vector<IrDots> reports;  // 10 ms apart
    AccelCounts accel;
    PointerPosition expected;     // of the last
  };
  // Gain 1: 0.1 of the width is 102.4 units.
  const std::vector<Case> cases = {
      // Pointing right: the bar moves left in the view and its left end leaves it.
      {"the left end leaves", {Dots({{30, 384}, {230, 384}}), Dots({{210, 384}})}, kLevel, {0.5 + 402.0 / 1024, 0.5}},
      {"the right end leaves", {Dots({{790, 384}, {990, 384}}), Dots({{810, 384}})}, kLevel, {0.5 - 398.0 / 1024, 0.5}},
      {"the end left is now in the other slot", {Dots({{790, 384}, {990, 384}}), Dots({kEmpty, {810, 384}})}, kLevel,
       {0.5 - 398.0 / 1024, 0.5}},
      // Rolled a quarter right, the view's y is the level view's x.
      {"an end leaves while rolled", {Dots({{512, 20}, {512, 220}}), Dots({{512, 230}})}, kRolledRight90,
       {0.5 + 254.0 / 1024, 0.5}},
      {"then a lamp appears far away", {Dots({{30, 384}, {230, 384}}), Dots({{210, 384}}), Dots({{210, 384}, {700, 600}})},
       kLevel, {0.5 + 402.0 / 1024, 0.5}},
  };
  for (const Case& c : cases) {
    IrPointer pointer(Unshifted(1.0));
    int ms = 0;
    for (const IrDots& dots : c.reports) {
      pointer.Step({At(ms), dots, c.accel});
      ms += 10;
    }
    ExpectPlace(pointer.Unsmoothed(), c.expected, c.what);
  }
}

// Rolled 10 degrees right about its pointing axis, the Remote still points at the same place
// while the view turns about its centre and one end leaves it: the end left and the
// remembered vector, turned by the accelerometer's roll, keep the pointer there.
TEST(IrPointerTest, RolledWithAnEndOutOfViewThePointerStays) {
  IrPointer pointer(Unshifted(1.0));
  pointer.Step({At(0), Dots({{22, 714}, {222, 714}}), kLevel});
  const PointerPosition level{0.5 + 390.0 / 1024, 0.5 + 330.0 / 768};
  ExpectPlace(pointer.Unsmoothed(), level, "level, both ends in view");
  const AccelCounts rolled10{530, 512, 614};
  for (int ms = 10; ms <= 3000; ms += 10) {
    pointer.Step({At(ms), Dots({{169, 659}}), rolled10});
  }
  ASSERT_TRUE(pointer.Unsmoothed());
  // Not turned at all, the place would be some 0.09 off.
  EXPECT_NEAR(pointer.Unsmoothed()->x, level.x, 0.015);
  EXPECT_NEAR(pointer.Unsmoothed()->y, level.y, 0.015);
}

TEST(IrPointerTest, WithoutDotsThePointerStaysAndTheBarIsNotSeenAfterASecond) {
  IrPointer pointer;
  EXPECT_TRUE(pointer.BarSeen()) << "nothing said before the first report";
  EXPECT_FALSE(pointer.Step({At(0), Dots({}), kLevel}));
  EXPECT_FALSE(pointer.Step({At(990), Dots({}), kLevel}));
  EXPECT_TRUE(pointer.BarSeen()) << "not yet a second";
  pointer.Step({At(1000), Dots({}), kLevel});
  EXPECT_FALSE(pointer.BarSeen()) << "never seen for a second";

  const std::optional<PointerPosition> place = pointer.Step({At(1010), Dots({{212, 384}, {412, 384}}), kLevel});
  ASSERT_TRUE(place);
  EXPECT_TRUE(pointer.BarSeen());
  // A report without camera bytes says nothing about the bar.
  EXPECT_EQ(pointer.Step({At(1500), std::nullopt, kLevel}), place);
  EXPECT_EQ(pointer.Step({At(2009), Dots({}), kLevel}), place);
  EXPECT_TRUE(pointer.BarSeen());
  EXPECT_EQ(pointer.Step({At(2010), Dots({}), kLevel}), place);
  EXPECT_FALSE(pointer.BarSeen());
  // A lone dot after the bar was forgotten is no bar.
  EXPECT_EQ(pointer.Step({At(2100), Dots({{300, 384}}), kLevel}), place);
  EXPECT_FALSE(pointer.BarSeen());

  // Back after a long absence: straight to where the Remote points, no smoothing from before.
  const std::optional<PointerPosition> back = pointer.Step({At(2200), Dots({{612, 384}, {812, 384}}), kLevel});
  EXPECT_EQ(back, pointer.Unsmoothed());
  EXPECT_TRUE(pointer.BarSeen());
  pointer.Reset();
  EXPECT_FALSE(pointer.Position());
}

TEST(IrPointerTest, HeldStillItStaysWithinAPixelMovedItFollowsQuickly) {
  // The camera's noise: about a unit either way on each coordinate of each dot.
  const DesktopRect desktop{0, 0, 1920, 1080};
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.7);
  const auto noisy = [&](double x, double y) {
    return std::pair<int, int>{static_cast<int>(std::lround(x + noise(random))),
                               static_cast<int>(std::lround(y + noise(random)))};
  };
  IrPointer pointer;
  int ms = 0;
  std::optional<DesktopPixel> first;
  int worst = 0;
  for (; ms < 3000; ms += 10) {
    const std::optional<PointerPosition> place =
        pointer.Step({At(ms), Dots({noisy(412, 384), noisy(612, 384)}), kLevel});
    const DesktopPixel pixel = ToPixel(*place, desktop);
    if (ms >= 1000) {
      first = first.value_or(pixel);
      worst = std::max({worst, std::abs(pixel.x - first->x), std::abs(pixel.y - first->y)});
    }
  }
  EXPECT_LE(worst, 1) << "held still";

  // A jump of 200 units (about 560 px): 90 % of the way within 50 ms.
  const double target = ToPixel({0.5 + 1.5 * 200 / 1024, 0.25}, desktop).x;
  const double start = first->x;
  int reached = -1;
  for (const int jumpAt = ms; ms < jumpAt + 500 && reached < 0; ms += 10) {
    const DesktopPixel pixel =
        ToPixel(*pointer.Step({At(ms), Dots({noisy(212, 384), noisy(412, 384)}), kLevel}), desktop);
    if (std::abs(pixel.x - start) >= 0.9 * std::abs(target - start)) {
      reached = ms - jumpAt;
    }
  }
  EXPECT_GE(reached, 0);
  EXPECT_LE(reached, 50);
}

// A Remote that reports only what changed sends one report for a jump, then none: held on the
// link's ticks, the pointer goes all the way; a tick while reports come changes nothing.
TEST(IrPointerTest, AfterTheLastReportOfAMoveTheClockCarriesItHome) {
  IrPointer pointer(Unshifted());
  for (int ms = 0; ms <= 500; ms += 10) {
    pointer.Step({At(ms), Dots({{412, 384}, {612, 384}}), kLevel});
  }
  const std::optional<PointerPosition> jumped = pointer.Step({At(510), Dots({{212, 384}, {412, 384}}), kLevel});
  ASSERT_TRUE(jumped);
  const PointerPosition target = *pointer.Unsmoothed();
  EXPECT_GT(std::abs(target.x - jumped->x), 0.01) << "one report goes only part of the way";
  EXPECT_EQ(pointer.Hold(At(510 + IrPointer::kHoldAfter.count() - 1)), jumped) << "too soon after the report";
  std::optional<PointerPosition> held;
  for (int ms = 520; ms <= 1000; ms += 10) {
    held = pointer.Hold(At(ms));
  }
  ASSERT_TRUE(held);
  EXPECT_NEAR(held->x, target.x, 1e-3);
  EXPECT_TRUE(pointer.BarSeen()) << "the bar held in view";
}

TEST(IrPointerTest, ReportsAsTheLinkHandsThemOver) {
  IrPointer pointer(Unshifted());
  // 37 BB BB AA AA AA I*10 E*6, level.
  std::vector<std::uint8_t> bytes = {0x37, 0x00, 0x00, 0x80, 0x80, 0x9A};
  const std::array<std::uint8_t, 12> ir = remote::EncodeIrDots(Dots({{212, 384}, {412, 384}}), remote::IrFormat::Basic);
  bytes.insert(bytes.end(), ir.begin(), ir.begin() + 10);
  bytes.resize(22, 0x00);
  ExpectPlace(pointer.OnReport(remote::ParseInputReport(bytes, At(0))), {0.79297, 0.5}, "0x37");
}

TEST(IrPointerTest, PixelsOfTheDesktop) {
  const DesktopRect desktop{-1280, 0, 3200, 1080};  // a screen left of the primary one
  EXPECT_EQ(ToPixel({0.0, 0.0}, desktop), (DesktopPixel{-1280, 0}));
  EXPECT_EQ(ToPixel({1.0, 1.0}, desktop), (DesktopPixel{1919, 1079}));
  EXPECT_EQ(ToPixel({0.5, 0.5}, desktop), (DesktopPixel{320, 540}));
}

}  // namespace
}  // namespace wq::mapping
