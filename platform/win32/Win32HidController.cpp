#include "platform/win32/Win32HidController.h"

#include <cstdio>

#include "platform/win32/ErrorText.h"
#include "platform/win32/Win32HidReader.h"
#include "platform/win32/WideText.h"

namespace wq::platform::win32 {
namespace {

// "<path> (057E:0306)", for messages.
std::string DeviceName(const HidDeviceInfo& info) {
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04X:%04X", info.Attributes.VendorID, info.Attributes.ProductID);
  return info.Path + " (" + ids + ")";
}

class Win32HidDevice final : public HidDevice {
 public:
  Win32HidDevice(std::shared_ptr<HidApi> api, Win32HidController::Listed listed,
                 std::shared_ptr<std::set<std::wstring>> checkedOut)
      : api_(std::move(api)), listed_(std::move(listed)), checkedOut_(std::move(checkedOut)) {}
  ~Win32HidDevice() override { checkedOut_->erase(listed_.path); }
  Win32HidDevice(const Win32HidDevice&) = delete;
  Win32HidDevice& operator=(const Win32HidDevice&) = delete;

  const HidDeviceInfo& Info() const override { return listed_.info; }

  HidCaps GetCaps() override {
    if (!caps_) {
      const UniqueHandle query = api_->Open(listed_.path, 0, false);
      caps_ = query ? api_->Caps(query.Get()) : std::nullopt;
    }
    return caps_.value_or(HidCaps{});
  }

  bool OpenFile() override {
    if (!write_) {
      write_ = api_->Open(listed_.path, GENERIC_READ | GENERIC_WRITE, false);
      openError_ = write_ ? 0 : ::GetLastError();
    }
    return static_cast<bool>(write_);
  }

  void CloseFile() override { write_.Reset(); }

  HidWrite WriteFile(std::span<const std::uint8_t> report) override {
    if (!OpenFile()) {
      return {0, StepFailure("open " + DeviceName(listed_.info), openError_)};
    }
    const std::size_t length = GetCaps().OutputReportByteLength;
    if (report.empty() || report.size() > length) {
      return {0, "a report of " + std::to_string(report.size()) + " bytes does not fit the output reports of " +
                     DeviceName(listed_.info) + " (" + std::to_string(length) + " bytes)"};
    }
    // The HID driver takes only buffers of the whole output report length.
    std::vector<std::uint8_t> padded(report.begin(), report.end());
    padded.resize(length, 0);
    if (api_->Write(write_.Get(), padded)) {
      return {padded.size(), {}};
    }
    const DWORD writeError = ::GetLastError();
    if (api_->SetOutputReport(write_.Get(), padded)) {
      return {padded.size(), {}};
    }
    return {0, StepFailure("write to " + DeviceName(listed_.info), writeError) +
                   "; " + StepFailure("HidD_SetOutputReport", ::GetLastError())};
  }

  std::unique_ptr<HidReader> OpenReader() override {
    const std::size_t length = GetCaps().InputReportByteLength;
    UniqueHandle read = api_->Open(listed_.path, GENERIC_READ | GENERIC_WRITE, true);
    if (!read) {
      throw HidError(StepFailure("open " + DeviceName(listed_.info) + " for reading", ::GetLastError()));
    }
    if (length == 0) {
      throw HidError(DeviceName(listed_.info) + " declares no input reports");
    }
    return std::make_unique<Win32HidReader>(std::move(read), length);
  }

 private:
  std::shared_ptr<HidApi> api_;
  Win32HidController::Listed listed_;
  std::shared_ptr<std::set<std::wstring>> checkedOut_;
  std::optional<HidCaps> caps_;
  UniqueHandle write_;
  DWORD openError_ = 0;
};

}  // namespace

Win32HidController::Win32HidController(UiThread& ui, std::unique_ptr<HidApi> api)
    : api_(std::move(api)),
      onDeviceChange_(std::make_shared<std::function<void()>>()),
      checkedOut_(std::make_shared<std::set<std::wstring>>()) {
  const auto notify = [weak = std::weak_ptr(onDeviceChange_)] {
    if (const auto handler = weak.lock(); handler && *handler) {
      (*handler)();
    }
  };
  ui.Post(notify);
  // Each notice runs from the event loop, after the window procedure that got it.
  arrivals_ = std::make_unique<HidArrivals>([&ui, notify] { ui.Post(notify); });
}

Win32HidController::~Win32HidController() = default;

void Win32HidController::SetOnDeviceChange(std::function<void()> handler) { *onDeviceChange_ = std::move(handler); }

void Win32HidController::Enumerate(const std::function<bool(const HidDeviceInfo& device, int index)>& handler) {
  devices_.clear();
  for (std::wstring& path : api_->DevicePaths()) {
    // Access 0: only questions, so that devices the system holds open (keyboards, mice)
    // answer too.
    const UniqueHandle query = api_->Open(path, 0, false);
    const std::optional<HidAttributes> attributes = query ? api_->Attributes(query.Get()) : std::nullopt;
    if (!attributes) {
      continue;
    }
    HidDeviceInfo info{*attributes, ToUtf8(path), ToUtf8(api_->ProductString(query.Get())),
                       ToUtf8(api_->SerialNumber(query.Get()))};
    devices_.push_back({std::move(path), std::move(info)});
  }
  for (std::size_t index = 0; index < devices_.size(); ++index) {
    if (!handler(devices_[index].info, static_cast<int>(index))) {
      break;
    }
  }
}

std::unique_ptr<HidDevice> Win32HidController::CheckOutByIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= devices_.size() ||
      checkedOut_->contains(devices_[static_cast<std::size_t>(index)].path)) {
    return nullptr;
  }
  const Listed& listed = devices_[static_cast<std::size_t>(index)];
  checkedOut_->insert(listed.path);
  return std::make_unique<Win32HidDevice>(api_, listed, checkedOut_);
}

}  // namespace wq::platform::win32
