#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "remote/IrDots.h"
#include "settings/MakerSite.h"
#include "shell/TrayTexts.h"
#include "tests/shell/MainFormFixture.h"

namespace wq::shell::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(MainFormTest, StartUpAppliesThePresetThenTheSettingsFileAndListsDevicesOnlyInTheLoop) {
  EXPECT_EQ(form->WiiForm1(), nullptr) << "the link window comes with the creation event";
  EXPECT_EQ(form->ComboBox3.ItemIndex(), 1) << "Mouse Style preset at construction";

  WriteSettings("[SET1]\nC1_02=2\nC2_02=/usr/bin/xterm\n[SET2]\nC9_01=1\nC9_02=0\n");
  form->FormCreate();
  EXPECT_EQ(form->ComboBox2.ItemIndex(), 2) << "the stored index over the preset";
  EXPECT_EQ(form->ComboBox3.ItemIndex(), 1);
  EXPECT_EQ(form->Edit2.Text(), "/usr/bin/xterm");
  EXPECT_FALSE(Link().HasDeviceList()) << "no enumeration before the loop runs";
  ui.RunPending();
  EXPECT_EQ(Link().ListBox0.Items(), (Texts{"Vendor=046D Product=C077", "Vendor=057E Product=0306"}));
}

// Without a HID layer the link window cannot be made: the error goes up as the creation
// event's, but the settings are read all the same, so a later save keeps the user's choices;
// the window's buttons then say the Remote cannot be found instead of reaching for a link.
TEST_F(MainFormTest, WithoutALinkWindowTheSettingsAreStillReadAndTheButtonsSayWhy) {
  WriteSettings("[SET1]\nC1_02=2\nC1_03=3\nC2_02=/usr/bin/xterm\n[SET2]\nC9_01=1\nC9_02=0\n");
  form = std::make_unique<TMainForm1>(
      MainFormServices{ui, []() -> std::unique_ptr<platform::HidController> {
                         throw std::runtime_error("no HID layer");
                       },
                       input, launcher, settingsFile, "WiiQuibo_MK"},
      view);
  EXPECT_THROW(form->FormCreate(), std::runtime_error);
  EXPECT_EQ(form->WiiForm1(), nullptr);
  EXPECT_EQ(form->ComboBox2.ItemIndex(), 2);
  EXPECT_EQ(form->ComboBox3.ItemIndex(), 3);

  form->Button1Click();
  form->S1Click();
  EXPECT_EQ(view.calls, (Texts{"beep", "message " + std::string(link::TWiiForm1::kRemoteMissingMessage), "show",
                               "restore", "tray off"}));
  form->Close();
  EXPECT_NE(ReadFile(settingsFile).find("C1_02=2"), std::string::npos) << "the user's choice, not the preset's";
  EXPECT_NE(ReadFile(settingsFile).find("C2_02=/usr/bin/xterm"), std::string::npos);
  EXPECT_NE(ReadFile(settingsFile).find("C1_03=3"), std::string::npos);
}

struct ActivationCase {
  const char* name;
  int motionSensor;
  bool timer0;
};

class Activation : public MainFormTest, public testing::WithParamInterface<ActivationCase> {};

TEST_P(Activation, LightsLedOneThenHidesIntoTheTray) {
  StartUp();
  form->ComboBox0.SetItemIndex(GetParam().motionSensor);
  form->Button1Click();
  ASSERT_TRUE(Link().Running());
  EXPECT_EQ(Reports(), Texts{"11 10 00"});
  EXPECT_EQ(Link().Timer0->Enabled(), GetParam().timer0);
  EXPECT_EQ(view.calls, (Texts{"tray on", "minimize", "hide"}));
}

INSTANTIATE_TEST_SUITE_P(MotionSensor, Activation,
                         testing::Values(ActivationCase{"Off", 0, false}, ActivationCase{"On", 1, true},
                                         ActivationCase{"NothingSelected", -1, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A start that fails says why and leaves the Remote untouched: no LED report, no mode
// toggle, no tray icon, whatever the motion sensor setting.
struct FailedStartCase {
  const char* name;
  bool listed;              // the Remote is in the device list
  const char* readerError;  // why its node cannot be read; null: it can
  std::string message;
};

class FailedStart : public MainFormTest, public testing::WithParamInterface<FailedStartCase> {};

TEST_P(FailedStart, SaysWhyAndChangesNothingElse) {
  const FailedStartCase& row = GetParam();
  if (!row.listed) {
    devices = {mouse};
  }
  if (row.readerError != nullptr) {
    remote->RefuseReaders(row.readerError);
  }
  StartUp();
  form->ComboBox0.SetItemIndex(1);  // motion sensor on
  form->Button1Click();
  EXPECT_FALSE(Link().Running());
  EXPECT_EQ(view.calls, (Texts{"beep", "message " + row.message}));
  EXPECT_EQ(Reports(), Texts{});
  EXPECT_FALSE(Link().Timer0->Enabled());
  ui.AdvanceBy(std::chrono::milliseconds(50));
  EXPECT_EQ(Reports(), Texts{}) << "nothing later either";
}

INSTANTIATE_TEST_SUITE_P(
    Activation, FailedStart,
    testing::Values(FailedStartCase{"RemoteMissing", false, nullptr, "Wiiリモコン(Nintendo RVL-CNT-01)がBluetoothデバイス登録されていません。"},
                    FailedStartCase{"RemoteUnreadable", true, "Permission denied",
                                    "cannot open /dev/hidraw1 for reading: Permission denied"}),
    [](const auto& param) { return std::string(param.param.name); });

// As on a Wayland session whose /dev/uinput cannot be opened: the sink's message, once per
// click, and the link stays stopped with the Remote untouched.
TEST_F(MainFormTest, ActivationWithoutInputSaysWhyAndDoesNotStartTheLink) {
  StartUp();
  sink.unavailable = "/dev/uinput を使えません";
  form->Button1Click();
  form->Button1Click();
  EXPECT_FALSE(Link().Running());
  EXPECT_EQ(view.calls, (Texts{"beep", "message /dev/uinput を使えません", "beep",
                               "message /dev/uinput を使えません"}));
  EXPECT_TRUE(remote->Writes().empty());
  EXPECT_TRUE(sink.events.empty());

  sink.unavailable.clear();
  form->Button1Click();
  EXPECT_TRUE(Link().Running()) << "the check holds back nothing once input can be sent";
  EXPECT_EQ(Reports(), Texts{"11 10 00"});
}

// The icon comes last: without a notification area the link runs as activated, the LED lit
// and the motion sensor's mode toggle going.
class NoNotificationArea : public MainFormTest, public testing::WithParamInterface<ActivationCase> {};

TEST_P(NoNotificationArea, RaisesItsErrorAndLeavesTheWindowWithTheLinkRunning) {
  StartUp();
  form->ComboBox0.SetItemIndex(GetParam().motionSensor);
  view.trayAvailable = false;
  try {
    form->Button1Click();
    FAIL() << "the tray error must reach the error box";
  } catch (const ETrayIconError& error) {
    EXPECT_STREQ(error.what(), "Cannot Create System Shell Notification Icon");
  }
  EXPECT_TRUE(view.calls.empty()) << "neither minimised nor hidden";
  EXPECT_TRUE(Link().Running());
  EXPECT_EQ(Reports(), Texts{"11 10 00"});
  EXPECT_EQ(Link().Timer0->Enabled(), GetParam().timer0);
}

INSTANTIATE_TEST_SUITE_P(MotionSensor, NoNotificationArea,
                         testing::Values(ActivationCase{"Off", 0, false}, ActivationCase{"On", 1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainFormTest, RestoreWithTheMotionSensorOnSendsModeThirtyOnceThenStopsTheLink) {
  StartUp();
  form->ComboBox0.SetItemIndex(1);
  form->Button1Click();
  ui.AdvanceBy(std::chrono::milliseconds(20));  // Timer0 toggles the mode twice
  remote->ClearWrites();
  view.calls.clear();

  form->S1Click();
  EXPECT_EQ(view.calls, (Texts{"show", "restore", "tray off"}));
  EXPECT_EQ(Reports(), Texts{"12 00 30"});
  EXPECT_FALSE(Link().Running());
  EXPECT_FALSE(Link().Timer0->Enabled());
  ui.AdvanceBy(std::chrono::milliseconds(100));
  EXPECT_EQ(Reports(), Texts{"12 00 30"}) << "nothing more after the restore";
}

TEST_F(MainFormTest, RestoreWithTheMotionSensorOffSendsNothingAndStopsTheLink) {
  StartUp();
  form->Button1Click();
  remote->ClearWrites();
  form->S1Click();
  EXPECT_TRUE(remote->Writes().empty());
  EXPECT_FALSE(Link().Running());
  EXPECT_EQ(Link().ReaderThread(), nullptr);
}

TEST_F(MainFormTest, ReportsOfTheRemoteActAsTheControlsAssign) {
  StartUp();
  form->ComboBox2.SetItemIndex(1);  // A: 'Enter' key
  form->Button1Click();
  sink.events.clear();
  remote->Deliver({0x30, 0x00, 0x08});
  ASSERT_TRUE(ui.WaitForSynchronize(std::chrono::seconds(5)));
  ui.RunPending();
  EXPECT_EQ(sink.events, (Texts{"key 0D down", "key 0D up", "pause 50"}));
}

// The kernel's driver reads the battery on its own, and after each status report sets the
// mode again, which the Remote answers with the buttons it holds: with the motion sensor off
// that repeat is no press; with it on, every report acts as before.
TEST_F(MainFormTest, AHeldButtonActsNoMoreForTheRepeatAfterAStatusReportWhenReportingOnChange) {
  StartUp();
  form->ComboBox2.SetItemIndex(1);  // A: 'Enter' key
  for (const int motionSensor : {0, 1}) {
    form->ComboBox0.SetItemIndex(motionSensor);
    form->Button1Click();
    ASSERT_TRUE(Link().Running());
    sink.events.clear();
    for (const Bytes& report : {Bytes{0x30, 0x00, 0x08}, Bytes{0x20, 0x00, 0x08, 0x10, 0x00, 0x00, 0xC0},
                                Bytes{0x30, 0x00, 0x08}}) {
      remote->Deliver(report);
    }
    for (int handOff = 0; handOff < 3; ++handOff) {  // the status report is handed over alone
      ASSERT_TRUE(ui.WaitForSynchronize(std::chrono::seconds(5)));
      ui.RunPending();
    }
    const Texts enter = {"key 0D down", "key 0D up", "pause 50"};
    Texts expected = enter;
    if (motionSensor == 1) {
      expected.insert(expected.end(), enter.begin(), enter.end());
    }
    EXPECT_EQ(sink.events, expected) << "motion sensor " << motionSensor;
    form->S1Click();
  }
}

// The icon's tool tip tells the battery from the first status report on, and the Remote's own
// low-battery flag brings one balloon a link.
TEST_F(MainFormTest, TheTrayTellsTheBatteryAndWarnsOnceALinkWhenItRunsLow) {
  StartUp();
  const auto status = [this](std::uint8_t flags, std::uint8_t battery) {
    remote->Deliver({0x20, 0x00, 0x00, flags, 0x00, 0x00, battery});
    ASSERT_TRUE(ui.WaitForSynchronize(std::chrono::seconds(5)));
    ui.RunPending();
  };
  for (int link = 0; link < 2; ++link) {
    form->Button1Click();
    ASSERT_TRUE(Link().Running());
    EXPECT_EQ(view.trayStatus, "電池残量: 不明") << "before the first status report";
    status(0x10, 0xC8);
    EXPECT_EQ(view.trayStatus, "電池残量: 100%");
    status(0x11, 0x10);
    EXPECT_EQ(view.trayStatus, "電池残量: 6%");
    status(0x11, 0x0E);
    EXPECT_EQ(view.trayStatus, "電池残量: 5%");
    EXPECT_EQ(view.balloons, Texts(static_cast<std::size_t>(link + 1), "Wiiリモコンの電池が残りわずかです"))
        << "one balloon in link " << link;
    form->S1Click();
  }
}

// The Remote coming back by itself ([LINK] Resume=1): while active, the removal of its Remote
// leaves the program waiting, and the same Remote coming back starts the link again a moment
// later; other devices coming and going leave the link on the same Remote.
class ResumeTest : public MainFormTest {
 protected:
  void Activate(bool resume) {
    StartUp();
    form->Resume = resume;
    form->Button1Click();
    ASSERT_TRUE(Link().Running());
    remote->ClearWrites();
  }
  // A plug or unplug, and the device change it brings.
  void Change(const std::function<void()>& change) {
    change();
    ui.RunPending();
  }
  int LedReports() const {
    int leds = 0;
    for (const Bytes& write : remote->Writes()) {
      leds += write[0] == 0x11 ? 1 : 0;
    }
    return leds;
  }
};

TEST_F(ResumeTest, OffTheLinkStaysStoppedAsAfterEveryDeviceChange) {
  Activate(false);
  Change([&] { controller->Unplug(mouse); });
  EXPECT_FALSE(Link().Running());
  Change([&] { controller->Unplug(remote); });
  Change([&] { controller->Plug(remote); });
  ui.AdvanceBy(std::chrono::seconds(10));
  EXPECT_FALSE(Link().Running());
  EXPECT_FALSE(form->WaitingForRemote());
  EXPECT_EQ(view.trayStatus, "電池残量: 不明");
}

TEST_F(ResumeTest, AnotherDeviceComingOrGoingLeavesTheLinkOnTheSameRemote) {
  Activate(true);
  Change([&] { controller->Unplug(mouse); });
  EXPECT_TRUE(Link().Running());
  EXPECT_EQ(Link().RemoteUnique(), SimRemote::kAddress);
  EXPECT_EQ(LedReports(), 1) << "LED 1 lit again on the new link";
  Change([&] { controller->Plug(mouse); });
  EXPECT_TRUE(Link().Running());
  EXPECT_FALSE(form->WaitingForRemote());
}

TEST_F(ResumeTest, TheSameRemoteComingBackStartsTheLinkAgainAMomentLater) {
  Activate(true);
  form->ComboBox2.SetItemIndex(1);  // A: 'Enter' key
  Change([&] { controller->Unplug(remote); });
  EXPECT_FALSE(Link().Running());
  EXPECT_TRUE(form->WaitingForRemote());
  EXPECT_EQ(view.trayStatus, "Wiiリモコンを待っています");
  EXPECT_EQ(view.calls, (Texts{"tray on", "minimize", "hide"})) << "still active, in the tray";

  Change([&] { controller->Plug(remote); });
  ui.AdvanceBy(std::chrono::milliseconds(TMainForm1::kResumeDelay - 1));
  EXPECT_FALSE(Link().Running()) << "the driver sets the Remote up first";
  ui.AdvanceBy(std::chrono::milliseconds(1));
  ASSERT_TRUE(Link().Running());
  EXPECT_FALSE(form->WaitingForRemote());
  EXPECT_EQ(view.trayStatus, "電池残量: 不明");
  EXPECT_EQ(LedReports(), 1);

  sink.events.clear();
  remote->Deliver({0x30, 0x00, 0x08});
  ASSERT_TRUE(ui.WaitForSynchronize(std::chrono::seconds(5)));
  ui.RunPending();
  EXPECT_EQ(sink.events, (Texts{"key 0D down", "key 0D up", "pause 50"})) << "one press, one action";
}

TEST_F(ResumeTest, AnotherRemoteIsNotTakenAndARestoreEndsTheWait) {
  Activate(true);
  Change([&] { controller->Unplug(remote); });
  const auto other = std::make_shared<SimRemote>("/dev/hidraw5", true, "00:19:1d:77:00:02");
  Change([&] { controller->Plug(other); });
  ui.AdvanceBy(std::chrono::milliseconds(3 * TMainForm1::kResumeDelay));
  EXPECT_FALSE(Link().Running());
  EXPECT_TRUE(form->WaitingForRemote());

  // Turned off in the moment between its return and the start: it stays off.
  Change([&] { controller->Plug(remote); });
  form->R1Click();
  ui.AdvanceBy(std::chrono::milliseconds(3 * TMainForm1::kResumeDelay));
  EXPECT_FALSE(Link().Running());
  form->R1Click();
  Change([&] { controller->Unplug(remote); });

  form->S1Click();
  EXPECT_FALSE(form->WaitingForRemote());
  Change([&] { controller->Plug(remote); });
  ui.AdvanceBy(std::chrono::milliseconds(3 * TMainForm1::kResumeDelay));
  EXPECT_FALSE(Link().Running()) << "restored: nothing starts by itself";
}

TEST_F(ResumeTest, TheSettingIsReadAtStartKeptOnSaveAndWrittenOnlyOnceItWasOn) {
  StartUp();
  EXPECT_FALSE(form->Resume);
  form->Close();
  EXPECT_EQ(ReadFile(settingsFile).find("[LINK]"), std::string::npos) << "a file never told of it";

  WriteSettings("[LINK]\nresume=1\n");
  MakeForm();
  StartUp();
  EXPECT_TRUE(form->Resume);
  form->R1Click();
  EXPECT_FALSE(form->Resume);
  form->Close();
  EXPECT_NE(ReadFile(settingsFile).find("resume=0"), std::string::npos);
  form->R1Click();
  form->Close();
  EXPECT_NE(ReadFile(settingsFile).find("resume=1"), std::string::npos);
}

// The third motion sensor item: the link reads the Remote's calibration at its start, the
// tilt steers the cursor, the raw offsets move nothing.
class MotionSteering : public MainFormTest {
 protected:
  void Activate() {
    StartUp();
    form->ComboBox0.SetItemIndex(2);
    form->Button1Click();
    ASSERT_TRUE(Link().Running());
    sink.events.clear();
    sink.PlaceCursor(512, 384);
  }

  // Delivers `report` again and again, each once the one before has been handed over, until
  // `done` holds (true) or `count` reports have gone (false).
  bool DeliverUntil(const Bytes& report, int count, const std::function<bool()>& done) {
    for (int i = 0; i < count && !done(); ++i) {
      remote->Deliver(report);
      if (!ui.WaitForSynchronize(std::chrono::seconds(5))) {
        return false;
      }
      ui.RunPending();
    }
    return done();
  }

  bool CursorMoved() const {
    return std::any_of(sink.events.begin(), sink.events.end(),
                       [](const std::string& event) { return event.starts_with("cursor"); });
  }
};

TEST_F(MotionSteering, ActivationReadsTheCalibrationAndTogglesTheModes) {
  Activate();
  const std::vector<Bytes> writes = remote->Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0][0], 0x11);
  EXPECT_EQ(Bytes(writes[1].begin(), writes[1].begin() + 7), (Bytes{0x17, 0x00, 0x00, 0x00, 0x16, 0x00, 0x0A}));
  EXPECT_TRUE(Link().Timer0->Enabled());
  EXPECT_EQ(view.calls, (Texts{"tray on", "minimize", "hide"}));

  remote->ClearWrites();
  form->S1Click();
  EXPECT_EQ(Reports(), Texts{"12 00 30"});
  EXPECT_FALSE(Link().Timer0->Enabled());
}

TEST_F(MotionSteering, AFlatRemoteHoldsTheCursorWhereTheRawItemWouldMoveIt) {
  Activate();
  // Lying flat: X and Y at the calibration's zero g, Z one g above its own.
  const Bytes flat{0x31, 0x00, 0x00, 0x84, 0x82, 0x9A};
  EXPECT_FALSE(DeliverUntil(flat, 40, [this] { return CursorMoved(); })) << sink.events.front();
}

TEST_F(MotionSteering, ARemoteTiltedFromTheStartSteersByItsCalibration) {
  Activate();
  // Rolled 50 degrees to the right: X about 0.77 g, Z about 0.64 g. Were the calibration not
  // taken, the first quarter second's readings would be the rest, and nothing would move.
  // Held in a hand: X a count up and back every 50 ms, a report every 10 ms.
  bool steered = false;
  for (int i = 0; i < 500 && !steered; ++i) {
    const Bytes tilted{0x31, 0x00, 0x00, static_cast<std::uint8_t>(0x98 + (i / 5) % 2), 0x82, 0x90};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    steered = DeliverUntil(tilted, 1, [this] { return sink.Cursor().x > 512 + 20; });
  }
  ASSERT_TRUE(steered) << sink.events.size() << " events";
  EXPECT_EQ(sink.Cursor().y, 384) << "no pitch, no vertical move";
}

TEST_F(MotionSteering, AHeldButtonPressesOnceAndTheRestoreReleasesIt) {
  Activate();
  const Bytes flatWithA{0x31, 0x00, 0x08, 0x84, 0x82, 0x9A};
  auto clicks = [this] {
    return std::count_if(sink.events.begin(), sink.events.end(),
                         [](const std::string& event) { return event.starts_with("left"); });
  };
  // Thirty reports of A held: one press, no release, no repeat.
  for (int i = 0; i < 30; ++i) {
    remote->Deliver(flatWithA);
    ASSERT_TRUE(ui.WaitForSynchronize(std::chrono::seconds(5)));
    ui.RunPending();
  }
  EXPECT_EQ(clicks(), 1) << testing::PrintToString(sink.events);
  EXPECT_EQ(sink.events.back(), "left down at 512,384");
  // The link stops with A still held: the mouse button comes up.
  form->S1Click();
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(sink.events.back(), "left up at 512,384");
}

// The fourth motion item: the pointer goes where the Remote points at its sensor bar. The
// simulated Remote has no driver beside it, so the program runs the camera itself.
class IrPointing : public MainFormTest {
 protected:
  void Activate() {
    StartUp();
    form->ComboBox0.SetItemIndex(mapping::kIrPointer);
    form->Button1Click();
    ASSERT_TRUE(Link().Running());
    ASSERT_TRUE(ServeUntil([this] { return !Link().SequencePending(); })) << "the camera's start-up";
    sink.events.clear();
  }

  bool ServeUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline || !ui.WaitForSynchronize(std::chrono::seconds(5))) {
        return false;
      }
      ui.RunPending();
    }
    return true;
  }

  // The camera sees the bar's two ends at these x, level at y 384; the Remote reports it.
  static remote::IrDots Bar(std::uint16_t left, std::uint16_t right) {
    remote::IrDots dots;
    dots.inSlot[0] = remote::IrDot{left, 384, std::nullopt};
    dots.inSlot[1] = remote::IrDot{right, 384, std::nullopt};
    return dots;
  }

  // Reports what the camera sees every 10 ms until `done` holds, for at most `reports`.
  bool ReportUntil(int reports, const std::function<bool()>& done) {
    for (int i = 0; i < reports && !done(); ++i) {
      if (!ReportOnce()) {
        return false;
      }
    }
    return done();
  }
  bool ReportOnce() {
    remote->Deliver(remote->DataReport(0x37));
    if (!ui.WaitForSynchronize(std::chrono::seconds(5))) {
      return false;
    }
    ui.RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }
};

TEST_F(IrPointing, ActivationStartsTheCameraWithoutTheModeToggleAndRestoreSwitchesItOff) {
  Activate();
  EXPECT_EQ(remote->CameraFormat(), remote::IrFormat::Basic);
  EXPECT_EQ(remote->Mode(), 0x37);
  EXPECT_TRUE(remote->Continuous());
  EXPECT_FALSE(Link().Timer0->Enabled());
  remote->ClearWrites();
  form->S1Click();
  EXPECT_EQ(Reports(), (Texts{"13 00 00", "1a 00 00", "12 00 30"}));
  EXPECT_FALSE(remote->CameraFormat().has_value());
}

// Pointing at the bar's centre puts the pointer a quarter screen above the centre (the bar is
// above the screen); the bar further right in the picture is the Remote pointing further left.
// A held button presses once.
TEST_F(IrPointing, TheBarInViewPlacesThePointerAndAButtonPressesOnce) {
  Activate();
  remote->See(Bar(412, 612));
  ASSERT_TRUE(ReportUntil(50, [this] { return !sink.events.empty(); }));
  EXPECT_EQ(sink.events.front().rfind("place ", 0), 0u) << sink.events.front();
  EXPECT_NEAR(sink.Cursor().x, 512, 1);
  EXPECT_NEAR(sink.Cursor().y, 192, 1);

  remote->See(Bar(512, 712));
  EXPECT_TRUE(ReportUntil(100, [this] { return sink.Cursor().x < 512 - 100; })) << sink.Cursor().x;
  EXPECT_NEAR(sink.Cursor().y, 192, 1) << "level: no vertical move";

  sink.events.clear();
  remote->SetButtons(0x00, 0x08);  // A
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(ReportOnce());
  }
  const auto presses = std::count_if(sink.events.begin(), sink.events.end(),
                                     [](const std::string& event) { return event.starts_with("left down"); });
  EXPECT_EQ(presses, 1) << testing::PrintToString(sink.events);
}

// With nothing in view for a second the tool tip says so under the battery; the bar back in
// view takes the line away. The pointer stays where it was meanwhile.
TEST_F(IrPointing, TheToolTipSaysWhenTheBarIsNotSeen) {
  Activate();
  remote->See(Bar(412, 612));
  ASSERT_TRUE(ReportUntil(50, [this] { return !sink.events.empty(); }));
  const std::string battery = view.trayStatus;
  EXPECT_EQ(battery.find(kBarNotSeen), std::string::npos);
  const platform::CursorPos aimed = sink.Cursor();

  remote->See(remote::IrDots{});
  ASSERT_TRUE(ReportUntil(300, [this] { return view.trayStatus.find(kBarNotSeen) != std::string::npos; }))
      << view.trayStatus;
  EXPECT_EQ(view.trayStatus, battery + "\n" + std::string(kBarNotSeen));
  EXPECT_EQ(sink.Cursor().x, aimed.x);
  EXPECT_EQ(sink.Cursor().y, aimed.y);

  remote->See(Bar(412, 612));
  ASSERT_TRUE(ReportUntil(50, [this] { return view.trayStatus.find(kBarNotSeen) == std::string::npos; }));
  EXPECT_EQ(view.trayStatus, battery);
}

TEST_F(MainFormTest, InformationPageEndsInTheExecutableName) {
  form->A1Click();
  EXPECT_EQ(sink.events,
            Texts{"launch " + std::string(settings::MakerSiteBase()) + "/info.php?pf=w&sn=WiiQuibo_MK"});
}

struct PickerCase {
  void (TMainForm1::*click)();
  platform::TEdit TMainForm1::*edit;
};

TEST_F(MainFormTest, FilePickersStartFromTheEditAndFillItOnlyWhenConfirmed) {
  const PickerCase cases[] = {{&TMainForm1::SpeedButton1Click, &TMainForm1::Edit1},
                              {&TMainForm1::SpeedButton2Click, &TMainForm1::Edit2},
                              {&TMainForm1::SpeedButton3Click, &TMainForm1::Edit3}};
  for (const PickerCase& c : cases) {
    platform::TEdit& edit = (*form).*c.edit;
    const std::string before = edit.Text();
    view.calls.clear();
    view.pickResult.reset();
    ((*form).*c.click)();
    EXPECT_EQ(view.calls, Texts{"pick [" + before + "]"});
    EXPECT_EQ(edit.Text(), before) << "cancelled";
    view.pickResult = "/opt/tools/run me";
    ((*form).*c.click)();
    EXPECT_EQ(edit.Text(), "/opt/tools/run me");
  }
}

TEST_F(MainFormTest, CloseWritesTheSettingsThenStopsTheLinkAndEndsTheProgram) {
  StartUp();
  form->Button1Click();
  view.calls.clear();
  form->X1Click();
  EXPECT_FALSE(Link().Running());
  EXPECT_EQ(view.calls, Texts{"end"});
  std::string expected;
  for (const std::string& line :
       {std::string("[SET1]"), std::string("C1_00=0"), std::string("C1_01=0"), std::string("C1_02=0"),
        std::string("C1_03=1"), std::string("C1_04=1"), std::string("C1_05=0"),
        "C2_01=" + std::string(settings::MakerSiteBase()), "C2_02=" + form->Edit2.Text(),
        "C2_03=" + form->Edit3.Text(), std::string("[SET2]"), std::string("C9_01=1"), std::string("C9_02=0")}) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(ReadFile(settingsFile), expected) << "the eleven keys in table order";
}

TEST_F(MainFormTest, FailedSaveAbandonsTheCloseAndKeepsTheLinkRunning) {
  StartUp();
  form->Button1Click();
  view.calls.clear();
  std::filesystem::create_directory(settingsFile);  // a folder where the file should be
  EXPECT_THROW(form->X1Click(), std::exception);
  EXPECT_TRUE(Link().Running());
  EXPECT_TRUE(view.calls.empty()) << "the program goes on";
}

TEST_F(MainFormTest, EndOfSessionStopsTheLinkAndEndsEvenWhenTheSaveFails) {
  StartUp();
  form->Button1Click();
  std::filesystem::create_directory(settingsFile);
  form->EndSession();
  EXPECT_FALSE(Link().Running());
  EXPECT_EQ(view.calls.back(), "end");
}

TEST_F(MainFormTest, HiddenWiiFormButtonShowsTheLinkWindow) {
  form->Button2Click();
  EXPECT_EQ(view.calls, Texts{"show WiiForm1"});
}

}  // namespace
}  // namespace wq::shell::test
