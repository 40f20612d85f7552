#include "tests/program/ProgramFixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "settings/MakerSite.h"
#include "tests/support/FileBytes.h"

namespace wq::test {
namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    return {};
  }
  return ReadBytes(file);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// An output report as the Remote receives it: the report ID and its declared data bytes.
std::string Report(std::initializer_list<std::uint8_t> bytes) {
  const std::vector<std::uint8_t> report(bytes);
  std::string text;
  char hex[3];
  for (const std::uint8_t byte : report) {
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(byte));
    text += text.empty() ? "" : " ";
    text += hex;
  }
  return text;
}

std::string Settings::FileText() const {
  std::string text = "[SET1]\r\n";
  for (std::size_t i = 0; i < comboBoxes.size(); ++i) {
    text += "C1_0" + std::to_string(i) + "=" + std::to_string(comboBoxes[i]) + "\r\n";
  }
  for (std::size_t i = 0; i < launchers.size(); ++i) {
    text += "C2_0" + std::to_string(i + 1) + "=" + launchers[i] + "\r\n";
  }
  text += "[SET2]\r\n";
  text += std::string("C9_01=") + (keyboardStyle ? "0" : "1") + "\r\n";
  text += std::string("C9_02=") + (keyboardStyle ? "1" : "0") + "\r\n";
  if (resume) {
    text += "[LINK]\r\nResume=1\r\n";
  }
  return text;
}

Settings MouseStyle() {
  return {{0, 0, 0, 1, 1, 0}, {std::string(settings::MakerSiteBase()), "firefox", "thunderbird"}, false};
}

Settings KeyboardStyle() {
  return {{0, 1, 1, 3, 3, 1}, {std::string(settings::MakerSiteBase()), "firefox", "thunderbird"}, true};
}

Settings WithMotionSensor(Settings settings) {
  settings.comboBoxes[0] = 1;
  return settings;
}

void ProgramTest::TearDown() {
  if (HasFailure() && program_) {
    std::cerr << Diagnostics() << '\n';
  }
  program_.reset();
  trayHost_.reset();
}

void ProgramTest::Write(const std::filesystem::path& file, const std::string& text) {
  WriteBytes(file, text);
}

void ProgramTest::StartTrayHost() {
  trayHost_ = std::make_unique<ChildProcess>(std::vector<std::string>{"trayer", "--edge", "bottom", "--align", "left"},
                                             std::map<std::string, std::string>{{"DISPLAY", server_.Display()}},
                                             "/dev/null", "/dev/null");
  Require([&] { return desktop_.SelectionOwner("_NET_SYSTEM_TRAY_S0") != None; },
          "trayer owns the notification area");
}

std::filesystem::path ProgramTest::ProgramFile() const { return WQ_SIM_PROGRAM; }

void ProgramTest::Start(std::vector<std::string> arguments, bool shown) {
  const std::filesystem::path executable = Folder() / ProgramFile().filename();
  if (!std::filesystem::exists(executable)) {
    std::filesystem::copy_file(ProgramFile(), executable);
  }
  const std::filesystem::path runtime = Folder() / "runtime";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  arguments.insert(arguments.begin(), executable.string());
  arguments.insert(arguments.begin(), startedThrough_.begin(), startedThrough_.end());
  // A sanitizer build reports leaks of the program's own, not those of system libraries.
  const char* leakOptions = std::getenv("LSAN_OPTIONS");
  const std::string suppressions = std::string(leakOptions != nullptr ? leakOptions : "") +
                                   (leakOptions != nullptr && *leakOptions != '\0' ? ":" : "") +
                                   "suppressions=" + WQ_LSAN_SUPPRESSIONS;
  program_ = std::make_unique<ChildProcess>(std::move(arguments),
                                            std::map<std::string, std::string>{
                                                {"DISPLAY", programDisplay_.value_or(server_.Display())},
                                                {"QT_QPA_PLATFORM", "xcb"},
                                                {"XDG_RUNTIME_DIR", runtime.string()},
                                                {"XDG_CONFIG_HOME", (Folder() / "config").string()},
                                                // No bus unless the test runs one: the icon goes
                                                // to the tray host through XEMBED.
                                                {"DBUS_SESSION_BUS_ADDRESS",
                                                 sessionBus_.empty() ? "unix:path=" + (Folder() / "no-bus").string()
                                                                     : sessionBus_},
                                                // An X11 session: input goes through XTest.
                                                {"WAYLAND_DISPLAY", ""},
                                                {"XDG_SESSION_TYPE", "x11"},
                                                {"WIIQUIBO_INPUT", inputBackend_},
                                                {"SESSION_MANAGER", sessionManager_},
                                                {"LSAN_OPTIONS", suppressions},
                                            },
                                            Folder() / "stdout.txt", Folder() / "stderr.txt");
  if (!shown) {
    return;
  }
  Require(
      [&] {
        const std::optional<Window> window = desktop_.TopLevelNamed(Pid(), kMainCaption);
        mainWindow_ = window.value_or(0);
        return window && desktop_.Viewable(*window);
      },
      "the main window is shown");
}

void ProgramTest::StartWithReplay(const std::string& replay) {
  std::vector<std::string> arguments{"--log", LogFile().string()};
  if (!replay.empty()) {
    Write(ReplayFile(), replay);
    arguments.insert(arguments.begin(), {"--replay", ReplayFile().string()});
  }
  Start(arguments);
}

std::string ProgramTest::WaitForEnd() {
  const std::optional<std::string> ended = program_->WaitForEnd(kStateBound);
  if (!ended) {
    throw std::runtime_error("the program did not end\n" + Diagnostics());
  }
  return *ended;
}

std::string ProgramTest::ErrorOutput() const { return ReadText(Folder() / "stderr.txt"); }

void ProgramTest::ClickActivation() {
  const Rect window = desktop_.Geometry(mainWindow_);
  // Whatever the Remote clicks from now on lands on the recording client.
  const QPoint button = shell::qt::ToQRect(shell::kButton1Place).center();
  desktop_.ClickThenRest(window.x + button.x(), window.y + button.y(), kRestX, kRestY);
}

bool ProgramTest::Active() { return !desktop_.Viewable(mainWindow_) && desktop_.EmbeddedWindowOf(Pid()).has_value(); }

void ProgramTest::WaitUntilActive() {
  Require([&] { return Active(); }, "the main window is hidden and the icon is in the tray");
}

void ProgramTest::ExpectSteeredRight(int pixels) {
  platform::CursorPos at{};
  const bool steered = WaitUntil([&] {
    at = recorder_.Pointer();
    return at.x - kRestX >= pixels;
  });
  EXPECT_TRUE(steered) << "pointer at " << at.x << "," << at.y << ", from " << kRestX << "," << kRestY;
  EXPECT_EQ(at.y, kRestY) << "no pitch: no vertical move";
}

bool ProgramTest::Restored() { return desktop_.Viewable(mainWindow_) && !desktop_.EmbeddedWindowOf(Pid()); }

void ProgramTest::OnTrayIcon(const std::function<void()>& gesture, const std::function<bool()>& done,
                             const std::string& what) {
  constexpr int kTries = 5;
  constexpr std::chrono::milliseconds kTryBound{5000};
  for (int attempt = 0; attempt < kTries && !done(); ++attempt) {
    if (attempt > 0) {
      std::cerr << "once more: " << what << '\n';
    }
    gesture();
    WaitUntil([&] { return done() || !program_->Running(); }, kTryBound);
  }
  if (!done()) {
    throw std::runtime_error("waited in vain for: " + what + "\n" + Diagnostics());
  }
}

void ProgramTest::RestoreByDoubleClick() {
  OnTrayIcon(
      [&] {
        if (const std::optional<Window> icon = desktop_.EmbeddedWindowOf(Pid())) {
          const Rect place = desktop_.Geometry(*icon);
          desktop_.DoubleClick(place.CentreX(), place.CentreY());
        }
      },
      [&] { return Restored(); }, "a restore by a double click on the tray icon");
}

void ProgramTest::RestoreByMenu() {
  OnTrayIcon(
      [&] {
        if (const std::optional<Window> menu = desktop_.OpenTrayMenu(Pid(), std::chrono::milliseconds(5000))) {
          desktop_.PickMenuItem(*menu, "s");
        }
      },
      [&] { return Restored(); }, "a restore through the tray menu");
}

void ProgramTest::ExitByMenu() {
  OnTrayIcon(
      [&] {
        if (const std::optional<Window> menu = desktop_.OpenTrayMenu(Pid(), std::chrono::milliseconds(5000))) {
          desktop_.PickMenuItem(*menu, "x");
        }
      },
      [&] { return !desktop_.EmbeddedWindowOf(Pid()); }, "an exit through the tray menu");
}

bool ProgramTest::BoxShown() {
  const std::optional<Window> box = desktop_.TopLevelNamed(Pid(), kBoxCaption);
  return box && desktop_.Viewable(*box);
}

std::vector<std::string> ProgramTest::LoggedReports() {
  static const std::regex kLine("([0-9]+)((?: [0-9a-f]{2})+)");
  const std::string text = ReadText(LogFile());
  std::vector<std::string> reports;
  long previous = 0;
  std::size_t begin = 0;
  // A line still being written has no line end yet; it is left for the next reading.
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    const std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    std::smatch match;
    if (!std::regex_match(line, match, kLine)) {
      ADD_FAILURE() << "log line not of the form '<ms> <hex bytes>': '" << line << "'";
      continue;
    }
    const long ms = std::stol(match[1]);
    EXPECT_GE(ms, previous) << "log times go back at '" << line << "'";
    previous = ms;
    reports.push_back(match[2].str().substr(1));
  }
  return reports;
}

std::string ProgramTest::SavedSettings() const { return ReadText(SettingsFile()); }

std::string ProgramTest::Diagnostics() {
  std::ostringstream out;
  out << "program: " << (program_ && program_->Running() ? "running" : "not running") << "\n";
  if (program_) {
    out << "main window " << (mainWindow_ != 0 && desktop_.Viewable(mainWindow_) ? "viewable" : "not viewable")
        << ", tray icon " << (desktop_.EmbeddedWindowOf(Pid()) ? "embedded" : "absent") << ", menu "
        << (desktop_.PopupOf(Pid()) ? "open" : "closed") << "\n";
  }
  out << "standard error:\n" << ErrorOutput();
  return out.str();
}

void ProgramTest::Require(const std::function<bool()>& condition, const std::string& what) {
  // A program that has ended reaches no further state: no need to wait out the bound.
  bool held = false;
  WaitUntil([&] {
    held = condition();
    return held || (program_ && !program_->Running());
  });
  if (!held) {
    throw std::runtime_error("waited in vain for: " + what + "\n" + Diagnostics());
  }
}

}  // namespace wq::test
