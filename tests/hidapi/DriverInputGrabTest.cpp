#include "platform/hidapi/DriverInputGrab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/hidapi/Fixtures.h"

namespace wq::platform {
namespace {

namespace fs = std::filesystem;

// sysfs as the kernel lays out a Remote bound by its driver: the hidraw node's device/ is a
// link to the HID device, whose input devices each have one event node.
TEST(DriverEventNodes, FindsTheEventNodesOfTheDriversInputDevices) {
  test::TempDir dir;
  const fs::path hid = dir.Path() / "devices" / "virtual" / "misc" / "uhid" / "0005:057E:0306.0001";
  for (const char* node : {"input/input12/event5", "input/input13/event14", "input/input14/event6",
                           "input/input14/mouse2", "hidraw/hidraw3"}) {
    fs::create_directories(hid / node);
  }
  std::ofstream(hid / "input" / "input12" / "capabilities") << "3\n";
  fs::create_directories(dir.Path() / "class" / "hidraw" / "hidraw3");
  fs::create_directory_symlink(hid, dir.Path() / "class" / "hidraw" / "hidraw3" / "device");

  EXPECT_EQ(DriverEventNodes(dir.Path(), "/dev/hidraw3"),
            (std::vector<std::string>{"/dev/input/event14", "/dev/input/event5", "/dev/input/event6"}));
  // A device no driver made input devices for, and names that are no hidraw node.
  fs::create_directories(dir.Path() / "class" / "hidraw" / "hidraw4" / "device");
  EXPECT_TRUE(DriverEventNodes(dir.Path(), "/dev/hidraw4").empty());
  EXPECT_TRUE(DriverEventNodes(dir.Path(), "/dev/hidraw9").empty());
  EXPECT_TRUE(DriverEventNodes(dir.Path(), "/dev/input/event5").empty());
}

TEST(DriverInputGrab, NodesThatCannotBeGrabbedAreLeftAlone) {
  test::TempDir dir;
  const fs::path plainFile = dir.Path() / "event0";
  std::ofstream(plainFile) << "not an input device";
  const DriverInputGrab grab({(dir.Path() / "missing").string(), plainFile.string()});
  EXPECT_EQ(grab.Held(), 0u);
}

}  // namespace
}  // namespace wq::platform
