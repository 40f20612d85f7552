// Termination signals brought onto the event loop: the handler only wakes the loop, the loop
// runs the call; an ignored signal stays ignored, and once the object is gone all three are.
#include "platform/qt/TerminationSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <stdexcept>

#include "QtFixture.h"

namespace wq::platform::qt {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// The dispositions of the three signals as the test found them, given back at its end.
class TerminationSignalsTest : public QtLoopTest {
 protected:
  TerminationSignalsTest() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      ::sigaction(kSignals[i], nullptr, &saved_[i]);
    }
  }
  ~TerminationSignalsTest() override {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      ::sigaction(kSignals[i], &saved_[i], nullptr);
    }
  }

  static void SetDisposition(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }

  static void (*Disposition(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
  }

 private:
  std::array<struct sigaction, kSignals.size()> saved_{};
};

TEST_F(TerminationSignalsTest, EachSignalRunsTheCallOnceFromTheEventLoop) {
  for (const int signal : kSignals) {
    SetDisposition(signal, SIG_DFL);
  }
  int calls = 0;
  const TerminationSignals termination([&calls] { ++calls; });

  // Two at once: the handler has run inside raise(), the call waits for the loop, and the
  // loop makes one call of both.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_EQ(calls, 0) << "the handler itself calls nothing";
  ASSERT_TRUE(RunLoopUntil([&] { return calls >= 1; }));
  EXPECT_EQ(calls, 1);

  for (const int signal : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const int before = calls;
    ASSERT_EQ(std::raise(signal), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return calls > before; }));
    EXPECT_EQ(calls, before + 1);
  }
}

TEST_F(TerminationSignalsTest, ASignalIgnoredBeforeStaysIgnoredAndAllAreIgnoredOnceGone) {
  SetDisposition(SIGTERM, SIG_DFL);
  SetDisposition(SIGHUP, SIG_IGN);  // as nohup leaves it
  SetDisposition(SIGINT, SIG_DFL);
  int calls = 0;
  {
    const TerminationSignals termination([&calls] { ++calls; });
    EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
    EXPECT_NE(Disposition(SIGTERM), SIG_DFL);
    EXPECT_NE(Disposition(SIGTERM), SIG_IGN);
    EXPECT_NE(Disposition(SIGINT), SIG_DFL);
    EXPECT_NE(Disposition(SIGINT), SIG_IGN);
  }
  for (const int signal : kSignals) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(Disposition(signal), SIG_IGN);
  }
  // Ignored, so the test goes on; nothing is left to call.
  ASSERT_EQ(std::raise(SIGTERM), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

TEST_F(TerminationSignalsTest, OneAtATimeAndANewOneTakesTheSignalsOnceTheFirstIsGone) {
  SetDisposition(SIGTERM, SIG_DFL);
  int firstCalls = 0;
  {
    const TerminationSignals first([&firstCalls] { ++firstCalls; });
    EXPECT_THROW(TerminationSignals([] {}), std::logic_error);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return firstCalls == 1; })) << "the first goes on after the refusal";
  }
  SetDisposition(SIGTERM, SIG_DFL);
  int secondCalls = 0;
  const TerminationSignals second([&secondCalls] { ++secondCalls; });
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_TRUE(RunLoopUntil([&] { return secondCalls == 1; }));
  EXPECT_EQ(firstCalls, 1);
}

}  // namespace
}  // namespace wq::platform::qt
