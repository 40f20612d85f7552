#include "shell/MainWindow1.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "mapping/Handlers.h"
#include "platform/IniFile.h"
#include "platform/PrintableText.h"
#include "remote/Accelerometer.h"
#include "remote/OutputReports.h"
#include "remote/Status.h"
#include "settings/IrSettings.h"
#include "settings/MakerSite.h"
#include "settings/SteeringSettings.h"
#include "shell/TrayTexts.h"

namespace wq::shell {

TMainForm1::TMainForm1(MainFormServices services, MainView& view)
    : AssignmentControls(services.launchers), services_(std::move(services)), view_(view) {}

TMainForm1::~TMainForm1() = default;

void TMainForm1::FormCreate() {
  link::WiiFormHooks hooks;
  hooks.MessageBeep = [this] { view_.MessageBeep(); };
  hooks.ShowMessage = [this](const std::string& text) { view_.ShowMessage(text); };
  hooks.CloseMainForm = [this] { Close(); };
  hooks.DeviceListChanged = [this] { WiiForm1DeviceListChanged(); };
  ResumeTimer = services_.ui.CreateTimer();
  ResumeTimer->SetInterval(kResumeDelay);
  ResumeTimer->OnTimer = [this] { ResumeTimerTimer(); };
  // A link window that cannot be made (no HID layer) is raised below, but only once the
  // settings are read: a later save must write the user's choices, not the preset.
  std::exception_ptr noLinkWindow;
  try {
    WiiForm1_ = std::make_unique<link::TWiiForm1>(services_.ui, services_.makeHidController(), *this,
                                                   std::move(hooks));
  } catch (...) {
    noLinkWindow = std::current_exception();
  }
  LoadSettings(services_.settingsFile);
  const platform::TIniFile file(services_.settingsFile.string());
  const auto tellIgnored = [this](std::string_view section, const std::vector<std::string>& ignored) {
    for (const std::string& line : ignored) {
      std::fprintf(stderr, "WiiQuibo: %s: [%s] %s\n",
                   platform::PrintableText(services_.settingsFile.string(), std::string::npos).c_str(),
                   std::string(section).c_str(), line.c_str());
    }
  };
  const settings::SteeringSettings steering = settings::ReadSteeringSettings(file);
  tellIgnored(settings::kSteeringSection, steering.ignored);
  steering_ = mapping::MotionSteering(steering.parameters);
  const settings::IrSettings ir = settings::ReadIrSettings(file);
  tellIgnored(settings::kIrSection, ir.ignored);
  irPointer_ = mapping::IrPointer(ir.parameters);
  if (noLinkWindow) {
    std::rethrow_exception(noLinkWindow);
  }
}

void TMainForm1::FormClose() {
  SaveSettings(services_.settingsFile);
  if (WiiForm1_) {
    WiiForm1_->Button2Click();
  }
}

void TMainForm1::Close() {
  FormClose();
  view_.EndProgram();
}

void TMainForm1::EndSession() {
  try {
    SaveSettings(services_.settingsFile);
  } catch (...) {
    // The session is ending: nobody is left to read a message.
  }
  if (WiiForm1_) {
    WiiForm1_->Button2Click();
  }
  view_.EndProgram();
}

void TMainForm1::Button1Click() {
  if (!WiiForm1_) {
    // The link window could not be made at start-up (its error was shown then).
    view_.MessageBeep();
    view_.ShowMessage(std::string(link::TWiiForm1::kRemoteMissingMessage));
    return;
  }
  // Without a way to send input the link would run for nothing: say why and stay stopped.
  if (const std::string unavailable = services_.input.Unavailable(); !unavailable.empty()) {
    view_.MessageBeep();
    view_.ShowMessage(unavailable);
    return;
  }
  if (!StartLink(std::nullopt)) {
    return;  // the start has told the user, or is closing the program
  }
  remoteUnique_ = WiiForm1_->RemoteUnique();
  waiting_ = false;
  view_.SetTrayIconVisible(true);
  active_ = true;
  view_.MinimizeApplication();
  view_.HideWindow();
}

bool TMainForm1::StartLink(std::optional<std::string_view> unique) {
  steering_.Reset();
  irPointer_.Reset();
  pointedAt_.reset();
  barNotSeenShown_ = false;
  if (unique) {
    if (!WiiForm1_->StartRemote(*unique)) {
      return false;
    }
  } else {
    WiiForm1_->Button1Click();
    if (!WiiForm1_->Running()) {
      return false;
    }
  }
  WiiForm1_->SetLedPattern("1000");
  if (MotionSteeringOn() || IrPointerOn()) {
    // The Remote's own zero points; until they come the steering takes its rest by itself,
    // and the IR pointer reads the roll from the nominal ones.
    WiiForm1_->SendOutputReport(remote::CalibrationReadRequest());
  }
  if (IrPointerOn() && !WiiForm1_->SetCameraOn(irPointer_.Parameters().sensitivity)) {
    std::fprintf(stderr, "WiiQuibo: IR pointer: the kernel driver's IR camera and accelerometer devices of the "
                         "Remote cannot be opened and grabbed (they belong to the user through the udev rule "
                         "the package installs): the camera stays off\n");
  }
  if (MotionSensorOn()) {
    WiiForm1_->Timer0->SetEnabled(true);
  }
  batteryPercent_.reset();
  lowBatteryTold_ = false;
  ShowTrayStatus();
  return true;
}

void TMainForm1::ShowTrayStatus() {
  std::string status = BatteryLine(batteryPercent_);
  if (barNotSeenShown_) {
    status += "\n" + std::string(kBarNotSeen);
  }
  view_.SetTrayStatus(status);
}

void TMainForm1::WiiForm1DeviceListChanged() {
  // The change stopped the link. Unless the user asked for it to come back, it stays stopped
  // until the next activation; and a Remote that gives no address cannot be told from
  // another, so it is not waited for.
  if (!active_ || !Resume || remoteUnique_.empty()) {
    return;
  }
  if (!WiiForm1_->Lists(remoteUnique_)) {
    waiting_ = true;
    ResumeTimer->SetEnabled(false);
    view_.SetTrayStatus(std::string(kWaitingForRemote));
    return;
  }
  if (waiting_) {
    // It came back. Its driver sets it up first (its status, its memory, its input devices):
    // the link starts again a moment later.
    ResumeTimer->SetEnabled(false);
    ResumeTimer->SetEnabled(true);
  } else if (!StartLink(remoteUnique_)) {
    // Another device came or went, and the link goes on with the same Remote; one that
    // cannot be read right now is waited for.
    waiting_ = true;
    ResumeTimer->SetEnabled(true);
  }
}

void TMainForm1::ResumeTimerTimer() {
  ResumeTimer->SetEnabled(false);
  if (!active_ || !waiting_ || !Resume || !WiiForm1_->Lists(remoteUnique_)) {
    return;
  }
  if (StartLink(remoteUnique_)) {
    waiting_ = false;
  } else {
    ResumeTimer->SetEnabled(true);  // tried again a moment later
  }
}

void TMainForm1::R1Click() { Resume = !Resume; }

void TMainForm1::S1Click() {
  // A restore while the Remote is waited for ends the wait as it ends a running link.
  active_ = false;
  waiting_ = false;
  if (ResumeTimer) {
    ResumeTimer->SetEnabled(false);
  }
  view_.ShowWindow();
  view_.RestoreApplication();
  view_.SetTrayIconVisible(false);
  if (!WiiForm1_) {
    return;
  }
  if (MotionSensorOn()) {
    WiiForm1_->Timer0->SetEnabled(false);
    // Leaves the Remote reporting its buttons only.
    WiiForm1_->SetReportMode30();
  }
  WiiForm1_->Button2Click();
  steering_.Reset();
  irPointer_.Reset();
}

std::string TMainForm1::InformationAddress() const {
  return std::string(settings::MakerSiteBase()) + "/info.php?pf=w&sn=" + services_.executableName;
}

void TMainForm1::A1Click() {
  services_.launcher.Open(InformationAddress());
}

void TMainForm1::X1Click() { Close(); }

void TMainForm1::PickFileFor(platform::TEdit& edit) {
  if (std::optional<std::string> chosen = view_.PickFile(edit.Text())) {
    edit.SetText(std::move(*chosen));
  }
}

void TMainForm1::SpeedButton1Click() { PickFileFor(Edit1); }
void TMainForm1::SpeedButton2Click() { PickFileFor(Edit2); }
void TMainForm1::SpeedButton3Click() { PickFileFor(Edit3); }

void TMainForm1::Button2Click() { view_.ShowWiiForm(); }

mapping::MappingTargets TMainForm1::Targets() {
  return {*this, services_.input, services_.launcher};
}

void TMainForm1::HandleButtons(const link::DecodedState& decoded) {
  if (IrPointerOn()) {
    PointWithCamera(decoded);
    return;
  }
  // Reporting on change, the Remote sends a report only when its buttons change, so one that
  // repeats the buttons after a status report is no press: a held button would act once more
  // on every battery read. Reporting all the time, each report acts as it always does.
  if (decoded.RepeatsAfterStatus && !MotionSensorOn()) {
    return;
  }
  if (!MotionSteeringOn()) {
    mapping::HandleButtons(Targets(), decoded.Report.buttons, decoded.PreviousButtons,
                           {decoded.AccelX, decoded.AccelY, decoded.AccelDelivered});
    return;
  }
  const mapping::CursorStep step = steering_.OnReport(decoded.Report);
  for (const std::string& notice : steering_.TakeNotices()) {
    std::fprintf(stderr, "WiiQuibo: steering: %s\n", notice.c_str());
  }
  services_.input.MoveCursorBy(step.dx, step.dy);
  // Pressed where the pointer was aimed: after this report's move, which a press freezes.
  heldButtons_.Handle(Targets(), decoded.Report.buttons, decoded.PreviousButtons);
}

void TMainForm1::PointWithCamera(const link::DecodedState& decoded) {
  PlacePointer(irPointer_.OnReport(decoded.Report));
  // Pressed where the pointer was aimed: after this report's move.
  heldButtons_.Handle(Targets(), decoded.Report.buttons, decoded.PreviousButtons);
}

void TMainForm1::PlacePointer(std::optional<mapping::PointerPosition> position) {
  // Unmoved, the pointer is left where it is: a mouse beside the Remote moves it freely then.
  if (position && position != pointedAt_) {
    services_.input.MoveCursorToShare(position->x, position->y);
    pointedAt_ = position;
  }
  if (const bool notSeen = !irPointer_.BarSeen(); notSeen != barNotSeenShown_) {
    barNotSeenShown_ = notSeen;
    ShowTrayStatus();
  }
}

void TMainForm1::LinkStopped() { heldButtons_.ReleaseAll(services_.input); }

void TMainForm1::HandleMemoryData(const remote::InputReport& report) {
  if (!MotionSteeringOn() && !IrPointerOn()) {
    return;
  }
  if (const std::optional<remote::AccelCalibration> calibration = remote::CalibrationFromReadAnswer(report.bytes)) {
    steering_.SetCalibration(*calibration);
    irPointer_.SetCalibration(*calibration);
  }
}

void TMainForm1::HandleStatus(const remote::RemoteStatus& status) {
  batteryPercent_ = remote::BatteryPercent(status.battery);
  ShowTrayStatus();
  // The Remote sets the flag itself when its cells run low.
  if (status.BatteryLow() && !lowBatteryTold_) {
    lowBatteryTold_ = true;
    view_.ShowTrayBalloon(std::string(kLowBatteryTitle));
  }
}

void TMainForm1::HandleCrossKey(const link::DecodedState& decoded) {
  if (IrPointerOn()) {
    PlacePointer(irPointer_.Hold(std::chrono::steady_clock::now()));
  }
  mapping::HandleCrossKey(Targets(), decoded.Report.buttons);
}

int TMainForm1::ComboBoxItemIndex(int comboBox) const {
  const std::array<const platform::TComboBox*, 6> boxes{&ComboBox0, &ComboBox1, &ComboBox2,
                                                        &ComboBox3, &ComboBox4, &ComboBox5};
  if (comboBox < 0 || comboBox >= static_cast<int>(boxes.size())) {
    return -1;
  }
  return boxes[static_cast<std::size_t>(comboBox)]->ItemIndex();
}

std::string TMainForm1::EditText(int edit) const {
  switch (edit) {
    case 1:
      return Edit1.Text();
    case 2:
      return Edit2.Text();
    case 3:
      return Edit3.Text();
    default:
      return {};
  }
}

}  // namespace wq::shell
