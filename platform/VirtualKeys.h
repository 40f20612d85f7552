#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wq::platform {

// The keys by their Win32 virtual-key codes, the codes the mapping sends.
inline constexpr std::uint8_t VK_TAB = 0x09;
inline constexpr std::uint8_t VK_RETURN = 0x0D;
inline constexpr std::uint8_t VK_SHIFT = 0x10;
inline constexpr std::uint8_t VK_CONTROL = 0x11;
inline constexpr std::uint8_t VK_ESCAPE = 0x1B;
inline constexpr std::uint8_t VK_SPACE = 0x20;
inline constexpr std::uint8_t VK_LEFT = 0x25;
inline constexpr std::uint8_t VK_UP = 0x26;
inline constexpr std::uint8_t VK_RIGHT = 0x27;
inline constexpr std::uint8_t VK_DOWN = 0x28;
inline constexpr std::uint8_t VK_L = 0x4C;
inline constexpr std::uint8_t VK_M = 0x4D;
inline constexpr std::uint8_t VK_F11 = 0x7A;

// One key the mapping can press, with what each input backend sends for it: a modifier is
// the left-hand key, a letter the physical key whatever modifiers are held (so its unshifted
// keysym). The backends' values are plain numbers, so that the core needs neither X's headers
// nor the kernel's; each backend's test checks them against its own headers.
struct VirtualKey {
  std::uint8_t code;      // VK_*
  std::string_view name;  // the mapping's name of the key
  std::uint32_t keysym;   // X11 (XK_*)
  std::uint16_t evdev;    // Linux input event code (KEY_*)
};

inline constexpr std::array<VirtualKey, 13> kVirtualKeys{{
    {VK_TAB, "TAB", 0xFF09, 15},          // XK_Tab, KEY_TAB
    {VK_RETURN, "RETURN", 0xFF0D, 28},    // XK_Return, KEY_ENTER
    {VK_SHIFT, "SHIFT", 0xFFE1, 42},      // XK_Shift_L, KEY_LEFTSHIFT
    {VK_CONTROL, "CONTROL", 0xFFE3, 29},  // XK_Control_L, KEY_LEFTCTRL
    {VK_ESCAPE, "ESCAPE", 0xFF1B, 1},     // XK_Escape, KEY_ESC
    {VK_SPACE, "SPACE", 0x0020, 57},      // XK_space, KEY_SPACE
    {VK_LEFT, "LEFT", 0xFF51, 105},       // XK_Left, KEY_LEFT
    {VK_UP, "UP", 0xFF52, 103},           // XK_Up, KEY_UP
    {VK_RIGHT, "RIGHT", 0xFF53, 106},     // XK_Right, KEY_RIGHT
    {VK_DOWN, "DOWN", 0xFF54, 108},       // XK_Down, KEY_DOWN
    {VK_L, "L", 0x006C, 38},              // XK_l, KEY_L
    {VK_M, "M", 0x006D, 50},              // XK_m, KEY_M
    {VK_F11, "F11", 0xFFC8, 87},          // XK_F11, KEY_F11
}};

// The first key that `matches`, if any. A copy rather than a pointer: a pointer compared
// with null is no constant expression under GCC's -fsanitize=undefined.
constexpr std::optional<VirtualKey> FindVirtualKeyIf(auto matches) {
  const auto it = std::find_if(kVirtualKeys.begin(), kVirtualKeys.end(), matches);
  return it == kVirtualKeys.end() ? std::nullopt : std::optional<VirtualKey>(*it);
}

// The key of a virtual-key code, or of a name (compared exactly); nothing for any other.
constexpr std::optional<VirtualKey> FindVirtualKey(std::uint8_t code) {
  return FindVirtualKeyIf([code](const VirtualKey& key) { return key.code == code; });
}
constexpr std::optional<VirtualKey> FindVirtualKey(std::string_view name) {
  return FindVirtualKeyIf([name](const VirtualKey& key) { return key.name == name; });
}

}  // namespace wq::platform
