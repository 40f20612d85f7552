#include "remote/Status.h"

#include <array>

#include "remote/ReportIds.h"

namespace wq::remote {
namespace {

// Fixed points of the fit, straight lines between them. The byte is no linear gauge: fresh
// AA cells read about 0xC8 and the Remote works on down to about 0x10. What others make of it:
// the kernel's power supply reports byte * 100 / 255, which shows fresh cells as 78 %; SDL's
// Wii driver (SDL_hidapi_wii.c, UpdatePowerLevelWii) counts above 178 as full, above 51 as
// medium, above 13 as low and the rest as empty; the console shows four bars from about 0x69,
// as Dolphin found when it scaled the byte to them. So here 0xC8 and above is 100 %, four bars
// begin at 60 %, SDL's medium at 20 % and its empty at 5 %.
struct FitPoint {
  int level;
  int percent;
};
constexpr std::array<FitPoint, 5> kFit = {{{0, 0}, {13, 5}, {51, 20}, {0x69, 60}, {0xC8, 100}}};

}  // namespace

std::optional<RemoteStatus> ParseStatus(std::span<const std::uint8_t> report) {
  // 20 BB BB LF 00 00 VV
  if (report.size() < 7 || report[0] != Byte(InputReportId::StatusReport)) {
    return std::nullopt;
  }
  return RemoteStatus{ButtonsOf(report[1], report[2]), report[3], report[6]};
}

int BatteryPercent(std::uint8_t level) {
  for (std::size_t i = 1; i < kFit.size(); ++i) {
    if (level <= kFit[i].level) {
      const FitPoint& low = kFit[i - 1];
      const FitPoint& high = kFit[i];
      // Rounded to the nearest whole percent.
      const int span = high.level - low.level;
      return low.percent + ((level - low.level) * (high.percent - low.percent) * 2 + span) / (2 * span);
    }
  }
  return 100;
}

}  // namespace wq::remote
