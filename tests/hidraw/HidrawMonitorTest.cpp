/*
 * Checks which udev actions change the device list, that a watch on a descriptor calls back from
 * its own thread until it is destroyed, and that a monitor either starts or gives a reason. The
 * watch is driven through a pipe, so that test needs no device.
 */
#include "platform/hidraw/HidrawMonitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hidraw/FdWatchThread.h"
#include "platform/UniqueFd.h"

namespace wq::platform::hidraw {
namespace {

using namespace std::chrono_literals;

TEST(IsDeviceSetChange, OnlyAddAndRemoveChangeTheList) {
  for (const char* action : {"add", "remove"}) {
    EXPECT_TRUE(IsDeviceSetChange(action)) << action;
  }
  for (const char* action : {"change", "bind", "unbind", "move", "online", "offline", "", "Add"}) {
    EXPECT_FALSE(IsDeviceSetChange(action)) << action;
  }
}

TEST(FdWatchThread, CallsOnItsOwnThreadWhenReadableAndNeverAfterDestruction) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const UniqueFd readEnd(ends[0]);
  const UniqueFd writeEnd(ends[1]);

  // Declared before the watch, so that on an early return the watch is destroyed first, while what
  // its callback uses still exists.
  std::mutex mutex;
  std::condition_variable called;
  std::string got;
  std::thread::id callingThread;
  std::string problem;
  auto watch = FdWatchThread::Start(
      readEnd.Get(),
      [&] {
        char byte = 0;
        // Takes the byte out of the pipe; left there, it would keep the descriptor readable.
        ASSERT_EQ(::read(readEnd.Get(), &byte, 1), 1);
        const std::lock_guard lock(mutex);
        got += byte;
        callingThread = std::this_thread::get_id();
        called.notify_all();
      },
      problem);
  ASSERT_TRUE(watch) << problem;

  // Only the last character is written each time: "ab" sends b, and got grows from a to ab.
  for (const std::string sent : {"a", "ab"}) {
    ASSERT_EQ(::write(writeEnd.Get(), &sent.back(), 1), 1);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(called.wait_for(lock, 10s, [&] { return got.size() >= sent.size(); }));
    EXPECT_EQ(got, sent);
  }
  watch.reset();  // wakes the thread and joins it
  const char late = 'c';
  // The read end is still open, so the write succeeds and would wake a thread that was still
  // watching.
  ASSERT_EQ(::write(writeEnd.Get(), &late, 1), 1);

  const std::lock_guard lock(mutex);
  EXPECT_EQ(got, "ab");
  EXPECT_NE(callingThread, std::this_thread::get_id());
}

TEST(HidrawMonitor, StartsOrSaysWhyNot) {
  std::string problem;
  const auto monitor = HidrawMonitor::Start([] {}, problem);
  EXPECT_EQ(monitor == nullptr, !problem.empty()) << problem;
}

}  // namespace
}  // namespace wq::platform::hidraw
