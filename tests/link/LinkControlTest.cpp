#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace wq::link::test {
namespace {

class LinkControlTest : public LinkTest {
 protected:
  void SetUp() override { Create({mouse, remote, keyboard}); }

  void ExpectStopped() {
    EXPECT_FALSE(form->Running());
    EXPECT_EQ(form->ReaderThread(), nullptr);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_FALSE(form->Timer2->Enabled());
    EXPECT_EQ(remote->OpenReaders(), 0);
  }

  // The counter writes (report 0x00) the Remote received.
  std::vector<Bytes> CounterWrites() const { return WritesWithId(*remote, 0x00); }
};

TEST_F(LinkControlTest, StartRunsReaderAndTimersAndStopEndsThem) {
  ExpectStopped();
  form->Button2Click();  // Stop of a stopped link does nothing
  ExpectStopped();

  form->Button1Click();
  EXPECT_TRUE(form->Running());
  ASSERT_NE(form->ReaderThread(), nullptr);
  EXPECT_EQ(remote->OpenReaders(), 1);
  EXPECT_TRUE(form->Timer1->Enabled());
  EXPECT_EQ(form->Timer1->Interval(), 10u);
  EXPECT_TRUE(form->Timer2->Enabled());
  EXPECT_EQ(form->Timer2->Interval(), 100u);
  EXPECT_FALSE(form->Timer0->Enabled()) << "the main window starts the mode toggle";
  EXPECT_EQ(form->InRepSizeEdit.Text(), "21");
  EXPECT_EQ(form->OutRepSizeEdit.Text(), "21");

  form->Button2Click();
  ExpectStopped();
  form->Button2Click();
  ExpectStopped();
  EXPECT_EQ(beeps + closes + static_cast<int>(messages.size()), 0);
}

TEST_F(LinkControlTest, ReportsAreDecodedOnTheUiThreadAndTimer1RepeatsTheLatest) {
  form->Button1Click();
  Decode({0x31, 0x00, 0x08, 0x85, 0x7B, 0x9D});
  EXPECT_EQ(handlers.buttons, std::vector<std::string>{"31:0008"});
  EXPECT_EQ(form->Decoded().AccelX, 3);
  EXPECT_EQ(form->Decoded().AccelY, -7);

  Decode({0x30, 0x01, 0x00});  // cross key left
  ui.AdvanceBy(milliseconds(30));
  EXPECT_EQ(handlers.crossKeys, (std::vector<std::string>{"30:0100", "30:0100", "30:0100"}));
  EXPECT_EQ(handlers.buttons.back(), "30:0100");
}

TEST_F(LinkControlTest, StopWhileNoReportComesWakesTheWaitingRead) {
  form->Button1Click();
  ASSERT_TRUE(WaitUntil([&] { return remote->ReadersWaitingForAReport() == 1; }));
  form->Button2Click();
  ExpectStopped();
  EXPECT_EQ(remote->OpenReaders(), 0);
  EXPECT_TRUE(handlers.buttons.empty());
}

TEST_F(LinkControlTest, StopWhileAHandOffWaitsDecodesItThenEnds) {
  form->Button1Click();
  remote->Deliver({0x30, 0x00, 0x08});
  remote->Deliver({0x30, 0x00, 0x04});  // waiting when Stop comes: never handed over
  ASSERT_TRUE(ui.WaitForSynchronize(milliseconds(5000)));
  bool runningDuringHandOff = true;
  handlers.onButtons = [&] { runningDuringHandOff = form->Running(); };

  form->Button2Click();  // must not deadlock against the waiting reader
  EXPECT_EQ(handlers.buttons, std::vector<std::string>{"30:0008"}) << "decoded during Stop's wait";
  EXPECT_FALSE(runningDuringHandOff);
  ExpectStopped();

  ui.RunPending();
  ui.AdvanceBy(milliseconds(100));
  EXPECT_EQ(handlers.buttons.size(), 1u) << "nothing is handed off after Stop";
  EXPECT_TRUE(handlers.crossKeys.empty());
}

// The driver asks the Remote for its status, memory and acknowledgements on its own; every
// answer carries the buttons held, and none of them is a press. The memory data goes over as
// read (the steering's calibration is in it), the status as its battery and flags, each alone
// and in its place among the reports; acknowledgements reach no handler. The driver sets
// the mode again after a status report, and the data report the Remote answers with is marked
// as the repeat it is.
TEST_F(LinkControlTest, AnswersToRequestsAreNotDecoded) {
  form->Button1Click();
  const auto started = std::chrono::steady_clock::now();
  Decode({0x30, 0x00, 0x80});                                          // HOME pressed
  const Bytes memoryData{0x21, 0x00, 0x80, 0xF0, 0x00, 0xFE, 0xFF};  // the driver's memory read
  remote->Deliver(memoryData);
  remote->Deliver({0x22, 0x00, 0x80, 0x16, 0x07});              // an acknowledge
  remote->Deliver({0x20, 0x00, 0x80, 0x10, 0x00, 0x00, 0xC0});  // a status
  remote->Deliver({0x30, 0x00, 0x80});                          // the mode set again: HOME still
  remote->Deliver({0x30, 0x00, 0x00});
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();
    return handlers.asRead.size() >= 4;
  })) << handlers.asRead.size() << " reports handed over";
  EXPECT_EQ(handlers.buttons, (std::vector<std::string>{"30:0080", "30:0080", "30:0000"}));
  EXPECT_EQ(handlers.repeatsAfterStatus, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(handlers.batteries, std::vector<std::uint8_t>{0xC0});
  EXPECT_EQ(form->Decoded().Report.buttons, 0x0000);
  EXPECT_EQ(handlers.asRead,
            (std::vector<Bytes>{{0x30, 0x00, 0x80}, memoryData, {0x30, 0x00, 0x80}, {0x30, 0x00, 0x00}}));
  EXPECT_TRUE(std::is_sorted(handlers.arrivals.begin(), handlers.arrivals.end()));
  EXPECT_GE(handlers.arrivals.front(), started);
}

// While a hand-off runs (a click pauses 50 ms) the Remote goes on reporting. Of the reports
// waiting when it returns, a run with the same buttons goes over as its newest one; a change
// of buttons is not passed over (only a flood, more than the reader's backlog holds, is).
TEST_F(LinkControlTest, WaitingReportsWithTheSameButtonsGoOverAsTheNewest) {
  std::vector<int> accelX;
  handlers.onButtons = [&] { accelX.push_back(form->Decoded().AccelX); };
  form->Button1Click();
  remote->Deliver({0x31, 0x00, 0x08, 0x82, 0x82, 0x9C});  // A pressed
  ASSERT_TRUE(ui.WaitForSynchronize(milliseconds(5000)));  // ... and in its hand-off
  const std::vector<Bytes> waiting = {
      {0x31, 0x00, 0x28, 0x83, 0x82, 0x9C},  // A, an accelerometer bit beside it
      {0x30, 0x00, 0x08},                    // A, the other mode
      {0x31, 0x00, 0x48, 0x90, 0x82, 0x9C},  // A: the newest of the run
      {0x30, 0x00, 0x00},                    // released
      {0x31, 0x40, 0x20, 0x91, 0x82, 0x9C},  // still released
      {0x31, 0x00, 0x04, 0x92, 0x82, 0x9C},  // B pressed
      {0x30, 0x00, 0x00},                    // released
      {0x30, 0x00, 0x04},                    // B again
      {0x30, 0x00, 0x00},
  };
  for (const Bytes& report : waiting) {
    remote->Deliver(report);
  }
  const std::size_t expected = 7;
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();
    return handlers.buttons.size() >= expected;
  })) << handlers.buttons.size() << " hand-offs";
  form->Button2Click();
  EXPECT_EQ(handlers.buttons, (std::vector<std::string>{"31:0008", "31:0008", "31:0000", "31:0004",
                                                        "30:0000", "30:0004", "30:0000"}));
  EXPECT_EQ(accelX, (std::vector<int>{0, 14, 15, 16, 16, 16, 16}));
}

TEST_F(LinkControlTest, StopFromWithinAHandOffDoesNotWaitForItself) {
  form->Button1Click();
  handlers.onButtons = [&] { form->Button2Click(); };
  Decode({0x30, 0x00, 0x08});  // the event loop then joins the reader
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(form->ReaderThread(), nullptr);
  EXPECT_EQ(remote->OpenReaders(), 0);

  handlers.onButtons = nullptr;
  form->Button1Click();
  EXPECT_TRUE(form->Running());
  Decode({0x30, 0x00, 0x04});
  EXPECT_EQ(handlers.buttons, (std::vector<std::string>{"30:0008", "30:0004"}));
}

// A report that is no longer live does not keep acting.
TEST_F(LinkControlTest, StopDropsTheLastReportSoANewStartDoesNotActOnIt) {
  form->Button1Click();
  Decode({0x30, 0x01, 0x00});  // left held when the link stops
  form->Button2Click();
  EXPECT_EQ(IdAndButtons(form->Decoded()), ":");

  form->Button1Click();
  ui.AdvanceBy(milliseconds(10));
  EXPECT_EQ(handlers.crossKeys, std::vector<std::string>{":"});
}

TEST_F(LinkControlTest, ReadFailureEndsTheReaderAndItsLastReportStopsActing) {
  form->Button1Click();
  Decode({0x30, 0x01, 0x00});
  ui.AdvanceBy(milliseconds(10));
  EXPECT_EQ(handlers.crossKeys.back(), "30:0100");

  // The Remote goes out of range: the outstanding read fails, and no read starts again.
  ASSERT_TRUE(WaitUntil([&] { return remote->ReadersWaitingForAReport() == 1; }));
  remote->FailNextRead();
  ServeHandOff();  // a failed read is handed off with length 0
  EXPECT_EQ(handlers.buttons.back(), ":") << "no report ID and no buttons";
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();  // the reader's notice that it ended
    return form->ReaderThread()->Finished();
  }));

  EXPECT_TRUE(form->Running()) << "the link stays up until Stop";
  EXPECT_TRUE(form->Timer1->Enabled());
  ui.AdvanceBy(milliseconds(20));
  EXPECT_EQ(handlers.crossKeys.back(), ":") << "Timer1 acts on nothing";
  EXPECT_FALSE(form->Decoded().Report.buttons);

  form->Button2Click();
  ExpectStopped();
}

TEST_F(LinkControlTest, ExceptionInTheHandOffEndsTheReaderSilently) {
  handlers.onButtons = [] { throw std::runtime_error("handler failed"); };
  form->Button1Click();
  Decode({0x30, 0x00, 0x08});
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();  // the reader's notice that it ended
    return form->ReaderThread()->Finished();
  }));
  EXPECT_TRUE(form->Running());
  EXPECT_FALSE(form->Decoded().Report.buttons);
  EXPECT_EQ(beeps + closes + static_cast<int>(messages.size()), 0);
  form->Button2Click();
  ExpectStopped();
}

TEST_F(LinkControlTest, UnplugWhileRunningEndsTheReaderAndTheDeviceChangeStopsTheLink) {
  form->Button1Click();
  Decode({0x30, 0x08, 0x00});  // up held
  controller->Unplug(remote);
  // The failed read, the reader's end and the device change all reach the UI thread.
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();
    return !form->Running();
  }));
  ExpectStopped();
  EXPECT_EQ(form->ListBox0.Count(), 2);
  ui.AdvanceBy(milliseconds(50));
  EXPECT_TRUE(handlers.crossKeys.empty());
  EXPECT_EQ(closes, 0);
}

TEST_F(LinkControlTest, CounterWritesStartFromZeroAfterEveryStart) {
  form->Button1Click();
  ui.AdvanceBy(milliseconds(300));
  form->Button2Click();
  ui.AdvanceBy(milliseconds(300));
  form->Button1Click();
  ui.AdvanceBy(milliseconds(200));

  const std::vector<Bytes> writes = CounterWrites();
  ASSERT_EQ(writes.size(), 5u);
  const std::vector<std::uint8_t> counters = {0, 1, 2, 0, 1};
  for (std::size_t i = 0; i < writes.size(); ++i) {
    Bytes expected(22, 0x00);  // OutReportSize + 1 bytes, report ID 0x00
    expected[1] = counters[i];
    EXPECT_EQ(writes[i], expected) << i;
  }
  EXPECT_TRUE(remote->WriteHandleOpen()) << "the counter write leaves the handle open";
}

TEST_F(LinkControlTest, CounterIsLittleEndian) {
  form->Edit0.SetText("1");
  form->Button1Click();
  ui.AdvanceBy(milliseconds(258));
  const std::vector<Bytes> writes = CounterWrites();
  ASSERT_EQ(writes.size(), 258u);
  EXPECT_EQ(Bytes(writes[255].begin(), writes[255].begin() + 5), (Bytes{0x00, 0xFF, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Bytes(writes[257].begin(), writes[257].begin() + 5), (Bytes{0x00, 0x01, 0x01, 0x00, 0x00}));
  EXPECT_EQ(form->OutReportCounter(), 258u);
}

struct PeriodCase {
  const char* edit0;
  std::uint32_t interval;
  const char* shown;
};

class Timer2Period : public LinkControlTest, public testing::WithParamInterface<PeriodCase> {};

TEST_P(Timer2Period, ComesFromEdit0OrIs100) {
  form->Edit0.SetText(GetParam().edit0);
  form->Button1Click();
  EXPECT_EQ(form->Timer2->Interval(), GetParam().interval);
  EXPECT_EQ(form->Edit0.Text(), GetParam().shown);
  ui.AdvanceBy(milliseconds(GetParam().interval - 1));
  EXPECT_TRUE(CounterWrites().empty());
  ui.AdvanceBy(milliseconds(1));
  EXPECT_EQ(CounterWrites().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Timer2Period,
                         testing::Values(PeriodCase{"", 100, "100"}, PeriodCase{"250", 250, "250"},
                                         PeriodCase{"$10", 16, "16"}, PeriodCase{" 0x1F", 31, "31"}));

TEST_F(LinkControlTest, Edit0EmptiesItselfOfAnythingButAPositiveInteger) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", ""}, {"-3", ""}, {"abc", ""}, {"$0", ""}, {"250", "250"}, {"$10", "$10"}, {"+7", "+7"}};
  for (const auto& [typed, shown] : cases) {
    form->Edit0.SetText("100");
    form->Edit0.SetText(typed);
    EXPECT_EQ(form->Edit0.Text(), shown) << typed;
  }
}

TEST_F(LinkTest, DeviceWithoutOutputReportsGetsNoCounterWrite) {
  auto remoteWithoutOutput = MakeDevice(0x057E, 0x0306, "/dev/hidraw6", {22, 0});
  Create({remoteWithoutOutput});
  form->Edit0.SetText("$10");
  form->Button1Click();
  ASSERT_TRUE(form->Running());
  EXPECT_EQ(form->OutReportSize(), 0);
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(form->Edit0.Text(), "$10");
  ui.AdvanceBy(milliseconds(500));
  EXPECT_TRUE(remoteWithoutOutput->Writes().empty());
}

// A Remote that is listed but cannot be read is a visible failure, not a silent one.
TEST_F(LinkControlTest, UnreadableRemoteFailsVisiblyAndTheLinkStaysStopped) {
  remote->RefuseReaders("Permission denied");
  form->Button1Click();
  EXPECT_EQ(beeps, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("/dev/hidraw1"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Permission denied"), std::string::npos) << messages[0];
  EXPECT_EQ(closes, 0) << "the program stays in its window";
  ExpectStopped();

  remote->RefuseReaders("");
  form->Button1Click();
  EXPECT_TRUE(form->Running());
}

// A UI thread whose timers refuse a new interval, so that Start fails after its reader
// thread exists.
class RefusingIntervalUi : public ManualUiThread {
 public:
  class RefusingTimer : public platform::Timer {
   public:
    explicit RefusingTimer(std::unique_ptr<platform::Timer> inner) : inner_(std::move(inner)) {}
    void SetEnabled(bool enabled) override { inner_->SetEnabled(enabled); }
    bool Enabled() const override { return inner_->Enabled(); }
    void SetInterval(std::uint32_t milliseconds) override {
      if (refuse_) {
        throw std::runtime_error("no timer available");
      }
      inner_->SetInterval(milliseconds);
    }
    std::uint32_t Interval() const override { return inner_->Interval(); }
    void Refuse() { refuse_ = true; }

   private:
    std::unique_ptr<platform::Timer> inner_;
    bool refuse_ = false;
  };

  std::unique_ptr<platform::Timer> CreateTimer() override {
    auto timer = std::make_unique<RefusingTimer>(ManualUiThread::CreateTimer());
    timers.push_back(timer.get());
    return timer;
  }

  std::vector<RefusingTimer*> timers;
};

TEST(LinkStartFailure, EndsTheReaderItCreatedBeforeTheMainWindowCloses) {
  RefusingIntervalUi ui;
  auto remote = std::make_shared<SimRemote>();
  RecordingHandlers handlers;
  int closes = 0;
  bool readerGoneAtClose = false;
  TWiiForm1 form(ui, std::make_unique<SimHidController>(ui, std::vector<std::shared_ptr<SimHidDevice>>{remote}),
                 handlers, WiiFormHooks{{}, {}, [&] {
                   ++closes;
                   readerGoneAtClose = remote->OpenReaders() == 0;
                 }, {}});
  ui.RunPending();
  ASSERT_EQ(ui.timers.size(), 5u);  // Timer0, Timer1, Timer2, the status and sequence timers
  ui.timers[2]->Refuse();            // Timer2

  form.Button1Click();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(readerGoneAtClose);
  EXPECT_FALSE(form.Running());
  EXPECT_EQ(form.ReaderThread(), nullptr);
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_FALSE(form.Timer2->Enabled());
  EXPECT_FALSE(form.StatusTimer->Enabled());
}

}  // namespace
}  // namespace wq::link::test
