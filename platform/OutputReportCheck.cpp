#include "platform/OutputReportCheck.h"

namespace wq::platform {

std::optional<std::size_t> OutputReportWriteLength(const ReportLayout& layout,
                                                   std::span<const std::uint8_t> report) {
  if (report.empty()) {
    return std::nullopt;
  }
  const std::optional<DeclaredReport> declared = layout.FindOutput(report[0]);
  if (!declared) {
    return std::nullopt;
  }
  const std::size_t length = std::size_t{1} + declared->PayloadBytes;
  if (report.size() < length) {
    return std::nullopt;
  }
  return length;
}

}  // namespace wq::platform
