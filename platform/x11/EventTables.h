#pragma once

#include <cstdint>
#include <optional>

// The Win32 codes the mapping sends, translated to what the X server understands.
namespace wq::platform::x11 {

// The keysym of a virtual-key code, or 0 (NoSymbol) for a code outside the table.
unsigned long KeysymForVirtualKey(std::uint8_t virtualKey);

struct ButtonAction {
  unsigned int button;  // X core button number: 1 left, 3 right
  bool press;
};

// The button actions one MOUSEEVENTF_* flag word asks for, in the order Win32 carries them
// out (left before right, down before up). Flags outside the table are ignored.
struct ButtonActions {
  ButtonAction actions[4]{};
  int count = 0;
};
ButtonActions ButtonActionsForFlags(std::uint32_t flags);

}  // namespace wq::platform::x11
