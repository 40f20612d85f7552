#include "platform/x11/EventTables.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include "platform/InputSink.h"

namespace wq::platform::x11 {
namespace {

struct KeyRow {
  std::uint8_t virtualKey;
  unsigned long keysym;
};

// The virtual-key codes of the fourteen key names. The letters are the unshifted keysyms:
// VK_L and VK_M stand for the physical keys, whatever modifiers are held.
constexpr KeyRow kKeys[] = {
    {VK_TAB, XK_Tab},
    {VK_RETURN, XK_Return},
    {VK_SHIFT, XK_Shift_L},
    {VK_CONTROL, XK_Control_L},
    {VK_ESCAPE, XK_Escape},
    {VK_SPACE, XK_space},
    {VK_LEFT, XK_Left},
    {VK_UP, XK_Up},
    {VK_RIGHT, XK_Right},
    {VK_DOWN, XK_Down},
    {VK_L, XK_l},
    {VK_M, XK_m},
    {VK_F11, XK_F11},
};

struct ButtonRow {
  std::uint32_t flag;
  ButtonAction action;
};

constexpr ButtonRow kButtons[] = {
    {MOUSEEVENTF_LEFTDOWN, {1, true}},
    {MOUSEEVENTF_LEFTUP, {1, false}},
    {MOUSEEVENTF_RIGHTDOWN, {3, true}},
    {MOUSEEVENTF_RIGHTUP, {3, false}},
};

}  // namespace

unsigned long KeysymForVirtualKey(std::uint8_t virtualKey) {
  for (const auto& row : kKeys) {
    if (row.virtualKey == virtualKey) {
      return row.keysym;
    }
  }
  return NoSymbol;
}

ButtonActions ButtonActionsForFlags(std::uint32_t flags) {
  ButtonActions result;
  for (const auto& row : kButtons) {
    if ((flags & row.flag) != 0) {
      result.actions[result.count++] = row.action;
    }
  }
  return result;
}

}  // namespace wq::platform::x11
