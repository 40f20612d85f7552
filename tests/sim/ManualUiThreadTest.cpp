#include "platform/sim/ManualUiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wq::platform::sim {
namespace {

using std::chrono::milliseconds;

class ManualUiThreadTest : public testing::Test {
 protected:
  std::unique_ptr<Timer> MakeTimer(const std::string& name, std::uint32_t interval) {
    auto timer = ui.CreateTimer();
    timer->SetInterval(interval);
    timer->OnTimer = [this, name] { log.push_back(name + "@" + std::to_string(ui.Now().count())); };
    return timer;
  }

  ManualUiThread ui;
  std::vector<std::string> log;
};

TEST_F(ManualUiThreadTest, TimersFireAtTheirIntervalsInCreationOrder) {
  auto a = MakeTimer("a", 10);
  auto b = MakeTimer("b", 20);
  auto off = MakeTimer("off", 5);
  auto zero = MakeTimer("zero", 0);
  EXPECT_EQ(a->Interval(), 10u);
  EXPECT_FALSE(a->Enabled());
  a->SetEnabled(true);
  b->SetEnabled(true);
  zero->SetEnabled(true);
  ui.AdvanceBy(milliseconds(45));
  EXPECT_EQ(log, (std::vector<std::string>{"a@10", "a@20", "b@20", "a@30", "a@40", "b@40"}));
  EXPECT_EQ(ui.Now(), milliseconds(45));
}

TEST_F(ManualUiThreadTest, NewIntervalOrEnableRestartsThePeriodFromNow) {
  auto a = MakeTimer("a", 10);
  a->SetEnabled(true);
  ui.AdvanceBy(milliseconds(7));
  a->SetEnabled(true);  // no change: keeps its period
  a->SetInterval(10);
  ui.AdvanceBy(milliseconds(3));
  a->SetInterval(25);
  ui.AdvanceBy(milliseconds(30));
  a->SetEnabled(false);
  ui.AdvanceBy(milliseconds(100));
  a->SetEnabled(true);
  ui.AdvanceBy(milliseconds(25));
  EXPECT_EQ(log, (std::vector<std::string>{"a@10", "a@35", "a@165"}));
}

TEST_F(ManualUiThreadTest, HandlersMayStopTimersAndTheTimerMayGoAway) {
  auto a = MakeTimer("a", 10);
  auto b = MakeTimer("b", 10);
  a->OnTimer = [&] {
    log.push_back("a");
    if (b) {
      b->SetEnabled(false);
    }
  };
  a->SetEnabled(true);
  b->SetEnabled(true);
  ui.AdvanceBy(milliseconds(20));
  b.reset();
  ui.AdvanceBy(milliseconds(10));
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a"}));
}

TEST_F(ManualUiThreadTest, PostedTasksRunInOrderWhenTheLoopTurns) {
  ui.Post([&] { log.push_back("one"); });
  std::thread([&] { ui.Post([&] { log.push_back("two"); }); }).join();
  ui.Post([&] { ui.Post([&] { log.push_back("three"); }); });
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ui.RunPending(), 4);
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "three"}));

  auto a = MakeTimer("a", 10);
  a->SetEnabled(true);
  ui.Post([&] { log.push_back("posted"); });
  ui.AdvanceBy(milliseconds(10));
  EXPECT_EQ(log.back(), "a@10");
  EXPECT_EQ(log[log.size() - 2], "posted");
}

TEST_F(ManualUiThreadTest, SynchronizeBlocksTheWorkerUntilTheUiThreadRunsIt) {
  std::atomic<bool> returned{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    ui.Synchronize([&] { ranOn = std::this_thread::get_id(); });
    returned = true;
  });
  ASSERT_TRUE(ui.WaitForSynchronize(milliseconds(5000)));
  EXPECT_EQ(ui.PendingSynchronize(), 1u);
  EXPECT_FALSE(returned);
  EXPECT_EQ(ui.RunPending(), 1);
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ManualUiThreadTest, SynchronizeCarriesTheTasksExceptionBackToTheWorker) {
  std::string caught;
  std::thread worker([&] {
    try {
      ui.Synchronize([] { throw std::runtime_error("decode failed"); });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
  });
  while (!ui.CheckSynchronize(milliseconds(100))) {
  }
  worker.join();
  EXPECT_EQ(caught, "decode failed");
}

TEST_F(ManualUiThreadTest, SynchronizeOnTheUiThreadRunsAtOnce) {
  bool ran = false;
  ui.Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(ManualUiThreadTest, CheckSynchronizeRunsNothingElseAndWakeEndsItsWait) {
  ui.Post([&] { log.push_back("posted"); });
  EXPECT_FALSE(ui.CheckSynchronize(milliseconds(1)));
  EXPECT_TRUE(log.empty()) << "posted tasks wait for the loop";

  ui.Wake();  // kept for the next wait
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ui.CheckSynchronize(milliseconds(60000)));
  std::thread waker([&] {
    std::this_thread::sleep_for(milliseconds(20));
    ui.Wake();
  });
  EXPECT_FALSE(ui.CheckSynchronize(milliseconds(60000)));
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace wq::platform::sim
