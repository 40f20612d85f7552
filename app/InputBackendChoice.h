#pragma once

#include <optional>
#include <string>

namespace wq::app {

enum class InputBackend { kXTest, kUinput };

// The variables the choice reads; nothing for an unset variable.
struct SessionEnvironment {
  std::optional<std::string> wiiquiboInput;   // WIIQUIBO_INPUT
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> sessionType;     // XDG_SESSION_TYPE
};

struct InputBackendChoice {
  InputBackend backend;
  std::string reason;  // "Wayland session", "WIIQUIBO_INPUT=x11", ...
  friend bool operator==(const InputBackendChoice&, const InputBackendChoice&) = default;
};

SessionEnvironment ReadSessionEnvironment();

// WIIQUIBO_INPUT=x11 or =uinput when set; otherwise uinput on a Wayland session
// (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland) and XTest elsewhere. DISPLAY proves
// nothing: XWayland sets it too. An empty variable counts as unset; another value of
// WIIQUIBO_INPUT is ignored, and the reason says so.
InputBackendChoice ChooseInputBackend(const SessionEnvironment& environment);

// The start-up line: "WiiQuibo: input through uinput (Wayland session)".
std::string DescribeInputBackend(const InputBackendChoice& choice);

}  // namespace wq::app
