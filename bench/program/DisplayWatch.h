#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Separate X clients of the benchmark that take the time at which the X server's events
// reach them; what a user sees and does on the display is tests/support/Desktop's. Xlib stays
// out of this header (its macros clash with Qt's), so windows are named by their XID.
namespace wq::bench {

using Clock = std::chrono::steady_clock;
using WindowId = unsigned long;

// Top-level windows being mapped and unmapped on a display, watched from a connection of its
// own through SubstructureNotify on the root window. Receipt times are taken when the event's
// bytes are read from the connection. Raises std::runtime_error when no server answers.
class WindowWatch {
 public:
  explicit WindowWatch(const std::string& displayName);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  struct Seen {
    WindowId window = 0;
    Clock::time_point at;
  };
  // The next top-level window mapped whose title is `title`; nothing at the deadline.
  std::optional<Seen> WaitForMap(const std::string& title, Clock::time_point deadline);
  // `window` unmapped or destroyed; nothing at the deadline.
  std::optional<Seen> WaitForUnmap(WindowId window, Clock::time_point deadline);
  // Drops the events that have arrived (after a round trip to the server).
  void Drain();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// Key and button presses reaching a display, as XInput 2 raw events (XI_RawKeyPress,
// XI_RawButtonPress) selected on the root window from a connection of its own: the earliest
// point at which another client can learn of an input event. Raises std::runtime_error when
// the server lacks XInput 2.2.
class RawPressWatch {
 public:
  explicit RawPressWatch(const std::string& displayName);
  ~RawPressWatch();
  RawPressWatch(const RawPressWatch&) = delete;
  RawPressWatch& operator=(const RawPressWatch&) = delete;

  // The receipt time of the next press; nothing at the deadline.
  std::optional<Clock::time_point> WaitForPress(Clock::time_point deadline);
  // Counts and drops the presses that have arrived (after a round trip to the server).
  int DrainPresses();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// One key pressed and released through XTEST from a connection of its own that does nothing
// else, flushed at once.
class KeyInjector {
 public:
  // `keysymName` as XStringToKeysym reads it ("Return").
  KeyInjector(const std::string& displayName, const std::string& keysymName);
  ~KeyInjector();
  KeyInjector(const KeyInjector&) = delete;
  KeyInjector& operator=(const KeyInjector&) = delete;

  // The press, flushed.
  void Press();
  // The release, and a round trip so that the server has handled both.
  void ReleaseAndSync();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace wq::bench
