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

}  // namespace

unsigned long KeysymForVirtualKey(std::uint8_t virtualKey) {
  for (const auto& row : kKeys) {
    if (row.virtualKey == virtualKey) {
      return row.keysym;
    }
  }
  return NoSymbol;
}

}  // namespace wq::platform::x11
