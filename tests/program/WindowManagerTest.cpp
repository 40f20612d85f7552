// Activation and restore on a desktop with a window manager (openbox), by every way back to
// the window a user has: a double click on an XEmbed tray's icon and its menu, a
// StatusNotifier host's click and its menu over dbusmenu. After every restore the window is
// shown, normal (neither minimised nor hidden), active and above the other windows; twenty
// cycles a way.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/ProgramFixture.h"
#include "tests/support/FileBytes.h"

namespace wq::test {
namespace {

constexpr int kCycles = 20;
// The restore's entry in the menu, as dbusmenu labels it (the access key marked with _).
constexpr const char* kRestoreLabel = "設定(_S)...";

class WindowManagerTest : public ProgramTest {
 protected:
  void TearDown() override {
    ProgramTest::TearDown();
    watcher_.reset();
    bus_.reset();
    windowManager_.reset();
  }

  void StartWindowManager() {
    windowManager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"},
        std::map<std::string, std::string>{{"DISPLAY", server_.Display()},
                                           {"XDG_CONFIG_HOME", (Folder() / "wm-config").string()}},
        "/dev/null", Folder() / "openbox.txt");
    Require([&] { return desktop_.WindowManagerRunning(); }, "openbox manages the display");
  }

  // A session bus of the test's own; the program started afterwards uses it.
  void StartSessionBus() {
    const std::filesystem::path socket = Folder() / "bus";
    sessionBus_ = "unix:path=" + socket.string();
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + sessionBus_},
        std::map<std::string, std::string>{}, "/dev/null", Folder() / "dbus-daemon.txt");
    Require([&] { return std::filesystem::exists(socket); }, "the session bus");
  }

  // The StatusNotifier watcher that says a host is registered, as a panel's does; each one
  // started logs to a file of its own.
  void StartStatusNotifierHost() {
    watcherLog_ = Folder() / ("watcher-" + std::to_string(++watchersStarted_) + ".txt");
    watcher_ = std::make_unique<ChildProcess>(std::vector<std::string>{WQ_STATUS_NOTIFIER_WATCHER},
                                              std::map<std::string, std::string>{
                                                  {"DBUS_SESSION_BUS_ADDRESS", sessionBus_},
                                                  {"QT_QPA_PLATFORM", ""},
                                              },
                                              WatcherLog(), Folder() / "watcher-errors.txt");
    Require([&] { return ReadBytes(WatcherLog()).starts_with("ready\n"); }, "the StatusNotifier watcher");
  }
  std::filesystem::path WatcherLog() const { return watcherLog_; }

  // Items the host shows now.
  int ItemsInHost() {
    std::istringstream lines(ReadBytes(WatcherLog()));
    int items = 0;
    for (std::string line; std::getline(lines, line);) {
      items += line.starts_with("registered ") ? 1 : line.starts_with("unregistered ") ? -1 : 0;
    }
    return items;
  }

  // The main window hidden and its icon shown by the StatusNotifier host.
  void WaitUntilInHost() {
    Require([&] { return !desktop_.Viewable(mainWindow_) && ItemsInHost() == 1; },
            "the main window is hidden and the icon is in the StatusNotifier host");
  }

  // The host's `arguments` call on the item; what it printed.
  std::string Host(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{WQ_STATUS_NOTIFIER_HOST};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::filesystem::path output = Folder() / "host.txt";
    ChildProcess host(command, {{"DBUS_SESSION_BUS_ADDRESS", sessionBus_}, {"QT_QPA_PLATFORM", ""}}, output,
                      Folder() / "host-errors.txt");
    const std::optional<std::string> ended = host.WaitForEnd(kStateBound);
    if (ended != "exit 0") {
      throw std::runtime_error("status-notifier-host " + arguments.front() + ": " + ended.value_or("did not end") +
                               ": " + ReadBytes(Folder() / "host-errors.txt"));
    }
    return ReadBytes(output);
  }

  // Waits for the restored window to be shown, normal, active and on top.
  void ExpectRestoredAsAUserWants(const std::string& route, int cycle = -1) {
    WindowState state;
    const bool restored = WaitUntil([&] {
      state = desktop_.StateOf(mainWindow_);
      return state.ShownNormalActiveRaised();
    });
    ASSERT_TRUE(restored) << route << (cycle >= 0 ? ", cycle " + std::to_string(cycle + 1) + " of " + std::to_string(kCycles) : "") << ": "
                          << state.Describe() << "\n"
                          << Diagnostics();
  }

  // A right click on the XEmbed icon, once: its menu must open.
  Window RightClickOpensTheMenu(int cycle) {
    const std::optional<Window> menu = desktop_.OpenTrayMenu(Pid(), kStateBound);
    if (!menu) {
      throw std::runtime_error("cycle " + std::to_string(cycle + 1) + ": a right click opened no menu\n" +
                               Diagnostics());
    }
    return *menu;
  }

  // Clicks the activation button, and once the program has answered rests the pointer away
  // from its window. Under a window manager the pointer is frozen while the manager handles
  // the press (to focus and raise the window), and a move at once after the release would
  // be applied before the frozen release reaches the program: the release would land
  // outside the button.
  void Activate(const std::function<void()>& waitUntilInTheTray) {
    const Rect window = desktop_.Geometry(mainWindow_);
    const QPoint button = shell::qt::ToQRect(shell::kButton1Place).center();
    desktop_.Click(window.x + button.x(), window.y + button.y());
    waitUntilInTheTray();
    desktop_.MoveTo(kRestX, kRestY);
  }
  void ActivateIntoTheTray() {
    Activate([&] { WaitUntilActive(); });
  }
  void ActivateIntoTheHost() {
    Activate([&] { WaitUntilInHost(); });
  }

  void EndWithTheSettingsSaved() {
    program_->Signal(SIGTERM);
    EXPECT_EQ(WaitForEnd(), "exit 0");
    EXPECT_FALSE(SavedSettings().empty());
  }

  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<ChildProcess> bus_;
  std::unique_ptr<ChildProcess> watcher_;
  int watchersStarted_ = 0;
  std::filesystem::path watcherLog_;
};

TEST_F(WindowManagerTest, XEmbedDoubleClickRestoresNormalAndTheNextRightClickOpensTheMenu) {
  StartWindowManager();
  StartTrayHost();
  StartWithReplay("");
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ActivateIntoTheTray();
    // The first right click after a restore by double click opens the menu; Escape closes it.
    RightClickOpensTheMenu(cycle);
    desktop_.PressKey("Escape");
    Require([&] { return !desktop_.PopupOf(Pid()); }, "the menu closes");
    // A double click that came apart on a busy X server is made again, as a user would.
    RestoreByDoubleClick();
    ExpectRestoredAsAUserWants("XEmbed double click", cycle);
  }
  EndWithTheSettingsSaved();
}

TEST_F(WindowManagerTest, XEmbedMenuRestoresNormal) {
  StartWindowManager();
  StartTrayHost();
  StartWithReplay("");
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ActivateIntoTheTray();
    desktop_.PickMenuItem(RightClickOpensTheMenu(cycle), "s");
    ExpectRestoredAsAUserWants("XEmbed menu", cycle);
  }
  EndWithTheSettingsSaved();
}

struct HostRoute {
  const char* name;
  std::vector<std::string> call;
};

class StatusNotifierRestoreTest : public WindowManagerTest, public ::testing::WithParamInterface<HostRoute> {};

TEST_P(StatusNotifierRestoreTest, RestoresNormal) {
  StartWindowManager();
  StartSessionBus();
  StartStatusNotifierHost();
  StartWithReplay("");
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    ActivateIntoTheHost();
    Host(GetParam().call);
    ExpectRestoredAsAUserWants(GetParam().name, cycle);
    Require([&] { return ItemsInHost() == 0; }, "the icon leaves the host");
  }
  EXPECT_FALSE(desktop_.EmbeddedWindowOf(Pid())) << "never an XEmbed icon";
  EndWithTheSettingsSaved();
}

INSTANTIATE_TEST_SUITE_P(Host, StatusNotifierRestoreTest,
                         ::testing::Values(HostRoute{"LeftClick", {"activate"}},
                                           HostRoute{"Menu", {"click", kRestoreLabel}}),
                         [](const ::testing::TestParamInfo<HostRoute>& row) { return std::string(row.param.name); });

TEST_F(WindowManagerTest, APanelStartedAfterTheProgramTakesTheIconAndItsClickRestores) {
  StartWindowManager();
  StartSessionBus();
  StartWithReplay("");
  const std::string windowClass = desktop_.ClassOf(mainWindow_);
  StartStatusNotifierHost();  // the panel comes late, as an autostart race has it

  ActivateIntoTheHost();
  // The host names the program as its desktop entry does; its windows keep their class.
  EXPECT_EQ(Host({"names"}), "Wii-Quibo マウス＆キーボード\nWii-Quibo マウス＆キーボード\n");
  Host({"activate"});
  ExpectRestoredAsAUserWants("a late panel's click");
  EXPECT_EQ(desktop_.ClassOf(mainWindow_), windowClass);
  EndWithTheSettingsSaved();
}

TEST_F(WindowManagerTest, AHostThatLeavesTheMenuToTheItemGetsItAndItsEntriesWork) {
  StartWindowManager();
  StartSessionBus();
  StartStatusNotifierHost();
  StartWithReplay("");
  ActivateIntoTheHost();
  // On a busy X server the menu may close again as soon as it opens; the user asks again.
  OnTrayIcon([&] { Host({"context-menu"}); }, [&] { return desktop_.PopupOf(Pid()).has_value(); },
             "the menu the host asked for");
  desktop_.PickMenuItem(*desktop_.PopupOf(Pid()), "s");
  ExpectRestoredAsAUserWants("the item's own menu");
  EndWithTheSettingsSaved();
}

// The tray host goes away while the program is in it (a panel that crashes or restarts): the
// window comes back as a restore brings it, so the program can still be reached; a host that
// starts again takes the icon at the next activation.
TEST_F(WindowManagerTest, AnXEmbedTrayThatGoesAwayGivesTheWindowBack) {
  StartWindowManager();
  StartTrayHost();
  StartWithReplay("");
  ActivateIntoTheTray();
  trayHost_.reset();
  ExpectRestoredAsAUserWants("the tray gone");
  EXPECT_TRUE(Restored()) << "the link stopped as at a restore";

  StartTrayHost();
  ActivateIntoTheTray();
  RestoreByDoubleClick();
  ExpectRestoredAsAUserWants("the tray back");
  EndWithTheSettingsSaved();
}

TEST_F(WindowManagerTest, AStatusNotifierHostThatGoesAwayGivesTheWindowBack) {
  StartWindowManager();
  StartSessionBus();
  StartStatusNotifierHost();
  StartWithReplay("");
  ActivateIntoTheHost();
  watcher_.reset();
  ExpectRestoredAsAUserWants("the host gone");
  EXPECT_TRUE(Restored()) << "the link stopped as at a restore";

  StartStatusNotifierHost();
  ActivateIntoTheHost();
  Host({"activate"});
  ExpectRestoredAsAUserWants("the host back");
  EndWithTheSettingsSaved();
}

}  // namespace
}  // namespace wq::test
