/*
 * Folds each input report into the running state, comparing its buttons with the previous ones
 * first.
 */
#include "link/InputReportDecoder.h"

#include <utility>

namespace wq::link {
namespace {

constexpr std::int32_t kAccelCentre = 130;

}  // namespace

bool DeliversMotionOffsets(const remote::InputReport& report) {
  // 31 BB BB XX YY: the offsets are bytes 3 and 4.
  return (report.Is(remote::InputReportId::ButtonData1) || report.Is(remote::InputReportId::ButtonData3)) &&
         report.bytes.size() >= 5;
}

void DecodeReport(DecodedState& state, remote::InputReport report, bool followsStatus) {
  // Must precede the move below, which overwrites the older buttons.
  state.PreviousButtons = state.Report.buttons;
  // Two reports without buttons are no repeat.
  state.RepeatsAfterStatus = followsStatus && report.buttons && report.buttons == state.PreviousButtons;
  state.AccelDelivered = DeliversMotionOffsets(report);
  if (state.AccelDelivered) {
    // Bytes 0 to 255 give -130 to 125.
    state.AccelX = report.bytes[3] - kAccelCentre;
    state.AccelY = report.bytes[4] - kAccelCentre;
  }
  state.Report = std::move(report);
}

}  // namespace wq::link
