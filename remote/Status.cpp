#include "remote/Status.h"

#include "remote/ReportIds.h"

namespace wq::remote {

std::optional<RemoteStatus> ParseStatus(std::span<const std::uint8_t> report) {
  // 20 BB BB LF 00 00 VV
  if (report.size() < 7 || report[0] != Byte(InputReportId::StatusReport)) {
    return std::nullopt;
  }
  return RemoteStatus{ButtonsOf(report[1], report[2]), report[3], report[6]};
}

}  // namespace wq::remote
