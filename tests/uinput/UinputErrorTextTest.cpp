#include "platform/uinput/UinputErrorText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "packaging/InstallPaths.h"

namespace wq::platform::uinput {
namespace {

using testing::HasSubstr;
using testing::Not;

struct ErrorCase {
  const char* name;
  int error;
  bool moduleMissing;  // the cause is a module that is not loaded: the modprobe hint
};

// Each cause gets the hint that fixes it: loading the module where the node or its driver is
// missing, the installed rule for access, which every message names.
TEST(UinputErrorText, EachCauseGetsTheHintThatFixesIt) {
  const ErrorCase cases[] = {
      {"no node", ENOENT, true},         {"no driver behind the node", ENODEV, true},
      {"no such device", ENXIO, true},   {"not writable", EACCES, false},
      {"not permitted", EPERM, false},   {"refused setup", EINVAL, false},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = UinputErrorText("/dev/uinput", std::string("open: ") + std::strerror(c.error), c.error);
    EXPECT_THAT(text, HasSubstr("/dev/uinput を使えません (open: " + std::string(std::strerror(c.error)) + ")"));
    if (c.moduleMissing) {
      EXPECT_THAT(text, HasSubstr("sudo modprobe uinput"));
    } else {
      EXPECT_THAT(text, Not(HasSubstr("modprobe")));
    }
    EXPECT_THAT(text, HasSubstr(std::string(install::kUdevRulePath)));
    EXPECT_THAT(text, HasSubstr("sudo udevadm control --reload-rules && sudo udevadm trigger"));
  }
}

}  // namespace
}  // namespace wq::platform::uinput
