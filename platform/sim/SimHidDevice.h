#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Hid.h"
#include "platform/ReportDescriptor.h"
#include "remote/IrDots.h"

namespace wq::platform::sim {

// What a simulated HID device shows before it is opened.
struct SimDeviceProfile {
  HidAttributes Attributes;
  std::string Path;  // the device node it stands for ("/dev/hidraw3")
  HidCaps Caps;
  // What its report descriptor declares, when it has one: writes are then checked as the
  // HID layer checks them, and a report goes out with its declared length only.
  std::optional<ReportLayout> Layout{};
  std::string ProductName{};
  std::string Unique{};
  // A driver beside the program that owns the reporting mode, as hid-wiimote does on Linux:
  // none, one whose sensor devices can be held, or one whose devices cannot be opened.
  enum class Driver { None, SensorsOpen, SensorsRefused };
  Driver ModeDriver = Driver::None;

  HidDeviceInfo Info() const { return {Attributes, Path, ProductName, Unique}; }
};

// A simulated HID device: the input reports it sends, the output reports written to it,
// whether it is plugged in, and faults a test can arrange. Every public member is safe to
// call from any thread; the device is shared by its controller, its checked-out handle and
// the readers opened on it.
//
// Like a hidraw node, each open read handle has an input buffer of its own that keeps up to
// 64 reports while nobody reads (later ones are dropped until there is room); a report sent
// while no read handle is open is lost. Unplugging makes every handle and reader opened
// before dead for good: outstanding reads complete with an error, new reads and writes fail.
class SimHidDevice : public std::enable_shared_from_this<SimHidDevice> {
 public:
  static constexpr std::size_t kInputBufferReports = 64;

  explicit SimHidDevice(SimDeviceProfile profile);
  virtual ~SimHidDevice();
  SimHidDevice(const SimHidDevice&) = delete;
  SimHidDevice& operator=(const SimHidDevice&) = delete;

  const SimDeviceProfile& Profile() const { return profile_; }

  // The device sends an input report (report ID first) to every open reader.
  void Deliver(std::vector<std::uint8_t> report);
  // What a script shows the device's IR camera from now on; a device without one ignores it.
  virtual void See(const remote::IrDots& dots);

  // Reserves the device: the handle through which the program uses it, or null while it is
  // checked out already or unplugged. Destroying the handle returns the device.
  std::unique_ptr<HidDevice> CheckOut();

  // Faults. RefuseReaders: OpenReader raises HidError naming the node and `cause` (empty
  // text: readers open again). SetReadsFail: reads fail at once, as for a device that went
  // away. FailNextRead: the next read to complete fails, and with it its reader for good.
  void RefuseReaders(std::string cause);
  void SetReadsFail(bool fail);
  void FailNextRead();

  // Whether the device keeps every write it takes for Writes(): the default, for tests. A
  // device that runs for hours (the simulated program's Remote, written to every 10 ms
  // with the motion sensor on) keeps none, or they would pile up in memory.
  void RecordWrites(bool record);

  // Notices for whoever drives the device (the simulated program's script, a benchmark's
  // clock), each called with no lock held: `readerOpened` after a reader is opened on it, on
  // the opening thread; `reportRead` after a read completes with a report, on the reader's
  // thread. Either may be empty.
  struct Notices {
    std::function<void()> readerOpened;
    std::function<void()> reportRead;
  };
  void SetNotices(Notices notices);

  // What happened to it.
  std::vector<std::vector<std::uint8_t>> Writes() const;  // since ClearWrites, as recorded
  void ClearWrites();
  bool Plugged() const;
  bool WriteHandleOpen() const;
  // Whether a handle holds the driver's sensor devices (HoldDriverSensors).
  bool DriverSensorsHeld() const;
  int OpenReaders() const;
  int DroppedReports() const;  // reports that reached no reader's buffer
  // Readers that have taken every report sent to them and wait for the next: a test that
  // plays the Remote's clock sends the next report once the program has caught up.
  int ReadersWaitingForAReport() const;

 protected:
  // Called after every write the device took, on the writing thread, with no lock held.
  virtual void Answer(std::span<const std::uint8_t> report);
  // Called for every delivered report before it reaches the readers, with no lock held.
  virtual void Observe(std::span<const std::uint8_t> report);

 private:
  friend class SimHidController;
  class Handle;
  class Reader;

  struct ReadChannel {
    std::uint64_t generation = 0;
    std::deque<std::vector<std::uint8_t>> reports;
    bool woken = false;  // Wake was called; the next wait ends at once
    bool waiting = false;  // its reader is blocked in a wait of some time
  };

  // Whether handles and readers opened in `generation` still reach the device. Lock held.
  bool Live(std::uint64_t generation) const { return plugged_ && generation == generation_; }
  // For the controller; whether the state changed.
  bool SetPlugged(bool plugged);

  const SimDeviceProfile profile_;

  mutable std::mutex mutex_;
  std::condition_variable readable_;
  bool plugged_ = true;
  std::uint64_t generation_ = 1;  // one more for each plug
  bool checkedOut_ = false;
  bool writeHandleOpen_ = false;
  bool driverSensorsHeld_ = false;
  std::vector<ReadChannel*> readers_;
  bool recordWrites_ = true;
  Notices notices_;
  std::vector<std::vector<std::uint8_t>> writes_;
  std::string readerRefusal_;
  bool readsFail_ = false;
  bool failNextRead_ = false;
  int droppedReports_ = 0;
};

}  // namespace wq::platform::sim
