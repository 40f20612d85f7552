// The simulated program's devices: the script starts with the first reader on the Remote, and
// over a long run every output report reaches the log file and none stays behind in memory.
#include "platform/sim/SimProgramDevices.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/ManualUiThread.h"
#include "platform/sim/SimScript.h"
#include "tests/support/TempDir.h"

namespace wq::platform::sim {
namespace {

TEST(LoggingRemote, LogsEveryOutputReportAndKeepsNoneInMemory) {
  const test::TempDir dir;
  const auto logFile = dir / "reports.log";
  auto remote = std::make_shared<LoggingRemote>(
      std::make_shared<OutputReportLog>(logFile, std::chrono::steady_clock::now()));
  const std::unique_ptr<platform::HidDevice> device = remote->CheckOut();
  ASSERT_TRUE(device);

  // The motion sensor's toggle, as ten seconds of it write it.
  constexpr int kWrites = 1000;
  for (int i = 0; i < kWrites; ++i) {
    const std::vector<std::uint8_t> report{0x12, 0x00, static_cast<std::uint8_t>(i % 2 == 0 ? 0x31 : 0x30)};
    const platform::HidWrite write = device->WriteFile(report);
    ASSERT_TRUE(write.Taken()) << write.error;
    ASSERT_EQ(write.written, report.size());
  }

  EXPECT_TRUE(remote->Writes().empty());
  EXPECT_EQ(remote->Mode(), 0x30) << "the Remote took every report";
  std::ifstream log(logFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) {
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kWrites));
  EXPECT_TRUE(lines.front().ends_with(" 12 00 31")) << lines.front();
  EXPECT_TRUE(lines.back().ends_with(" 12 00 30")) << lines.back();
}

// As with a hidraw node, a report sent while no reader is open is lost: the script waits for
// the link's first start, a reader on the Remote, and a reader on the mouse does not start it.
TEST(SimBackend, PlaysTheScriptFromTheFirstReaderOnTheRemote) {
  ManualUiThread ui;
  auto remote = std::make_shared<LoggingRemote>(nullptr);
  SimBackend backend(ui, remote, ParseScript("0 30 00 04\n"));

  const std::unique_ptr<platform::HidDevice> mouse = backend.CheckOutByIndex(0);
  ASSERT_TRUE(mouse);
  const auto mouseReader = mouse->OpenReader();
  const std::unique_ptr<platform::HidDevice> device = backend.CheckOutByIndex(1);
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Info().Path, remote->Profile().Path);
  EXPECT_EQ(remote->DroppedReports(), 0) << "nothing played before a reader opened on the Remote";

  const auto reader = device->OpenReader();
  std::array<std::uint8_t, 22> buffer{};
  const platform::HidRead read = reader->Read(buffer, std::chrono::seconds(5));
  ASSERT_EQ(read.outcome, platform::HidRead::Outcome::Report);
  ASSERT_EQ(read.length, 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 3),
            (std::vector<std::uint8_t>{0x30, 0x00, 0x04}));
}

}  // namespace
}  // namespace wq::platform::sim
