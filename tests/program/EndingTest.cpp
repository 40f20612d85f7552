// How the whole program ends when it is told to from outside: termination signals in any
// state, with settings it cannot write, in pairs and bursts, under an inherited ignore; and
// the desktop session's log-out, its cancel and its end, through a session manager of the
// test's own.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/program/FileWrites.h"
#include "tests/program/ProgramFixture.h"
#include "tests/program/SessionManager.h"

namespace wq::test {
namespace {

using namespace std::chrono_literals;

template <typename Row>
std::string CaseName(const ::testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

// Write bits gone: the program refuses to write such a file, root's program too.
void MakeReadOnly(const std::filesystem::path& file) {
  using std::filesystem::perms;
  std::filesystem::permissions(file, perms::owner_read | perms::group_read | perms::others_read);
}

// A line of /proc/<pid>/status that holds a signal mask ("SigIgn", "SigCgt"), as bits.
std::uint64_t SignalMask(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
  }
  throw std::runtime_error("no " + field + " in the status of process " + std::to_string(pid));
}

bool InMask(std::uint64_t mask, int signal) { return ((mask >> (signal - 1)) & 1U) != 0; }

class EndingTest : public ProgramTest {
 protected:
  // Starts the link and waits until the program is in the tray.
  void Activate() {
    ClickActivation();
    WaitUntilActive();
  }

  // The link still runs: the Remote takes more output reports from now on (with the motion
  // sensor on, whose mode toggle writes one every few milliseconds while the link runs).
  void RequireTheLinkRunning(const std::string& after) {
    const std::size_t before = LoggedReports().size();
    Require([&] { return LoggedReports().size() >= before + 3; }, "the link still running after " + after);
  }

  // SIGTERM, SIGHUP and SIGINT in turn every millisecond until the process is gone (or the
  // bound has passed); `watch` runs between them.
  void SignalUntilTheEnd(const std::function<void()>& watch = [] {}) {
    constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    const auto deadline = std::chrono::steady_clock::now() + kStateBound;
    for (int sent = 0; program_->Running() && std::chrono::steady_clock::now() < deadline; ++sent) {
      program_->Signal(kSignals[sent % 3]);
      watch();
      std::this_thread::sleep_for(1ms);
    }
  }

  // Waits for the end, watching for a box all the while; how it ended.
  std::string WaitForEndWithoutABox(bool& boxSeen) {
    boxSeen = false;
    WaitUntil([&] {
      boxSeen = boxSeen || BoxShown();
      return !program_->Running();
    });
    return WaitForEnd();
  }
};

// The X server goes away under the program (a crashed session, a killed server): Qt ends the
// process, and the settings are written all the same. The program runs on a server of the
// test's own, which no connection of the test holds when it goes.
TEST_F(EndingTest, TheXServerGoingAwayEndsTheProgramWithTheSettingsWritten) {
  // No settings file yet: the program starts with Mouse Style, and only a save makes one.
  auto doomed = std::make_unique<XvfbServer>(1024, 768);
  programDisplay_ = doomed->Display();
  Start({}, false);
  {
    Desktop onIt(doomed->Display());
    Require([&] {
      const std::optional<Window> window = onIt.TopLevelNamed(Pid(), kMainCaption);
      return window && onIt.Viewable(*window);
    }, "the main window is shown");
  }
  doomed.reset();
  EXPECT_EQ(WaitForEnd(), "exit 1");
  EXPECT_EQ(SavedSettings(), MouseStyle().FileText());
}

// With settings it cannot write, a termination signal still ends the program at once: the
// write fails unseen, the file stays as it was, and a box that was up goes with the program.

enum class Before { kWindowShown, kActive, kErrorBoxWhileActive };

struct UnwritableCase {
  const char* name;
  Before state;
};

class UnwritableSettingsTest : public EndingTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableSettingsTest, SigtermEndsWithZeroShowingNothingAndTheFileStaysAsItWas) {
  const Before state = GetParam().state;
  const std::string text = KeyboardStyle().FileText();
  Write(SettingsFile(), text);
  MakeReadOnly(SettingsFile());
  StartTrayHost();
  StartWithReplay("");
  FileWrites writes(SettingsFile());
  if (state != Before::kWindowShown) {
    Activate();
  }
  if (state == Before::kErrorBoxWhileActive) {
    // 終了(&X) cannot write the settings: its error box, and the program goes on.
    OnTrayIcon(
        [&] {
          if (const std::optional<Window> menu = desktop_.OpenTrayMenu(Pid(), 5000ms)) {
            desktop_.PickMenuItem(*menu, "x");
          }
        },
        [&] { return BoxShown(); }, "the error box of an exit through the tray menu");
  }
  const bool boxBefore = BoxShown();
  ASSERT_EQ(boxBefore, state == Before::kErrorBoxWhileActive);

  program_->Signal(SIGTERM);
  bool boxSeen = false;
  EXPECT_EQ(WaitForEndWithoutABox(boxSeen), "exit 0");
  if (!boxBefore) {
    EXPECT_FALSE(boxSeen) << "a box came up on the way out";
  }
  EXPECT_EQ(writes.Count(), 0);
  EXPECT_EQ(SavedSettings(), text);
}

INSTANTIATE_TEST_SUITE_P(Ending, UnwritableSettingsTest,
                         ::testing::Values(UnwritableCase{"WindowShown", Before::kWindowShown},
                                           UnwritableCase{"Active", Before::kActive},
                                           UnwritableCase{"ErrorBoxWhileActive", Before::kErrorBoxWhileActive}),
                         CaseName<UnwritableCase>);

// Signals close together: the first ends the program, the ones after it change nothing, up
// to the process's very end. The settings are written once, and the exit status is 0.

struct TwoSignalsCase {
  const char* name;
  bool active;
  // Between the first signal and the second; none: the second once the first's save is
  // done, then SIGTERM, SIGHUP and SIGINT in turn every millisecond until the process is gone.
  std::optional<std::chrono::milliseconds> gap;
};

class TwoSignalsTest : public EndingTest, public ::testing::WithParamInterface<TwoSignalsCase> {};

TEST_P(TwoSignalsTest, EndWithZeroAndTheSettingsWrittenOnce) {
  const TwoSignalsCase& row = GetParam();
  StartTrayHost();
  StartWithReplay("");
  FileWrites writes(SettingsFile());
  if (row.active) {
    Activate();
  }

  program_->Signal(SIGTERM);
  if (row.gap) {
    std::this_thread::sleep_for(*row.gap);
    program_->Signal(SIGTERM);
  } else {
    WaitUntil([&] { return writes.Count() > 0 || !program_->Running(); });
    SignalUntilTheEnd();
  }

  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(writes.Count(), 1);
  EXPECT_EQ(SavedSettings(), MouseStyle().FileText());
}

INSTANTIATE_TEST_SUITE_P(Ending, TwoSignalsTest,
                         ::testing::Values(TwoSignalsCase{"BackToBackWindowShown", false, 0ms},
                                           TwoSignalsCase{"BackToBackActive", true, 0ms},
                                           TwoSignalsCase{"FiveMsApartActive", true, 5ms},
                                           TwoSignalsCase{"AfterTheSaveUntilTheEndActive", true, std::nullopt}),
                         CaseName<TwoSignalsCase>);

// A start that fails in the form's creation (its HID layer cannot be made) shows the error
// before the main window. A termination signal then ends the program with that box: exit 0,
// no main window, and the settings file as it was: the form had not read it yet and holds
// only the preset, which must not replace the user's choices. The signals after the first
// change nothing, up to the process's end.
class StartUpErrorTest : public EndingTest {
 protected:
  std::filesystem::path ProgramFile() const override { return WQ_PROGRAM_WITHOUT_HID; }

  bool MainWindowShown() {
    const std::optional<Window> window = desktop_.TopLevelNamed(Pid(), kMainCaption);
    return window && desktop_.Viewable(*window);
  }
};

TEST_F(StartUpErrorTest, SignalsDuringItsBoxEndWithZeroAndLeaveTheSettingsFileAsItWas) {
  const std::string text = KeyboardStyle().FileText();
  Write(SettingsFile(), text);
  Start({}, false);
  Require([&] { return BoxShown(); }, "the error box of the start");
  FileWrites writes(SettingsFile());
  ASSERT_FALSE(MainWindowShown());

  program_->Signal(SIGTERM);
  bool mainWindowSeen = false;
  SignalUntilTheEnd([&] { mainWindowSeen = mainWindowSeen || MainWindowShown(); });
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_FALSE(mainWindowSeen) << "the program went on after the box";
  EXPECT_EQ(writes.Count(), 0);
  EXPECT_EQ(SavedSettings(), text);
}

// Under nohup the program's parent ignores SIGHUP for it: that stays so, while the signals
// the parent left alone end the program as always.
TEST_F(EndingTest, UnderNohupSighupStaysIgnoredAndSigtermStillEndsIt) {
  Write(SettingsFile(), WithMotionSensor(MouseStyle()).FileText());
  startedThrough_ = {"nohup"};
  StartTrayHost();
  StartWithReplay("");
  FileWrites writes(SettingsFile());

  EXPECT_TRUE(InMask(SignalMask(Pid(), "SigIgn"), SIGHUP));
  EXPECT_FALSE(InMask(SignalMask(Pid(), "SigCgt"), SIGHUP));
  EXPECT_TRUE(InMask(SignalMask(Pid(), "SigCgt"), SIGTERM));

  Activate();
  program_->Signal(SIGHUP);
  RequireTheLinkRunning("SIGHUP");
  EXPECT_TRUE(Active());
  EXPECT_EQ(writes.Count(), 0) << "SIGHUP went on to the program's end";

  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(writes.Count(), 1);
  EXPECT_EQ(SavedSettings(), WithMotionSensor(MouseStyle()).FileText());
}

// The desktop session: the program registers with the session manager; a log-out's save
// request writes the settings and the program goes on as it was, since a log-out can still
// be cancelled; after a cancel it goes on too (and answers the next log-out); the session's
// end (Die) ends it with exit 0, writing the settings, and it leaves the session. Settings it
// cannot write are answered as not saved, with the error shown and the log-out held up.

struct SessionCase {
  const char* name;
  bool active;
  bool readOnly;
};

class SessionTest : public EndingTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionTest, ALogOutSavesAndGoesOnACancelGoesOnAndTheSessionsEndEndsWithZero) {
  const SessionCase& row = GetParam();
  SessionManager manager;
  sessionManager_ = manager.Address();
  const std::string text = WithMotionSensor(MouseStyle()).FileText();
  Write(SettingsFile(), text);
  if (row.readOnly) {
    MakeReadOnly(SettingsFile());
  }
  StartTrayHost();
  StartWithReplay("");
  FileWrites writes(SettingsFile());
  Require(
      [&] {
        const SessionManager::State state = manager.Snapshot();
        return state.registered && state.savesDone >= 1;
      },
      "the program registered with the session manager and answered its first save");
  if (row.active) {
    Activate();
  }
  const auto asItWas = [&] { return row.active ? Active() : desktop_.Viewable(mainWindow_); };

  for (int logOut = 1; logOut <= 2; ++logOut) {
    manager.SaveForLogOut();
    if (row.readOnly) {
      // Not written: the program asks the manager to let it speak, and shows the error as a
      // close that cannot save does.
      Require([&] { return BoxShown(); }, "the error box of the log-out's save");
      desktop_.Focus(*desktop_.TopLevelNamed(Pid(), kBoxCaption));
      desktop_.PressKey("Return");
    }
    Require([&] { return manager.Snapshot().savesDone >= 1 + logOut; },
            "the log-out's save done (log-out " + std::to_string(logOut) + ")");
    const SessionManager::State state = manager.Snapshot();
    EXPECT_EQ(state.lastSaveSucceeded, !row.readOnly) << "the save reported as it went";
    EXPECT_EQ(state.interactions, row.readOnly ? logOut : 0);
    EXPECT_EQ(state.shutdownCancelled, row.readOnly) << "only an unsaved log-out is held up";
    EXPECT_EQ(writes.Count(), row.readOnly ? 0 : logOut);
    EXPECT_TRUE(asItWas());
    EXPECT_FALSE(BoxShown());
    if (logOut == 1) {
      manager.CancelLogOut();
      // A user's next log-out comes after this one has been called off.
      Require([&] { return manager.Snapshot().cancelsTaken >= 1; }, "the client took the cancellation in");
      if (row.active) {
        RequireTheLinkRunning("the cancelled log-out");
      }
      EXPECT_TRUE(asItWas());
    }
  }

  // The session's end writes the settings once more, as every end does.
  manager.Die();
  bool boxSeen = false;
  EXPECT_EQ(WaitForEndWithoutABox(boxSeen), "exit 0");
  EXPECT_FALSE(boxSeen);
  EXPECT_EQ(writes.Count(), row.readOnly ? 0 : 3);
  EXPECT_EQ(SavedSettings(), text);
  EXPECT_TRUE(WaitUntil([&] { return manager.Snapshot().connectionClosed; })) << "the program did not leave the session";
}

// A session that ends without asking for a save first still finds the settings written.
TEST_F(EndingTest, TheSessionsEndWithoutASaveRequestWritesTheSettings) {
  SessionManager manager;
  sessionManager_ = manager.Address();
  // No settings file yet: the program starts with Mouse Style, and only a save makes one.
  StartWithReplay("");
  Require([&] { return manager.Snapshot().registered; }, "the program registered with the session manager");
  manager.Die();
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(SavedSettings(), MouseStyle().FileText());
}

// A session manager that crashes (or restarts) leaves the program running, without session
// management: the link still starts, and a termination signal still ends it as always.
TEST_F(EndingTest, ACrashedSessionManagerLeavesTheProgramRunning) {
  SessionManager manager;
  sessionManager_ = manager.Address();
  Write(SettingsFile(), MouseStyle().FileText());
  StartTrayHost();
  StartWithReplay("");
  Require([&] { return manager.Snapshot().registered; }, "the program registered with the session manager");
  manager.Crash();
  Activate();
  program_->Signal(SIGTERM);
  EXPECT_EQ(WaitForEnd(), "exit 0");
  EXPECT_EQ(SavedSettings(), MouseStyle().FileText());
  EXPECT_EQ(ErrorOutput().find("ICE"), std::string::npos) << ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Ending, SessionTest,
                         ::testing::Values(SessionCase{"Active", true, false},
                                           SessionCase{"WindowShown", false, false},
                                           SessionCase{"WindowShownSettingsReadOnly", false, true}),
                         CaseName<SessionCase>);

}  // namespace
}  // namespace wq::test
