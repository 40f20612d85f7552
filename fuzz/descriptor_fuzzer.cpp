// Report descriptors come from whatever device is plugged in: parsing any bytes must end
// without a crash, and what it declares must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const wq::platform::ReportLayout layout =
      wq::platform::ParseReportDescriptor(std::span<const std::uint8_t>(data, size));
  std::uint32_t longestOutput = 0;
  for (const auto& report : layout.Outputs) {
    if (!layout.UsesReportIds && report.ReportId != 0) {
      std::abort();
    }
    const auto found = layout.FindOutput(report.ReportId);
    if (!found || *found != report) {
      std::abort();
    }
    longestOutput = report.PayloadBytes > longestOutput ? report.PayloadBytes : longestOutput;
  }
  // The capability length counts the report ID byte and saturates at 16 bits.
  const std::uint32_t expected = layout.Outputs.empty() ? 0 : longestOutput + 1;
  if (layout.OutputReportByteLength() != (expected > 0xFFFF ? 0xFFFF : expected)) {
    std::abort();
  }
  return 0;
}
