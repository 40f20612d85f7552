#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkFixture.h"
#include "link/LedPatterns.h"
#include "remote/IrCamera.h"
#include "remote/OutputReports.h"

namespace wq::link::test {
namespace {

class OutputReportsTest : public LinkTest {
 protected:
  void SetUp() override { Create({mouse, remote}); }

  // The Remote's full-length output report: report ID, two bytes, zeros to 22 bytes.
  static Bytes Report(std::uint8_t id, std::uint8_t byte1, std::uint8_t byte2) {
    Bytes report(22, 0x00);
    report[0] = id;
    report[1] = byte1;
    report[2] = byte2;
    return report;
  }

  std::vector<Bytes> ModeWrites() const { return WritesWithId(*remote, 0x12); }

  // The main window's activation with the motion sensor ON, and its restore.
  void Activate() {
    form->Button1Click();
    ASSERT_TRUE(form->Running());
    form->SetLedPattern("1000");
    form->Timer0->SetEnabled(true);
  }
  void Restore() {
    form->Timer0->SetEnabled(false);
    form->SetReportMode30();
    form->Button2Click();
  }
};

TEST_F(OutputReportsTest, LedPatternLightsLedKWithBit3PlusK) {
  form->Button1Click();
  for (const LedPatternRow& row : kLedPatterns) {
    std::uint8_t expected = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      if (row.Pattern[k] == '1') {
        expected = static_cast<std::uint8_t>(expected | (0x10 << k));
      }
    }
    remote->ClearWrites();
    form->SetLedPattern(std::string(row.Pattern));
    EXPECT_EQ(remote->Writes(), std::vector<Bytes>{Report(0x11, expected, 0x00)}) << row.Pattern;
    EXPECT_EQ(remote->Leds(), expected) << row.Pattern;
  }
  EXPECT_EQ(LedByteOf("1000"), 0x10);
  EXPECT_EQ(LedByteOf("0101"), 0xA0);
  EXPECT_EQ(LedByteOf("10000"), std::nullopt);
  EXPECT_EQ(LedByteOf("1 00"), std::nullopt);
}

TEST_F(OutputReportsTest, EverySendOpensAndClosesTheWriteHandle) {
  form->Button1Click();
  form->SetLedPattern("1000");
  EXPECT_FALSE(remote->WriteHandleOpen());
  ui.AdvanceBy(milliseconds(100));  // the counter write leaves it open
  EXPECT_TRUE(remote->WriteHandleOpen());
  form->SetReportMode31();
  EXPECT_FALSE(remote->WriteHandleOpen());
  EXPECT_EQ(closes, 0);
}

TEST_F(OutputReportsTest, ModeReportsSwitchTheRemoteWhichAnswersWithADataReport) {
  form->Button1Click();
  form->SetReportMode31();
  EXPECT_EQ(ModeWrites(), std::vector<Bytes>{Report(0x12, 0x00, 0x31)});
  EXPECT_EQ(remote->Mode(), 0x31);
  ServeHandOff();
  EXPECT_EQ(handlers.buttons, std::vector<std::string>{"31:0000"});
  EXPECT_EQ(form->Decoded().AccelX, 0x82 - 130);

  form->SetReportMode30();
  EXPECT_EQ(ModeWrites().back(), Report(0x12, 0x00, 0x30));
  EXPECT_EQ(remote->Mode(), 0x30);
  ServeHandOff();
  EXPECT_EQ(handlers.buttons.back(), "30:0000");
}

TEST_F(OutputReportsTest, Timer0AlternatesTheModesFrom31) {
  form->Button1Click();
  form->Timer0->SetEnabled(true);
  EXPECT_EQ(form->Timer0->Interval(), 10u);
  ui.AdvanceBy(milliseconds(30));
  EXPECT_EQ(ModeWrites(), (std::vector<Bytes>{Report(0x12, 0x00, 0x31), Report(0x12, 0x00, 0x30),
                                              Report(0x12, 0x00, 0x31)}));
  EXPECT_EQ(form->Timer1->Tag, 1);
}

TEST_F(OutputReportsTest, ModeToggleKeepsItsParityAcrossRestore) {
  Activate();
  ui.AdvanceBy(milliseconds(30));  // odd: 31 30 31
  Restore();
  EXPECT_EQ(ModeWrites().back(), Report(0x12, 0x00, 0x30)) << "restore leaves the Remote in 0x30";
  const std::size_t sentBefore = ModeWrites().size();
  ui.AdvanceBy(milliseconds(50));
  EXPECT_EQ(ModeWrites().size(), sentBefore) << "no tick follows the restore";

  Activate();
  ui.AdvanceBy(milliseconds(10));
  EXPECT_EQ(ModeWrites().back(), Report(0x12, 0x00, 0x30)) << "odd count: the next tick sends 0x30";
  Restore();  // four ticks in all
  Activate();
  ui.AdvanceBy(milliseconds(10));
  EXPECT_EQ(ModeWrites().back(), Report(0x12, 0x00, 0x31)) << "even count: the next tick sends 0x31";
  EXPECT_EQ(closes, 0);
}

TEST_F(OutputReportsTest, MotionSensorOffSendsOnlyTheLedReport) {
  form->Button1Click();
  form->SetLedPattern("1000");
  ui.AdvanceBy(milliseconds(50));
  form->Button2Click();
  EXPECT_TRUE(ModeWrites().empty());
  EXPECT_EQ(WritesWithId(*remote, 0x11), std::vector<Bytes>{Report(0x11, 0x10, 0x00)});
}

// A device change while the link runs never ends the program.
TEST_F(OutputReportsTest, DeviceChangeStopsTheModeToggleAndLaterSendsGoNowhere) {
  Activate();
  ui.AdvanceBy(milliseconds(20));
  controller->Plug(keyboard);
  ui.RunPending();
  EXPECT_FALSE(form->Running());
  EXPECT_FALSE(form->Timer0->Enabled()) << "Timer0 stops with the link";
  EXPECT_EQ(form->ListBox0.ItemIndex(), -1);

  remote->ClearWrites();
  ui.AdvanceBy(milliseconds(100));
  Restore();  // the restore's mode report has no device to go to
  form->SetLedPattern("1111");
  form->Timer0Timer();
  EXPECT_TRUE(remote->Writes().empty());
  EXPECT_EQ(closes, 0);
}

TEST_F(OutputReportsTest, StopAlwaysStopsTheModeToggle) {
  Activate();
  form->Button2Click();
  EXPECT_FALSE(form->Timer0->Enabled());
}

TEST_F(LinkTest, OutputReportsBeforeAnyDeviceListAreSkipped) {
  Create({remote}, /*runLoop=*/false);
  form->SetReportMode31();
  form->SetLedPattern("1000");
  EXPECT_TRUE(remote->Writes().empty());
  EXPECT_EQ(closes, 0);
}

// The link asks for the battery a second after its start, and then, where nobody reads it,
// when no status report came for a minute; every status report, asked for by anyone, starts
// the minute again.
TEST_F(OutputReportsTest, WithoutAStatusReportForAMinuteTheLinkAsksForOne) {
  const auto requests = [this] { return WritesWithId(*remote, 0x15).size(); };
  const auto batteriesReach = [this](std::size_t count) {
    return WaitUntil([&] {
      ui.RunPending();
      return handlers.batteries.size() >= count;
    });
  };
  form->Button1Click();
  ui.AdvanceBy(milliseconds(999));
  EXPECT_EQ(requests(), 0u);
  ui.AdvanceBy(milliseconds(1));
  EXPECT_EQ(WritesWithId(*remote, 0x15), std::vector<Bytes>{Report(0x15, 0x00, 0x00)});
  ASSERT_TRUE(batteriesReach(1)) << "the Remote's answer is handed over";
  EXPECT_EQ(handlers.batteries.back(), 0xC8);

  ui.AdvanceBy(milliseconds(30000));
  remote->Deliver({0x20, 0x00, 0x00, 0x10, 0x00, 0x00, 0xA0});  // a desktop read the battery
  ASSERT_TRUE(batteriesReach(2));
  ui.AdvanceBy(milliseconds(59999));
  EXPECT_EQ(requests(), 1u);
  ui.AdvanceBy(milliseconds(1));
  EXPECT_EQ(requests(), 2u);

  ASSERT_TRUE(batteriesReach(3));
  form->Button2Click();
  ui.AdvanceBy(milliseconds(120000));
  EXPECT_EQ(requests(), 2u) << "no request while the link is stopped";
}

// Whether `writes` are `reports` in order, each padded to the Remote's output report length.
testing::AssertionResult SentAsPadded(const std::vector<Bytes>& writes, const std::vector<Bytes>& reports) {
  if (writes.size() != reports.size()) {
    return testing::AssertionFailure() << writes.size() << " writes for " << reports.size() << " reports";
  }
  for (std::size_t i = 0; i < reports.size(); ++i) {
    Bytes padded = reports[i];
    padded.resize(std::max<std::size_t>(padded.size(), 22), 0x00);
    if (writes[i] != padded) {
      return testing::AssertionFailure() << "write " << i << " is not report " << i;
    }
  }
  return testing::AssertionSuccess();
}

// The camera's start-up goes out one report at a time, each after the Remote acknowledged the
// one before: without the clock moving, only the acknowledgements drive it.
TEST_F(OutputReportsTest, ASequenceSendsEachReportOnceTheOneBeforeIsAcknowledged) {
  form->Button1Click();
  remote->ClearWrites();
  std::vector<Bytes> startup = remote::CameraStartup(remote::IrFormat::Basic);
  startup.push_back(remote::ReportingModeReport(remote::InputReportId::ButtonData7, /*continuous=*/true));
  form->SendOutputSequence(startup);
  EXPECT_TRUE(SentAsPadded(remote->Writes(), {startup.front()})) << "the rest waits for the acknowledgement";
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();
    return !form->SequencePending();
  })) << remote->Writes().size() << " of " << startup.size() << " sent";
  EXPECT_TRUE(SentAsPadded(remote->Writes(), startup));
  EXPECT_EQ(remote->CameraFormat(), remote::IrFormat::Basic);
  EXPECT_EQ(remote->Mode(), 0x37);
}

// A Remote that acknowledges nothing holds the sequence up for kSequenceStepTimeout a report; a
// report that asks for no acknowledgement is followed at once; a stop ends the sequence.
TEST_F(LinkTest, ASequenceGoesOnAfterAWaitWithoutAcknowledgementsAndEndsWithTheLink) {
  const std::shared_ptr<SimHidDevice> silent = MakeDevice(0x057E, 0x0306, "/dev/hidraw5", {22, 22});
  Create({silent});
  const auto sent = [&] {
    std::vector<Bytes> reports;
    for (const Bytes& write : silent->Writes()) {
      if (write.front() != 0x00) {  // the counter reports of Timer2 go out meanwhile
        reports.push_back(write);
      }
    }
    return reports;
  };
  form->Button1Click();
  ASSERT_TRUE(form->Running());
  const std::vector<Bytes> sequence = {{0x13, 0x06}, {0x12, 0x04, 0x37}, {0x1A, 0x06}, {0x11, 0x10}};
  form->SendOutputSequence(sequence);
  ui.AdvanceBy(milliseconds(TWiiForm1::kSequenceStepTimeout - 1));
  EXPECT_TRUE(SentAsPadded(sent(), {sequence[0]}));
  ui.AdvanceBy(milliseconds(1));
  EXPECT_TRUE(SentAsPadded(sent(), {sequence[0], sequence[1], sequence[2]}));
  form->Button2Click();
  EXPECT_FALSE(form->SequencePending());
  ui.AdvanceBy(milliseconds(1000));
  EXPECT_EQ(sent().size(), 3u) << "nothing after the stop";
}

TEST_F(OutputReportsTest, UnknownPatternSendsAllLedsDark) {
  form->Button1Click();
  form->SetLedPattern("10");
  EXPECT_EQ(remote->Writes(), std::vector<Bytes>{Report(0x11, 0x00, 0x00)});
}

}  // namespace
}  // namespace wq::link::test
