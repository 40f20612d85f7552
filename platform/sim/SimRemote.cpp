#include "platform/sim/SimRemote.h"

#include "platform/ReportDescriptor.h"
#include "platform/sim/WiiRemoteDescriptor.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace wq::platform::sim {
namespace {

// The data reports: report ID, payload length (report ID not counted), and whether the
// payload starts with the two core-button bytes and whether the accelerometer's three bytes
// follow them.
struct DataReportRow {
  std::uint8_t id;
  std::size_t payload;
  bool buttons;
  bool accel;
};

constexpr std::array<DataReportRow, 11> kDataReports = {{
    {0x30, 2, true, false},
    {0x31, 5, true, true},
    {0x32, 10, true, false},
    {0x33, 17, true, true},
    {0x34, 21, true, false},
    {0x35, 21, true, true},
    {0x36, 21, true, false},
    {0x37, 21, true, true},
    {0x3D, 21, false, false},
    {0x3E, 21, true, false},
    {0x3F, 21, true, false},
}};

constexpr std::size_t kLongestPayload = 21;

// Further input reports that carry the core buttons: status, memory data, acknowledge.
constexpr std::array<std::uint8_t, 3> kOtherButtonReports = {0x20, 0x21, 0x22};

std::optional<DataReportRow> FindDataReport(std::uint8_t id) {
  for (const DataReportRow& row : kDataReports) {
    if (row.id == id) {
      return row;
    }
  }
  return std::nullopt;
}

// Output report byte 1, in every report: bit 0 rumble. In 0x11 bits 4-7 are LEDs 1-4;
// in 0x12 bit 2 asks for continuous reporting, and byte 2 is the mode.
constexpr std::uint8_t kRumbleBit = 0x01;
constexpr std::uint8_t kLedBits = 0xF0;
constexpr std::uint8_t kContinuousBit = 0x04;

// Bits 0x20 and 0x40 of the button bytes carry accelerometer low bits, not buttons.
constexpr std::uint8_t kButtonBits = 0x9F;

}  // namespace

SimRemote::SimRemote(std::string path, bool checkWrites)
    : SimHidDevice([&path, checkWrites] {
        ReportLayout layout = ParseReportDescriptor(WiiRemoteReportDescriptor());
        const HidCaps caps = layout.Caps();
        return SimDeviceProfile{{kVendorId, kProductId},
                                std::move(path),
                                caps,
                                checkWrites ? std::optional<ReportLayout>(std::move(layout)) : std::nullopt};
      }()) {}

std::uint8_t SimRemote::Leds() const {
  std::lock_guard lock(stateMutex_);
  return leds_;
}

std::uint8_t SimRemote::Mode() const {
  std::lock_guard lock(stateMutex_);
  return mode_;
}

bool SimRemote::Continuous() const {
  std::lock_guard lock(stateMutex_);
  return continuous_;
}

bool SimRemote::Rumble() const {
  std::lock_guard lock(stateMutex_);
  return rumble_;
}

void SimRemote::SetButtons(std::uint8_t first, std::uint8_t second) {
  std::lock_guard lock(stateMutex_);
  buttons_ = {static_cast<std::uint8_t>(first & kButtonBits),
              static_cast<std::uint8_t>(second & kButtonBits)};
}

void SimRemote::SetAccel(std::uint8_t x, std::uint8_t y, std::uint8_t z) {
  std::lock_guard lock(stateMutex_);
  accel_ = {x, y, z};
}

std::vector<std::uint8_t> SimRemote::DataReport(std::uint8_t mode) const {
  const std::optional<DataReportRow> row = FindDataReport(mode);
  if (!row) {
    return {};
  }
  std::array<std::uint8_t, 1 + kLongestPayload> report{};
  report[0] = row->id;
  {
    std::lock_guard lock(stateMutex_);
    if (row->buttons) {
      // BB BB: core buttons, first byte first.
      report[1] = buttons_[0];
      report[2] = buttons_[1];
    }
    if (row->accel) {
      // AA AA AA: accelerometer X, Y, Z after the buttons.
      std::copy(accel_.begin(), accel_.end(), report.begin() + 3);
    }
  }
  return {report.begin(), report.begin() + static_cast<std::ptrdiff_t>(1 + row->payload)};
}

void SimRemote::Answer(std::span<const std::uint8_t> report) {
  if (report.size() < 2) {
    return;
  }
  std::uint8_t answerMode = 0;
  {
    std::lock_guard lock(stateMutex_);
    switch (report[0]) {
      case 0x11:  // 11 LL: player LEDs
        rumble_ = (report[1] & kRumbleBit) != 0;
        leds_ = report[1] & kLedBits;
        break;
      case 0x12:  // 12 TT MM: reporting flags, mode; an unknown mode is ignored
        rumble_ = (report[1] & kRumbleBit) != 0;
        if (report.size() >= 3 && FindDataReport(report[2])) {
          continuous_ = (report[1] & kContinuousBit) != 0;
          mode_ = report[2];
          answerMode = mode_;
        }
        break;
      default:  // other reports (and report 0x00, which the Remote does not declare)
        break;
    }
  }
  if (answerMode != 0) {
    Deliver(DataReport(answerMode));
  }
}

void SimRemote::Observe(std::span<const std::uint8_t> report) {
  if (report.size() < 3) {
    return;
  }
  const std::optional<DataReportRow> row = FindDataReport(report[0]);
  const bool buttons =
      row ? row->buttons
          : std::find(kOtherButtonReports.begin(), kOtherButtonReports.end(), report[0]) !=
                kOtherButtonReports.end();
  std::lock_guard lock(stateMutex_);
  if (buttons) {
    buttons_ = {static_cast<std::uint8_t>(report[1] & kButtonBits),
                static_cast<std::uint8_t>(report[2] & kButtonBits)};
  }
  if (row && row->accel && report.size() >= 6) {
    accel_ = {report[3], report[4], report[5]};
  }
}

}  // namespace wq::platform::sim
