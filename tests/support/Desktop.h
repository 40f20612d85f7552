#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wq::test {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};

// What a window manager says of a top-level window, as a user would see it: on screen or
// not, normal or minimised, hidden, and whether it is the active window and above the other
// windows it manages.
struct WindowState {
  bool viewable = false;
  std::string wmState;  // WM_STATE: "Normal", "Iconic", or "Withdrawn" when it has none
  bool hidden = false;  // _NET_WM_STATE_HIDDEN
  bool active = false;  // _NET_ACTIVE_WINDOW of the root window
  bool onTop = false;   // no other managed window above it but docks (panels)

  // Shown, normal, active and raised: what a restore must leave.
  bool ShownNormalActiveRaised() const { return viewable && wmState == "Normal" && !hidden && active && onTop; }
  std::string Describe() const;
};

// What a user sees of the programs on an X display and what they do there: their windows,
// found by the process that made them, and the pointer and keyboard, driven through XTEST.
// A connection of its own; windows that vanish while they are looked at are simply missed.
class Desktop {
 public:
  explicit Desktop(const std::string& displayName);
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  // Every window on the display that process `pid` made (by _NET_WM_PID).
  std::vector<Window> WindowsOf(pid_t pid);
  // A top-level window of `pid` with the caption `title` (_NET_WM_NAME), mapped or not.
  std::optional<Window> TopLevelNamed(pid_t pid, const std::string& title);
  // A viewable window of `pid` that sits inside another client's window, as a
  // notification-area icon does once the tray host has embedded it.
  std::optional<Window> EmbeddedWindowOf(pid_t pid);
  // A viewable override-redirect top-level window of `pid` that is not a tool tip: an open
  // menu.
  std::optional<Window> PopupOf(pid_t pid);

  // The window manager's view of a client window (WM_STATE is on the client itself, not on
  // the frame the manager put it in).
  WindowState StateOf(Window window);
  // A window manager has said it runs (_NET_SUPPORTING_WM_CHECK).
  bool WindowManagerRunning();

  // The window's caption (_NET_WM_NAME); empty when it has none or is gone.
  std::string Title(Window window);
  bool Viewable(Window window);
  // The window's place on the screen.
  Rect Geometry(Window window);
  // The window's ancestor that is a child of the root window.
  Window TopLevelOf(Window window);
  // The two parts of WM_CLASS, joined by a space ("panel trayer").
  std::string ClassOf(Window window);
  // The owner of a selection, None when it has none.
  Window SelectionOwner(const std::string& selection);

  // Input, as if from the user's mouse and keyboard.
  void MoveTo(int x, int y);
  void Click(int x, int y, unsigned int button = 1);
  // A left click, then the pointer moved on to rest elsewhere in the same breath: before the
  // clicked program can answer, the pointer has left.
  void ClickThenRest(int x, int y, int restX, int restY);
  void DoubleClick(int x, int y, unsigned int button = 1);
  void PressKey(const std::string& keysym);
  // Right-clicks the tray icon of `pid` and waits up to `bound` for its menu to open; the
  // menu, unless it did not open (or closed again at once).
  std::optional<Window> OpenTrayMenu(pid_t pid, std::chrono::milliseconds bound);
  // Picks an item of an open menu by its access key.
  void PickMenuItem(Window menu, const std::string& accessKey);
  void Focus(Window window);

 private:
  std::optional<unsigned long> Cardinal(Window window, const char* property);
  // A property of 32-bit items of `type` (XA_ATOM, XA_WINDOW, ...); empty when it is absent.
  std::vector<unsigned long> Items(Window window, const char* property, Atom type);
  // A client window a window manager manages (it carries WM_STATE).
  bool Managed(Window window);
  std::string Utf8Property(Window window, const char* property);
  std::vector<Window> Children(Window window);
  Window Parent(Window window);
  Atom Intern(const char* name);

  struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  std::unique_ptr<Display, DisplayCloser> display_;
  Window root_ = 0;
};

}  // namespace wq::test
