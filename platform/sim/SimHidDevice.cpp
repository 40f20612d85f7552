#include "platform/sim/SimHidDevice.h"

#include <algorithm>

#include "platform/OutputReportCheck.h"
#include <utility>

namespace wq::platform::sim {

// The read handle of one reader thread.
class SimHidDevice::Reader : public HidReader {
 public:
  Reader(std::shared_ptr<SimHidDevice> device, std::uint64_t generation)
      : device_(std::move(device)) {
    channel_.generation = generation;
    std::lock_guard lock(device_->mutex_);
    device_->readers_.push_back(&channel_);
  }

  ~Reader() override {
    std::lock_guard lock(device_->mutex_);
    auto& readers = device_->readers_;
    readers.erase(std::remove(readers.begin(), readers.end(), &channel_), readers.end());
  }

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  HidRead Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    SimHidDevice& device = *device_;
    std::function<void()> reportRead;
    HidRead read;
    {
      std::unique_lock lock(device.mutex_);
      if (dead_ || buffer.empty() || !device.Live(channel_.generation) || device.readsFail_) {
        return {HidRead::Outcome::Failed};
      }
      // Seen by others only while the wait blocks: the flag is cleared before the lock is
      // given up again. A look (no time) never blocks.
      channel_.waiting = timeout.count() > 0;
      device.readable_.wait_for(lock, timeout, [&] {
        return device.failNextRead_ || !channel_.reports.empty() || !device.Live(channel_.generation) ||
               channel_.woken;
      });
      channel_.waiting = false;
      channel_.woken = false;
      if (device.failNextRead_) {
        device.failNextRead_ = false;
        dead_ = true;
        read = {HidRead::Outcome::Failed};
      } else if (!channel_.reports.empty()) {
        // As hidraw does, a report longer than the read is cut to the read's length.
        const std::vector<std::uint8_t>& report = channel_.reports.front();
        const std::size_t length = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), length, buffer.begin());
        channel_.reports.pop_front();
        read = {HidRead::Outcome::Report, length};
        reportRead = device.notices_.reportRead;
      } else if (!device.Live(channel_.generation)) {
        dead_ = true;
        read = {HidRead::Outcome::Failed};
      }
    }
    if (reportRead) {
      reportRead();
    }
    return read;
  }

  void Wake() override {
    {
      std::lock_guard lock(device_->mutex_);
      channel_.woken = true;
    }
    device_->readable_.notify_all();
  }

 private:
  const std::shared_ptr<SimHidDevice> device_;
  ReadChannel channel_;
  // Used by the reader thread alone: a read has failed, and every later one fails.
  bool dead_ = false;
};

// The checked-out device, used on the UI thread.
class SimHidDevice::Handle : public HidDevice {
 public:
  Handle(std::shared_ptr<SimHidDevice> device, std::uint64_t generation)
      : device_(std::move(device)),
        generation_(generation),
        info_(device_->profile_.Info()) {}

  ~Handle() override {
    CloseFile();
    HoldDriverSensors(false);
    std::lock_guard lock(device_->mutex_);
    if (generation_ == device_->generation_) {
      device_->checkedOut_ = false;
    }
  }

  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  const HidDeviceInfo& Info() const override { return info_; }

  // Known from the moment of check-out, as the HID stack keeps them.
  HidCaps GetCaps() override { return device_->profile_.Caps; }

  bool OpenFile() override {
    std::lock_guard lock(device_->mutex_);
    if (!device_->Live(generation_)) {
      return false;
    }
    open_ = true;
    device_->writeHandleOpen_ = true;
    return true;
  }

  void CloseFile() override {
    if (!open_) {
      return;
    }
    open_ = false;
    std::lock_guard lock(device_->mutex_);
    if (generation_ == device_->generation_) {
      device_->writeHandleOpen_ = false;
    }
  }

  HidWrite WriteFile(std::span<const std::uint8_t> report) override {
    if (report.empty()) {
      return {0, "cannot write to " + info_.Path + ": an empty report"};
    }
    if (!open_ && !OpenFile()) {
      return {0, "cannot write to " + info_.Path + ": the device is gone"};
    }
    if (const auto& layout = device_->profile_.Layout) {
      const std::optional<std::size_t> length = OutputReportWriteLength(*layout, report);
      if (!length) {
        return {0, "cannot write to " + info_.Path + ": the device declares no such output report, or it is cut short"};
      }
      report = report.first(*length);
    }
    {
      std::lock_guard lock(device_->mutex_);
      if (!device_->Live(generation_)) {
        return {0, "cannot write to " + info_.Path + ": the device is gone"};
      }
      if (device_->recordWrites_) {
        device_->writes_.emplace_back(report.begin(), report.end());
      }
    }
    device_->Answer(report);
    return {report.size(), {}};
  }

  bool DriverOwnsReportingMode() const override {
    return device_->profile_.ModeDriver != SimDeviceProfile::Driver::None;
  }

  bool HoldDriverSensors(bool on) override {
    std::lock_guard lock(device_->mutex_);
    const bool held = on && device_->Live(generation_) &&
                      device_->profile_.ModeDriver == SimDeviceProfile::Driver::SensorsOpen;
    if (held || holdsSensors_) {
      device_->driverSensorsHeld_ = held;
    }
    holdsSensors_ = held;
    return held;
  }

  std::unique_ptr<HidReader> OpenReader() override {
    std::function<void()> opened;
    {
      std::lock_guard lock(device_->mutex_);
      if (!device_->readerRefusal_.empty()) {
        throw HidError("cannot open " + info_.Path + " for reading: " + device_->readerRefusal_);
      }
      if (!device_->Live(generation_)) {
        throw HidError("cannot open " + info_.Path + " for reading: the device is gone");
      }
      opened = device_->notices_.readerOpened;
    }
    auto reader = std::make_unique<Reader>(device_, generation_);
    if (opened) {
      opened();
    }
    return reader;
  }

 private:
  const std::shared_ptr<SimHidDevice> device_;
  const std::uint64_t generation_;
  const HidDeviceInfo info_;
  bool open_ = false;
  bool holdsSensors_ = false;
};

SimHidDevice::SimHidDevice(SimDeviceProfile profile) : profile_(std::move(profile)) {}

SimHidDevice::~SimHidDevice() = default;

void SimHidDevice::Deliver(std::vector<std::uint8_t> report) {
  Observe(report);
  {
    std::lock_guard lock(mutex_);
    bool taken = false;
    for (ReadChannel* reader : readers_) {
      if (Live(reader->generation) && reader->reports.size() < kInputBufferReports) {
        reader->reports.push_back(report);
        taken = true;
      }
    }
    if (!taken) {
      ++droppedReports_;
    }
  }
  readable_.notify_all();
}

std::unique_ptr<HidDevice> SimHidDevice::CheckOut() {
  std::lock_guard lock(mutex_);
  if (!plugged_ || checkedOut_) {
    return nullptr;
  }
  checkedOut_ = true;
  return std::make_unique<Handle>(shared_from_this(), generation_);
}

bool SimHidDevice::SetPlugged(bool plugged) {
  {
    std::lock_guard lock(mutex_);
    if (plugged == plugged_) {
      return false;
    }
    plugged_ = plugged;
    if (plugged) {
      ++generation_;
      checkedOut_ = false;
      writeHandleOpen_ = false;
    }
  }
  readable_.notify_all();
  return true;
}

void SimHidDevice::RefuseReaders(std::string cause) {
  std::lock_guard lock(mutex_);
  readerRefusal_ = std::move(cause);
}

void SimHidDevice::SetReadsFail(bool fail) {
  std::lock_guard lock(mutex_);
  readsFail_ = fail;
}

void SimHidDevice::FailNextRead() {
  {
    std::lock_guard lock(mutex_);
    failNextRead_ = true;
  }
  readable_.notify_all();
}

void SimHidDevice::RecordWrites(bool record) {
  std::lock_guard lock(mutex_);
  recordWrites_ = record;
}

void SimHidDevice::SetNotices(Notices notices) {
  std::lock_guard lock(mutex_);
  notices_ = std::move(notices);
}

std::vector<std::vector<std::uint8_t>> SimHidDevice::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

void SimHidDevice::ClearWrites() {
  std::lock_guard lock(mutex_);
  writes_.clear();
}

bool SimHidDevice::Plugged() const {
  std::lock_guard lock(mutex_);
  return plugged_;
}

bool SimHidDevice::DriverSensorsHeld() const {
  std::lock_guard lock(mutex_);
  return driverSensorsHeld_;
}

bool SimHidDevice::WriteHandleOpen() const {
  std::lock_guard lock(mutex_);
  return writeHandleOpen_;
}

int SimHidDevice::OpenReaders() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(readers_.size());
}

int SimHidDevice::DroppedReports() const {
  std::lock_guard lock(mutex_);
  return droppedReports_;
}

int SimHidDevice::ReadersWaitingForAReport() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(readers_.begin(), readers_.end(), [](const ReadChannel* reader) {
    return reader->waiting && reader->reports.empty();
  }));
}

void SimHidDevice::Answer(std::span<const std::uint8_t> /*report*/) {}

void SimHidDevice::Observe(std::span<const std::uint8_t> /*report*/) {}

void SimHidDevice::See(const remote::IrDots& /*dots*/) {}

}  // namespace wq::platform::sim
