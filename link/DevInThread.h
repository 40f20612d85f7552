#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "link/ReportBacklog.h"
#include "platform/Hid.h"
#include "platform/UiThread.h"
#include "remote/InputReport.h"

namespace wq::link {

class TDevInThread;

// What a reader thread tells its owner, each on the UI thread through the blocking hand-off.
class ReaderEvents {
 public:
  virtual ~ReaderEvents() = default;
  // A report was read (or a read failed: a report without bytes); `reader`'s InReport holds
  // it until this returns. An exception ends the reader.
  virtual void DecodeInputReport(const TDevInThread& reader) = 0;
  // The reader ended without being asked to (device gone, hand-off failed).
  virtual void ReaderEndedByItself(const TDevInThread& reader) = 0;
};

// The reader thread of one run of the link: it reads the Remote's input reports and hands
// them to the UI thread one at a time (SyncDecode), blocking until the window has decoded
// each. It touches nothing of the window but through the hand-off, and its read handle alone.
//
// It never falls far behind the Remote. While a hand-off runs (a click pauses 50 ms, a
// launch longer) the Remote goes on reporting, every 10 ms with the motion sensor on, and
// the reports wait in the driver's buffer, which drops the newest once full. So before each
// hand-off the reader reads every report waiting there into a backlog of its own
// (ReportBacklog): of a run of reports that carry the same buttons only the newest is
// handed over; a report whose buttons differ from the one before is passed over only in a
// flood of changes, more than the backlog holds, and the newest report never is: the
// buttons after the last report are that report's, within a few hand-offs. Memory data,
// status reports and acknowledgements go over each on its own, in their place among the
// data reports.
class TDevInThread {
 public:
  // The wait slice: how long a read is waited for before the terminate flag is looked at
  // again, so a Stop is noticed within about this time while no report arrives.
  static constexpr std::chrono::milliseconds kWaitSlice{100};
  // Holds a whole input report of the Remote (22 bytes) with room to spare; no read asks for
  // more.
  static constexpr std::size_t kInReportBufferSize = 256;

  // UI thread. Starts reading at once with reads of `inputReportByteLength` bytes (the
  // device's input report length, report ID included, as the UI thread read it).
  TDevInThread(std::unique_ptr<platform::HidReader> Device, std::uint16_t inputReportByteLength,
               platform::UiThread& ui, ReaderEvents& owner);
  // UI thread: ends the thread as Terminate and WaitFor do, if that has not happened.
  ~TDevInThread();
  TDevInThread(const TDevInThread&) = delete;
  TDevInThread& operator=(const TDevInThread&) = delete;

  // Any thread: asks the thread to end and wakes its wait, so it ends at once when no
  // report is in hand.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }

  // UI thread: waits until the thread has ended, running any hand-off it waits for
  // meanwhile (so it is never left blocked in one), then joins it.
  void WaitFor();
  // Any thread: whether Execute has returned.
  bool Finished() const { return finished_.load(); }

  // UI thread, during a hand-off only: the report handed over, parsed on the reader thread.
  const remote::InputReport& InReport() const { return InReport_; }

 private:
  void Execute();
  // Reads and hands over until Terminate, or until the device is gone.
  void ReadAndHandOff();
  // Puts the oldest waiting report into InReport_ and hands it over.
  void HandOffOldest();
  // Hands InReport_ to the UI thread and waits until it is decoded.
  void HandOff();
  void SyncDecode();

  // Reader thread only, closed there; deviceMutex_ lets Terminate wake it meanwhile.
  std::unique_ptr<platform::HidReader> Device_;
  std::mutex deviceMutex_;
  const std::size_t readLength_;
  platform::UiThread& ui_;
  ReaderEvents& owner_;

  // The report being read, and those read but not handed over yet; reader thread only.
  std::array<std::uint8_t, kInReportBufferSize> readBuffer_{};
  ReportBacklog waiting_;
  // Written by the reader only before a hand-off, read by the UI thread only during it.
  remote::InputReport InReport_;

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;  // last: Execute starts once the rest is set up
};

}  // namespace wq::link
