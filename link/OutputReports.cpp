// Output reports 0x11 (player LEDs) and 0x12 (data reporting mode), and the mode toggle.
#include <algorithm>
#include <array>

#include "link/LedPatterns.h"
#include "link/WiiWindow1.h"
#include "remote/OutputReports.h"

namespace wq::link {

void TWiiForm1::SendOutputReport(std::span<const std::uint8_t> payload) {
  // RR ... 00 ...: report ID, payload, zeros up to the device's output report length.
  std::array<std::uint8_t, kOutputReportSize> report{};
  std::copy_n(payload.begin(), std::min(payload.size(), report.size()), report.begin());
  try {
    platform::HidDevice* device = SelectedDevice();
    if (!device) {
      return;  // no device selected (the list was rebuilt): nothing to send to
    }
    const std::size_t length =
        std::min<std::size_t>(device->GetCaps().OutputReportByteLength, report.size());
    device->OpenFile();
    try {
      // A failed write goes unnoticed: a report the Remote missed is sent again by the next
      // tick or action.
      device->WriteFile(std::span<const std::uint8_t>(report.data(), length));
    } catch (...) {
      device->CloseFile();
      throw;
    }
    device->CloseFile();
  } catch (...) {
    if (hooks_.CloseMainForm) {
      hooks_.CloseMainForm();
    }
  }
}

void TWiiForm1::SendOutputSequence(std::vector<std::vector<std::uint8_t>> reports) {
  sequence_.assign(std::make_move_iterator(reports.begin()), std::make_move_iterator(reports.end()));
  SendNextInSequence();
}

void TWiiForm1::SendNextInSequence() {
  SequenceTimer->SetEnabled(false);
  awaitedAcknowledgement_.reset();
  while (!sequence_.empty()) {
    const std::vector<std::uint8_t> report = std::move(sequence_.front());
    sequence_.pop_front();
    SendOutputReport(report);
    if (remote::AsksForAcknowledgement(report)) {
      awaitedAcknowledgement_ = report.front();
      SequenceTimer->SetEnabled(true);
      return;
    }
  }
}

void TWiiForm1::AcknowledgementArrived(std::span<const std::uint8_t> report) {
  const std::optional<remote::Acknowledgement> acknowledgement = remote::ParseAcknowledgement(report);
  if (acknowledgement && awaitedAcknowledgement_ == acknowledgement->report) {
    // An error code (a write the Remote refused) does not hold the sequence up: what follows
    // is sent all the same, as it would be after the wait.
    SendNextInSequence();
  }
}

void TWiiForm1::EndSequence() {
  SequenceTimer->SetEnabled(false);
  sequence_.clear();
  awaitedAcknowledgement_.reset();
}

void TWiiForm1::SetReportMode31() {
  // No rumble, reports only on change, core buttons and accelerometer.
  SendOutputReport(remote::ReportingModeReport(remote::InputReportId::ButtonData1));
}

void TWiiForm1::SetReportMode30() {
  // No rumble, reports only on change, core buttons only.
  SendOutputReport(remote::ReportingModeReport(remote::InputReportId::ButtonData0));
}

void TWiiForm1::SetLedPattern(std::string pattern) {
  // Rumble off. No caller passes a text outside the table; such a text sends all LEDs dark.
  SendOutputReport(remote::LedsReport(LedByteOf(pattern).value_or(std::uint8_t{0x00})));
}

void TWiiForm1::Timer0Timer() {
  if (Timer1->Tag == 0) {
    SetReportMode31();
    Timer1->Tag = 1;
  } else {
    SetReportMode30();
    Timer1->Tag = 0;
  }
}

}  // namespace wq::link
