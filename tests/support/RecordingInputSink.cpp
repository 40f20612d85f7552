#include "tests/support/RecordingInputSink.h"

#include <algorithm>
#include <cstdio>

namespace wq::test {

void RecordingInputSink::KeybdEvent(std::uint8_t virtualKey, std::uint8_t scanCode,
                                    std::uint32_t flags, std::uintptr_t extraInfo) {
  char line[64];
  std::snprintf(line, sizeof line, "key %02X %s", virtualKey,
                flags == platform::KEYEVENTF_KEYUP ? "up" : "down");
  std::string text = line;
  if (scanCode != 0 || extraInfo != 0 || (flags != 0 && flags != platform::KEYEVENTF_KEYUP)) {
    std::snprintf(line, sizeof line, " scan=%u flags=%X extra=%zu", scanCode, flags,
                  static_cast<std::size_t>(extraInfo));
    text += line;
  }
  events.push_back(text);
}

void RecordingInputSink::MouseEvent(std::uint32_t flags, std::int32_t dx, std::int32_t dy,
                                    std::int32_t data, std::uintptr_t extraInfo) {
  char line[96];
  std::snprintf(line, sizeof line, "mouse %04X at %d,%d", flags, dx, dy);
  std::string text = line;
  if (data != 0 || extraInfo != 0) {
    std::snprintf(line, sizeof line, " data=%d extra=%zu", data, static_cast<std::size_t>(extraInfo));
    text += line;
  }
  events.push_back(text);
}

std::optional<platform::CursorPos> RecordingInputSink::GetCursorPos() {
  ++cursorReads;
  if (!cursorReadable) {
    return std::nullopt;
  }
  return cursor_;
}

void RecordingInputSink::MoveCursorBy(int dx, int dy) { SetCursorPos(cursor_.x + dx, cursor_.y + dy); }

void RecordingInputSink::SetCursorPos(int x, int y) {
  cursor_ = {std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1)};
  events.push_back("cursor " + std::to_string(cursor_.x) + "," + std::to_string(cursor_.y));
}

void RecordingInputSink::Sleep(std::uint32_t milliseconds) {
  events.push_back("pause " + std::to_string(milliseconds));
}

}  // namespace wq::test
