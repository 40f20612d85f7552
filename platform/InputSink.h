#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wq::platform {

struct CursorPos {
  int x = 0;
  int y = 0;
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
};

// Win32 flag and virtual-key values carried through this interface unchanged, so that
// every backend sees exactly the events the mapping asks for.
inline constexpr std::uint32_t KEYEVENTF_KEYUP = 0x0002;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTUP = 0x0010;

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

// Synthetic keyboard, mouse-button and cursor input for the whole desktop, shaped after
// keybd_event, mouse_event, GetCursorPos and Sleep, with a relative cursor move. Called on
// the UI thread only.
class InputSink {
 public:
  virtual ~InputSink() = default;

  // Empty when the sink can send input; otherwise why it cannot, as a message for the user.
  virtual std::string Unavailable() const { return {}; }
  // One key-down (flags 0) or key-up (KEYEVENTF_KEYUP) event for a virtual-key code.
  virtual void KeybdEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags,
                          std::uintptr_t extraInfo) = 0;
  // One mouse-button event at the cursor, wherever it is; dx and dy move nothing without a
  // move flag.
  virtual void MouseEvent(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                          std::uintptr_t extraInfo) = 0;
  // The cursor's screen position, or nothing where the backend cannot read it (a Wayland
  // session tells no program where the pointer is).
  virtual std::optional<CursorPos> GetCursorPos() = 0;
  // Moves the cursor by an offset in pixels. Where the backend knows the screen, the screen
  // edge stops it; elsewhere the desktop moves it as it moves a mouse's pointer.
  virtual void MoveCursorBy(int dx, int dy) = 0;
  // Blocks the calling (UI) thread.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace wq::platform
