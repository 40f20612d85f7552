// The link window on the real Qt event loop and the simulated Remote.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QtFixture.h"
#include "tests/link/DecodedText.h"
#include "link/ReportHandlers.h"
#include "link/WiiWindow1.h"
#include "platform/sim/ScriptPlayer.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"

namespace wq::platform::qt {
namespace {

using std::chrono::milliseconds;

// Keeps every button report in order, but of the cross key only the last text and a count, since
// the timer repeats the same state.
class CountingHandlers : public link::ReportHandlers {
 public:
  void HandleButtons(const link::DecodedState& decoded) override {
    buttons.push_back(link::test::IdAndButtons(decoded));
  }
  void HandleCrossKey(const link::DecodedState& decoded) override {
    lastCrossKey = link::test::ButtonsText(decoded.Report.buttons);
    ++crossKeys;
  }
  std::vector<std::string> buttons;
  std::string lastCrossKey;
  int crossKeys = 0;
};

// The members' order matters: form_ is built from remote_, handlers_ and closes_, so it comes
// after them and is destroyed before them.
class QtLinkTest : public QtLoopTest {
 protected:
  // Takes the counter writes too, which show that Timer2 runs.
  std::shared_ptr<sim::SimRemote> remote_ = std::make_shared<sim::SimRemote>("/dev/hidraw1", /*checkWrites=*/false);
  // Not owned: the form takes the controller over, and this pointer is valid as long as form_
  // lives.
  sim::SimHidController* controller_ = nullptr;
  CountingHandlers handlers_;
  int closes_ = 0;
  std::unique_ptr<link::TWiiForm1> form_ = [this] {
    auto controller = std::make_unique<sim::SimHidController>(
        ui_, std::vector<std::shared_ptr<sim::SimHidDevice>>{remote_});
    // Taken before the move, which empties the unique_ptr.
    controller_ = controller.get();
    return std::make_unique<link::TWiiForm1>(ui_, std::move(controller), handlers_,
                                             link::WiiFormHooks{{}, {}, [this] { ++closes_; }, {}});
  }();
};

TEST_F(QtLinkTest, ReportsFlowThroughTheEventLoopAndStopNeverDeadlocks) {
  ASSERT_TRUE(RunLoopUntil([&] { return form_->ListBox0.Count() == 1; })) << "first device change";
  form_->Button1Click();
  ASSERT_TRUE(form_->Running());

  // Report id 0x30 and the button bytes 00 08, which the handler records as "30:0008".
  remote_->Deliver({0x30, 0x00, 0x08});
  ASSERT_TRUE(RunLoopUntil([&] { return handlers_.buttons.size() == 1; }));
  EXPECT_EQ(handlers_.buttons[0], "30:0008");
  ASSERT_TRUE(RunLoopUntil([&] { return handlers_.crossKeys >= 3; })) << "Timer1 ticks";
  EXPECT_EQ(handlers_.lastCrossKey, "0008");
  ASSERT_TRUE(RunLoopUntil([&] { return !remote_->Writes().empty(); })) << "Timer2 writes";

  {
    // A report every millisecond; Stop lands while hand-offs are in flight.
    sim::ScriptPlayer player(*controller_, remote_, sim::ParseScript("1 30 00 04\n1 30 00 00"),
                             /*repeat=*/true);
    // Each run stops 5 ms into the stream, notes the count and lets the loop go on for 5 ms more
    // with reports still coming; a hand-off that outlived Stop would raise the count.
    for (int run = 0; run < 20; ++run) {
      RunLoopFor(milliseconds(5));
      form_->Button2Click();
      const std::size_t decoded = handlers_.buttons.size();
      RunLoopFor(milliseconds(5));
      EXPECT_EQ(handlers_.buttons.size(), decoded) << "nothing handed off after Stop";
      form_->Button1Click();
      ASSERT_TRUE(form_->Running());
    }
  }
  // The last run ended by starting the link again, so it is stopped once more before the readers
  // are counted.
  form_->Button2Click();
  EXPECT_EQ(remote_->OpenReaders(), 0);
  // One report was counted before the runs, so they must have added at least 20, or one a run on
  // average.
  EXPECT_GT(handlers_.buttons.size(), 20u);
  EXPECT_EQ(closes_, 0);
}

// The test never clicks Stop: the device change alone must end the reader thread and empty the
// list, without calling the close hook.
TEST_F(QtLinkTest, UnplugStopsTheLinkThroughTheDeviceChange) {
  ASSERT_TRUE(RunLoopUntil([&] { return form_->ListBox0.Count() == 1; }));
  form_->Button1Click();
  ASSERT_TRUE(form_->Running());
  controller_->Unplug(remote_);
  ASSERT_TRUE(RunLoopUntil([&] { return !form_->Running(); }));
  EXPECT_EQ(form_->ListBox0.Count(), 0);
  EXPECT_EQ(form_->ReaderThread(), nullptr);
  EXPECT_EQ(closes_, 0);
}

}  // namespace
}  // namespace wq::platform::qt
