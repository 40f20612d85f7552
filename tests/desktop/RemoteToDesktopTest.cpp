#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/WiiWindow1.h"
#include "mapping/Handlers.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"
#include "platform/x11/X11InputSink.h"
#include "tests/mapping/FakeTargets.h"
#include "tests/qt/QtFixture.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/XvfbServer.h"

namespace wq::test {
namespace {

using Texts = std::vector<std::string>;

// The main window's part in the flow: the handlers, reading the assignments at the moment
// they act.
class MainWindowHandlers : public link::ReportHandlers {
 public:
  explicit MainWindowHandlers(mapping::MappingTargets targets) : targets_(targets) {}

  void HandleButtons(const link::DecodedState& decoded) override {
    mapping::HandleButtons(targets_, decoded.Report.buttons, decoded.PreviousButtons,
                           {decoded.AccelX, decoded.AccelY, decoded.AccelDelivered});
    ++reports;
  }
  void HandleCrossKey(const link::DecodedState& decoded) override {
    mapping::HandleCrossKey(targets_, decoded.Report.buttons);
    ++ticks;
  }

  int reports = 0;
  int ticks = 0;

 private:
  mapping::MappingTargets targets_;
};

class RemoteToDesktopTest : public platform::qt::QtLoopTest {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(1024, 768); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(RunLoopUntil([&] { return form_->ListBox0.Count() == 1; })) << "device list";
    form_->Button1Click();
    ASSERT_TRUE(form_->Running());
    client_.Drain();
  }
  void TearDown() override { form_->Button2Click(); }

  // Sends one report from the Remote and lets the event loop hand it to the handlers.
  void Send(std::vector<std::uint8_t> report) {
    const int before = handlers_.reports;
    remote_->Deliver(std::move(report));
    ASSERT_TRUE(RunLoopUntil([&] { return handlers_.reports > before; })) << "report handled";
  }

  // The pointer once the X server has taken every request the sink sent: the sink's own
  // round trip comes back only after its earlier moves, which the recording client's
  // connection alone would not wait for.
  platform::CursorPos SettledPointer() {
    static_cast<void>(sink_->GetCursorPos());
    return client_.Pointer();
  }

  static inline std::unique_ptr<XvfbServer> server_;
  RecordingClient client_{server_->Display()};
  std::unique_ptr<platform::x11::X11InputSink> sink_ = platform::x11::OpenX11InputSink(server_->Display());
  mapping::Injection input_{*sink_};
  mapping::test::FakeAssignments controls_;
  std::vector<std::string> launches_;
  mapping::test::RecordingShell shell_{launches_};
  std::shared_ptr<platform::sim::SimRemote> remote_ = std::make_shared<platform::sim::SimRemote>();
  MainWindowHandlers handlers_{{controls_, input_, shell_}};
  std::unique_ptr<link::TWiiForm1> form_ = std::make_unique<link::TWiiForm1>(
      ui_,
      std::make_unique<platform::sim::SimHidController>(
          ui_, std::vector<std::shared_ptr<platform::sim::SimHidDevice>>{remote_}),
      handlers_, link::WiiFormHooks{});
};

TEST_F(RemoteToDesktopTest, ButtonAPressesEnterOncePerReport) {
  controls_.comboBoxes[2] = 1;  // A: 'Enter' key
  Send({0x30, 0x00, 0x08});
  Send({0x30, 0x00, 0x00});
  EXPECT_EQ(Names(client_.Take(2)), (Texts{"press Return", "release Return"}));
  EXPECT_EQ(Names(client_.Take(1, std::chrono::milliseconds(200))), Texts{});
}

TEST_F(RemoteToDesktopTest, MotionMovesThePointerThenAClicksThere) {
  controls_.comboBoxes[0] = 1;  // motion sensor on
  controls_.comboBoxes[2] = 0;  // A: left click
  sink_->SetCursorPos(500, 300);
  // A held in mode 0x31, with accelerometer low bits in both button bytes; X 0x86 and
  // Y 0x8A are 4 and 8 away from the centre.
  Send({0x31, 0x40, 0x28, 0x86, 0x8A, 0xA5});
  const std::vector<ReceivedEvent> events = client_.Take(2);
  ASSERT_EQ(Names(events), (Texts{"press button 1", "release button 1"}));
  EXPECT_EQ(events[0].at, (platform::CursorPos{504, 308}));
  EXPECT_EQ(client_.Pointer(), (platform::CursorPos{504, 308}));
}

TEST_F(RemoteToDesktopTest, HeldCrossKeySteersUntilReleasedAndStopForgetsIt) {
  controls_.comboBoxes[1] = 0;  // cross key: mouse cursor
  sink_->SetCursorPos(500, 700);
  Send({0x30, 0x08, 0x00});  // up held
  const int ticks = handlers_.ticks;
  ASSERT_TRUE(RunLoopUntil([&] { return handlers_.ticks >= ticks + 3; })) << "Timer1 ticks";
  Send({0x30, 0x00, 0x00});  // released
  const platform::CursorPos released = SettledPointer();
  EXPECT_EQ(released.x, 500);
  EXPECT_LE(released.y, 700 - 3 * 8);
  EXPECT_EQ((700 - released.y) % 8, 0);
  RunLoopFor(std::chrono::milliseconds(50));
  EXPECT_EQ(SettledPointer(), released);

  // Held again when the link stops: a new Start does not act on the old report.
  Send({0x30, 0x08, 0x00});
  form_->Button2Click();
  form_->Button1Click();
  ASSERT_TRUE(form_->Running());
  const platform::CursorPos restarted = SettledPointer();
  RunLoopFor(std::chrono::milliseconds(50));
  EXPECT_EQ(SettledPointer(), restarted);
}

}  // namespace
}  // namespace wq::test
