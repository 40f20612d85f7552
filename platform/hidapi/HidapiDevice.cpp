#include "platform/hidapi/HidapiDevice.h"

#include <fcntl.h>
#include <hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

#include "platform/hidapi/DescriptorSource.h"
#include "platform/hidapi/DriverInputGrab.h"
#include "platform/hidapi/OpenErrorText.h"
#include "platform/hidapi/OutputReportCheck.h"
#include "platform/hidapi/SlicedReader.h"
#include "platform/UniqueFd.h"

namespace wq::platform {

void HidClose::operator()(hid_device* handle) const { hid_close(handle); }

namespace {

// Opens a hidapi handle on a hidraw node; null, with the errno in `error`, when it cannot.
// The node is first opened and asked for its descriptor size here, exactly as hid_open_path
// does it, for two reasons: hid_open_path keeps no errno worth trusting once it has cleaned
// up, and hidapi 0.13.1 crashes in its own clean-up when that ioctl fails (seen with a node
// that is no hidraw device; the kernel fails it too for a device gone after the open), which
// this check keeps it from meeting but in the moment between the two opens.
HidHandle OpenHidapiHandle(const std::string& path, int& error) {
  {
    const UniqueFd probe(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    int descriptorSize = 0;
    if (!probe || ::ioctl(probe.Get(), HIDIOCGRDESCSIZE, &descriptorSize) < 0) {
      error = errno;
      return nullptr;
    }
  }
  errno = 0;
  HidHandle handle(hid_open_path(path.c_str()));
  if (!handle) {
    error = errno != 0 ? errno : ENODEV;
  }
  return handle;
}

}  // namespace

HidapiDevice::HidapiDevice(HidDeviceInfo info, std::shared_ptr<HidapiControllerState> state)
    : info_(std::move(info)), state_(std::move(state)) {
  state_->CheckedOut.push_back(this);
}

HidapiDevice::~HidapiDevice() {
  CloseFile();
  std::erase(state_->CheckedOut, this);
}

std::optional<ReportLayout> HidapiDevice::Layout() {
  const std::lock_guard lock(layoutMutex_);
  if (!layout_) {
    if (const auto descriptor = ReadReportDescriptor(state_->SysfsRoot, info_.Path)) {
      layout_ = ParseReportDescriptor(*descriptor);
    }
  }
  return layout_;
}

HidCaps HidapiDevice::GetCaps() {
  const std::optional<ReportLayout> layout = Layout();
  return layout ? layout->Caps() : HidCaps{};
}

bool HidapiDevice::OpenFile() {
  if (!writeHandle_ && state_->ControllerAlive) {
    int error = 0;
    writeHandle_ = OpenHidapiHandle(info_.Path, error);
  }
  return static_cast<bool>(writeHandle_);
}

void HidapiDevice::CloseFile() { writeHandle_.reset(); }

bool HidapiDevice::WriteFile(std::span<const std::uint8_t> report, std::size_t& written) {
  written = 0;
  // Without a descriptor nothing can be checked, so nothing is written.
  const std::optional<ReportLayout> layout = Layout();
  if (!layout) {
    return false;
  }
  const std::optional<std::size_t> length = OutputReportWriteLength(*layout, report);
  if (!length || !OpenFile()) {
    return false;
  }
  // A plain write(2) of the report ID byte and the report's own bytes.
  const int sent = hid_write(writeHandle_.get(), report.data(), *length);
  if (sent < 0 || static_cast<std::size_t>(sent) != *length) {
    return false;
  }
  written = *length;
  return true;
}

std::unique_ptr<HidReader> HidapiDevice::OpenReader() {
  if (!state_->ControllerAlive) {
    throw HidError("Cannot open " + info_.Path + " for reading: its HID controller is gone.");
  }
  int error = 0;
  // A handle of the reader's own: hidapi's per-handle state is not shared across threads.
  const std::shared_ptr<hid_device> handle = OpenHidapiHandle(info_.Path, error);
  if (!handle) {
    throw HidError(ReaderOpenErrorText(info_, error));
  }
  // The kernel driver's own input devices stay silent while the program reads; the grab
  // goes with the reader.
  const auto grab = std::make_shared<const DriverInputGrab>(DriverEventNodes(state_->SysfsRoot, info_.Path));
  return std::make_unique<SlicedReader>([handle, grab](std::span<std::uint8_t> buffer, int milliseconds) {
    // hid_read_timeout polls the node for up to `milliseconds`, then reads one report: the
    // report ID first, then only that report's own bytes (hidraw does not pad to the
    // longest report as Windows does). 0 when nothing came, -1 on an error or when poll
    // reports the node hung up (the device went away), else the byte count.
    return hid_read_timeout(handle.get(), buffer.data(), buffer.size(), milliseconds);
  });
}

}  // namespace wq::platform
