// Start and Stop of the link, over and over, against a Remote that sends a report every
// millisecond and now and then goes away, while other devices come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/ReportHandlers.h"
#include "link/WiiWindow1.h"
#include "platform/sim/ManualUiThread.h"
#include "platform/sim/ScriptPlayer.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"

namespace wq::link {
namespace {

using std::chrono::milliseconds;
using namespace platform::sim;

constexpr int kCycles = 1000;

// Counts the hand-offs, and those that arrive while the link is meant to be stopped.
class StressHandlers : public ReportHandlers {
 public:
  void HandleButtons(const DecodedState&) override {
    ++decoded;
    if (inStop) {
      ++duringStop;
    }
    if (stopped) {
      ++afterStop;
    }
  }
  void HandleCrossKey(const DecodedState&) override { ++crossKeyTicks; }

  bool stopped = true;
  bool inStop = false;
  int decoded = 0;
  int duringStop = 0;  // served by Stop's wait
  int afterStop = 0;
  int crossKeyTicks = 0;
};

// Aborts the test program when the cycles stop making progress: a deadlock.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : thread_([this, limit] { Watch(limit); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Progress(int cycle) {
    std::lock_guard lock(mutex_);
    cycle_ = cycle;
    changed_.notify_all();
  }

 private:
  void Watch(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    while (!done_) {
      const int seen = cycle_;
      if (!changed_.wait_for(lock, limit, [&] { return done_ || cycle_ != seen; })) {
        std::fprintf(stderr, "no progress for %lld s in cycle %d: deadlock\n",
                     static_cast<long long>(limit.count()), cycle_);
        std::abort();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  int cycle_ = 0;
  std::thread thread_;  // last
};

std::string RemoteScript() {
  // About 200 ms of reports, one a millisecond, then the Remote is away for 3 ms.
  std::string script;
  const char* reports[] = {"30 00 08", "30 01 00", "30 00 00", "31 00 04 85 7B 9D", "33 08 00 80 80 80"};
  for (int i = 0; i < 200; ++i) {
    script += "1 " + std::string(reports[i % 5]) + "\n";
  }
  script += "1 unplug\n3 plug\n";
  return script;
}

TEST(LinkStress, StartStopCyclesWithReportsEveryMillisecondAndDeviceChanges) {
  ManualUiThread ui;
  auto mouse = std::make_shared<SimHidDevice>(SimDeviceProfile{{0x046D, 0xC077}, "/dev/hidraw0", {5, 0}});
  auto remote = std::make_shared<SimRemote>("/dev/hidraw1");
  auto keyboard = std::make_shared<SimHidDevice>(SimDeviceProfile{{0x04D9, 0x1702}, "/dev/hidraw2", {9, 2}});
  auto controllerOwned = std::make_unique<SimHidController>(
      ui, std::vector<std::shared_ptr<SimHidDevice>>{mouse, remote});
  SimHidController& controller = *controllerOwned;
  StressHandlers handlers;
  int notices = 0;
  int closes = 0;
  TWiiForm1 form(ui, std::move(controllerOwned), handlers,
                 WiiFormHooks{{}, [&](const std::string&) { ++notices; }, [&] { ++closes; }, {}});
  ui.RunPending();

  int started = 0;
  int stoppedByDeviceChange = 0;
  {
    Watchdog watchdog(std::chrono::seconds(30));
    ScriptPlayer player(controller, remote, ParseScript(RemoteScript()), /*repeat=*/true);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      watchdog.Progress(cycle);
      handlers.stopped = false;
      form.Button1Click();
      const bool startedNow = form.Running();
      if (startedNow) {
        ++started;
        form.SetLedPattern("1000");
        form.Timer0->SetEnabled(cycle % 2 == 0);
      }
      // A few turns of the event loop: hand-offs, timers, device changes.
      for (int turn = 0; turn < 3; ++turn) {
        ui.CheckSynchronize(milliseconds(1));
        ui.AdvanceBy(milliseconds(5));
      }
      if (cycle % 50 == 25) {
        controller.Plug(keyboard);  // another device arrives while the link may run
        ui.RunPending();
      } else if (cycle % 50 == 49) {
        controller.Unplug(keyboard);
      }
      if (startedNow && !form.Running()) {
        ++stoppedByDeviceChange;
      }
      if (cycle % 3 == 0) {
        form.Timer0->SetEnabled(false);
        form.SetReportMode30();  // the restore sends its mode report while the reader runs
      }
      handlers.inStop = true;
      form.Button2Click();
      handlers.inStop = false;
      handlers.stopped = true;

      ASSERT_FALSE(form.Running());
      ASSERT_EQ(form.ReaderThread(), nullptr);
      ASSERT_EQ(ui.PendingSynchronize(), 0u);
      ASSERT_EQ(remote->OpenReaders(), 0);
      ASSERT_FALSE(form.Timer0->Enabled());
      ui.RunPending();  // posted device changes rebuild the list: no report may come now
      ui.AdvanceBy(milliseconds(20));
      ASSERT_EQ(handlers.afterStop, 0) << "a report was handed off after Stop, cycle " << cycle;
    }
    player.Stop();
  }

  std::printf(
      "started %d of %d, %d stopped by a device change, %d hand-offs (%d during Stop), "
      "%d Remote missing\n",
      started, kCycles, stoppedByDeviceChange, handlers.decoded, handlers.duringStop, notices);
  EXPECT_EQ(handlers.afterStop, 0);
  EXPECT_EQ(closes, 0);
  EXPECT_GT(started, kCycles / 2);
  EXPECT_GT(stoppedByDeviceChange, 0) << "device changes hit running links";
  EXPECT_GT(handlers.decoded, kCycles) << "reports flowed";
  EXPECT_GT(handlers.duringStop, 0) << "some Stops met a waiting hand-off";
}

}  // namespace
}  // namespace wq::link
