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
  // Whether the last wait saw the read complete; false means a read is still outstanding.
  bool lastWaitCompleted = true;
  try {
    const std::span<std::uint8_t> buffer(InReportBuffer_.data(), readLength_);
    while (!Terminated()) {
      if (!Device_->StartRead(buffer)) {
        break;
      }
      // Wait in slices so that a Stop is noticed while no report comes.
      do {
        lastWaitCompleted = Device_->WaitForRead(kWaitSlice);
      } while (!Terminated() && !lastWaitCompleted);
      if (Terminated()) {
        break;
      }
      InReportLength_ = static_cast<std::uint32_t>(std::min(Device_->ReadResult(), readLength_));
      ui_.Synchronize([this] { SyncDecode(); });
    }
  } catch (...) {
    // An exception of the hand-off (or of the read handle) ends the reader; nothing is
    // reported.
  }
  try {
    if (!lastWaitCompleted) {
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

void TDevInThread::SyncDecode() { owner_.DecodeInputReport(*this); }

}  // namespace wq::link
