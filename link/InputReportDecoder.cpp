#include "link/InputReportDecoder.h"

#include <array>
#include <utility>

namespace wq::link {
namespace {

constexpr std::int32_t kAccelCentre = 130;

void AppendHex(std::string& text, std::uint8_t byte) {
  static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0x0F];
}

}  // namespace

bool DeliversMotionOffsets(const remote::InputReport& report) {
  // 31 BB BB XX YY: the offsets are bytes 3 and 4.
  return (report.Is(remote::InputReportId::ButtonData1) || report.Is(remote::InputReportId::ButtonData3)) &&
         report.bytes.size() >= 5;
}

void DecodeReport(DecodedState& state, remote::InputReport report, bool followsStatus) {
  state.PreviousButtons = state.Report.buttons;
  state.RepeatsAfterStatus = followsStatus && report.buttons && report.buttons == state.PreviousButtons;
  state.AccelDelivered = DeliversMotionOffsets(report);
  if (state.AccelDelivered) {
    state.AccelX = report.bytes[3] - kAccelCentre;
    state.AccelY = report.bytes[4] - kAccelCentre;
  }
  state.Report = std::move(report);
}

std::string ReportText(std::span<const std::uint8_t> report) {
  std::string text;
  if (report.empty()) {
    return text;
  }
  text.reserve(1 + 2 * report.size());
  AppendHex(text, report[0]);
  text += ' ';
  for (const std::uint8_t byte : report.subspan(1)) {
    AppendHex(text, byte);
  }
  return text;
}

}  // namespace wq::link
