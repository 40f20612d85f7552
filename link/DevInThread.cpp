#include "link/DevInThread.h"

#include <algorithm>
#include <utility>


namespace wq::link {

TDevInThread::TDevInThread(std::unique_ptr<platform::HidReader> Device,
                           std::uint16_t inputReportByteLength, platform::UiThread& ui,
                           ReaderEvents& owner)
    : Device_(std::move(Device)),
      readLength_(std::min<std::size_t>(inputReportByteLength, kInReportBufferSize)),
      ui_(ui),
      owner_(owner) {
  thread_ = std::thread(&TDevInThread::Execute, this);
}

void TDevInThread::Terminate() {
  terminated_.store(true);
  std::lock_guard lock(deviceMutex_);
  if (Device_) {
    Device_->Wake();
  }
}

TDevInThread::~TDevInThread() {
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
  }
}

void TDevInThread::WaitFor() {
  if (!thread_.joinable()) {
    return;
  }
  // The reader may be waiting for its hand-off: serve it while waiting, or neither side
  // would ever go on. Execute wakes this wait once it has returned.
  while (!Finished()) {
    ui_.CheckSynchronize(kWaitSlice);
  }
  thread_.join();
}

void TDevInThread::Execute() {
  try {
    ReadAndHandOff();
  } catch (...) {
    // An exception of the hand-off (or of the read handle) ends the reader; nothing is
    // reported.
  }
  // The read handle is closed on the thread that used it.
  {
    std::lock_guard lock(deviceMutex_);
    Device_.reset();
  }

  if (!Terminated()) {
    // Ended by itself (the device went away, or a hand-off failed): the window drops the
    // last report, so nothing acts on it any more.
    try {
      ui_.Synchronize([this] { owner_.ReaderEndedByItself(*this); });
    } catch (...) {
    }
  }
  finished_.store(true);
  ui_.Wake();
}

void TDevInThread::ReadAndHandOff() {
  using Outcome = platform::HidRead::Outcome;
  const std::span<std::uint8_t> readInto(readBuffer_.data(), readLength_);
  while (!Terminated()) {
    // What waits goes over, oldest first, but only while no further report is in: every
    // report that came during one hand-off is read before the next, so the driver's buffer
    // never holds more than what comes during a single hand-off.
    platform::HidRead read;
    while (!waiting_.Empty() && !Terminated()) {
      read = Device_->Read(readInto, std::chrono::milliseconds(0));
      if (read.outcome != Outcome::Nothing) {
        break;
      }
      HandOffOldest();
    }
    // Wait in slices so that a Stop is noticed while no report comes.
    while (read.outcome == Outcome::Nothing && !Terminated()) {
      read = Device_->Read(readInto, kWaitSlice);
    }
    if (Terminated()) {
      return;
    }
    const auto arrival = std::chrono::steady_clock::now();
    if (read.outcome == Outcome::Failed) {
      // The device is gone. The failed read goes over as a report with nothing in it, after
      // what the device sent before, which still counts.
      waiting_.Add(remote::ParseInputReport({}, arrival));
      while (!waiting_.Empty() && !Terminated()) {
        HandOffOldest();
      }
      return;
    }
    remote::InputReport report = remote::ParseInputReport(
        std::span<const std::uint8_t>(readBuffer_.data(), std::min(read.length, readLength_)), arrival);
    waiting_.Add(std::move(report));
  }
}

void TDevInThread::HandOffOldest() {
  InReport_ = waiting_.TakeOldest();
  HandOff();
}

void TDevInThread::HandOff() { ui_.Synchronize([this] { SyncDecode(); }); }

void TDevInThread::SyncDecode() { owner_.DecodeInputReport(*this); }

}  // namespace wq::link
