#pragma once

#include <cstdint>
#include <optional>

#include "remote/CoreButtons.h"
#include "remote/InputReport.h"

namespace wq::link {

// The decoded state of the latest input report.
struct DecodedState {
  // The latest report handed over; empty (no ID, no buttons) before the first and for a
  // failed read.
  remote::InputReport Report;
  // The buttons of the report before it; none for the first.
  std::optional<remote::CoreButtons> PreviousButtons;
  std::int32_t AccelX = 0;  // accelerometer X byte minus 130
  std::int32_t AccelY = 0;  // accelerometer Y byte minus 130
  // Whether the latest report delivered the motion offsets, so that AccelX and AccelY
  // describe it and not an earlier report.
  bool AccelDelivered = false;
  // Whether the latest report came after a status report and carries the buttons of the data
  // report before it: the Remote sending its state again because the mode was set again (the
  // kernel's driver does so after every status report it asks for), not new input.
  bool RepeatsAfterStatus = false;
};

// Whether `report` delivers the raw motion offsets: only reports 0x31 and 0x33 give them (the
// other reports with an accelerometer leave them as they were), and only when the read came
// at least through the Y byte (31 BB BB XX YY).
bool DeliversMotionOffsets(const remote::InputReport& report);

// Takes `report` in as the latest: the buttons before it become PreviousButtons, and the
// offsets follow it when it delivers them. `followsStatus`: a status report came between the
// data report before and this one. Runs on the UI thread.
void DecodeReport(DecodedState& state, remote::InputReport report, bool followsStatus = false);

}  // namespace wq::link
