#pragma once

#include <cstdint>

// The virtual-key codes the mapping sends, translated to what the X server understands.
namespace wq::platform::x11 {

// The keysym of a virtual-key code, or 0 (NoSymbol) for a code outside the table.
unsigned long KeysymForVirtualKey(std::uint8_t virtualKey);

}  // namespace wq::platform::x11
