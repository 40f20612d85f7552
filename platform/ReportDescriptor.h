#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Hid.h"

// The report layout of a HID device as its report descriptor declares it: which input and
// output reports exist and how long each is. Pure functions; any thread.
namespace wq::platform {

// One declared report: its ID (0 where the device numbers no reports) and the length of its
// data in bytes, the report ID byte not counted.
struct DeclaredReport {
  std::uint8_t ReportId = 0;
  std::uint32_t PayloadBytes = 0;

  bool operator==(const DeclaredReport&) const = default;
};

struct ReportLayout {
  // True when the descriptor has a Report ID item: every report then starts with its ID.
  bool UsesReportIds = false;
  // True when the descriptor is damaged (cut off inside an item, a bad Report ID, an
  // unbalanced Push/Pop); the lists then hold what was declared before the damage.
  bool Malformed = false;
  std::vector<DeclaredReport> Inputs;   // ascending report IDs
  std::vector<DeclaredReport> Outputs;  // ascending report IDs

  // The longest input / output report with its report ID byte, as the Windows HID stack
  // gives them in HIDP_CAPS; 0 when the device has no such report.
  std::uint16_t InputReportByteLength() const;
  std::uint16_t OutputReportByteLength() const;
  HidCaps Caps() const { return {InputReportByteLength(), OutputReportByteLength()}; }

  // The declared output report with this ID, if any.
  std::optional<DeclaredReport> FindOutput(std::uint8_t reportId) const;
};

// Walks the items of a report descriptor. Never fails: damage sets Malformed.
ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace wq::platform
