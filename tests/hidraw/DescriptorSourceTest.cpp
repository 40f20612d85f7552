#include "platform/hidraw/DescriptorSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ReportDescriptor.h"
#include "tests/hidraw/Fixtures.h"

namespace wq::platform::hidraw {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A sysfs tree of its own in a temporary directory.
class FakeSysfs : public testing::Test {
 protected:
  void AddNode(const std::string& name, const Bytes& descriptor) {
    test::WriteSysfsDescriptor(root_, name, descriptor);
  }

  test::TempDir dir_;
  const fs::path root_ = dir_.Path();
};

TEST_F(FakeSysfs, ReadsTheDescriptorOfTheNodeNamedByItsDevicePath) {
  const Bytes remote = test::RemoteReportDescriptor();
  AddNode("hidraw3", remote);
  AddNode("hidraw1", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02});

  const std::optional<Bytes> read = ReadSysfsReportDescriptor(root_, "/dev/hidraw3");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, remote);
  EXPECT_EQ(ParseReportDescriptor(*read).Caps().OutputReportByteLength, 22);
  // The same through the reader that falls back on the node itself.
  EXPECT_EQ(ReadReportDescriptor(root_, "/dev/hidraw3"), remote);
}

TEST_F(FakeSysfs, GivesNothingForAMissingOversizedOrEmptyDescriptor) {
  AddNode("hidraw4", Bytes(4097, 0x81));
  AddNode("hidraw5", Bytes(4096, 0x00));
  AddNode("hidraw6", {});

  EXPECT_FALSE(ReadSysfsReportDescriptor(root_, "/dev/hidraw2"));
  EXPECT_FALSE(ReadSysfsReportDescriptor(root_, "/dev/hidraw4"));
  EXPECT_EQ(ReadSysfsReportDescriptor(root_, "/dev/hidraw5").value_or(Bytes{}).size(), 4096u);
  EXPECT_FALSE(ReadSysfsReportDescriptor(root_, "/dev/hidraw6"));
  EXPECT_FALSE(ReadSysfsReportDescriptor(root_, "/dev/input/event3"));
}

TEST_F(FakeSysfs, FallsBackOnTheIoctlsWhichANonHidrawNodeRefuses) {
  // Not in the fake sysfs, and an ordinary file where the node would be.
  const fs::path node = root_ / "hidraw7";
  std::ofstream(node) << "not a device";
  EXPECT_FALSE(ReadReportDescriptor(root_, node.string()));

  const int fd = ::open(node.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(ReadReportDescriptorIoctl(fd));
  ::close(fd);
}

TEST(HidrawName, TakesOnlyAHidrawNodeName) {
  EXPECT_EQ(HidrawName("/dev/hidraw12"), "hidraw12");
  EXPECT_EQ(HidrawName("hidraw0"), "hidraw0");
  EXPECT_EQ(HidrawName("/dev/hidraw"), std::nullopt);
  EXPECT_EQ(HidrawName("/dev/hidraw1x"), std::nullopt);
  EXPECT_EQ(HidrawName("/dev/hidraw1/.."), std::nullopt);
  EXPECT_EQ(HidrawName("/dev/input/event3"), std::nullopt);
  EXPECT_EQ(HidrawName(""), std::nullopt);
}

}  // namespace
}  // namespace wq::platform::hidraw
