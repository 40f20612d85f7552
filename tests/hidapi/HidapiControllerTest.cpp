#include "platform/hidapi/HidapiController.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/hidapi/FakeUiThread.h"

namespace wq::platform {
namespace {

std::vector<HidDeviceInfo> EnumerateAll(HidController& controller) {
  std::vector<HidDeviceInfo> devices;
  controller.Enumerate([&](const HidDeviceInfo& device, int index) {
    EXPECT_EQ(index, static_cast<int>(devices.size()));
    devices.push_back(device);
    return true;
  });
  return devices;
}

TEST(HidapiController, PostsTheFirstDeviceChangeAtStartForTheUiThreadToRun) {
  test::FakeUiThread ui;
  HidapiController controller(ui);
  int changes = 0;
  controller.SetOnDeviceChange([&] { ++changes; });

  EXPECT_EQ(changes, 0);  // nothing runs before the UI thread does
  ui.Drain();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(controller.WatchesDeviceChanges(), controller.DeviceWatchProblem().empty())
      << controller.DeviceWatchProblem();
}

TEST(HidapiController, ListsThisMachinesNodesOnceEachAndRefusesIndexesOutsideTheList) {
  test::FakeUiThread ui;
  HidapiController controller(ui);
  std::vector<HidDeviceInfo> devices;
  controller.SetOnDeviceChange([&] { devices = EnumerateAll(controller); });
  ui.Drain();

  for (std::size_t i = 0; i < devices.size(); ++i) {
    EXPECT_FALSE(devices[i].Path.empty());
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(devices[i].Path, devices[j].Path);
    }
  }
  const int count = static_cast<int>(devices.size());
  for (const int index : {-1, count, count + 1, INT_MAX, INT_MIN}) {
    EXPECT_EQ(controller.CheckOutByIndex(index), nullptr) << index;
  }
}

TEST(HidapiController, ChecksADeviceOutOnceUntilItIsGivenBack) {
  test::FakeUiThread ui;
  HidapiController controller(ui);
  const std::vector<HidDeviceInfo> devices = EnumerateAll(controller);
  if (devices.empty()) {
    GTEST_SKIP() << "no hidraw device on this machine";
  }
  std::unique_ptr<HidDevice> device = controller.CheckOutByIndex(0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Info().Path, devices[0].Path);
  EXPECT_EQ(controller.CheckOutByIndex(0), nullptr);
  device.reset();
  EXPECT_NE(controller.CheckOutByIndex(0), nullptr);
}

TEST(HidapiController, EnumerationStopsWhenTheHandlerSaysSo) {
  test::FakeUiThread ui;
  HidapiController controller(ui);
  if (EnumerateAll(controller).size() < 2) {
    GTEST_SKIP() << "fewer than two hidraw devices on this machine";
  }
  int calls = 0;
  controller.Enumerate([&](const HidDeviceInfo&, int) { return ++calls < 1; });
  EXPECT_EQ(calls, 1);
}

TEST(HidapiController, ANoticeStillQueuedWhenTheControllerGoesDoesNothing) {
  test::FakeUiThread ui;
  int changes = 0;
  {
    HidapiController controller(ui);
    controller.SetOnDeviceChange([&] { ++changes; });
  }
  EXPECT_EQ(ui.Drain(), 1);  // the first notice ran, and found the controller gone
  EXPECT_EQ(changes, 0);
}

// With no descriptor left for the monitor's netlink socket, no udev monitor can be had: the
// first notice still comes and the list can be built once. Runs in a child process, whose
// descriptor limit it lowers; the exit code tells what went wrong.
[[noreturn]] void RunWithoutFreeDescriptors() {
  const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (lowestFree < 0) {
    std::_Exit(10);
  }
  ::close(lowestFree);
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(lowestFree);
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    std::_Exit(11);
  }
  test::FakeUiThread ui;
  HidapiController controller(ui);
  int changes = 0;
  bool enumerated = false;
  controller.SetOnDeviceChange([&] {
    ++changes;
    controller.Enumerate([](const HidDeviceInfo&, int) { return true; });
    enumerated = true;
  });
  ui.Drain();
  if (controller.WatchesDeviceChanges()) {
    std::_Exit(1);
  }
  if (controller.DeviceWatchProblem().empty()) {
    std::_Exit(2);
  }
  if (changes != 1 || !enumerated) {
    std::_Exit(3);
  }
  std::_Exit(0);
}

TEST(HidapiControllerDeathTest, WithoutAUdevMonitorTheFirstNoticeStillComes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithoutFreeDescriptors(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wq::platform
