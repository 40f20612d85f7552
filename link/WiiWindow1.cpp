#include "link/WiiWindow1.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace wq::link {
namespace {

constexpr std::uint32_t kTimer0Interval = 10;
constexpr std::uint32_t kTimer1Interval = 10;

// A report length as the HID capabilities give it counts the report ID byte; the sizes
// shown do not. A device without such reports has length 0, which stays 0.
std::uint16_t WithoutReportId(std::uint16_t byteLength) {
  return byteLength == 0 ? std::uint16_t{0} : static_cast<std::uint16_t>(byteLength - 1);
}

}  // namespace

TWiiForm1::TWiiForm1(platform::UiThread& ui, std::unique_ptr<platform::HidController> HidCtl,
                     ReportHandlers& handlers, WiiFormHooks hooks)
    : Timer0(ui.CreateTimer()),
      Timer1(ui.CreateTimer()),
      Timer2(ui.CreateTimer()),
      StatusTimer(ui.CreateTimer()),
      SequenceTimer(ui.CreateTimer()),
      ui_(ui),
      handlers_(handlers),
      hooks_(std::move(hooks)),
      HidCtl_(std::move(HidCtl)) {
  if (!HidCtl_) {
    throw std::invalid_argument("TWiiForm1 needs a HID controller");
  }
  ListBox0.OnClick = [this] { ListBox0Click(); };
  Edit0.OnChange = [this] { Edit0Change(); };
  Timer0->SetInterval(kTimer0Interval);
  Timer0->OnTimer = [this] { Timer0Timer(); };
  Timer1->SetInterval(kTimer1Interval);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Timer2->OnTimer = [this] { Timer2Timer(); };
  StatusTimer->OnTimer = [this] { StatusTimerTimer(); };
  SequenceTimer->SetInterval(kSequenceStepTimeout);
  SequenceTimer->OnTimer = [this] { SendNextInSequence(); };
  HidCtl_->SetOnDeviceChange([this] { HidCtlDeviceChange(); });
}

TWiiForm1::~TWiiForm1() {
  Button2Click();
  JoinRetiredReaders();
  HidCtl_->SetOnDeviceChange({});
}

int TWiiForm1::DeviceCount() const {
  return DeviceList_ ? static_cast<int>(DeviceList_->size()) : 0;
}

platform::HidDevice* TWiiForm1::DeviceAt(int index) const {
  if (index < 0 || index >= DeviceCount()) {
    return nullptr;
  }
  return (*DeviceList_)[static_cast<std::size_t>(index)].get();
}

platform::HidDevice* TWiiForm1::SelectedDevice() const { return DeviceAt(ListBox0.ItemIndex()); }

void TWiiForm1::HidCtlDeviceChange() {
  Button2Click();
  if (!DeviceList_) {
    DeviceList_.emplace();
  } else {
    // Freeing an entry gives its device back to the controller.
    for (auto& device : *DeviceList_) {
      device.reset();
    }
    DeviceList_->clear();
  }
  ListBox0.Clear();
  HidCtl_->Enumerate([this](const platform::HidDeviceInfo& HidDev, int Idx) {
    return HidCtlEnumerate(HidDev, Idx);
  });
  if (hooks_.DeviceListChanged) {
    hooks_.DeviceListChanged();
  }
}

bool TWiiForm1::HidCtlEnumerate(const platform::HidDeviceInfo& HidDev, int Idx) {
  char text[32];
  std::snprintf(text, sizeof text, "Vendor=%04X Product=%04X",
                static_cast<unsigned>(HidDev.Attributes.VendorID),
                static_cast<unsigned>(HidDev.Attributes.ProductID));
  ListBox0.Add(text);
  if (!DeviceList_) {
    DeviceList_.emplace();
  }
  // Even a failed check-out gets its (empty) entry, so that the list stays parallel to
  // ListBox0.
  DeviceList_->push_back(HidCtl_->CheckOutByIndex(Idx));
  return true;
}

void TWiiForm1::ListBox0Click() { TakeReportSizes(); }

bool TWiiForm1::TakeReportSizes() {
  if (ListBox0.ItemIndex() < 0) {
    return true;
  }
  try {
    platform::HidDevice* device = SelectedDevice();
    if (!device) {
      return true;
    }
    const platform::HidCaps caps = device->GetCaps();
    InReportSize_ = WithoutReportId(caps.InputReportByteLength);
    OutReportSize_ = WithoutReportId(caps.OutputReportByteLength);
    InRepSizeEdit.SetText(std::to_string(InReportSize_));
    InRepCountEdit.SetText("");
    InRepSpeedEdit.SetText("");
    OutRepSizeEdit.SetText(std::to_string(OutReportSize_));
    OutRepCountEdit.SetText("");
    OutRepSpeedEdit.SetText("");
    return true;
  } catch (...) {
    if (hooks_.CloseMainForm) {
      hooks_.CloseMainForm();
    }
    return false;
  }
}

}  // namespace wq::link
