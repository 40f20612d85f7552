#include "remote/Memory.h"

#include <algorithm>

#include "remote/ReportIds.h"

namespace wq::remote {
namespace {

constexpr std::size_t kRequestHeader = 6;  // RR MM AA AA AA SS
constexpr std::size_t kAnswerHeader = 6;   // 21 BB BB SE AA AA

std::uint32_t Address24(std::span<const std::uint8_t> report) {
  return static_cast<std::uint32_t>(report[2]) << 16 | static_cast<std::uint32_t>(report[3]) << 8 | report[4];
}

MemoryRequest RequestHeader(std::span<const std::uint8_t> report) {
  MemoryRequest request;
  request.space = (report[1] & Byte(AddressSpace::Registers)) != 0 ? AddressSpace::Registers : AddressSpace::Eeprom;
  request.address = request.space == AddressSpace::Registers ? Address24(report) : (Address24(report) & 0xFFFF);
  return request;
}

}  // namespace

std::optional<MemoryRequest> ParseReadRequest(std::span<const std::uint8_t> report) {
  // 17 MM AA AA AA SS SS
  if (report.size() < kRequestHeader + 1 || report[0] != Byte(OutputReportId::ReadMemory)) {
    return std::nullopt;
  }
  MemoryRequest request = RequestHeader(report);
  request.size = static_cast<std::size_t>(report[5]) << 8 | report[6];
  return request;
}

std::optional<MemoryRequest> ParseWriteRequest(std::span<const std::uint8_t> report) {
  // 16 MM AA AA AA SS D*16
  if (report.size() < kRequestHeader || report[0] != Byte(OutputReportId::WriteMemory)) {
    return std::nullopt;
  }
  MemoryRequest request = RequestHeader(report);
  request.size = report[5];
  request.data = report.subspan(kRequestHeader, std::min(request.size, report.size() - kRequestHeader));
  return request;
}

std::optional<ReadAnswer> ParseReadAnswer(std::span<const std::uint8_t> report) {
  if (report.size() < kAnswerHeader || report[0] != Byte(InputReportId::ReadMemory)) {
    return std::nullopt;
  }
  const auto count = static_cast<std::size_t>((report[3] >> 4) + 1);
  return ReadAnswer{static_cast<std::uint8_t>(report[3] & 0x0F),
                    static_cast<std::uint16_t>(report[4] << 8 | report[5]),
                    report.subspan(kAnswerHeader, std::min(count, report.size() - kAnswerHeader))};
}

std::optional<Acknowledgement> ParseAcknowledgement(std::span<const std::uint8_t> report) {
  if (report.size() < 5 || report[0] != Byte(InputReportId::Acknowledge)) {
    return std::nullopt;
  }
  return Acknowledgement{report[3], report[4]};
}

}  // namespace wq::remote
