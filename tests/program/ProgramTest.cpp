// The whole program as a user drives it: WiiQuibo_MK-sim on a private X server with a tray
// host, the Remote playing a replay script, the output reports it logs, the settings file it
// keeps, and a separate X client recording what reaches the desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/program/ProgramFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeldRemoteReplay.h"

namespace wq::test {
namespace {

using ::testing::HasSubstr;
using Texts = std::vector<std::string>;

const std::string kLed = Report({0x11, 0x10});             // LED 1 on
const std::string kMode31 = Report({0x12, 0x00, 0x31});    // buttons and accelerometer
const std::string kMode30 = Report({0x12, 0x00, 0x30});    // buttons only

// A, B, minus and plus, each pressed and released, as soon as the link starts.
constexpr const char* kFourButtons =
    "# A, B, minus and plus, one after the other\n"
    "0 30 00 08\n"
    "0 30 00 00\n"
    "0 30 00 04\n"
    "0 30 00 00\n"
    "0 30 00 10\n"
    "0 30 00 00\n"
    "0 30 10 00\n"
    "0 30 00 00\n";

// The name of a table row, for the case's name.
template <typename Row>
std::string CaseName(const ::testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

// Activations and restores with the motion sensor on. Each activation: the LED report, then
// the mode toggled while active, then the restore's single mode 0x30. The toggle goes on
// from where the previous activation left it, so the toggles of all activations together
// run 0x31, 0x30, 0x31, ...; a restore that sent no mode 0x30, or more than one, or left
// the toggle running, breaks that run.
void ExpectTogglesAndOneMode30PerRestore(const Texts& reports, std::size_t activations) {
  std::vector<Texts> runs;
  for (const std::string& report : reports) {
    if (report == kLed) {
      runs.emplace_back();
    } else {
      ASSERT_FALSE(runs.empty()) << "a report before the first LED report: " << report;
      runs.back().push_back(report);
    }
  }
  ASSERT_EQ(runs.size(), activations) << "LED reports";
  Texts toggles;
  for (const Texts& run : runs) {
    ASSERT_GE(run.size(), 3u) << "two toggles, then the restore";
    EXPECT_EQ(run.back(), kMode30) << "the restore's report";
    toggles.insert(toggles.end(), run.begin(), run.end() - 1);
  }
  std::string all;
  for (const std::string& report : reports) {
    all += report + "; ";
  }
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    EXPECT_EQ(toggles[i], i % 2 == 0 ? kMode31 : kMode30) << "toggle " << i << " of " << all;
  }
}

TEST_F(ProgramTest, ActivationWithTheMotionSensorOffSendsTheLedReportAndHidesIntoTheTray) {
  StartTrayHost();
  // Two right clicks (B in Mouse Style) 300 ms apart: by the second the link has run long
  // enough to try its periodic counter writes (report 0x00, every 100 ms), which the Remote
  // refuses, so they must not show in the log.
  StartWithReplay("0 30 00 04\n0 30 00 00\n300 30 00 04\n0 30 00 00\n");
  ClickActivation();
  WaitUntilActive();

  const Window icon = *desktop_.EmbeddedWindowOf(Pid());
  EXPECT_THAT(desktop_.ClassOf(desktop_.TopLevelOf(icon)), HasSubstr("trayer"));
  const std::vector<ReceivedEvent> events = recorder_.Take(4, kStateBound);
  EXPECT_EQ(Names(events), (Texts{"press button 3", "release button 3", "press button 3", "release button 3"}));

  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
  // Nothing but the LED report, before, while or after the link ran.
  EXPECT_EQ(LoggedReports(), Texts{kLed});
  // An X11 session: the clicks above went through XTest, as start-up said.
  EXPECT_THAT(ErrorOutput(), HasSubstr("WiiQuibo: input through XTest (X11 session)\n"));
}

TEST_F(ProgramTest, ActivationWithTheMotionSensorOnTogglesTheReportingMode) {
  Write(SettingsFile(), WithMotionSensor(MouseStyle()).FileText());
  StartTrayHost();
  StartWithReplay("");
  ClickActivation();
  WaitUntilActive();

  Require([&] { return LoggedReports().size() >= 7; }, "six mode reports after the LED report");
  const Texts reports = LoggedReports();
  EXPECT_EQ(reports.front(), kLed);
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i], i % 2 == 1 ? kMode31 : kMode30) << "report " << i;
  }
}

TEST_F(ProgramTest, WithTheMotionSensorOnTheRemoteTiltSteersThePointer) {
  Write(SettingsFile(), WithMotionSensor(MouseStyle()).FileText());
  StartTrayHost();
  // Tilted: X 4 and Y 8 above the centre 0x82; then lying flat again.
  StartWithReplay("0 31 00 00 86 8a 9c\n100 31 00 00 82 82 9c\n");
  ClickActivation();
  WaitUntilActive();

  // Each report with the tilt moves the pointer by (4, 8); the Remote repeats its state in
  // every answer to a mode change, so the number of steps is not fixed.
  platform::CursorPos at{};
  const bool steered = WaitUntil([&] {
    at = recorder_.Pointer();
    const int dx = at.x - kRestX;
    const int dy = at.y - kRestY;
    return dx >= 4 && dx % 4 == 0 && dy == 2 * dx;
  });
  EXPECT_TRUE(steered) << "pointer at " << at.x << "," << at.y << ", from " << kRestX << "," << kRestY;
}

// The third item: the program reads the Remote's calibration, and a Remote held rolled to
// the right steers the pointer to the right at a speed of its own, not by its raw offsets.
TEST_F(ProgramTest, WithShakeCorrectionTheRemoteRolledToTheRightSteersThePointerRight) {
  Settings settings = MouseStyle();
  settings.comboBoxes[0] = 2;
  Write(SettingsFile(), settings.FileText());
  StartTrayHost();
  // Rolled 50 degrees, in a hand: X about 0.77 g and Z about 0.64 g by the Remote's calibration.
  StartWithReplay(test::HeldRemoteReplay(0x98, 0x82, 0x90));
  ClickActivation();
  WaitUntilActive();

  Require([&] { return LoggedReports().size() >= 2; }, "the calibration read after the LED report");
  EXPECT_EQ(LoggedReports()[1], Report({0x17, 0x00, 0x00, 0x00, 0x16, 0x00, 0x0a}));
  ExpectSteeredRight(100);
}

// The calibration is the Remote's own, whatever it says: this one puts X's zero g at 0x70, so
// a Remote reading X 0x84 and Z 0x90 is rolled 50 degrees to the right by it (0.77 g and
// 0.62 g, one g in all). By the usual calibration the same readings make 0.62 g, which does
// not fit a Remote at rest: set aside, the rest would be level and nothing would move.
TEST_F(ProgramTest, WithShakeCorrectionTheRemotesOwnCalibrationDecidesWhereLevelIs) {
  Settings settings = MouseStyle();
  settings.comboBoxes[0] = 2;
  Write(SettingsFile(), settings.FileText());
  StartTrayHost();
  StartWithReplay("0 memory 0016 70 82 80 00 8a 9c 9a 00 40 c7\n" + test::HeldRemoteReplay(0x84, 0x82, 0x90));
  ClickActivation();
  WaitUntilActive();

  ExpectSteeredRight(100);
}

// The fourth item: the program starts the simulated Remote's camera itself (no driver sits
// beside it), and the pointer goes where the Remote points: the bar's midpoint 100 camera
// units left of the view's centre is the Remote pointing right of it, 1.5 (the gain) times
// 100/1024 of the screen's width; a bar above the screen puts the level aim a quarter of the
// height above the centre.
TEST_F(ProgramTest, WithTheIrPointerTheDotsTheCameraSeesPlaceThePointer) {
  Settings settings = MouseStyle();
  settings.comboBoxes[0] = 3;
  Write(SettingsFile(), settings.FileText());
  StartTrayHost();
  StartWithReplay("0 ir 312 384 512 384\n");
  ClickActivation();
  WaitUntilActive();

  Require([&] {
    const Texts reports = LoggedReports();
    return std::find(reports.begin(), reports.end(), Report({0x12, 0x04, 0x37})) != reports.end();
  }, "the camera's start-up, then mode 0x37 all the time");
  const Texts reports = LoggedReports();
  EXPECT_NE(std::find(reports.begin(), reports.end(), Report({0x13, 0x06})), reports.end());
  EXPECT_NE(std::find(reports.begin(), reports.end(), Report({0x1a, 0x06})), reports.end());
  const int expectedX = static_cast<int>(std::lround((0.5 + 1.5 * 100.0 / 1024.0) * 1023.0));
  const int expectedY = static_cast<int>(std::lround(0.25 * 767.0));
  platform::CursorPos at{};
  const bool placed = WaitUntil([&] {
    at = recorder_.Pointer();
    return std::abs(at.x - expectedX) <= 2 && std::abs(at.y - expectedY) <= 2;
  });
  EXPECT_TRUE(placed) << "pointer at " << at.x << "," << at.y << ", expected " << expectedX << "," << expectedY;
}

enum class RestoreBy { DoubleClick, Menu };

struct RestoreCase {
  const char* name;
  RestoreBy how;
  bool motionSensor;
};

class RestoreTest : public ProgramTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, ShowsTheWindowTakesTheIconAwayAndSendsMode30OnlyWithTheMotionSensor) {
  const RestoreCase& row = GetParam();
  const Settings settings = row.motionSensor ? WithMotionSensor(MouseStyle()) : MouseStyle();
  Write(SettingsFile(), settings.FileText());
  StartTrayHost();
  StartWithReplay("");

  // Twice: a restored program activates again.
  for (int activation = 0; activation < 2; ++activation) {
    const std::size_t before = LoggedReports().size();
    ClickActivation();
    WaitUntilActive();
    if (row.motionSensor) {
      Require([&] { return LoggedReports().size() >= before + 3; }, "the LED report and two toggles");
    }
    if (row.how == RestoreBy::DoubleClick) {
      RestoreByDoubleClick();
    } else {
      RestoreByMenu();
    }
  }

  // Ending now writes the log whole: whatever the restore left running would show in it.
  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
  if (row.motionSensor) {
    ExpectTogglesAndOneMode30PerRestore(LoggedReports(), 2);
  } else {
    EXPECT_EQ(LoggedReports(), (Texts{kLed, kLed}));
  }
  EXPECT_EQ(SavedSettings(), settings.FileText());
}

INSTANTIATE_TEST_SUITE_P(Program, RestoreTest,
                         ::testing::Values(RestoreCase{"DoubleClick", RestoreBy::DoubleClick, false},
                                           RestoreCase{"DoubleClickMotionSensorOn", RestoreBy::DoubleClick, true},
                                           RestoreCase{"Menu", RestoreBy::Menu, false},
                                           RestoreCase{"MenuMotionSensorOn", RestoreBy::Menu, true}),
                         CaseName<RestoreCase>);

struct PressCase {
  const char* name;
  std::optional<Settings> fileAtStart;  // none: the program starts with the Mouse Style preset
  Texts events;                         // what A, B, minus and plus do on the desktop
  Settings saved;
};

PressCase FileOverPreset() {
  Settings file = MouseStyle();
  file.comboBoxes = {0, 0, 2, 2, 2, 1};  // Space, Left, Right, Escape
  file.launchers = {"https://example.org/remote", "gimp", "xterm -e top"};
  return {"SettingsFileOverThePreset",
          file,
          {"press space", "release space", "press Escape", "release Escape", "press Left", "release Left",
           "press Right", "release Right"},
          file};
}

PressCase KeyboardStyleOverTheFilesChoices() {
  // Reading "Keyboard Style" applies its preset over the choices read before it.
  Settings file = KeyboardStyle();
  file.comboBoxes = {0, 0, 2, 2, 2, 0};
  file.launchers = {"https://example.org/remote", "gimp", "xterm"};
  Settings saved = KeyboardStyle();
  saved.launchers = file.launchers;
  return {"KeyboardStyleOverTheFilesChoices",
          file,
          {"press Return", "release Return", "press Escape", "release Escape", "press Shift_L", "press Tab",
           "release Tab", "release Shift_L", "press Tab", "release Tab"},
          saved};
}

class PressTest : public ProgramTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, ButtonsArriveAsTheirAssignmentsAndExitWritesTheSettings) {
  const PressCase& row = GetParam();
  if (row.fileAtStart) {
    Write(SettingsFile(), row.fileAtStart->FileText());
  }
  StartTrayHost();
  StartWithReplay(kFourButtons);
  ClickActivation();
  WaitUntilActive();

  const std::vector<ReceivedEvent> events = recorder_.Take(row.events.size(), kStateBound);
  EXPECT_EQ(Names(events), row.events);
  for (const ReceivedEvent& event : events) {
    if (event.what.find("button") != std::string::npos) {
      EXPECT_EQ(event.at, (platform::CursorPos{kRestX, kRestY})) << event.what << " where the pointer is";
    }
  }

  ExitByMenu();
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(SavedSettings(), row.saved.FileText());
}

INSTANTIATE_TEST_SUITE_P(
    Program, PressTest,
    ::testing::Values(
        PressCase{"MouseStyle",
                  std::nullopt,
                  {"press button 1", "release button 1", "press button 3", "release button 3", "press Down",
                   "release Down", "press Up", "release Up"},
                  MouseStyle()},
        PressCase{"KeyboardStyle",
                  KeyboardStyle(),
                  {"press Return", "release Return", "press Escape", "release Escape", "press Shift_L", "press Tab",
                   "release Tab", "release Shift_L", "press Tab", "release Tab"},
                  KeyboardStyle()},
        FileOverPreset(), KeyboardStyleOverTheFilesChoices()),
    CaseName<PressCase>);

TEST_F(ProgramTest, WithoutATrayHostActivationShowsTheErrorAndTheWindowStaysWithTheLinkRunning) {
  ASSERT_EQ(desktop_.SelectionOwner("_NET_SYSTEM_TRAY_S0"), static_cast<Window>(None));
  StartWithReplay("0 30 00 08\n0 30 00 00\n");  // A: left click
  ClickActivation();

  Require([&] { return BoxShown(); }, "the error box");
  EXPECT_TRUE(desktop_.Viewable(mainWindow_));
  EXPECT_FALSE(desktop_.EmbeddedWindowOf(Pid()));
  // The link started before the tray failed, and keeps running behind the box.
  EXPECT_EQ(Names(recorder_.Take(2, kStateBound)), (Texts{"press button 1", "release button 1"}));
  EXPECT_EQ(LoggedReports(), Texts{kLed});

  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(SavedSettings(), MouseStyle().FileText());
}

// Where /dev/uinput is missing or not writable (this test's premise), activation shows why
// and the link is not started: no report reaches the Remote, no icon appears.
TEST_F(ProgramTest, WithUinputUnusableActivationSaysWhyAndTheLinkStaysOff) {
  if (::access("/dev/uinput", W_OK) == 0) {
    GTEST_SKIP() << "/dev/uinput is writable here, so the program would make its devices";
  }
  inputBackend_ = "uinput";
  StartTrayHost();
  StartWithReplay("0 30 00 08\n0 30 00 00\n");  // A: left click, were the link running
  ClickActivation();

  Require([&] { return BoxShown(); }, "the message box");
  EXPECT_TRUE(desktop_.Viewable(mainWindow_));
  EXPECT_FALSE(desktop_.EmbeddedWindowOf(Pid()));
  EXPECT_EQ(LoggedReports(), Texts{});
  EXPECT_THAT(ErrorOutput(), HasSubstr("WiiQuibo: input through uinput (WIIQUIBO_INPUT=uinput)\n"));

  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
}

TEST_F(ProgramTest, AnUnpluggedRemoteLeavesTheProgramRunningAndItCanBeRestored) {
  StartTrayHost();
  StartWithReplay("0 unplug\n");
  ClickActivation();
  WaitUntilActive();

  // Once the unplug has been taken in, activation finds no Remote and says so. Until then
  // an activation may still succeed; the program then goes back to the tray.
  bool missing = false;
  for (int attempt = 0; attempt < 10 && !missing; ++attempt) {
    RestoreByDoubleClick();
    ClickActivation();
    Require([&] { return BoxShown() || Active(); }, "the Remote missing, or an activation");
    missing = BoxShown();
  }
  EXPECT_TRUE(missing) << "activation went on finding the unplugged Remote";
  EXPECT_TRUE(desktop_.Viewable(mainWindow_));

  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
}

class SignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, WhileActiveTheSettingsAreWrittenAndTheProgramEndsWithZero) {
  StartTrayHost();
  StartWithReplay("");
  ClickActivation();
  WaitUntilActive();
  ASSERT_TRUE(SavedSettings().empty()) << "no settings file before the end";

  program_->Signal(GetParam());
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(SavedSettings(), MouseStyle().FileText());
}

INSTANTIATE_TEST_SUITE_P(Program, SignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& row) { return std::string(sigabbrev_np(row.param)); });

struct BadScript {
  const char* name;
  const char* text;
  int line;
};

class BadReplayTest : public ProgramTest, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadReplayTest, EndsWithTwoNamingTheFileAndLineAndShowsNoWindow) {
  Write(ReplayFile(), GetParam().text);
  Start({"--replay", ReplayFile().string()}, false);
  EXPECT_EQ(WaitForEnd(), "exit 2");
  EXPECT_THAT(ErrorOutput(), HasSubstr(ReplayFile().string()));
  EXPECT_THAT(ErrorOutput(), HasSubstr("line " + std::to_string(GetParam().line)));
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "the program went on to its shutdown";
}

INSTANTIATE_TEST_SUITE_P(Program, BadReplayTest,
                         ::testing::Values(BadScript{"NotHex", "0 30 zz\n", 1},
                                           BadScript{"NoReport", "0\n", 1},
                                           BadScript{"NotHexAfterCommentAndBlankLines", "# A\n\n0 30 00 08\n30 00 00 xx\n", 4},
                                           BadScript{"UnknownEvent", "0 30 00 08\n10 unplug\n10 replug\n", 3}),
                         CaseName<BadScript>);

TEST_F(ProgramTest, AMissingReplayFileEndsWithTwoNamingIt) {
  Start({"--replay", (Folder() / "absent.replay").string()}, false);
  EXPECT_EQ(WaitForEnd(), "exit 2");
  EXPECT_THAT(ErrorOutput(), HasSubstr((Folder() / "absent.replay").string()));
}

struct BadArguments {
  const char* name;
  std::vector<std::string> arguments;
  std::string named;  // what the message must name
};

class ArgumentTest : public ProgramTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(ArgumentTest, AnythingElseEndsWithTwoNamingIt) {
  Start(GetParam().arguments, false);
  EXPECT_EQ(WaitForEnd(), "exit 2");
  EXPECT_THAT(ErrorOutput(), HasSubstr(GetParam().named));
}

INSTANTIATE_TEST_SUITE_P(Program, ArgumentTest,
                         ::testing::Values(BadArguments{"UnknownOption", {"--verbose"}, "--verbose"},
                                           BadArguments{"Word", {"--log", "out.log", "demo"}, "demo"},
                                           BadArguments{"ReplayWithoutFile", {"--replay"}, "--replay"}),
                         CaseName<BadArguments>);

// Without a display (a server, a script's mistake) the command line and the script are still
// checked and told, and --help and --version answer.
struct WithoutDisplayCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* script;    // written to ReplayFile() when not null
  std::string ended;
  std::string says;      // on standard error for the errors, on standard output otherwise
};

class WithoutDisplayTest : public ProgramTest, public ::testing::WithParamInterface<WithoutDisplayCase> {};

TEST_P(WithoutDisplayTest, TheCommandLineIsCheckedFirst) {
  const WithoutDisplayCase& row = GetParam();
  if (row.script != nullptr) {
    Write(ReplayFile(), row.script);
  }
  std::vector<std::string> arguments;
  for (const std::string& argument : row.arguments) {
    arguments.push_back(argument == "REPLAY" ? ReplayFile().string() : argument);
  }
  programDisplay_ = "";
  Start(arguments, false);
  EXPECT_EQ(WaitForEnd(), row.ended);
  const std::string said = row.ended == "exit 0" ? ReadBytes(Folder() / "stdout.txt") : ErrorOutput();
  EXPECT_THAT(said, HasSubstr(row.says));
}

INSTANTIATE_TEST_SUITE_P(
    Program, WithoutDisplayTest,
    ::testing::Values(WithoutDisplayCase{"UnknownOption", {"--bogus"}, nullptr, "exit 2", "unknown argument: --bogus"},
                      WithoutDisplayCase{"MissingReplay", {"--replay", "/nonexistent"}, nullptr, "exit 2", "/nonexistent"},
                      WithoutDisplayCase{"BadScript", {"--replay", "REPLAY"}, "0 30 zz\n", "exit 2", "line 1"},
                      WithoutDisplayCase{"LogThatCannotBeMade", {"--log", "/nonexistent/out.log"}, nullptr, "exit 2",
                                         "cannot write the log file /nonexistent/out.log: No such file or directory"},
                      WithoutDisplayCase{"Help", {"--help"}, nullptr, "exit 0", "usage: WiiQuibo_MK-sim"},
                      WithoutDisplayCase{"Version", {"--version"}, nullptr, "exit 0", "WiiQuibo_MK-sim 0.1.0"}),
    CaseName<WithoutDisplayCase>);

// The X11 platform's own options are Qt's, their values too, wherever they stand; the program
// reads what is left.
TEST_F(ProgramTest, QtsOwnOptionsAreLeftToQt) {
  Start({"-display", server_.Display(), "--log", LogFile().string(), "-nograb", "-name", "--replay"});
  EXPECT_TRUE(std::filesystem::exists(LogFile())) << "--log was read";
}

}  // namespace
}  // namespace wq::test
