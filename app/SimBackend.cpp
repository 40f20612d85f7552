#include "app/SimBackend.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace wq::app {

using platform::HidDevice;
using platform::HidDeviceInfo;

namespace {

// An output report as a report descriptor declares it: its ID and its data bytes.
struct DeclaredOutputReport {
  std::uint8_t id;
  std::size_t dataBytes;
};

// The output reports of the Remote's report descriptor (0x10 rumble to 0x1A IR camera 2).
constexpr std::array<DeclaredOutputReport, 11> kRemoteOutputReports{{
    {0x10, 1}, {0x11, 1}, {0x12, 2}, {0x13, 1}, {0x14, 1}, {0x15, 1},
    {0x16, 21}, {0x17, 6}, {0x18, 21}, {0x19, 1}, {0x1A, 1},
}};

// Whether the HID layer lets `report` through: byte 0 names a declared output report and
// the buffer holds all of it. A report 0x00 never reaches a device that numbers its reports.
bool Declared(std::span<const DeclaredOutputReport> declared, std::span<const std::uint8_t> report) {
  if (report.empty()) {
    return false;
  }
  const auto found = std::find_if(declared.begin(), declared.end(),
                                  [&](const DeclaredOutputReport& entry) { return entry.id == report[0]; });
  return found != declared.end() && report.size() >= 1 + found->dataBytes;
}

}  // namespace

OutputReportLog::OutputReportLog(const std::filesystem::path& file, std::chrono::steady_clock::time_point start)
    : out_(file, std::ios::app), start_(start) {
  if (!out_) {
    throw std::runtime_error("cannot write the log file " + file.string());
  }
}

void OutputReportLog::Append(std::span<const std::uint8_t> report) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  std::string line = std::to_string(ms);
  char hex[4];
  for (const std::uint8_t byte : report) {
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned>(byte));
    line += hex;
  }
  line += '\n';
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

void LoggingRemote::Answer(std::span<const std::uint8_t> report) {
  if (log_) {
    log_->Append(report);
  }
  SimRemote::Answer(report);
}

// A checked-out device that tells the backend when a reader is opened on it, and refuses
// the writes its report descriptor does not declare.
class SimBackend::WatchedDevice final : public HidDevice {
 public:
  WatchedDevice(std::unique_ptr<HidDevice> device, SimBackend& backend,
                std::span<const DeclaredOutputReport> outputReports)
      : device_(std::move(device)), backend_(backend), outputReports_(outputReports) {}

  const HidDeviceInfo& Info() const override { return device_->Info(); }
  platform::HidCaps GetCaps() override { return device_->GetCaps(); }
  bool OpenFile() override { return device_->OpenFile(); }
  void CloseFile() override { device_->CloseFile(); }
  bool WriteFile(std::span<const std::uint8_t> report, std::size_t& written) override {
    if (!Declared(outputReports_, report)) {
      written = 0;
      return false;
    }
    return device_->WriteFile(report, written);
  }
  std::unique_ptr<platform::HidReader> OpenReader() override {
    auto reader = device_->OpenReader();
    backend_.ReaderOpened(device_->Info());
    return reader;
  }

 private:
  const std::unique_ptr<HidDevice> device_;
  SimBackend& backend_;
  const std::span<const DeclaredOutputReport> outputReports_;  // none for the mouse
};

SimBackend::SimBackend(platform::UiThread& ui, std::shared_ptr<platform::sim::SimRemote> remote,
                       std::vector<platform::sim::ScriptEvent> script)
    : remote_(std::move(remote)), controller_(ui, {MakeSimMouse(), remote_}), script_(std::move(script)) {}

SimBackend::~SimBackend() { player_.reset(); }

void SimBackend::SetOnDeviceChange(std::function<void()> handler) { controller_.SetOnDeviceChange(std::move(handler)); }

void SimBackend::Enumerate(const std::function<bool(const HidDeviceInfo& device, int index)>& handler) {
  controller_.Enumerate(handler);
}

std::unique_ptr<HidDevice> SimBackend::CheckOutByIndex(int index) {
  auto device = controller_.CheckOutByIndex(index);
  if (!device) {
    return nullptr;
  }
  const bool remote = device->Info().Path == remote_->Profile().Path;
  return std::make_unique<WatchedDevice>(std::move(device), *this,
                                         remote ? std::span<const DeclaredOutputReport>(kRemoteOutputReports)
                                                : std::span<const DeclaredOutputReport>());
}

void SimBackend::ReaderOpened(const HidDeviceInfo& device) {
  if (player_ || script_.empty() || device.Path != remote_->Profile().Path) {
    return;
  }
  player_ = std::make_unique<platform::sim::ScriptPlayer>(controller_, remote_, script_);
}

std::shared_ptr<platform::sim::SimHidDevice> MakeSimMouse() {
  return std::make_shared<platform::sim::SimHidDevice>(
      platform::sim::SimDeviceProfile{{0x046D, 0xC077}, "/dev/hidraw0", {5, 0}});
}

}  // namespace wq::app
