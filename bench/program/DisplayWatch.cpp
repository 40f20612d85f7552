/*
 * Times what happens on an X display: windows appearing and going away, raw key and button
 * presses, and key presses it injects itself. Each object opens its own connection and selects its
 * events in the constructor, so it must exist before the action to be timed. The waiting calls
 * share one loop that reads events until one fits or the deadline passes, and events that do not
 * fit are consumed for good. The draining calls empty the queue between measurements, so that an
 * old event is not taken for a new one.
 */
#include "bench/program/DisplayWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/Desktop.h"

namespace wq::bench {
namespace {

// A window may go away between its event and a question about it; such errors are expected.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenDisplay(const std::string& name) {
  // The handler is process-wide, not tied to this connection. Xlib's default handler would end the
  // process on the first error, such as a question about a window already destroyed.
  XSetErrorHandler(IgnoreErrors);
  DisplayPtr display(XOpenDisplay(name.c_str()));
  if (!display) {
    throw std::runtime_error("cannot connect to X display " + name);
  }
  return display;
}

// Waits until the connection has data or the deadline passes; false at the deadline.
bool WaitReadable(Display* display, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) {
      return false;
    }
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    // The cast cuts off fractions, so 2.7 ms left polls for 3 ms and 0.4 ms for 1 ms. Without the
    // added 1, the last fraction would become a zero timeout and the loop would spin.
    const int rc = poll(&ready, 1, static_cast<int>(left.count()) + 1);
    if (rc > 0) {
      return true;
    }
    // A signal that interrupts poll is no failure: the loop goes round and works out the time left
    // afresh.
    if (rc < 0 && errno != EINTR) {
      throw std::runtime_error("poll on an X connection failed");
    }
  }
}

// The next event and when it was read: the time is taken before Xlib reads the connection,
// so an event found came in after the previous look. Nothing at the deadline.
std::optional<Clock::time_point> NextEvent(Display* display, XEvent& event, Clock::time_point deadline) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    // XPending has to come before the poll: it sends buffered requests and finds events Xlib has
    // already queued, which poll on the socket cannot see. It also means that a queued event is
    // returned even if the deadline has passed.
    if (XPending(display) > 0) {
      XNextEvent(display, &event);
      return now;
    }
    if (!WaitReadable(display, deadline)) {
      return std::nullopt;
    }
  }
}

}  // namespace

struct WindowWatch::Connection {
  explicit Connection(const std::string& displayName) : display(OpenDisplay(displayName)), desktop(displayName) {}

  DisplayPtr display;
  // The windows' titles, asked on a connection of its own.
  test::Desktop desktop;
};

WindowWatch::WindowWatch(const std::string& displayName)
    : connection_(std::make_unique<Connection>(displayName)) {
  Display* display = connection_->display.get();
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // The round trip ensures that the server has processed the selection before the constructor
  // returns; False keeps events already queued.
  XSync(display, False);
}

WindowWatch::~WindowWatch() = default;

std::optional<WindowWatch::Seen> WindowWatch::WaitForMap(const std::string& title, Clock::time_point deadline) {
  XEvent event;
  while (const auto at = NextEvent(connection_->display.get(), event, deadline)) {
    // The title is asked only for map events, after the time was taken, so this extra round trip
    // does not add to the reported time.
    if (event.type == MapNotify && connection_->desktop.Title(event.xmap.window) == title) {
      return Seen{event.xmap.window, *at};
    }
  }
  return std::nullopt;
}

std::optional<WindowWatch::Seen> WindowWatch::WaitForUnmap(WindowId window, Clock::time_point deadline) {
  XEvent event;
  while (const auto at = NextEvent(connection_->display.get(), event, deadline)) {
    // Destruction counts as well as unmapping; whichever of the two is read first gives the time.
    if ((event.type == UnmapNotify && event.xunmap.window == window) ||
        (event.type == DestroyNotify && event.xdestroywindow.window == window)) {
      return Seen{window, *at};
    }
  }
  return std::nullopt;
}

void WindowWatch::Drain() {
  Display* display = connection_->display.get();
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

struct RawPressWatch::Connection {
  DisplayPtr display;
  int opcode = 0;

  // The opcode tells XInput events from those of other extensions. The event type is in the cookie
  // itself, so the event data need not be fetched.
  bool IsPress(const XEvent& event) const {
    if (event.type != GenericEvent || event.xcookie.extension != opcode) {
      return false;
    }
    return event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawButtonPress;
  }
};

RawPressWatch::RawPressWatch(const std::string& displayName)
    : connection_(std::make_unique<Connection>(Connection{OpenDisplay(displayName)})) {
  Display* display = connection_->display.get();
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &connection_->opcode, &event, &error)) {
    throw std::runtime_error("the X server " + displayName + " has no XInput extension");
  }
  // 2.2: raw events reach the root window whatever grabs are active.
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
    throw std::runtime_error("the X server " + displayName + " lacks XInput 2.2");
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  // Master devices only: each press arrives once, not once more for its slave device.
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);
}

RawPressWatch::~RawPressWatch() = default;

std::optional<Clock::time_point> RawPressWatch::WaitForPress(Clock::time_point deadline) {
  XEvent event;
  while (const auto at = NextEvent(connection_->display.get(), event, deadline)) {
    if (connection_->IsPress(event)) {
      return at;
    }
  }
  return std::nullopt;
}

// The round trip first brings in the events the server has already sent; then the whole queue is
// emptied, and only the presses are counted.
int RawPressWatch::DrainPresses() {
  Display* display = connection_->display.get();
  XSync(display, False);
  int presses = 0;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    presses += connection_->IsPress(event) ? 1 : 0;
  }
  return presses;
}

struct KeyInjector::Connection {
  DisplayPtr display;
  KeyCode keycode = 0;
};

KeyInjector::KeyInjector(const std::string& displayName, const std::string& keysymName)
    : connection_(std::make_unique<Connection>(Connection{OpenDisplay(displayName)})) {
  Display* display = connection_->display.get();
  connection_->keycode = XKeysymToKeycode(display, XStringToKeysym(keysymName.c_str()));
  // Zero is not a valid keycode, so it means that no key carries this keysym.
  if (connection_->keycode == 0) {
    throw std::runtime_error("the X server " + displayName + " has no key for " + keysymName);
  }
  XSync(display, False);
}

KeyInjector::~KeyInjector() = default;

// Flushing sends the press without waiting for a reply. Only this one key goes down, with no
// modifier, and it stays down until ReleaseAndSync.
void KeyInjector::Press() {
  XTestFakeKeyEvent(connection_->display.get(), connection_->keycode, True, CurrentTime);
  XFlush(connection_->display.get());
}

void KeyInjector::ReleaseAndSync() {
  XTestFakeKeyEvent(connection_->display.get(), connection_->keycode, False, CurrentTime);
  // Waits until the server has handled the release, so a later Press starts with the key up.
  XSync(connection_->display.get(), False);
}

}  // namespace wq::bench
