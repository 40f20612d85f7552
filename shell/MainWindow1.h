#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/ReportHandlers.h"
#include "link/WiiWindow1.h"
#include "mapping/AssignmentView.h"
#include "mapping/Handlers.h"
#include "mapping/Injection.h"
#include "mapping/HeldButtons.h"
#include "mapping/IrPointer.h"
#include "mapping/MotionSteering.h"
#include "platform/Hid.h"
#include "platform/ShellLauncher.h"
#include "platform/Timer.h"
#include "platform/UiThread.h"
#include "settings/AssignmentControls.h"
#include "shell/MainView.h"

namespace wq::shell {

// What the main window works with, chosen once by the program.
struct MainFormServices {
  platform::UiThread& ui;
  // Called once, by FormCreate, for the link window's HID controller.
  std::function<std::unique_ptr<platform::HidController>()> makeHidController;
  mapping::Injection& input;
  platform::ShellLauncher& launcher;
  std::filesystem::path settingsFile;
  // The executable's file name without directory and extension, for the information page.
  std::string executableName;
  // What buttons 1 and 2 open until the user changes them; nothing unless given.
  settings::LauncherDefaults launchers{};
};

// The main window: the assignment controls (which are the settings), activation into the
// notification area and restore, the information page, the file pickers, and the two
// handlers the link hands its reports to. It reaches its window on screen only through
// MainView. UI thread only.
class TMainForm1 : public settings::AssignmentControls,
                   public link::ReportHandlers,
                   public mapping::AssignmentView {
 public:
  // The controls at their design-time values with the Mouse Style preset applied; no link
  // window yet (FormCreate makes it). `view` must outlive the form.
  TMainForm1(MainFormServices services, MainView& view);
  // The link must have been stopped already (shutdown does so after the event loop).
  ~TMainForm1() override;
  TMainForm1(const TMainForm1&) = delete;
  TMainForm1& operator=(const TMainForm1&) = delete;

  // Creation and close.
  void FormCreate();  // creates WiiForm1, then LoadSettings
  // Writes the settings, then stops the link. A failed write raises its error and stops
  // nothing.
  void FormClose();
  // Closes the main window: FormClose, then the program ends. A failed write abandons the
  // close: the error is raised and everything stays as it was.
  void Close();
  // The session ends or the process is asked to end: the settings are written if they can
  // be (nobody is left to see an error), the link is stopped, the program ends.
  void EndSession();

  // Handlers of the window and the tray menu.
  void Button1Click();  // activation
  void S1Click();       // restore
  void A1Click();       // information page
  void X1Click();       // exit
  void R1Click();       // the Remote coming back: on or off
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void Button2Click();  // shows WiiForm1

  // Starts the link again when the Remote comes back after it went away while active, if
  // Resume is on; made by FormCreate.
  std::unique_ptr<platform::Timer> ResumeTimer;
  static constexpr std::uint32_t kResumeDelay = 2000;
  // Whether the program is active (in the tray) and waits for its Remote to come back.
  bool Active() const { return active_; }
  bool WaitingForRemote() const { return waiting_; }

  // The link window; null before FormCreate.
  link::TWiiForm1* WiiForm1() const { return WiiForm1_.get(); }
  // The information page address.
  std::string InformationAddress() const;
  const std::filesystem::path& SettingsFile() const { return services_.settingsFile; }

  // link::ReportHandlers
  void HandleButtons(const link::DecodedState& decoded) override;
  void HandleCrossKey(const link::DecodedState& decoded) override;
  void HandleMemoryData(const remote::InputReport& report) override;
  void HandleStatus(const remote::RemoteStatus& status) override;
  void LinkStopped() override;

  // mapping::AssignmentView
  int ComboBoxItemIndex(int comboBox) const override;
  std::string EditText(int edit) const override;

 private:
  void PickFileFor(platform::TEdit& edit);
  // Either "on" item: the link switches the Remote's mode reports while active.
  bool MotionSensorOn() const {
    return ComboBox0.ItemIndex() == mapping::kMotionSensorOn || MotionSteeringOn();
  }
  bool MotionSteeringOn() const { return ComboBox0.ItemIndex() == mapping::kMotionSteering; }
  bool IrPointerOn() const { return ComboBox0.ItemIndex() == mapping::kIrPointer; }
  // The IR pointer's report: the pointer placed, the bar's absence told, the buttons held.
  void PointWithCamera(const link::DecodedState& decoded);
  // Puts the pointer at `position` when it moved, and tells when the bar is no longer seen,
  // or seen again.
  void PlacePointer(std::optional<mapping::PointerPosition> position);
  // The tool tip's status: the battery, and whether the IR pointer sees its bar.
  void ShowTrayStatus();
  mapping::MappingTargets Targets();
  // The activation's work on the link: start (on the Remote with `unique`, quietly, when one
  // is given), LED 1, the calibration read or the mode toggle as the motion sensor says, the
  // battery unknown again. Whether the link runs.
  bool StartLink(std::optional<std::string_view> unique);
  void WiiForm1DeviceListChanged();
  void ResumeTimerTimer();

  MainFormServices services_;
  MainView& view_;
  // Its parameters from the settings file, read by FormCreate; a new start for each link.
  mapping::MotionSteering steering_;
  // The IR pointer, its parameters from the settings file; a new start for each link. The
  // place it last put the pointer, and whether the tool tip says the bar is not seen.
  mapping::IrPointer irPointer_;
  std::optional<mapping::PointerPosition> pointedAt_;
  bool barNotSeenShown_ = false;
  // With the steering and the IR pointer, what the Remote's buttons hold pressed.
  mapping::HeldButtons heldButtons_;
  // The Remote's battery in this link, as the last status report gave it; none before the
  // first. The low-battery balloon comes once a link.
  std::optional<int> batteryPercent_;
  bool lowBatteryTold_ = false;
  // Activated and not restored since; the Remote of that activation (its address); the link
  // stopped because it went away, and waits for it.
  bool active_ = false;
  std::string remoteUnique_;
  bool waiting_ = false;
  // Created last, by FormCreate; destroyed first.
  std::unique_ptr<link::TWiiForm1> WiiForm1_;
};

}  // namespace wq::shell
