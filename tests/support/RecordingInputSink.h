#pragma once

#include <string>
#include <vector>

#include "platform/InputSink.h"

namespace wq::test {

// Records every synthetic event as a line of text ("key 10 down", "mouse 0002 at 5,6",
// "pause 50", "cursor 3,4"), and keeps a cursor that SetCursorPos moves within a screen.
class RecordingInputSink : public platform::InputSink {
 public:
  RecordingInputSink(int screenWidth = 1024, int screenHeight = 768)
      : width_(screenWidth), height_(screenHeight) {}

  void KeybdEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags,
                  std::uintptr_t extraInfo) override;
  void MouseEvent(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                  std::uintptr_t extraInfo) override;
  platform::CursorPos GetCursorPos() override;
  void SetCursorPos(int x, int y) override;
  void Sleep(std::uint32_t milliseconds) override;

  // Places the cursor without recording anything.
  void PlaceCursor(int x, int y) { cursor_ = {x, y}; }
  platform::CursorPos Cursor() const { return cursor_; }

  std::vector<std::string> events;
  int cursorReads = 0;

 private:
  int width_;
  int height_;
  platform::CursorPos cursor_{100, 100};
};

}  // namespace wq::test
