#include "tests/support/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace wq::test {
namespace {

// Windows of other clients may go away between two requests about them; such errors are
// expected here and must not end the test program, as Xlib's default handler would.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

}  // namespace

Desktop::Desktop(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
  if (!display_) {
    throw std::runtime_error("cannot open X display '" + displayName + "'");
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display_.get(), &eventBase, &errorBase, &major, &minor)) {
    throw std::runtime_error("the X display '" + displayName + "' has no XTEST extension");
  }
  XSetErrorHandler(IgnoreError);
  root_ = DefaultRootWindow(display_.get());
}

Desktop::~Desktop() = default;

Atom Desktop::Intern(const char* name) { return XInternAtom(display_.get(), name, False); }

std::vector<Window> Desktop::Children(Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display_.get(), window, &root, &parent, &children, &count) != 0 && children != nullptr) {
    result.assign(children, children + count);
  }
  if (children != nullptr) {
    XFree(children);
  }
  return result;
}

Window Desktop::Parent(Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_.get(), window, &root, &parent, &children, &count) == 0) {
    return 0;
  }
  if (children != nullptr) {
    XFree(children);
  }
  return parent;
}

std::vector<unsigned long> Desktop::Items(Window window, const char* property, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display_.get(), window, Intern(property), 0, 4096, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      actual == type && format == 32 && data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return items;
}

std::optional<unsigned long> Desktop::Cardinal(Window window, const char* property) {
  const std::vector<unsigned long> items = Items(window, property, XA_CARDINAL);
  return items.size() == 1 ? std::optional(items.front()) : std::nullopt;
}

bool Desktop::Managed(Window window) { return !Items(window, "WM_STATE", Intern("WM_STATE")).empty(); }

std::string WindowState::Describe() const {
  return std::string(viewable ? "viewable" : "not viewable") + ", WM_STATE " + wmState + (hidden ? ", hidden" : "") +
         (active ? ", active" : ", not active") + (onTop ? ", on top" : ", not on top");
}

WindowState Desktop::StateOf(Window window) {
  WindowState state;
  state.viewable = Viewable(window);
  const std::vector<unsigned long> wmState = Items(window, "WM_STATE", Intern("WM_STATE"));
  state.wmState = wmState.empty() ? "Withdrawn" : wmState.front() == NormalState ? "Normal"
                                              : wmState.front() == IconicState   ? "Iconic"
                                                                                 : std::to_string(wmState.front());
  const std::vector<unsigned long> netState = Items(window, "_NET_WM_STATE", XA_ATOM);
  state.hidden = std::find(netState.begin(), netState.end(), Intern("_NET_WM_STATE_HIDDEN")) != netState.end();
  const std::vector<unsigned long> active = Items(root_, "_NET_ACTIVE_WINDOW", XA_WINDOW);
  state.active = !active.empty() && active.front() == window;
  const Atom dock = Intern("_NET_WM_WINDOW_TYPE_DOCK");
  const std::vector<unsigned long> stacking = Items(root_, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  for (auto above = stacking.rbegin(); above != stacking.rend(); ++above) {
    const std::vector<unsigned long> types = Items(*above, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    if (std::find(types.begin(), types.end(), dock) == types.end()) {
      state.onTop = *above == window;
      break;
    }
  }
  return state;
}

bool Desktop::WindowManagerRunning() {
  const std::vector<unsigned long> check = Items(root_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return !check.empty() && Items(check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
}

std::string Desktop::Utf8Property(Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(display_.get(), window, Intern(property), 0, 1024, False, Intern("UTF8_STRING"), &type,
                         &format, &count, &after, &data) == Success &&
      format == 8 && data != nullptr) {
    value.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  return value;
}

std::vector<Window> Desktop::WindowsOf(pid_t pid) {
  std::vector<Window> found;
  std::vector<Window> pending = Children(root_);
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    if (Cardinal(window, "_NET_WM_PID") == static_cast<unsigned long>(pid)) {
      found.push_back(window);
    }
    for (const Window child : Children(window)) {
      pending.push_back(child);
    }
  }
  return found;
}

std::optional<Window> Desktop::TopLevelNamed(pid_t pid, const std::string& title) {
  for (const Window window : WindowsOf(pid)) {
    if ((Parent(window) == root_ || Managed(window)) && Title(window) == title) {
      return window;
    }
  }
  return std::nullopt;
}

std::optional<Window> Desktop::EmbeddedWindowOf(pid_t pid) {
  for (const Window window : WindowsOf(pid)) {
    const Window parent = Parent(window);
    // Not a window in a window manager's frame.
    if (parent != 0 && parent != root_ && Cardinal(parent, "_NET_WM_PID") != static_cast<unsigned long>(pid) &&
        !Managed(window) && Viewable(window)) {
      return window;
    }
  }
  return std::nullopt;
}

std::optional<Window> Desktop::PopupOf(pid_t pid) {
  const Atom windowType = Intern("_NET_WM_WINDOW_TYPE");
  const Atom toolTip = Intern("_NET_WM_WINDOW_TYPE_TOOLTIP");
  for (const Window window : WindowsOf(pid)) {
    XWindowAttributes attributes;
    // Top-level only: an embedded tray icon is override-redirect and viewable too.
    if (Parent(window) != root_ || XGetWindowAttributes(display_.get(), window, &attributes) == 0 ||
        attributes.map_state != IsViewable || !attributes.override_redirect || attributes.width <= 3 ||
        attributes.height <= 3) {
      continue;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool isToolTip = false;
    if (XGetWindowProperty(display_.get(), window, windowType, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32) {
      const Atom* types = reinterpret_cast<const Atom*>(data);
      isToolTip = std::find(types, types + count, toolTip) != types + count;
    }
    if (data != nullptr) {
      XFree(data);
    }
    if (!isToolTip) {
      return window;
    }
  }
  return std::nullopt;
}

std::string Desktop::Title(Window window) { return Utf8Property(window, "_NET_WM_NAME"); }

bool Desktop::Viewable(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_.get(), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

Rect Desktop::Geometry(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_.get(), window, &attributes) == 0) {
    return {};
  }
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display_.get(), window, root_, 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

Window Desktop::TopLevelOf(Window window) {
  for (;;) {
    const Window parent = Parent(window);
    if (parent == 0 || parent == root_) {
      return window;
    }
    window = parent;
  }
}

std::string Desktop::ClassOf(Window window) {
  XClassHint hint{};
  std::string text;
  if (XGetClassHint(display_.get(), window, &hint) != 0) {
    text = std::string(hint.res_name != nullptr ? hint.res_name : "") + " " +
           (hint.res_class != nullptr ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return text;
}

Window Desktop::SelectionOwner(const std::string& selection) {
  return XGetSelectionOwner(display_.get(), Intern(selection.c_str()));
}

void Desktop::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), x, y, CurrentTime);
  XSync(display_.get(), False);
}

void Desktop::Click(int x, int y, unsigned int button) {
  Display* display = display_.get();
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
}

void Desktop::ClickThenRest(int x, int y, int restX, int restY) {
  Display* display = display_.get();
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XTestFakeMotionEvent(display, DefaultScreen(display), restX, restY, CurrentTime);
  XSync(display, False);
}

void Desktop::DoubleClick(int x, int y, unsigned int button) {
  Display* display = display_.get();
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
  XSync(display, False);
}

std::optional<Window> Desktop::OpenTrayMenu(pid_t pid, std::chrono::milliseconds bound) {
  const std::optional<Window> icon = EmbeddedWindowOf(pid);
  if (!icon) {
    return std::nullopt;
  }
  const Rect place = Geometry(*icon);
  Click(place.CentreX(), place.CentreY(), 3);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (const std::optional<Window> menu = PopupOf(pid)) {
      return menu;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Desktop::PickMenuItem(Window menu, const std::string& accessKey) {
  // The key reaches the menu whether or not it holds the keyboard yet.
  Focus(menu);
  PressKey(accessKey);
}

void Desktop::PressKey(const std::string& keysym) {
  Display* display = display_.get();
  const KeySym sym = XStringToKeysym(keysym.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) {
    throw std::invalid_argument("no key for keysym '" + keysym + "'");
  }
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

void Desktop::Focus(Window window) {
  XSetInputFocus(display_.get(), window, RevertToPointerRoot, CurrentTime);
  XSync(display_.get(), False);
}

}  // namespace wq::test
