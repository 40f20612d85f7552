#include "app/InputBackendChoice.h"

#include <cstdlib>

namespace wq::app {
namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

bool IsSet(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

SessionEnvironment ReadSessionEnvironment() {
  return {Variable("WIIQUIBO_INPUT"), Variable("WAYLAND_DISPLAY"), Variable("XDG_SESSION_TYPE")};
}

InputBackendChoice ChooseInputBackend(const SessionEnvironment& environment) {
  std::string ignored;
  if (IsSet(environment.wiiquiboInput)) {
    const std::string& asked = *environment.wiiquiboInput;
    if (asked == "x11") {
      return {InputBackend::kXTest, "WIIQUIBO_INPUT=x11"};
    }
    if (asked == "uinput") {
      return {InputBackend::kUinput, "WIIQUIBO_INPUT=uinput"};
    }
    ignored = "; WIIQUIBO_INPUT=" + asked + " ignored, not x11 or uinput";
  }
  if (IsSet(environment.waylandDisplay) || environment.sessionType == "wayland") {
    return {InputBackend::kUinput, "Wayland session" + ignored};
  }
  return {InputBackend::kXTest, "X11 session" + ignored};
}

std::string DescribeInputBackend(const InputBackendChoice& choice) {
  const char* name = choice.backend == InputBackend::kUinput ? "uinput" : "XTest";
  return std::string("WiiQuibo: input through ") + name + " (" + choice.reason + ")";
}

}  // namespace wq::app
