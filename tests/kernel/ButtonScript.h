#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/CoreButtons.h"
#include "tests/kernel/KernelFixture.h"

namespace wq::test {

inline constexpr remote::CoreButtons kNoButton = 0x0000;
inline constexpr remote::CoreButtons kButtonA = remote::kA;
inline constexpr remote::CoreButtons kButtonB = remote::kB;

// A replay script of button presses as the Remote reports them. Reporting on change (the
// motion sensor off), a held button is one report. Reporting all the time (the motion sensor
// on: the program toggles the mode), it is one report every 10 ms for as long as it is held,
// 0x31 with the accelerometer and 0x30 in turn, the accelerometer's low bits changing in
// bits 0x20 and 0x40 of the button bytes as a real Remote's do. The stream comes from the
// script's own clock, however fast the rest of the machine runs.
class ButtonScript {
 public:
  static constexpr long long kStreamPeriodMs = 10;

  explicit ButtonScript(bool streaming) : streaming_(streaming) {}

  // `buttons` held for `ms`, starting where the previous hold ended.
  ButtonScript& Hold(std::uint16_t buttons, long long ms);
  std::string Text() const;

 private:
  void Line(long long delay, std::uint16_t buttons);

  bool streaming_;
  std::string text_;
  long long wait_ = 0;
  unsigned reports_ = 0;
};

// When the Remote sent the first report of `buttons` (exactly these) held, and the first
// report after it without them: the hold as it really went, in the virtual Remote's log.
struct HeldSpan {
  long long pressedMs = 0;
  long long releasedMs = 0;
  long long Ms() const { return releasedMs - pressedMs; }
};
HeldSpan FirstHold(const std::vector<SentReport>& sent, std::uint16_t buttons);

}  // namespace wq::test
