/*
 * Brings up the surroundings a tray test needs and gives the tests their clicks and state checks.
 * TrayEnvironment starts an X server, then a tray host through the StartHost of the derived class,
 * and only then the QApplication, so that Qt finds display, bus and host in place. The steps hand
 * over through DISPLAY and DBUS_SESSION_BUS_ADDRESS, which are set for the whole process. TrayTest
 * then connects to the same display and waits on the program's state while the event loop runs.
 */
#include "tests/desktop/TrayFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace wq::test {
namespace {

constexpr std::chrono::milliseconds kStateBound{30000};

// Button1, the activation button, in the main window's client area.
constexpr Rect kActivationButton{264, 556, 150, 24};

// Polls `condition`, without an event loop, until it holds or the bound has passed.
void Require(const std::function<bool()>& condition, const std::string& what) {
  // StartHost waits here before the QApplication exists, so plain sleeping is enough and nothing
  // in this process needs events handled meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + kStateBound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("waited in vain for " + what);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void TrayEnvironment::SetUp() {
  server_ = std::make_unique<XvfbServer>(1024, 768);
  ::setenv("DISPLAY", server_->Display().c_str(), 1);
  StartHost(server_->Display());
  application_ = std::make_unique<shell::qt::test::QtApplicationEnvironment>("xcb");
  application_->SetUp();
}

void TrayEnvironment::TearDown() {
  // Still empty if the X server or StartHost threw during SetUp.
  if (application_) {
    application_->TearDown();
  }
  // The hosts were started against the X server, so they are dropped before it.
  hosts_.clear();
  server_.reset();
}

void XEmbedTrayEnvironment::StartHost(const std::string& display) {
  // No session bus, so Qt cannot find a StatusNotifier host.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
  hosts_.push_back(std::make_unique<ChildProcess>(
      std::vector<std::string>{"trayer", "--edge", "bottom", "--align", "left"},
      std::map<std::string, std::string>{{"DISPLAY", display}}, "/dev/null", folder_ / "trayer.txt"));
  Desktop desktop(display);
  // An XEmbed tray announces itself by owning this selection for screen 0; until then an icon has
  // nowhere to dock.
  Require([&] { return desktop.SelectionOwner("_NET_SYSTEM_TRAY_S0") != None; }, "trayer owning the tray");
}

void StatusNotifierEnvironment::StartHost(const std::string&) {
  const std::filesystem::path socket = folder_ / "bus";
  const std::string address = "unix:path=" + socket.string();
  hosts_.push_back(std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address},
      std::map<std::string, std::string>{}, "/dev/null", folder_ / "dbus-daemon.txt"));
  Require([&] { return std::filesystem::exists(socket); }, "the session bus");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  const std::filesystem::path watcherOutput = folder_ / "watcher.txt";
  hosts_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{WQ_STATUS_NOTIFIER_WATCHER},
                                                  std::map<std::string, std::string>{{"QT_QPA_PLATFORM", ""}},
                                                  watcherOutput, folder_ / "watcher-errors.txt"));
  // The newline guards against a half-written word, and the prefix test allows for later lines. A
  // watcher that has ended also stops the wait, so its error text is reported at once instead of
  // after 30 seconds.
  Require([&] { return ReadText(watcherOutput).starts_with("ready\n") || !hosts_.back()->Running(); },
          "the StatusNotifier watcher");
  if (!hosts_.back()->Running()) {
    throw std::runtime_error("the StatusNotifier watcher ended: " + ReadText(folder_ / "watcher-errors.txt"));
  }
}

TrayTest::TrayTest() : desktop(std::getenv("DISPLAY")) {
  if (!QTest::qWaitForWindowExposed(view.get())) {
    throw std::runtime_error("the main window is not shown");
  }
}

bool TrayTest::WaitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, static_cast<int>(kStateBound.count()));
}

void TrayTest::Activate() {
  // The button's place is relative to the window, the click is in screen coordinates.
  const Rect window = desktop.Geometry(static_cast<Window>(view->winId()));
  desktop.Click(window.x + kActivationButton.CentreX(), window.y + kActivationButton.CentreY());
  if (!WaitFor([&] { return InTray(); })) {
    throw std::runtime_error("the activation did not put the window into the tray");
  }
}

// InTray and Restored each need both window and link to have changed: a hidden window with a
// stopped link is neither, so waiting on one of them outlasts a half-done switch.
bool TrayTest::InTray() const { return !view->isVisible() && form->WiiForm1()->Running(); }

bool TrayTest::Restored() const { return view->isVisible() && !form->WiiForm1()->Running(); }

}  // namespace wq::test
