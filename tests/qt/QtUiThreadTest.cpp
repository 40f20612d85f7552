/*
 * Checks how work reaches the UI thread: posted tasks, synchronized calls, wake-ups and timers.
 * The test's own thread is the UI thread, so posted tasks and timers run only while a test runs
 * the event loop, and a worker in Synchronize waits until the loop or CheckSynchronize serves it.
 * Exceptions of posted tasks and timer handlers end up in escaped_, those of synchronized calls in
 * the worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QtFixture.h"

namespace wq::platform::qt {
namespace {

using std::chrono::milliseconds;

// The worker is joined before the test thread posts, which fixes the order of all four tasks. The
// third one throws, and "three" must still run after it.
TEST_F(QtLoopTest, PostedTasksRunInOrderOnTheUiThreadFromTheEventLoop) {
  std::vector<std::string> log;
  std::vector<std::thread::id> threads;
  std::thread worker([&] {
    ui_.Post([&] {
      log.push_back("one");
      threads.push_back(std::this_thread::get_id());
    });
    ui_.Post([&] { log.push_back("two"); });
  });
  worker.join();
  ui_.Post([&] { throw std::runtime_error("posted task failed"); });
  ui_.Post([&] { log.push_back("three"); });
  EXPECT_TRUE(log.empty()) << "nothing runs before the loop does";
  ASSERT_TRUE(RunLoopUntil([&] { return log.size() == 3; }));
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "three"}));
  // Only the first task records its thread, hence a single id.
  EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(escaped_, std::vector<std::string>{"posted task failed"});
}

TEST_F(QtLoopTest, SynchronizeRunsTheTaskFromTheEventLoopWhileTheWorkerWaits) {
  std::atomic<bool> returned{false};
  std::thread::id ranOn;
  int value = 0;
  int seenByWorker = 0;
  std::thread worker([&] {
    ui_.Synchronize([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
    });
    seenByWorker = value;
    returned = true;
  });
  // The loop has to run before the join: a join here would block the thread that the worker is
  // waiting for.
  ASSERT_TRUE(RunLoopUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // `value` is a plain int: Synchronize returns only after the task has run, so the worker reads
  // 42.
  EXPECT_EQ(seenByWorker, 42);
}

TEST_F(QtLoopTest, SynchronizeCarriesTheExceptionBackToTheWorker) {
  std::string caught;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    try {
      ui_.Synchronize([] { throw std::runtime_error("decode failed"); });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    done = true;
  });
  ASSERT_TRUE(RunLoopUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(caught, "decode failed");
  // The exception reaches the worker alone and is not reported to the UI thread's handler as well.
  EXPECT_TRUE(escaped_.empty());
}

TEST_F(QtLoopTest, CheckSynchronizeServesAWaitingWorkerWithoutTheEventLoop) {
  bool posted = false;
  ui_.Post([&] { posted = true; });
  std::thread worker([&] { ui_.Synchronize([] {}); });
  // True means that a synchronized call was served. The worker may not have asked yet when 100 ms
  // are over, so the wait is repeated.
  while (!ui_.CheckSynchronize(milliseconds(100))) {
  }
  worker.join();
  EXPECT_FALSE(posted) << "CheckSynchronize runs no posted task";
  EXPECT_FALSE(ui_.CheckSynchronize(milliseconds(1)));

  const auto start = std::chrono::steady_clock::now();
  std::thread waker([&] {
    std::this_thread::sleep_for(milliseconds(20));
    ui_.Wake();
  });
  // Wake ends the wait but brings no call to serve, so the result is false. The time tells it from
  // a timeout: the wake comes after about 20 ms, the limit is 60 s and the check allows 30 s.
  EXPECT_FALSE(ui_.CheckSynchronize(milliseconds(60000)));
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "Wake ended the wait";
  RunLoopFor(milliseconds(20));  // the stale service event finds nothing to do
  EXPECT_TRUE(posted);
}

// Neither a worker nor a running loop: queued and waited for, the call would block its own thread
// for ever.
TEST_F(QtLoopTest, SynchronizeOnTheUiThreadRunsAtOnce) {
  bool ran = false;
  ui_.Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// The handler disables its own timer at the third tick; the 60 ms that follow would hold about six
// more at 10 ms each.
TEST_F(QtLoopTest, TimerFiresWhileEnabledAndStopsWhenDisabled) {
  auto timer = ui_.CreateTimer();
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_FALSE(timer->Enabled());
  int ticks = 0;
  timer->OnTimer = [&] {
    if (++ticks == 3) {
      timer->SetEnabled(false);
    }
  };
  timer->SetInterval(10);
  timer->SetEnabled(true);
  ASSERT_TRUE(RunLoopUntil([&] { return ticks == 3; }));
  EXPECT_FALSE(timer->Enabled());
  RunLoopFor(milliseconds(60));
  EXPECT_EQ(ticks, 3);
}

TEST_F(QtLoopTest, TimerWithIntervalZeroNeverFires) {
  auto timer = ui_.CreateTimer();
  int ticks = 0;
  timer->OnTimer = [&] { ++ticks; };
  timer->SetInterval(0);
  timer->SetEnabled(true);
  RunLoopFor(milliseconds(50));
  EXPECT_EQ(ticks, 0);
  // The timer has stayed enabled all along, so SetEnabled is not called again.
  timer->SetInterval(5);  // a new interval starts it
  ASSERT_TRUE(RunLoopUntil([&] { return ticks > 0; }));
}

TEST_F(QtLoopTest, ExceptionOfATimerHandlerGoesToTheHandlerAndTheLoopGoesOn) {
  auto timer = ui_.CreateTimer();
  int ticks = 0;
  timer->OnTimer = [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  };
  timer->SetInterval(5);
  timer->SetEnabled(true);
  // A second tick shows that the first exception stopped neither the timer nor the loop.
  ASSERT_TRUE(RunLoopUntil([&] { return ticks >= 2; }));
  timer->SetEnabled(false);
  EXPECT_GE(escaped_.size(), 2u);
  EXPECT_EQ(escaped_.front(), "tick failed");
}

}  // namespace
}  // namespace wq::platform::qt
