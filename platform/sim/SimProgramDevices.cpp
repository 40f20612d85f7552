#include "app/SimBackend.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace wq::app {

OutputReportLog::OutputReportLog(const std::filesystem::path& file, std::chrono::steady_clock::time_point start)
    : out_(file, std::ios::app), start_(start) {
  if (!out_) {
    throw std::runtime_error("cannot write the log file " + file.string());
  }
}

void OutputReportLog::Append(std::span<const std::uint8_t> report) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  std::string line = std::to_string(ms);
  char hex[4];
  for (const std::uint8_t byte : report) {
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned>(byte));
    line += hex;
  }
  line += '\n';
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

void LoggingRemote::Answer(std::span<const std::uint8_t> report) {
  if (log_) {
    log_->Append(report);
  }
  SimRemote::Answer(report);
}

SimBackend::SimBackend(platform::UiThread& ui, std::shared_ptr<platform::sim::SimRemote> remote,
                       platform::sim::Script script)
    : SimHidController(ui, {MakeSimMouse(), remote}), remote_(std::move(remote)), script_(std::move(script)) {
  remote_->SetNotices({.readerOpened = [this] { ReaderOpened(); }, .reportRead = nullptr});
}

SimBackend::~SimBackend() { remote_->SetNotices({}); }

void SimBackend::ReaderOpened() {
  if (player_ || script_.empty()) {
    return;
  }
  player_ = std::make_unique<platform::sim::ScriptPlayer>(*this, remote_, std::move(script_));
}

std::shared_ptr<platform::sim::SimHidDevice> MakeSimMouse() {
  return std::make_shared<platform::sim::SimHidDevice>(
      platform::sim::SimDeviceProfile{{0x046D, 0xC077}, "/dev/hidraw0", {5, 0}});
}

}  // namespace wq::app
