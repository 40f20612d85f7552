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
  bool readOutstanding = false;
  try {
    readOutstanding = ReadAndHandOff();
  } catch (...) {
    // An exception of the hand-off (or of the read handle) ends the reader; nothing is
    // reported.
  }
  try {
    if (readOutstanding) {
      Device_->CancelRead();
    }
  } catch (...) {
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

bool TDevInThread::ReadAndHandOff() {
  const std::span<std::uint8_t> readInto(readBuffer_.data(), readLength_);
  while (!Terminated()) {
    if (!Device_->StartRead(readInto)) {
      // The device is gone; what it sent before still counts.
      while (!waiting_.Empty() && !Terminated()) {
        HandOffOldest();
      }
      break;
    }
    // What waits goes over, oldest first, but only while no further report is in: every
    // report that came during one hand-off is read before the next, so the driver's buffer
    // never holds more than what comes during a single hand-off.
    bool completed = false;
    while (!completed && !waiting_.Empty() && !Terminated()) {
      completed = Device_->WaitForRead(std::chrono::milliseconds(0));
      if (!completed) {
        HandOffOldest();  // while this read stays outstanding
      }
    }
    // Wait in slices so that a Stop is noticed while no report comes.
    while (!completed && !Terminated()) {
      completed = Device_->WaitForRead(kWaitSlice);
    }
    if (Terminated()) {
      return !completed;
    }
    const auto arrival = std::chrono::steady_clock::now();
    const std::size_t length = std::min(Device_->ReadResult(), readLength_);
    // A failed read (length 0) goes over as well, with nothing in it.
    remote::InputReport report =
        remote::ParseInputReport(std::span<const std::uint8_t>(readBuffer_.data(), length), arrival);
    if (!remote::IsRequestAnswer(report) || report.Is(remote::InputReportId::ReadMemory)) {
      waiting_.Add(std::move(report));
    }
  }
  return false;
}

void TDevInThread::HandOffOldest() {
  InReport_ = waiting_.TakeOldest();
  HandOff();
}

void TDevInThread::HandOff() { ui_.Synchronize([this] { SyncDecode(); }); }

void TDevInThread::SyncDecode() { owner_.DecodeInputReport(*this); }

}  // namespace wq::link
