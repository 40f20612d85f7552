// The program as built for users against the kernel's own Wii Remote driver (hid-wiimote),
// with uhid, evdev and joydev, in Debian's kernel: a virtual Remote on /dev/uhid stands
// where the Bluetooth host stands, the driver binds it, polls it and answers other programs'
// requests through it, and the program reads and writes it through hidraw beside the driver.
// Run inside the bench's virtual machine (tests/kernel/vm/run-in-vm.sh), as root.
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/UniqueFd.h"
#include "tests/kernel/ButtonScript.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeldRemoteReplay.h"

namespace wq::test {
namespace {

using platform::UniqueFd;
using platform::sim::RemoteKind;
using Texts = std::vector<std::string>;

// Every click and key press of the program ends with a pause of this length, so a button
// held for a time acts at most once per pause, and once more for the report in flight.
constexpr long long kPauseMs = 50;

// A held, B pressed as the last thing: everything the program did for A has reached the X
// server by the time B's click (or key) has.
constexpr const char* kReleaseAThenB = "0 30 00 00\n300 30 00 04\n150 30 00 00\n";

// With the settings of EveryButtonTest, each button's action and when it repeats.
enum class Repeats {
  PerReport,  // a key or click: once for every report that shows the button held
  OnTimer,    // the cross key: on the ticks of its timer while held
  Never,      // a launch: when the button becomes pressed only
};
struct ButtonRow {
  const char* button;
  std::uint16_t buttons;
  const char* action;  // the key or button the X server receives; for a launch, its marker
  Repeats repeats;
};
constexpr ButtonRow kEveryButton[] = {
    {"A", 0x0008, "Return", Repeats::PerReport},      {"B", 0x0004, "Escape", Repeats::PerReport},
    {"minus", 0x0010, "button 1", Repeats::PerReport}, {"plus", 0x1000, "button 3", Repeats::PerReport},
    {"up", 0x0800, "Up", Repeats::OnTimer},            {"down", 0x0400, "Down", Repeats::OnTimer},
    {"left", 0x0100, "Left", Repeats::OnTimer},        {"right", 0x0200, "Right", Repeats::OnTimer},
    {"home", 0x0080, "home", Repeats::Never},          {"one", 0x0002, "one", Repeats::Never},
    {"two", 0x0001, "two", Repeats::Never},
};
constexpr long long kEveryButtonHeldMs = 150;

// Each button of the Remote held 150 ms, 150 ms apart, then B once more: the end mark.
std::string EveryButtonScript(bool streaming) {
  ButtonScript script(streaming);
  script.Hold(kNoButton, kEveryButtonHeldMs);
  for (const ButtonRow& row : kEveryButton) {
    script.Hold(row.buttons, kEveryButtonHeldMs).Hold(kNoButton, kEveryButtonHeldMs);
  }
  return script.Hold(kNoButton, 2 * kEveryButtonHeldMs)
      .Hold(kButtonB, kEveryButtonHeldMs)
      .Hold(kNoButton, ButtonScript::kStreamPeriodMs)
      .Text();
}

// How much longer than the Remote held a button the program may see it held: the reports'
// way through uhid, the driver and hidraw to the program's reader takes longer for one report
// than for another on a busy host (a release 40 ms later than the press showed five actions
// for 140 ms of reports).
constexpr long long kDeliveryJitterMs = 100;

// The most actions a button held through `span` may give: one per pause from its press to
// its release as the program saw them, one for the report in hand at the release and one for
// the newest report of it still waiting then.
long long MostActions(const HeldSpan& span) { return (span.Ms() + kDeliveryJitterMs) / kPauseMs + 2; }

Settings WithMotionSensor(Settings settings, bool on) {
  settings.comboBoxes[0] = on ? 1 : 0;
  return settings;
}

// The events until `name` has been pressed and released after `after` was.
std::function<bool(const std::vector<ReceivedEvent>&)> EndsWith(const std::string& after, const std::string& name) {
  return [after, name](const std::vector<ReceivedEvent>& events) {
    bool seen = after.empty();
    for (const ReceivedEvent& event : events) {
      seen = seen || event.what == "press " + after;
      if (seen && event.what == "release " + name) {
        return true;
      }
    }
    return false;
  };
}

// Each press followed by its release before the same key or button is pressed again, and
// nothing left pressed: no press or release lost.
void ExpectBalanced(const std::vector<ReceivedEvent>& events) {
  std::set<std::string> down;
  for (const ReceivedEvent& event : events) {
    const bool press = event.what.rfind("press ", 0) == 0;
    const std::string what = event.what.substr(press ? 6 : 8);
    if (press) {
      EXPECT_TRUE(down.insert(what).second) << what << " pressed twice";
    } else {
      EXPECT_EQ(down.erase(what), 1u) << what << " released without a press";
    }
  }
  EXPECT_TRUE(down.empty()) << "left pressed: " << testing::PrintToString(down);
}

// The actions in order, a run of the same action as one: "Return", "button 1", ...
Texts ActionRuns(const std::vector<ReceivedEvent>& events) {
  Texts runs;
  for (const ReceivedEvent& event : events) {
    if (event.what.rfind("press ", 0) == 0 && (runs.empty() || runs.back() != event.what.substr(6))) {
      runs.push_back(event.what.substr(6));
    }
  }
  return runs;
}

// How many reports the Remote sent with exactly these buttons: data reports only, or any.
std::size_t ReportsWith(const std::vector<SentReport>& sent, std::uint16_t buttons, bool dataOnly) {
  std::size_t count = 0;
  for (const SentReport& report : sent) {
    if (ButtonsOf(report.bytes) == buttons && (!dataOnly || IsDataReport(report.bytes))) {
      ++count;
    }
  }
  return count;
}

bool Received(const std::vector<SentReport>& reports, const std::vector<std::uint8_t>& start, long long after = 0) {
  return std::any_of(reports.begin(), reports.end(), [&](const SentReport& report) {
    return report.ms >= after && report.bytes.size() >= start.size() &&
           std::equal(start.begin(), start.end(), report.bytes.begin());
  });
}

// Whether someone else holds the grab of an input node: a grab of our own is refused.
bool GrabbedByAnother(const std::filesystem::path& node) {
  UniqueFd fd(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    return false;
  }
  if (::ioctl(fd.Get(), EVIOCGRAB, 1) == 0) {
    ::ioctl(fd.Get(), EVIOCGRAB, 0);
    return false;
  }
  return errno == EBUSY;
}

// The input events waiting on a reader's node; none when it has nothing to read.
std::vector<input_event> Pending(const UniqueFd& reader) {
  std::vector<input_event> events;
  input_event event{};
  while (::read(reader.Get(), &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
    events.push_back(event);
  }
  return events;
}

bool HasKey(const std::vector<input_event>& events, unsigned short code) {
  return std::any_of(events.begin(), events.end(),
                     [code](const input_event& event) { return event.type == EV_KEY && event.code == code; });
}

class KernelBenchTest : public KernelTest {
 protected:
  // Plugs the Remote, starts the program with `settings` and activates it.
  void StartActive(const Settings& settings, RemoteKind kind = RemoteKind::Remote) {
    Write(SettingsFile(), settings.FileText());
    PlugRemote(kind);
    StartTrayHost();
    Start({});
    ClickActivation();
    WaitUntilActive();
  }

  void ExitThroughTheMenu() {
    ExitByMenu();
    EXPECT_EQ(WaitForEnd(), "exit 0");
  }
};

struct MotionCase {
  const char* name;
  bool motionSensor;
};

class EveryButtonTest : public KernelBenchTest, public testing::WithParamInterface<MotionCase> {};

TEST_P(EveryButtonTest, EachPressActsAsAssignedAndEachLauncherRunsOncePerPress) {
  // Every button with an action of its own: A Return, B Escape, minus a left click, plus a
  // right click, the cross key the arrow keys, HOME, 1 and 2 a marker each.
  Settings settings = WithMotionSensor(MouseStyle(), GetParam().motionSensor);
  settings.comboBoxes[1] = 1;
  settings.comboBoxes[2] = 1;
  settings.comboBoxes[3] = 0;
  settings.comboBoxes[4] = 0;
  settings.comboBoxes[5] = 1;
  settings.launchers = {MarkerLauncher("home"), MarkerLauncher("one"), MarkerLauncher("two")};
  StartActive(settings);

  Play(EveryButtonScript(GetParam().motionSensor));
  const std::vector<ReceivedEvent> events = TakeUntil(EndsWith("Right", "Escape"));
  EXPECT_EQ(ActionRuns(events),
            (Texts{"Return", "Escape", "button 1", "button 3", "Up", "Down", "Left", "Right", "Escape"}));
  ExpectBalanced(events);

  // With the motion sensor off the Remote reports a press once: one action. With it on,
  // every 10 ms, and a held key or click repeats once per pause while the reports come.
  const std::vector<SentReport> sent = SentReports();
  for (const ButtonRow& row : kEveryButton) {
    if (row.repeats != Repeats::PerReport || row.buttons == kButtonB) {
      continue;  // B is also the end mark
    }
    const auto count = static_cast<long long>(CountNamed(events, std::string("press ") + row.action));
    Figure(std::string("actions_of_") + row.button, count);
    Figure(std::string("reports_with_") + row.button, static_cast<long long>(ReportsWith(sent, row.buttons, false)));
    EXPECT_LE(count, GetParam().motionSensor ? MostActions(FirstHold(sent, row.buttons)) : 1) << row.button;
  }
  ExitThroughTheMenu();
  // A launch acts when its button becomes pressed, not again for the reports while it is
  // held. Counted after the exit, which leaves any late launch the time to show.
  for (const ButtonRow& row : kEveryButton) {
    if (row.repeats == Repeats::Never) {
      Figure(std::string("reports_with_") + row.button, static_cast<long long>(ReportsWith(sent, row.buttons, false)));
      Figure(std::string("launches_of_") + row.button, Launches(row.action));
      EXPECT_EQ(Launches(row.action), 1) << row.button << ": one launch per press";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bench, EveryButtonTest,
                         testing::Values(MotionCase{"MotionSensorOff", false}, MotionCase{"MotionSensorOn", true}),
                         [](const testing::TestParamInfo<MotionCase>& row) { return std::string(row.param.name); });

TEST_F(KernelBenchTest, TheDriversMotionPlusPollWhileAIsHeldAddsNoClick) {
  StartActive(MouseStyle());
  Play("0 30 00 08\n");
  const long long pressed = SentReports().back().ms;
  // The driver looks for a Motion Plus every ~4 s: write 0xA600F0, read 0xA600FA, each
  // answered with the buttons held.
  Require([&] { return Received(ReceivedReports(), {0x17, 0x04, 0xA6, 0x00, 0xFA}, pressed); },
          "the driver's Motion Plus poll while A is held");
  Play(kReleaseAThenB);
  const std::vector<ReceivedEvent> events = TakeUntil(EndsWith("", "button 3"));
  const std::vector<SentReport> sent = SentReports();

  Figure("clicks_of_one_press_across_the_poll", static_cast<long long>(CountNamed(events, "press button 1")));
  Figure("reports_with_A", static_cast<long long>(ReportsWith(sent, kButtonA, false)));
  EXPECT_EQ(Names(events), (Texts{"press button 1", "release button 1", "press button 3", "release button 3"}));
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, ABatteryReadWhileAIsHeldAddsNoClickOfItsOwn) {
  StartActive(MouseStyle());
  Play("0 30 00 08\n");
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 1", "release button 1"}));

  // What a desktop's power applet does, twice: the driver asks for a status report, and sets
  // the mode again after it, which the Remote answers with a data report carrying A.
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(Run({"sh", "-c", "cat /sys/class/power_supply/wiimote_battery_*/capacity"}), "78\n");
  }
  Play(kReleaseAThenB);
  const std::vector<ReceivedEvent> events = TakeUntil(EndsWith("", "button 3"));
  const std::vector<SentReport> sent = SentReports();

  const std::size_t statusWithA = static_cast<std::size_t>(std::count_if(
      sent.begin(), sent.end(), [](const SentReport& r) { return r.bytes[0] == 0x20 && ButtonsOf(r.bytes) == kButtonA; }));
  EXPECT_GE(statusWithA, 2u) << "the battery reads made status reports";
  Figure("data_reports_with_A", static_cast<long long>(ReportsWith(sent, kButtonA, true)));
  EXPECT_GE(ReportsWith(sent, kButtonA, true), 3u) << "the press, and a repeat after each status report";
  const std::size_t clicks = 1 + CountNamed(events, "press button 1");
  Figure("clicks_of_A_across_two_battery_reads", static_cast<long long>(clicks));
  EXPECT_EQ(clicks, 1u) << "one press, one click, however often the battery is read";
  ExpectBalanced(events);
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, AJoystickProgramOnTheAccelerometerLeavesTheLinkWorking) {
  StartActive(MouseStyle());
  // A game opens the joystick node where joydev made one, else the event node.
  std::optional<std::filesystem::path> node = DriverNode("Nintendo Wii Remote Accelerometer", "js");
  if (!node) {
    node = DriverNode("Nintendo Wii Remote Accelerometer", "event");
  }
  ASSERT_TRUE(node) << "the driver's accelerometer device";
  const long long opened = SentReports().back().ms;
  const UniqueFd joystick(::open(node->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(joystick) << node->string();
  // Opening it switches the accelerometer on: the driver selects mode 0x31.
  Require([&] { return Received(ReceivedReports(), {0x12, 0x00, 0x31}, opened); }, "the driver's mode 0x31");

  Play("0 31 00 08 82 82 9c\n150 31 00 00 82 82 9c\n300 31 00 04 82 82 9c\n150 31 00 00 82 82 9c\n");
  const std::vector<ReceivedEvent> events = TakeUntil(EndsWith("", "button 3"));
  EXPECT_EQ(Names(events), (Texts{"press button 1", "release button 1", "press button 3", "release button 3"}));
  // The motion sensor is off: reports with the accelerometer move nothing.
  EXPECT_EQ(recorder_.Pointer(), (platform::CursorPos{kRestX, kRestY}));
  ExitThroughTheMenu();
}

// The camera pointer leaves the camera's start-up and the reporting mode to the driver: it
// holds the driver's IR and accelerometer devices open and grabbed. Opened so, the driver
// switches the camera on (its two enables and its registers), chooses the mode with buttons,
// accelerometer and camera, and reports dots as the camera sees them; closed, it switches the
// camera off again.
TEST_F(KernelBenchTest, HoldingTheDriversSensorDevicesStartsTheCameraAndItsMode) {
  PlugRemote();
  const std::optional<std::filesystem::path> ir = DriverNode("Nintendo Wii Remote IR");
  const std::optional<std::filesystem::path> accel = DriverNode("Nintendo Wii Remote Accelerometer");
  ASSERT_TRUE(ir && accel) << "the driver's IR and accelerometer devices";
  const long long opened = ReceivedReports().empty() ? 0 : ReceivedReports().back().ms;
  long long beforeClose = 0;
  {
    UniqueFd irNode(::open(ir->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    UniqueFd accelNode(::open(accel->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(irNode && accelNode);
    EXPECT_EQ(::ioctl(irNode.Get(), EVIOCGRAB, 1), 0);
    EXPECT_EQ(::ioctl(accelNode.Get(), EVIOCGRAB, 1), 0);
    Require([&] { return Received(ReceivedReports(), {0x13, 0x06}, opened); }, "the camera's clock switched on");
    Require([&] { return Received(ReceivedReports(), {0x1a, 0x06}, opened); }, "the camera's logic switched on");
    // 16 04 B0 00 30: a write to the camera's control register.
    Require([&] { return Received(ReceivedReports(), {0x16, 0x04, 0xb0, 0x00, 0x30}, opened); },
            "the camera's registers written");
    Require([&] { return Received(ReceivedReports(), {0x12, 0x00, 0x37}, opened); },
            "the driver's mode 0x37: buttons, accelerometer, camera");
    // What the camera sees reaches the reports the driver has the Remote send.
    Play("0 ir 412 384 612 384\n");
    Require([&] {
      const std::vector<SentReport> sent = SentReports();
      return std::any_of(sent.begin(), sent.end(), [](const SentReport& report) {
        return report.bytes.size() >= 7 && report.bytes[0] == 0x37 && report.bytes[6] != 0xff;
      });
    }, "a report 0x37 with a dot");
    beforeClose = ReceivedReports().back().ms;
  }
  Require([&] { return Received(ReceivedReports(), {0x13, 0x00}, beforeClose); }, "the camera's clock switched off");
}

// The package's udev rule gives the user at the seat the driver's IR camera and accelerometer
// devices, and the IR pointer
// item against the real driver: the program holds those devices, the driver starts the
// camera and chooses its mode, the dots the camera sees place the pointer, a battery read
// (after which the driver sets its mode again) leaves the pointer following the dots, and the
// program's exit lets go of the devices, which switches the camera off.
TEST_F(KernelBenchTest, WithTheIrPointerTheDriverRunsTheCameraAndTheDotsPlaceThePointer) {
  Settings settings = MouseStyle();
  settings.comboBoxes[0] = 3;
  Write(SettingsFile(), settings.FileText());
  PlugRemote();
  const std::optional<std::filesystem::path> ir = DriverNode("Nintendo Wii Remote IR");
  const std::optional<std::filesystem::path> accel = DriverNode("Nintendo Wii Remote Accelerometer");
  ASSERT_TRUE(ir && accel) << "the driver's IR and accelerometer devices";
  // Debian's own rules give these devices to the seat already (as joysticks and
  // accelerometers); whether our lines match them shows in a copy of the rule whose lines add
  // a tag of their own instead of "uaccess".
  std::string rule = ReadBytes(WQ_UDEV_RULE);
  const std::string uaccess = "TAG+=\"uaccess\"";
  for (std::size_t at = 0; (at = rule.find(uaccess, at)) != std::string::npos;) {
    rule.replace(at, uaccess.size(), "TAG+=\"wq_rule\"");
  }
  std::filesystem::create_directories("/run/udev/rules.d");
  Write("/run/udev/rules.d/70-wiiquibo.rules", rule);
  for (const std::filesystem::path& node : {*ir, *accel}) {
    const std::string sys = "/sys/class/input/" + node.filename().string();
    EXPECT_THAT(Run({"sh", "-c", "udevadm test --action=add " + sys + " 2>/dev/null | grep '^TAGS=' || true"}),
                testing::HasSubstr(":wq_rule:"))
        << node;
  }
  std::filesystem::remove("/run/udev/rules.d/70-wiiquibo.rules");

  StartTrayHost();
  Start({});
  const long long beforeActivation = ReceivedReports().empty() ? 0 : ReceivedReports().back().ms;
  ClickActivation();
  WaitUntilActive();
  Require([&] { return Received(ReceivedReports(), {0x13, 0x06}, beforeActivation); }, "the camera's clock switched on");
  Require([&] { return Received(ReceivedReports(), {0x12, 0x00, 0x37}, beforeActivation); },
          "the driver's mode 0x37: buttons, accelerometer, camera");

  // The bar's midpoint 100 camera units left of the view's centre: the pointer 1.5 x 100/1024
  // of the screen right of its centre, a quarter of its height above it (the bar above).
  const auto expectPointerAt = [&](double shareX, const std::string& what) {
    const int x = static_cast<int>(std::lround(shareX * 1023.0));
    const int y = static_cast<int>(std::lround(0.25 * 767.0));
    platform::CursorPos at{};
    const bool placed = WaitUntil([&] {
      at = recorder_.Pointer();
      return std::abs(at.x - x) <= 2 && std::abs(at.y - y) <= 2;
    });
    EXPECT_TRUE(placed) << what << ": pointer at " << at.x << "," << at.y << ", expected " << x << "," << y;
  };
  Play("0 ir 312 384 512 384\n");
  expectPointerAt(0.5 + 1.5 * 100.0 / 1024.0, "pointing right of the centre");

  const long long beforeRead = ReceivedReports().back().ms;
  Run({"sh", "-c", "cat /sys/class/power_supply/wiimote_battery_*/capacity"});
  Require([&] { return Received(ReceivedReports(), {0x12, 0x00, 0x37}, beforeRead); },
          "the driver's mode set again after the battery read");
  Play("0 ir 512 384 712 384\n");
  expectPointerAt(0.5 - 1.5 * 100.0 / 1024.0, "pointing left of the centre after a battery read");

  const long long beforeExit = ReceivedReports().back().ms;
  ExitThroughTheMenu();
  Require([&] { return Received(ReceivedReports(), {0x13, 0x00}, beforeExit); }, "the camera's clock switched off");
}

// Steering by tilt asks the Remote for its calibration at activation, beside the driver's own
// memory reads; the answer comes back through hidraw. The Remote is rolled to the right before
// the link starts: had the answer been lost, that position would count as level and nothing
// would move.
TEST_F(KernelBenchTest, WithShakeCorrectionTheCalibrationPassesTheDriverAndARollToTheRightSteersRight) {
  Settings settings = MouseStyle();
  settings.comboBoxes[0] = 2;
  Write(SettingsFile(), settings.FileText());
  PlugRemote();
  // Rolled 50 degrees, in a hand: X about 0.77 g and Z about 0.64 g by the Remote's calibration.
  Play("0 31 00 00 98 82 90\n");
  StartPlaying(test::HeldRemoteReplay(0x98, 0x82, 0x90, 600));
  StartTrayHost();
  Start({});
  const long long beforeActivation = SentReports().back().ms;
  ClickActivation();
  WaitUntilActive();

  Require([&] { return Received(ReceivedReports(), {0x17, 0x00, 0x00, 0x00, 0x16, 0x00, 0x0a}, beforeActivation); },
          "the program's calibration read at the Remote");
  // Ten bytes from 0x0016, no error.
  Require([&] { return Received(SentReports(), {0x21, 0x00, 0x00, 0x90, 0x00, 0x16}, beforeActivation); },
          "the Remote's answer with the calibration");
  platform::CursorPos at{};
  const bool steered = WaitUntil([&] {
    at = recorder_.Pointer();
    return at.x - kRestX >= 100;
  });
  Figure("pixels_right", at.x - kRestX);
  Figure("pixels_down", at.y - kRestY);
  EXPECT_TRUE(steered) << "pointer at " << at.x << "," << at.y << ", from " << kRestX << "," << kRestY;
  EXPECT_EQ(at.y, kRestY) << "no pitch: no vertical move";
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, UnpluggedAndPluggedAgainWhileActiveItWorksOnceActivatedAgain) {
  StartActive(MouseStyle());
  Play("0 30 00 08\n150 30 00 00\n");
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 1", "release button 1"}));

  UnplugRemote();
  ReplugRemote();
  ASSERT_TRUE(program_->Running());
  RestoreByDoubleClick();
  ClickActivation();
  Require([&] { return Active() || BoxShown(); }, "an activation, or the missing-Remote message");
  ASSERT_FALSE(BoxShown()) << "the Remote plugged in again was not found";
  Play("0 30 00 04\n150 30 00 00\n");
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 3", "release button 3"}));
  // The new key device is held as the first was.
  EXPECT_TRUE(GrabbedByAnother(*DriverNode("Nintendo Wii Remote")));
  ExitThroughTheMenu();
}

// The program's grab of the driver's key device, probed a tenth of a second apart so that
// the probe itself rarely stands in the way of a retry.
void WaitUntilGrabbed(const std::filesystem::path& node) {
  for (int i = 0; i < 300 && !GrabbedByAnother(node); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(GrabbedByAnother(node)) << "the program does not hold " << node;
}

// With [LINK] Resume=1 the Remote that went away while active is waited for: another Remote
// (another address) is not taken, and the same one coming back starts the link again by
// itself, its key device held again, one press one action.
TEST_F(KernelBenchTest, WithResumeTheSameRemoteComingBackIsTakenAgainAndAnotherIsNot) {
  Settings settings = MouseStyle();
  settings.resume = true;
  StartActive(settings);
  Play("0 30 00 08\n150 30 00 00\n");
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 1", "release button 1"}));

  const auto ledReports = [this] {
    const std::vector<SentReport> received = ReceivedReports();
    return std::count_if(received.begin(), received.end(), [](const SentReport& r) {
      return r.bytes.size() >= 2 && r.bytes[0] == 0x11 && r.bytes[1] == 0x10;
    });
  };
  UnplugRemote();
  ReplugRemote("00:1f:32:b0:57:99");  // another Remote
  Play("0 30 00 04\n150 30 00 00\n");  // B on it: no link, no action
  UnplugRemote();
  const auto ledsBefore = ledReports();
  ReplugRemote();
  Require([&] { return ledReports() > ledsBefore; }, "the link started again on the Remote's return");
  ASSERT_TRUE(program_->Running());
  WaitUntilGrabbed(*DriverNode("Nintendo Wii Remote"));
  Play("0 30 00 08\n150 30 00 00\n");
  // Had the other Remote's B acted, its right click would come first.
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 1", "release button 1"}));
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, TheRemotePlusIsFound) {
  StartActive(MouseStyle(), RemoteKind::RemotePlus);
  // The driver found the Motion Plus built in: the model's answers are consistent.
  Require([&] { return DriverNode("Nintendo Wii Remote Motion Plus").has_value(); },
          "the driver's Motion Plus device");
  Play("0 30 00 08\n150 30 00 00\n");
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 1", "release button 1"}));
  EXPECT_TRUE(GrabbedByAnother(*DriverNode("Nintendo Wii Remote")));
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, AWiiUProControllerIsNeverTakenForARemote) {
  Write(SettingsFile(), MouseStyle().FileText());
  PlugRemote(RemoteKind::ProController);
  StartTrayHost();
  Start({});
  const std::size_t before = ReceivedReports().size();
  ClickActivation();
  Require([&] { return BoxShown() || Active(); }, "the missing-Remote message, or an activation");
  EXPECT_TRUE(BoxShown()) << "the Pro Controller was taken for a Remote";
  EXPECT_TRUE(desktop_.Viewable(mainWindow_));
  const std::vector<SentReport> received = ReceivedReports();
  EXPECT_FALSE(Received({received.begin() + static_cast<std::ptrdiff_t>(before), received.end()}, {0x11}))
      << "the program lit an LED of the Pro Controller";
  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
}

TEST_F(KernelBenchTest, ASecondReaderOfTheDriversKeyDeviceSeesNothingWhileTheLinkRuns) {
  StartActive(MouseStyle());
  const std::optional<std::filesystem::path> node = DriverNode("Nintendo Wii Remote");
  ASSERT_TRUE(node);
  const UniqueFd reader(::open(node->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader) << node->string();

  Play("0 30 00 08\n150 30 00 00\n300 30 00 04\n150 30 00 00\n");
  TakeUntil(EndsWith("", "button 3"));
  // The driver turned both presses into key events as it took the reports, before the
  // program clicked: none reached this reader.
  EXPECT_THAT(Pending(reader), testing::IsEmpty());

  // Once the program has ended, the same reader sees the driver's keys: it was not deaf.
  ExitThroughTheMenu();
  Play("0 30 00 08\n150 30 00 00\n");
  std::vector<input_event> seen;
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<input_event> more = Pending(reader);
    seen.insert(seen.end(), more.begin(), more.end());
    return HasKey(seen, BTN_A);
  })) << "the driver's BTN_A did not reach the second reader";
}

TEST_F(KernelBenchTest, AStartBeforeTheKeyDeviceCanBeGrabbedEndsUpHoldingIt) {
  // Without evdev the driver's key device has no node yet: what a Start sees in the moment
  // between the hidraw node and the driver's devices.
  const char* modules = std::getenv("WQ_KERNEL_MODULES");
  ASSERT_NE(modules, nullptr) << "run inside the bench's virtual machine";
  const std::string evdev = std::string(modules) + "/kernel/drivers/input/evdev.ko";
  // evdev comes back however the test ends.
  struct LoadedAgain {
    std::string module;
    ~LoadedAgain() {
      if (!std::filesystem::exists("/sys/module/evdev")) {
        const int status = std::system(("busybox insmod " + module).c_str());
        static_cast<void>(status);
      }
    }
  } loadedAgain{evdev};
  Run({"busybox", "rmmod", "evdev"});
  StartActive(MouseStyle());
  ASSERT_FALSE(DriverNode("Nintendo Wii Remote")) << "evdev is still loaded";

  Run({"busybox", "insmod", evdev});
  Require([&] { return DriverNode("Nintendo Wii Remote").has_value(); }, "the key device's node");
  const std::filesystem::path node = *DriverNode("Nintendo Wii Remote");
  WaitUntilGrabbed(node);
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, AGrabRefusedAtStartIsTakenOnceTheOtherLetsGo) {
  Write(SettingsFile(), MouseStyle().FileText());
  PlugRemote();
  const std::filesystem::path node = *DriverNode("Nintendo Wii Remote");
  {
    const UniqueFd other(::open(node.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::ioctl(other.Get(), EVIOCGRAB, 1), 0);
    StartTrayHost();
    Start({});
    ClickActivation();
    WaitUntilActive();
  }
  WaitUntilGrabbed(node);
  ExitThroughTheMenu();
}

TEST_F(KernelBenchTest, AHeldButtonActsNoLongerThanItIsHeldWithTheMotionSensorOn) {
  StartActive(WithMotionSensor(MouseStyle(), true));
  const std::size_t before = ReceivedReports().size();
  Require([&] { return ReceivedReports().size() >= before + 4; }, "the program toggling the reporting mode");

  // A held for one second, reported every 10 ms as with the toggle, and B as the end mark.
  Play(ButtonScript(true)
           .Hold(kNoButton, 100)
           .Hold(kButtonA, 1000)
           .Hold(kNoButton, 300)
           .Hold(kButtonB, 150)
           .Hold(kNoButton, ButtonScript::kStreamPeriodMs)
           .Text());
  const std::vector<ReceivedEvent> events = TakeUntil(EndsWith("", "button 3"));
  const std::vector<SentReport> sent = SentReports();
  const HeldSpan held = FirstHold(sent, kButtonA);

  const auto clicks = static_cast<long long>(CountNamed(events, "press button 1"));
  const auto late = static_cast<long long>(std::count_if(events.begin(), events.end(), [&](const ReceivedEvent& e) {
    return e.what == "press button 1" && static_cast<long long>(e.time) > held.releasedMs;
  }));
  long long last = 0;
  for (const ReceivedEvent& event : events) {
    if (event.what == "release button 1") {
      last = static_cast<long long>(event.time);
    }
  }
  Figure("reports_with_A", static_cast<long long>(ReportsWith(sent, kButtonA, false)));
  Figure("ms_A_held", held.Ms());
  Figure("clicks_while_A_held", clicks);
  Figure("clicks_after_release", late);
  Figure("last_click_ms_after_release", last - held.releasedMs);
  EXPECT_GE(clicks, 1);
  // Counted, not timed: every click takes a pause, so clicks that went on after the release
  // do not fit into the time A was held. (How late the last one came is a figure only: the X
  // server stamps an event when it gets to it, which on a busy machine can be a pause later.)
  EXPECT_LE(clicks, MostActions(held)) << "more clicks than pauses fit into the time A was held";
  ExpectBalanced(events);
  ExitThroughTheMenu();
}

// With BlueZ's user-space HID every output report of the program becomes an event in uhid's
// queue of 32 that bluetoothd reads; when it is full the kernel drops the report, and the
// write still succeeds. A host that reads one event every 100 ms against the motion sensor's
// mode toggle: what is dropped, and that the link goes on and its presses still act.
TEST_F(KernelBenchTest, AHostThatReadsOutputReportsSlowlyDropsSomeAndTheLinkGoesOn) {
  constexpr const char* kDropped = "Output queue is full";
  constexpr std::size_t kReadWhileMeasured = 50;
  Write(SettingsFile(), WithMotionSensor(MouseStyle(), true).FileText());
  PlugRemote(RemoteKind::Remote, std::chrono::milliseconds(100));
  StartTrayHost();
  Start({});
  const std::size_t droppedBefore = KernelLogLines(kDropped);
  const std::size_t readBefore = ReceivedReports().size();
  const auto started = std::chrono::steady_clock::now();
  ClickActivation();
  WaitUntilActive();
  Require([&] { return ReceivedReports().size() >= readBefore + kReadWhileMeasured; },
          "the slow host reading the program's reports");
  const auto measuredMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  const std::size_t read = ReceivedReports().size() - readBefore;
  const std::size_t dropped = KernelLogLines(kDropped) - droppedBefore;
  Figure("ms_measured", measuredMs);
  Figure("output_reports_read_by_the_host", static_cast<long long>(read));
  Figure("output_reports_dropped_by_the_kernel", static_cast<long long>(dropped));
  EXPECT_GT(dropped, 0u) << "the program's reports did not fill the host's queue: nothing measured";
  // The link cannot tell: every write succeeded. It stays on, and the Remote's input still
  // comes through (input reports do not pass that queue).
  EXPECT_TRUE(Active());
  EXPECT_FALSE(BoxShown());
  Play(ButtonScript(true).Hold(kButtonA, 100).Hold(kNoButton, 200).Text());
  const std::vector<ReceivedEvent> events = TakeUntil(EndsWith("", "button 1"));
  EXPECT_EQ(ActionRuns(events), Texts{"button 1"});
  ExitThroughTheMenu();
}

}  // namespace
}  // namespace wq::test
