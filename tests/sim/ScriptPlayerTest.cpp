#include "platform/sim/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sim/ManualUiThread.h"
#include "platform/sim/SimRemote.h"

namespace wq::platform::sim {
namespace {

using std::chrono::milliseconds;

TEST(ScriptPlayer, PlaysReportsAndDeviceChangesInOrder) {
  ManualUiThread ui;
  auto remote = std::make_shared<SimRemote>();
  SimHidController controller(ui, {remote});
  int changes = 0;
  controller.SetOnDeviceChange([&] { ++changes; });
  ui.RunPending();
  ASSERT_EQ(changes, 1);

  auto device = controller.CheckOutByIndex(0);
  auto reader = device->OpenReader();
  const auto readOne = [&reader] {
    std::array<std::uint8_t, 22> buffer{};
    const platform::HidRead read = reader->Read(buffer, milliseconds(5000));
    EXPECT_EQ(read.outcome, platform::HidRead::Outcome::Report);
    return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read.length));
  };
  {
    ScriptPlayer player(controller, remote,
                        ParseScript("1 30 00 08\n"
                                    "2 30 00 00\n"
                                    "300 unplug\n"
                                    "2 plug\n"));
    EXPECT_EQ(readOne(), (std::vector<std::uint8_t>{0x30, 0x00, 0x08}));
    EXPECT_EQ(readOne(), (std::vector<std::uint8_t>{0x30, 0x00, 0x00}));
    ASSERT_TRUE(player.WaitUntilDone(milliseconds(5000)));
    EXPECT_EQ(player.EventsPlayed(), 4u);
  }
  ui.RunPending();
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(remote->Plugged());
}

TEST(ScriptPlayer, RepeatsUntilStopped) {
  ManualUiThread ui;
  auto remote = std::make_shared<SimRemote>();
  SimHidController controller(ui, {remote});
  ScriptPlayer player(controller, remote, ParseScript("1 30 00 00"), /*repeat=*/true);
  EXPECT_FALSE(player.WaitUntilDone(milliseconds(30)));
  player.Stop();
  EXPECT_GT(player.EventsPlayed(), 1u);
  EXPECT_THROW(ScriptPlayer(controller, remote, ParseScript("0 30 00 00"), true), std::invalid_argument);
}

}  // namespace
}  // namespace wq::platform::sim
