#include "app/InputBackendChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/ScopedEnv.h"

namespace wq::app {
namespace {

using std::nullopt;

struct Row {
  const char* name;
  SessionEnvironment environment;
  InputBackend backend;
  const char* line;  // what start-up prints
};

TEST(InputBackendChoice, EachEnvironmentGivesItsBackendAndSaysWhy) {
  const Row rows[] = {
      {"nothing set", {nullopt, nullopt, nullopt}, InputBackend::kXTest,
       "WiiQuibo: input through XTest (X11 session)"},
      {"X11 session", {nullopt, nullopt, "x11"}, InputBackend::kXTest,
       "WiiQuibo: input through XTest (X11 session)"},
      {"Wayland display", {nullopt, "wayland-0", nullopt}, InputBackend::kUinput,
       "WiiQuibo: input through uinput (Wayland session)"},
      {"Wayland session type", {nullopt, nullopt, "wayland"}, InputBackend::kUinput,
       "WiiQuibo: input through uinput (Wayland session)"},
      {"Wayland display, other session type", {nullopt, "wayland-1", "tty"}, InputBackend::kUinput,
       "WiiQuibo: input through uinput (Wayland session)"},
      {"empty Wayland display", {nullopt, "", "x11"}, InputBackend::kXTest,
       "WiiQuibo: input through XTest (X11 session)"},
      {"session type in capitals", {nullopt, nullopt, "Wayland"}, InputBackend::kXTest,
       "WiiQuibo: input through XTest (X11 session)"},
      {"asked for x11 on Wayland", {"x11", "wayland-0", "wayland"}, InputBackend::kXTest,
       "WiiQuibo: input through XTest (WIIQUIBO_INPUT=x11)"},
      {"asked for uinput on X11", {"uinput", nullopt, "x11"}, InputBackend::kUinput,
       "WiiQuibo: input through uinput (WIIQUIBO_INPUT=uinput)"},
      {"asked empty", {"", "wayland-0", nullopt}, InputBackend::kUinput,
       "WiiQuibo: input through uinput (Wayland session)"},
      {"asked for an unknown backend on X11", {"XTEST", nullopt, "x11"}, InputBackend::kXTest,
       "WiiQuibo: input through XTest (X11 session; WIIQUIBO_INPUT=XTEST ignored, not x11 or uinput)"},
      {"asked for an unknown backend on Wayland", {"wayland", nullopt, "wayland"}, InputBackend::kUinput,
       "WiiQuibo: input through uinput (Wayland session; WIIQUIBO_INPUT=wayland ignored, not x11 or uinput)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const InputBackendChoice choice = ChooseInputBackend(row.environment);
    EXPECT_EQ(choice.backend, row.backend);
    EXPECT_EQ(DescribeInputBackend(choice), row.line);
  }
}

TEST(InputBackendChoice, ReadsTheThreeVariables) {
  test::ScopedEnv input("WIIQUIBO_INPUT");
  test::ScopedEnv display("WAYLAND_DISPLAY");
  test::ScopedEnv session("XDG_SESSION_TYPE");
  setenv("WIIQUIBO_INPUT", "uinput", 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("XDG_SESSION_TYPE", "x11", 1);
  const SessionEnvironment read = ReadSessionEnvironment();
  EXPECT_EQ(read.wiiquiboInput, "uinput");
  EXPECT_EQ(read.waylandDisplay, nullopt);
  EXPECT_EQ(read.sessionType, "x11");
}

}  // namespace
}  // namespace wq::app
