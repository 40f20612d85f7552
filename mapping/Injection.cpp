#include "mapping/Injection.h"

#include "mapping/InputNames.h"

namespace wq::mapping {

void Injection::MouseButtonDown(std::string_view name) { ButtonEvent(name, platform::Press::Down); }

void Injection::MouseButtonUp(std::string_view name) { ButtonEvent(name, platform::Press::Up); }

void Injection::KeyDown(std::string_view name) {
  if (const KeyName* key = FindKey(name)) {
    for (std::size_t i = 0; i < key->count; ++i) {
      sink_.Key(key->codes[i], platform::Press::Down);
    }
  }
}

void Injection::KeyUp(std::string_view name) {
  if (const KeyName* key = FindKey(name)) {
    for (std::size_t i = key->count; i-- > 0;) {
      sink_.Key(key->codes[i], platform::Press::Up);
    }
  }
}

void Injection::ClickMouseButton(std::string_view name) {
  MouseButtonDown(name);
  MouseButtonUp(name);
  sink_.Sleep(kPressPauseMs);
}

void Injection::PressKey(std::string_view name) {
  KeyDown(name);
  KeyUp(name);
  sink_.Sleep(kPressPauseMs);
}

void Injection::PressKeyPair(std::string_view first, std::string_view second) {
  KeyDown(first);
  KeyUp(first);
  KeyDown(second);
  KeyUp(second);
  sink_.Sleep(kPressPauseMs);
}

void Injection::MoveCursorBy(int dx, int dy) {
  if (dx != 0 || dy != 0) {
    sink_.MoveCursorBy(dx, dy);
  }
}

// Every mouse operation reads the cursor first, whatever the name; the button then acts
// wherever the pointer is, and the position read moves nothing.
void Injection::ButtonEvent(std::string_view name, platform::Press press) {
  static_cast<void>(sink_.GetCursorPos());
  if (const MouseButtonName* button = FindMouseButton(name)) {
    sink_.Button(button->button, press);
  }
}

}  // namespace wq::mapping
