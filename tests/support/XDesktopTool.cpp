// x-desktop: the recording client and the desktop helpers for shell scripts, such as the
// demo of ./scripts/run.sh. The display is $DISPLAY.
//   x-desktop record            prints every key and button event and every pointer move
//                               that reaches the display until SIGTERM or SIGINT; its first
//                               line, "recording", says it holds the focus
//   x-desktop wait-tray-host    waits until a tray host owns the notification area
//   x-desktop tray-icon PID     waits until PID's tray icon is embedded; prints its centre
//   x-desktop activation-button WINDOW
//                               prints the centre of the activation button of the main
//                               window WINDOW (an XID) on the screen
//   x-desktop choose PID KEY    opens the menu of PID's tray icon and picks an item by its
//                               access key, until the icon leaves the tray (as it does for
//                               the items that restore the window or end the program)
// The waits give up after 20 seconds with exit code 1.
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <iostream>
#include <string>
#include <thread>

#include "shell/qt/MainWindowLayout.h"
// After Qt's headers: Xlib's macros break them.
#include "tests/support/Desktop.h"
#include "tests/support/RecordingClient.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) { stopRequested = 1; }

bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int Record(const std::string& display) {
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  wq::test::RecordingClient client(display);
  const auto start = std::chrono::steady_clock::now();
  auto stamp = [&] {
    return std::to_string(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                   .count()) +
           " ms  ";
  };
  std::cout << "recording" << std::endl;
  wq::platform::CursorPos pointer = client.Pointer();
  while (stopRequested == 0) {
    for (const wq::test::ReceivedEvent& event : client.Take(1, std::chrono::milliseconds(20))) {
      std::cout << stamp() << event.what << " at " << event.at.x << "," << event.at.y << std::endl;
    }
    const wq::platform::CursorPos now = client.Pointer();
    if (now.x != pointer.x || now.y != pointer.y) {
      pointer = now;
      std::cout << stamp() << "pointer at " << now.x << "," << now.y << std::endl;
    }
  }
  return 0;
}

int Fail(const std::string& message) {
  std::cerr << "x-desktop: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* displayVariable = std::getenv("DISPLAY");
  const std::string display = displayVariable != nullptr ? displayVariable : "";
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "record" && argc == 2) {
      return Record(display);
    }
    wq::test::Desktop desktop(display);
    if (command == "wait-tray-host" && argc == 2) {
      return WaitUntil([&] { return desktop.SelectionOwner("_NET_SYSTEM_TRAY_S0") != None; })
                 ? 0
                 : Fail("no tray host owns _NET_SYSTEM_TRAY_S0");
    }
    if (command == "tray-icon" && argc == 3) {
      const pid_t pid = static_cast<pid_t>(std::stol(argv[2]));
      std::optional<Window> icon;
      if (!WaitUntil([&] { return (icon = desktop.EmbeddedWindowOf(pid)).has_value(); })) {
        return Fail(std::string("no tray icon of process ") + argv[2]);
      }
      const wq::test::Rect place = desktop.Geometry(*icon);
      std::cout << place.CentreX() << ' ' << place.CentreY() << std::endl;
      return 0;
    }
    if (command == "activation-button" && argc == 3) {
      const wq::test::Rect window = desktop.Geometry(static_cast<Window>(std::stoul(argv[2], nullptr, 0)));
      const QPoint button = wq::shell::qt::ToQRect(wq::shell::kButton1Place).center();
      std::cout << window.x + button.x() << ' ' << window.y + button.y() << std::endl;
      return 0;
    }
    if (command == "choose" && argc == 4) {
      const pid_t pid = static_cast<pid_t>(std::stol(argv[2]));
      auto gone = [&] { return !desktop.EmbeddedWindowOf(pid); };
      // On a busy X server a menu may close again as soon as it opens; then it is opened
      // once more, as a user would.
      for (int attempt = 0; attempt < 3 && !gone(); ++attempt) {
        if (const std::optional<Window> menu = desktop.OpenTrayMenu(pid, std::chrono::seconds(5))) {
          desktop.PickMenuItem(*menu, argv[3]);
        }
        WaitUntil(gone, std::chrono::seconds(5));
      }
      return gone() ? 0 : Fail(std::string("the tray icon of process ") + argv[2] + " stays");
    }
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return Fail("usage: x-desktop record | wait-tray-host | tray-icon PID | activation-button WINDOW | choose PID KEY");
}
