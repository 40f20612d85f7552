#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/UniqueFd.h"
#include "platform/sim/RemoteModel.h"
#include "platform/sim/SimScript.h"
#include "tests/kernel/remote/UhidDevice.h"

// A Remote on /dev/uhid, standing where a Bluetooth HID host stands: the kernel's driver
// binds it as it binds a real Remote. Its answers come from the Remote's model; its own
// input from replay scripts. Commands arrive one a line on a FIFO:
//   replay         plays the script given at start
//   play FILE      plays that script instead
//   unplug, plug   the device goes away, comes back (a Remote switched off and on)
//   quit           destroys the device and ends
// What happens is told on standard output, one line each ("ready", "replay done", "unplugged",
// "plugged", "uhid open", ...), flushed at once, so a test can wait for it.
namespace wq::test {

struct VirtualRemoteOptions {
  platform::sim::RemoteKind kind = platform::sim::RemoteKind::Remote;
  std::filesystem::path control;    // the command FIFO, made when missing
  std::filesystem::path outputLog;  // "<ms> <hex bytes>" per output report received
  std::filesystem::path inputLog;   // the same per input report sent
  std::vector<platform::sim::ScriptEvent> replay;
  // Reads one uhid event per pause instead of each as it comes: a host that falls behind.
  std::chrono::milliseconds readPause{0};
};

class VirtualRemote {
 public:
  // Opens /dev/uhid and the FIFO and makes the device. Raises std::system_error.
  explicit VirtualRemote(VirtualRemoteOptions options);
  // Serves the device until "quit", SIGTERM or SIGINT.
  void Run();

 private:
  using Clock = std::chrono::steady_clock;

  // The address the Remote has unless a plug gives another (a second Remote).
  static constexpr const char* kAddress = "00:1f:32:b0:57:01";
  void Plug(const std::string& address = kAddress);
  void Unplug();
  void Send(std::span<const std::uint8_t> report);
  void HandleEvent(const uhid_event& event);
  void HandleCommand(const std::string& line);
  void ReadCommands();
  void PlayDue(Clock::time_point now);
  void ClockContinuous(Clock::time_point now);
  std::chrono::milliseconds PollTimeout(Clock::time_point now) const;
  void Tell(const std::string& line);

  const VirtualRemoteOptions options_;
  platform::sim::RemoteModel model_;
  UhidDevice uhid_;
  platform::UniqueFd control_;
  platform::UniqueFd signals_;
  std::ofstream outputLog_;
  std::ofstream inputLog_;
  std::string pendingCommand_;
  bool quit_ = false;

  std::vector<platform::sim::ScriptEvent> playing_;
  std::size_t nextEvent_ = 0;
  Clock::time_point nextEventAt_{};
  Clock::time_point clockedUntil_ = Clock::now();
  Clock::time_point nextReadAt_ = Clock::now();
};

}  // namespace wq::test
