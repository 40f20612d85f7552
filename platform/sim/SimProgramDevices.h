#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/UiThread.h"
#include "platform/sim/ScriptPlayer.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"

// The simulated devices of WiiQuibo_MK-sim: a USB mouse, then the Remote, which plays a
// replay script from the first successful start of the link and logs the output reports it
// accepts.
namespace wq::platform::sim {

// Appends one line per output report: "<ms since start> <bytes as lowercase hex>", flushed
// per line. Any thread.
class OutputReportLog {
 public:
  OutputReportLog(const std::filesystem::path& file, std::chrono::steady_clock::time_point start);
  void Append(std::span<const std::uint8_t> report);

 private:
  std::mutex mutex_;
  std::ofstream out_;
  const std::chrono::steady_clock::time_point start_;
};

// The Remote, logging every output report it takes (to the log file only: it keeps none in
// memory, as it runs for hours).
class LoggingRemote final : public SimRemote {
 public:
  explicit LoggingRemote(std::shared_ptr<OutputReportLog> log) : log_(std::move(log)) { RecordWrites(false); }

 protected:
  void Answer(std::span<const std::uint8_t> report) override;

 private:
  const std::shared_ptr<OutputReportLog> log_;
};

// The HID controller over the two devices. The script starts playing when a reader is first
// opened on the Remote, which is what a successful start of the link does; reports played
// while no reader is open are lost, as with a hidraw node.
class SimBackend final : public SimHidController {
 public:
  SimBackend(UiThread& ui, std::shared_ptr<SimRemote> remote, Script script);
  ~SimBackend() override;
  SimBackend(const SimBackend&) = delete;
  SimBackend& operator=(const SimBackend&) = delete;

 private:
  void ReaderOpened();

  const std::shared_ptr<SimRemote> remote_;
  // Given to the player at the first start.
  Script script_;
  // From the first start on; last, so it stops before the devices it plays go.
  std::unique_ptr<ScriptPlayer> player_;
};

// What the simulated program's command line asks for: the script the Remote plays (empty
// without one) and the log of its output reports (none without one). Raises the script's
// ScriptError, or std::runtime_error naming a file that cannot be read or written.
struct SimProgramFiles {
  Script script;
  std::shared_ptr<OutputReportLog> log;
};
SimProgramFiles OpenSimProgramFiles(const std::optional<std::filesystem::path>& replay,
                                    const std::optional<std::filesystem::path>& log,
                                    std::chrono::steady_clock::time_point start);

// The USB mouse listed before the Remote: 046D:C077, input reports only.
std::shared_ptr<SimHidDevice> MakeSimMouse();

}  // namespace wq::platform::sim
