// Start and Stop of the link, the reader's hand-off, and the link's two timers.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "link/WiiWindow1.h"
#include "platform/IntegerText.h"
#include "remote/Identity.h"
#include "remote/OutputReports.h"
#include "remote/Status.h"

namespace wq::link {

void TWiiForm1::RemoteMissing() {
  if (hooks_.MessageBeep) {
    hooks_.MessageBeep();
  }
  if (hooks_.ShowMessage) {
    hooks_.ShowMessage(std::string(kRemoteMissingMessage));
  }
}

bool TWiiForm1::SelectRemote() {
  // A search from after item 0, so item 0 is taken last; a Remote Plus only when no
  // original Remote is listed anywhere.
  constexpr int kNone = platform::TListBox::LB_ERR;
  if (ListBox0.SelectString(0, kRemoteItemText) != kNone) {
    return true;
  }
  // 057E:0330 is also the Wii U Pro Controller, which is no Remote: only a device that names
  // itself a Remote Plus is taken.
  const int before = ListBox0.ItemIndex();
  const int first = ListBox0.SelectString(0, kRemotePlusItemText);
  for (int at = first; at != kNone;) {
    const platform::HidDevice* device = DeviceAt(at);
    if (device && device->Info().ProductName == kRemotePlusName) {
      return true;
    }
    at = ListBox0.SelectString(at, kRemotePlusItemText);
    if (at == first) {
      break;
    }
  }
  ListBox0.SetItemIndex(before);
  return false;
}

int TWiiForm1::IndexOfRemote(std::string_view unique) const {
  for (int at = 0; at < DeviceCount(); ++at) {
    const platform::HidDevice* device = DeviceAt(at);
    if (device != nullptr && IsRemote(device->Info()) && device->Info().Unique == unique) {
      return at;
    }
  }
  return -1;
}

bool TWiiForm1::SelectRemote(std::string_view unique) {
  const int at = IndexOfRemote(unique);
  if (at < 0) {
    return false;
  }
  ListBox0.SetItemIndex(at);
  return true;
}

bool TWiiForm1::IsRemote(const platform::HidDeviceInfo& device) {
  const platform::HidAttributes& ids = device.Attributes;
  if (ids.VendorID != remote::kVendorId) {
    return false;
  }
  return ids.ProductID == remote::kRemoteProductId ||
         (ids.ProductID == remote::kRemotePlusProductId && device.ProductName == remote::kRemotePlusName);
}

bool TWiiForm1::Lists(std::string_view unique) const { return IndexOfRemote(unique) >= 0; }

std::string TWiiForm1::RemoteUnique() const {
  const platform::HidDevice* device = Running_ ? SelectedDevice() : nullptr;
  return device != nullptr ? device->Info().Unique : std::string();
}

void TWiiForm1::Button1Click() { Start(std::nullopt); }

bool TWiiForm1::StartRemote(std::string_view unique) {
  Start(unique);
  return Running_;
}

void TWiiForm1::Start(std::optional<std::string_view> unique) {
  if (Running_) {
    return;  // no caller starts a running link; doing nothing keeps the one reader
  }
  // A start on a given Remote (coming back by itself) tells nobody when it cannot be made:
  // the program goes on waiting.
  const bool quiet = unique.has_value();
  const auto missing = [this, quiet] {
    if (!quiet) {
      RemoteMissing();
    }
  };
  JoinRetiredReaders();
  try {
    if (!(unique ? SelectRemote(*unique) : SelectRemote())) {
      missing();
      return;
    }
    platform::HidDevice* device = SelectedDevice();
    if (!device) {
      // Its item is listed but no device could be checked out for it.
      missing();
      return;
    }
    if (!TakeReportSizes()) {
      return;  // the main window is closing
    }

    std::unique_ptr<platform::HidReader> reader;
    try {
      reader = device->OpenReader();
    } catch (const platform::HidError& error) {
      // Listed but not readable (on Linux mostly the access rights of its hidraw node): say
      // so, and stay stopped.
      if (quiet) {
        return;
      }
      if (hooks_.MessageBeep) {
        hooks_.MessageBeep();
      }
      if (hooks_.ShowMessage) {
        hooks_.ShowMessage(error.what());
      }
      return;
    }

    Timer1->SetEnabled(true);
    ReaderThread_ = std::make_unique<TDevInThread>(
        std::move(reader), device->GetCaps().InputReportByteLength, ui_,
        static_cast<ReaderEvents&>(*this));

    if (OutReportSize_ > 0) {
      OutReportCounter_ = 0;
      const std::int32_t value = platform::StrToIntDef(Edit0.Text(), kDefaultTimer2Interval);
      // Edit0Change keeps Edit0 empty or positive; anything else falls back as well.
      const std::uint32_t interval = value > 0 ? static_cast<std::uint32_t>(value) : kDefaultTimer2Interval;
      Timer2->SetInterval(interval);
      Edit0.SetText(std::to_string(interval));
      Timer2->SetEnabled(true);
    }
    StatusTimer->SetInterval(kFirstStatusDelay);
    StatusTimer->SetEnabled(true);
    Running_ = true;
  } catch (...) {
    // Whatever this Start set going is undone before the main window closes.
    StatusTimer->SetEnabled(false);
    Timer2->SetEnabled(false);
    EndReaderThread();
    Timer1->SetEnabled(false);
    if (hooks_.CloseMainForm) {
      hooks_.CloseMainForm();
    }
  }
}

void TWiiForm1::Button2Click() {
  if (!Running_) {
    return;
  }
  SetCameraOff();
  Running_ = false;
  StatusTimer->SetEnabled(false);
  Timer2->SetEnabled(false);
  // The mode toggle stops with the link: its reports have no device after a rebuild.
  Timer0->SetEnabled(false);
  EndSequence();
  EndReaderThread();
  Timer1->SetEnabled(false);
  // No report of this run may still steer the cursor or press keys, now or after a new
  // Start.
  decoded_ = DecodedState{};
  statusSinceData_ = false;
  handlers_.LinkStopped();
}

void TWiiForm1::EndReaderThread() {
  if (!ReaderThread_) {
    return;
  }
  ReaderThread_->Terminate();
  if (ReaderThread_.get() == handOffReader_) {
    // Stop from within this reader's own hand-off: waiting here would wait for ourselves.
    // The reader ends as soon as the hand-off returns; the event loop joins it then.
    retiredReaders_.push_back(std::move(ReaderThread_));
    ui_.Post([this, alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) {
        JoinRetiredReaders();
      }
    });
    return;
  }
  // Runs a hand-off the reader may be waiting in: a report completed just before is still
  // decoded and acted on.
  ReaderThread_->WaitFor();
  ReaderThread_.reset();
}

void TWiiForm1::JoinRetiredReaders() {
  for (auto it = retiredReaders_.begin(); it != retiredReaders_.end();) {
    if (it->get() == handOffReader_) {
      ++it;
      continue;
    }
    (*it)->WaitFor();
    it = retiredReaders_.erase(it);
  }
}

void TWiiForm1::ReaderEndedByItself(const TDevInThread& reader) {
  if (&reader == ReaderThread_.get()) {
    decoded_ = DecodedState{};
    handlers_.LinkStopped();
  }
}

void TWiiForm1::DecodeInputReport(const TDevInThread& reader) {
  // Only the current run's reader is decoded: one stopped from within its own hand-off may
  // still be winding down.
  if (&reader != ReaderThread_.get()) {
    return;
  }
  const remote::InputReport& report = reader.InReport();
  handOffReader_ = &reader;
  try {
    if (report.Is(remote::InputReportId::ReadMemory)) {
      handlers_.HandleMemoryData(report);
    } else if (report.Is(remote::InputReportId::Acknowledge)) {
      AcknowledgementArrived(report.bytes);
    } else if (report.Is(remote::InputReportId::StatusReport)) {
      statusSinceData_ = true;
      if (Running_) {
        RestartStatusTimer();
      }
      KeepCameraMode();
      if (const std::optional<remote::RemoteStatus> status = remote::ParseStatus(report.bytes)) {
        handlers_.HandleStatus(*status);
      }
    } else {
      DecodeReport(decoded_, report, std::exchange(statusSinceData_, false));
      handlers_.HandleButtons(decoded_);
    }
  } catch (...) {
    handOffReader_ = nullptr;
    throw;
  }
  handOffReader_ = nullptr;
}

void TWiiForm1::Timer1Timer() { handlers_.HandleCrossKey(decoded_); }

void TWiiForm1::Timer2Timer() {
  // 00 CC CC CC CC 00 ...: report ID 0x00, then the counter, least significant byte first.
  for (std::size_t i = 0; i < 4; ++i) {
    OutReportBuffer_[1 + i] = static_cast<std::uint8_t>(OutReportCounter_ >> (8 * i));
  }
  ++OutReportCounter_;
  try {
    platform::HidDevice* device = SelectedDevice();
    if (!device) {
      return;  // nothing selected: nothing to write to
    }
    // The device's output report length, but never beyond the buffer.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(OutReportSize_) + 1, OutReportBuffer_.size());
    device->WriteFile(std::span<const std::uint8_t>(OutReportBuffer_.data(), length));
  } catch (...) {
    if (hooks_.CloseMainForm) {
      hooks_.CloseMainForm();
    }
  }
}

void TWiiForm1::StatusTimerTimer() {
  RestartStatusTimer();
  SendOutputReport(remote::StatusRequest());
}

void TWiiForm1::RestartStatusTimer() {
  // Off and on again: the next request is kStatusInterval from now.
  StatusTimer->SetEnabled(false);
  StatusTimer->SetInterval(kStatusInterval);
  StatusTimer->SetEnabled(true);
}

void TWiiForm1::Edit0Change() {
  if (platform::StrToIntDef(Edit0.Text(), 0) <= 0) {
    Edit0.SetText("");
  }
}

}  // namespace wq::link
