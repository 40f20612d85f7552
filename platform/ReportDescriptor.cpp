#include "platform/ReportDescriptor.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>

namespace wq::platform {
namespace {

// A short item is one prefix byte, then 0, 1, 2 or 4 data bytes (little-endian):
// prefix bits 0-1 size code (3 means 4 bytes), bits 2-3 type, bits 4-7 tag.
// A long item is the prefix 0xFE, a data size byte, a tag byte, then the data.
constexpr std::uint8_t kLongItemPrefix = 0xFE;

constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;

constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;

constexpr unsigned kGlobalReportSize = 0x7;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalReportCount = 0x9;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;

// Deeper nesting than any real descriptor uses; the Linux HID core allows only 4.
constexpr std::size_t kMaxPushDepth = 16;

// HIDP_CAPS lengths are 16 bits and count the report ID byte, so no report can be longer
// than 0xFFFE data bytes; sums stop there instead of overflowing.
constexpr std::uint64_t kMaxReportBits = std::uint64_t{8} * 0xFFFE;

// The global items that decide a report's length. Push saves them, Pop restores them.
struct Globals {
  std::uint32_t ReportSize = 0;   // bits per field
  std::uint32_t ReportCount = 0;  // fields per main item
  std::uint8_t ReportId = 0;
};

using BitsById = std::map<std::uint8_t, std::uint64_t>;

std::uint32_t ItemData(std::span<const std::uint8_t> data) {
  std::uint32_t value = 0;
  for (std::size_t i = data.size(); i > 0; --i) {
    value = (value << 8) | data[i - 1];
  }
  return value;
}

void AddBits(BitsById& reports, const Globals& globals) {
  const std::uint64_t bits = std::uint64_t{globals.ReportSize} * globals.ReportCount;
  std::uint64_t& sum = reports[globals.ReportId];
  sum = std::min(sum + bits, kMaxReportBits);
}

std::vector<DeclaredReport> ToReports(const BitsById& reports, bool usesReportIds, bool& malformed) {
  std::vector<DeclaredReport> result;
  for (const auto& [id, bits] : reports) {
    // With numbered reports, ID 0 is no report: main items before the first Report ID,
    // or after a Report ID of 0, declare nothing a device could send or receive.
    if (usesReportIds && id == 0) {
      malformed = true;
      continue;
    }
    result.push_back({id, static_cast<std::uint32_t>((bits + 7) / 8)});
  }
  return result;
}

std::uint16_t LongestWithId(const std::vector<DeclaredReport>& reports) {
  if (reports.empty()) {
    return 0;
  }
  std::uint32_t longest = 0;
  for (const DeclaredReport& report : reports) {
    longest = std::max(longest, report.PayloadBytes);
  }
  // Windows puts the report ID byte in front of every report, 0 where the device numbers
  // none, and counts it in HIDP_CAPS either way. Payloads are capped at 0xFFFE bytes.
  return static_cast<std::uint16_t>(longest + 1);
}

}  // namespace

std::uint16_t ReportLayout::InputReportByteLength() const { return LongestWithId(Inputs); }

std::uint16_t ReportLayout::OutputReportByteLength() const { return LongestWithId(Outputs); }

std::optional<DeclaredReport> ReportLayout::FindOutput(std::uint8_t reportId) const {
  for (const DeclaredReport& report : Outputs) {
    if (report.ReportId == reportId) {
      return report;
    }
  }
  return std::nullopt;
}

ReportLayout ParseReportDescriptor(std::span<const std::uint8_t> descriptor) {
  ReportLayout layout;
  Globals globals;
  std::vector<Globals> pushed;
  BitsById inputs;
  BitsById outputs;

  std::size_t pos = 0;
  while (pos < descriptor.size()) {
    const std::uint8_t prefix = descriptor[pos];
    const std::size_t left = descriptor.size() - pos;
    if (prefix == kLongItemPrefix) {
      // No long item tags are defined; skip the whole item.
      if (left < 3 || left - 3 < descriptor[pos + 1]) {
        layout.Malformed = true;
        break;
      }
      pos += 3 + std::size_t{descriptor[pos + 1]};
      continue;
    }
    const std::size_t sizeCode = prefix & 0x03u;
    const std::size_t dataSize = sizeCode == 3 ? 4 : sizeCode;
    if (left - 1 < dataSize) {
      layout.Malformed = true;
      break;
    }
    const unsigned type = (prefix >> 2) & 0x03u;
    const unsigned tag = (prefix >> 4) & 0x0Fu;
    const std::uint32_t value = ItemData(descriptor.subspan(pos + 1, dataSize));
    pos += 1 + dataSize;

    if (type == kTypeMain) {
      if (tag == kMainInput) {
        AddBits(inputs, globals);
      } else if (tag == kMainOutput) {
        AddBits(outputs, globals);
      }
    } else if (type == kTypeGlobal) {
      if (tag == kGlobalReportSize) {
        globals.ReportSize = value;
      } else if (tag == kGlobalReportCount) {
        globals.ReportCount = value;
      } else if (tag == kGlobalReportId) {
        layout.UsesReportIds = true;
        // Report IDs are 1 to 255; the reports of a bad one are dropped below as ID 0.
        if (value == 0 || value > std::numeric_limits<std::uint8_t>::max()) {
          layout.Malformed = true;
          globals.ReportId = 0;
        } else {
          globals.ReportId = static_cast<std::uint8_t>(value);
        }
      } else if (tag == kGlobalPush) {
        if (pushed.size() == kMaxPushDepth) {
          layout.Malformed = true;
          break;
        }
        pushed.push_back(globals);
      } else if (tag == kGlobalPop) {
        if (pushed.empty()) {
          layout.Malformed = true;
          break;
        }
        globals = pushed.back();
        pushed.pop_back();
      }
    }
    // Local items (usages, designators, strings, delimiters) do not change report lengths.
  }

  layout.Inputs = ToReports(inputs, layout.UsesReportIds, layout.Malformed);
  layout.Outputs = ToReports(outputs, layout.UsesReportIds, layout.Malformed);
  return layout;
}

}  // namespace wq::platform
