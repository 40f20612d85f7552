#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/DevInThread.h"
#include "link/InputReportDecoder.h"
#include "link/ReportHandlers.h"
#include "platform/Controls.h"
#include "platform/Hid.h"
#include "platform/Timer.h"
#include "platform/UiThread.h"
#include "remote/Identity.h"

namespace wq::link {

// What the link window asks of the program around it. All are called on the UI thread, each
// as the last thing its handler does.
struct WiiFormHooks {
  // The desktop's alert sound.
  std::function<void()> MessageBeep;
  // A modal message box with one OK button, captioned with the application title.
  std::function<void(const std::string& text)> ShowMessage;
  // Closes the main window, which writes the settings, stops the link and ends the program.
  std::function<void()> CloseMainForm;
  // The device list has been built anew after an arrival or removal of a HID device (the
  // link stopped before it).
  std::function<void()> DeviceListChanged;
};

// The link window: the HID device list and the lookup of the Remote, Start and Stop of the
// link with its reader thread and timers, decoding, and the output reports. It stays hidden;
// its controls are shown only by a diagnostic view. Every member is for the UI thread.
class TWiiForm1 : private ReaderEvents {
 public:
  static constexpr std::string_view kRemoteItemText = "Vendor=057E Product=0306";
  // The Wii Remote Plus (RVL-CNT-01-TR) speaks the same reports; it is looked for only when
  // no original Remote is listed.
  static constexpr std::string_view kRemotePlusItemText = "Vendor=057E Product=0330";
  static constexpr std::string_view kRemotePlusName = remote::kRemotePlusName;
  static constexpr std::string_view kRemoteMissingMessage =
      "Wiiリモコン(Nintendo RVL-CNT-01)がBluetoothデバイス登録されていません。";
  static constexpr std::size_t Edit0MaxLength = 4;  // what the user may type into Edit0
  static constexpr std::uint32_t kDefaultTimer2Interval = 100;
  static constexpr std::size_t kOutReportBufferSize = 65;
  static constexpr std::size_t kOutputReportSize = 64;  // the buffer of each output report

  // `HidCtl` posts its first device-change notice itself; the list is built when the event
  // loop runs it.
  TWiiForm1(platform::UiThread& ui, std::unique_ptr<platform::HidController> HidCtl,
            ReportHandlers& handlers, WiiFormHooks hooks);
  // Stops the link if it still runs (its owner should have done so, while the handlers that
  // a last hand-off reaches still exist).
  ~TWiiForm1() override;
  TWiiForm1(const TWiiForm1&) = delete;
  TWiiForm1& operator=(const TWiiForm1&) = delete;

  // Device list.
  void HidCtlDeviceChange();
  bool HidCtlEnumerate(const platform::HidDeviceInfo& HidDev, int Idx);
  void ListBox0Click();

  // Link control.
  void Button1Click();  // Start; afterwards Running() tells whether the link runs
  // Start on the Remote whose unique (its Bluetooth address) is `unique`, telling nobody when
  // it is not listed or cannot be read; whether the link runs now.
  bool StartRemote(std::string_view unique);
  // Whether a Remote with this unique is listed; the unique of the Remote the link runs on
  // (empty when it does not run, or the Remote gives none).
  bool Lists(std::string_view unique) const;
  std::string RemoteUnique() const;
  void Button2Click();  // Stop; nothing when the link is not running
  bool Running() const { return Running_; }
  void Timer1Timer();
  void Timer2Timer();
  void StatusTimerTimer();
  void Edit0Change();

  // Output reports.
  void SetReportMode31();
  void SetReportMode30();
  void SetLedPattern(std::string pattern);
  void Timer0Timer();
  // Sends `report` (report ID first, at most kOutputReportSize bytes), padded with zeros to
  // the device's output report length, as the reports above are sent.
  void SendOutputReport(std::span<const std::uint8_t> report);
  // Sends `reports` in order, each once the Remote has acknowledged the one before it (a
  // report that asks for no acknowledgement is followed at once) or, when no acknowledgement
  // comes, kSequenceStepTimeout after it: a Remote may drop a register write that comes
  // before it has taken the last. A new sequence replaces one under way; Stop ends it.
  void SendOutputSequence(std::vector<std::vector<std::uint8_t>> reports);
  // Whether reports of a sequence are still to be sent.
  bool SequencePending() const { return awaitedAcknowledgement_.has_value(); }
  static constexpr std::uint32_t kSequenceStepTimeout = 200;

  // The IR camera, for the pointer; only while the link runs. On: where the program owns the
  // Remote's reporting mode, the camera's start-up (basic format, `sensitivity`) and then
  // reports of buttons, accelerometer and dots all the time (0x37), as a sequence, the mode set
  // again after every status report as the Remote wants; where a driver owns the mode, the
  // driver's sensor devices are held, which makes it do the same. Whether the camera was asked
  // for (false when the link is stopped or the driver's devices cannot be held). Off: the
  // camera's shutdown and buttons only, on change (0x30); or the devices let go. Stop switches
  // it off.
  bool SetCameraOn(int sensitivity);
  void SetCameraOff();
  bool CameraOn() const { return camera_ != CameraBy::Nobody; }

  // Controls.
  platform::TListBox ListBox0;
  platform::TEdit InRepSizeEdit;
  platform::TEdit InRepCountEdit;
  platform::TEdit InRepSpeedEdit;
  platform::TEdit OutRepSizeEdit;
  platform::TEdit OutRepCountEdit;
  platform::TEdit OutRepSpeedEdit;
  platform::TEdit Edit0{"100"};
  const std::unique_ptr<platform::Timer> Timer0;  // mode toggle, 10 ms
  const std::unique_ptr<platform::Timer> Timer1;  // cross key, 10 ms; Tag holds the toggle
  const std::unique_ptr<platform::Timer> Timer2;  // counter write, Edit0 ms
  // Asks for a status report (the battery) kFirstStatusDelay after the start, then whenever
  // none came for kStatusInterval while the link runs; each status report handed over starts
  // its wait again.
  const std::unique_ptr<platform::Timer> StatusTimer;
  static constexpr std::uint32_t kFirstStatusDelay = 1000;
  static constexpr std::uint32_t kStatusInterval = 60000;
  // The wait of a sequence for the acknowledgement of its last report.
  const std::unique_ptr<platform::Timer> SequenceTimer;

  // State, for the main window and the diagnostic view.
  const DecodedState& Decoded() const { return decoded_; }
  std::uint16_t InReportSize() const { return InReportSize_; }
  std::uint16_t OutReportSize() const { return OutReportSize_; }
  std::uint32_t OutReportCounter() const { return OutReportCounter_; }
  std::span<const std::uint8_t> OutReportBuffer() const { return OutReportBuffer_; }
  const TDevInThread* ReaderThread() const { return ReaderThread_.get(); }
  // Whether the device list exists (from the first device change on), its length, and its
  // entry at `index` (null for an entry that no device could be checked out for).
  bool HasDeviceList() const { return DeviceList_.has_value(); }
  int DeviceCount() const;
  platform::HidDevice* DeviceAt(int index) const;

 private:
  // The hand-off: decodes the reader's report and passes it to HandleButtons.
  void DecodeInputReport(const TDevInThread& reader) override;
  void ReaderEndedByItself(const TDevInThread& reader) override;
  // ListBox0Click's work; false when it failed and the main window is closing.
  bool TakeReportSizes();
  // The device at ListBox0's selected item; null when nothing is selected or its entry holds
  // no device.
  platform::HidDevice* SelectedDevice() const;
  // Ends the reader thread and frees it, serving its hand-off meanwhile.
  void EndReaderThread();
  // Joins the readers stopped from within their own hand-off whose hand-off has returned.
  void JoinRetiredReaders();
  void RemoteMissing();
  void RestartStatusTimer();
  // The next report of the sequence, after an acknowledgement or the wait for one.
  void SendNextInSequence();
  void AcknowledgementArrived(std::span<const std::uint8_t> report);
  void EndSequence();
  // After a status report: the mode again, where the program runs the camera.
  void KeepCameraMode();
  // Selects the Remote's item in ListBox0; false, with the selection as it was, when no
  // Remote is listed.
  bool SelectRemote();
  bool SelectRemote(std::string_view unique);
  // The list entry of the Remote with this unique; -1 when none is listed.
  int IndexOfRemote(std::string_view unique) const;
  static bool IsRemote(const platform::HidDeviceInfo& device);
  // Button1Click's work; on the Remote with `unique` when one is given.
  void Start(std::optional<std::string_view> unique);

  platform::UiThread& ui_;
  ReportHandlers& handlers_;
  const WiiFormHooks hooks_;
  // Declared before the devices so that it outlives them.
  const std::unique_ptr<platform::HidController> HidCtl_;
  std::optional<std::vector<std::unique_ptr<platform::HidDevice>>> DeviceList_;

  std::uint16_t InReportSize_ = 0;
  std::uint16_t OutReportSize_ = 0;
  bool Running_ = false;
  std::array<std::uint8_t, kOutReportBufferSize> OutReportBuffer_{};
  std::uint32_t OutReportCounter_ = 0;
  DecodedState decoded_;
  // The reports of a sequence still to be sent, and the report ID whose acknowledgement
  // the next waits for.
  std::deque<std::vector<std::uint8_t>> sequence_;
  std::optional<std::uint8_t> awaitedAcknowledgement_;
  // Who switched the camera on.
  enum class CameraBy { Nobody, Program, Driver };
  CameraBy camera_ = CameraBy::Nobody;
  // A status report was handed over since the last data report.
  bool statusSinceData_ = false;
  // Last: ended before anything they reach through the hand-off goes away.
  std::unique_ptr<TDevInThread> ReaderThread_;
  // The reader whose hand-off runs now, if any.
  const TDevInThread* handOffReader_ = nullptr;
  // Readers stopped from within their own hand-off (HandleButtons called Stop): such a
  // reader waits for that very hand-off, so it is joined from the event loop after it.
  std::vector<std::unique_ptr<TDevInThread>> retiredReaders_;
  // Tells tasks posted to the event loop whether the window still exists.
  const std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace wq::link
