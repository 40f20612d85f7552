#include "remote/OutputReports.h"

#include <algorithm>
#include <stdexcept>

#include "remote/Accelerometer.h"

namespace wq::remote {
namespace {

OutputReport MemoryHeader(OutputReportId id, AddressSpace space, std::uint32_t address) {
  // RR MM AA AA AA
  return {Byte(id), Byte(space), static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
          static_cast<std::uint8_t>(address)};
}

}  // namespace

bool AsksForAcknowledgement(std::span<const std::uint8_t> report) {
  if (report.empty()) {
    return false;
  }
  return report[0] == Byte(OutputReportId::WriteMemory) || (report.size() > 1 && (report[1] & kAcknowledgeFlag) != 0);
}

OutputReport LedsReport(std::uint8_t leds) { return {Byte(OutputReportId::Leds), leds}; }

OutputReport ReportingModeReport(InputReportId mode, bool continuous) {
  return {Byte(OutputReportId::DataReportingMode), continuous ? kContinuousFlag : std::uint8_t{0x00}, Byte(mode)};
}

OutputReport StatusRequest() { return {Byte(OutputReportId::StatusRequest), 0x00}; }

OutputReport ReadMemoryRequest(AddressSpace space, std::uint32_t address, std::uint16_t size) {
  OutputReport report = MemoryHeader(OutputReportId::ReadMemory, space, address);
  report.push_back(static_cast<std::uint8_t>(size >> 8));
  report.push_back(static_cast<std::uint8_t>(size));
  return report;
}

OutputReport WriteMemoryRequest(AddressSpace space, std::uint32_t address, std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > kMemoryChunk) {
    throw std::invalid_argument("a memory write carries 1 to 16 bytes");
  }
  OutputReport report = MemoryHeader(OutputReportId::WriteMemory, space, address);
  report.push_back(static_cast<std::uint8_t>(data.size()));
  report.insert(report.end(), data.begin(), data.end());
  report.resize(report.size() + kMemoryChunk - data.size(), 0x00);
  return report;
}

OutputReport CalibrationReadRequest() {
  return ReadMemoryRequest(AddressSpace::Eeprom, kCalibrationAddress, static_cast<std::uint16_t>(kCalibrationLength));
}

}  // namespace wq::remote
