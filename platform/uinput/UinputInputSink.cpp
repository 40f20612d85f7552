#include "platform/uinput/UinputInputSink.h"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/uinput/EventCodes.h"
#include "platform/uinput/UinputErrorText.h"
#include "platform/uinput/VirtualDevice.h"

namespace wq::platform::uinput {
namespace {

input_event Event(int type, int code, int value) {
  input_event event{};  // the kernel stamps the time itself
  event.type = static_cast<std::uint16_t>(type);
  event.code = static_cast<std::uint16_t>(code);
  event.value = value;
  return event;
}

const input_event kSynReport = Event(EV_SYN, SYN_REPORT, 0);

class UinputInputSink final : public InputSink {
 public:
  UinputInputSink(UinputPort& port, const std::string& node) {
    try {
      keyboard_.emplace(port, node, KeyboardDescription());
      mouse_.emplace(port, node, MouseDescription());
    } catch (const UinputError& error) {
      mouse_.reset();
      keyboard_.reset();
      unavailable_ = UinputErrorText(node, error.what(), error.Error());
    }
  }

  std::string Unavailable() const override { return unavailable_; }

  void Key(std::uint8_t virtualKey, Press press) override {
    const int code = KeyCodeForVirtualKey(virtualKey);
    if (!keyboard_ || code == KEY_RESERVED) {
      return;
    }
    Send(*keyboard_, {Event(EV_KEY, code, press == Press::Down ? 1 : 0), kSynReport});
  }

  // A button acts wherever the pointer is.
  void Button(MouseButton button, Press press) override {
    if (!mouse_) {
      return;
    }
    const int code = button == MouseButton::Left ? BTN_LEFT : BTN_RIGHT;
    Send(*mouse_, {Event(EV_KEY, code, press == Press::Down ? 1 : 0), kSynReport});
  }

  std::optional<CursorPos> GetCursorPos() override { return std::nullopt; }

  // An axis that does not move is not written; a move of nothing writes nothing.
  void MoveCursorBy(int dx, int dy) override {
    if (!mouse_ || (dx == 0 && dy == 0)) {
      return;
    }
    std::vector<input_event> events;
    if (dx != 0) {
      events.push_back(Event(EV_REL, REL_X, dx));
    }
    if (dy != 0) {
      events.push_back(Event(EV_REL, REL_Y, dy));
    }
    events.push_back(kSynReport);
    Send(*mouse_, events);
  }

  void Sleep(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

 private:
  // A frame the kernel refuses (its buffer full, the device gone) is lost, as a real
  // device's would be; the next action is a frame of its own.
  static void Send(VirtualDevice& device, const std::vector<input_event>& events) {
    device.Write(events);
  }

  std::optional<VirtualDevice> keyboard_;
  std::optional<VirtualDevice> mouse_;
  std::string unavailable_;
};

}  // namespace

std::unique_ptr<InputSink> OpenUinputInputSink(UinputPort& port, const std::string& node) {
  return std::make_unique<UinputInputSink>(port, node);
}

}  // namespace wq::platform::uinput
