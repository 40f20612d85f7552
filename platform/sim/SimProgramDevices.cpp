#include "platform/sim/SimProgramDevices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/PrintableText.h"

namespace wq::platform::sim {

OutputReportLog::OutputReportLog(const std::filesystem::path& file, std::chrono::steady_clock::time_point start)
    : out_(file, std::ios::app), start_(start) {
  if (!out_) {
    const int error = errno;
    throw std::runtime_error("cannot write the log file " + PrintableText(file.string(), std::string::npos) + ": " +
                             std::strerror(error));
  }
}

void OutputReportLog::Append(std::span<const std::uint8_t> report) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  const std::string line = ReportLogLine(ms, report) + '\n';
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

void LoggingRemote::Answer(std::span<const std::uint8_t> report) {
  if (log_) {
    log_->Append(report);
  }
  SimRemote::Answer(report);
}

SimBackend::SimBackend(UiThread& ui, std::shared_ptr<SimRemote> remote, Script script)
    : SimHidController(ui, {MakeSimMouse(), remote}), remote_(std::move(remote)), script_(std::move(script)) {
  remote_->SetNotices({.readerOpened = [this] { ReaderOpened(); }, .reportRead = nullptr});
}

SimBackend::~SimBackend() { remote_->SetNotices({}); }

void SimBackend::ReaderOpened() {
  if (player_ || script_.empty()) {
    return;
  }
  player_ = std::make_unique<ScriptPlayer>(*this, remote_, std::move(script_));
}

SimProgramFiles OpenSimProgramFiles(const std::optional<std::filesystem::path>& replay,
                                    const std::optional<std::filesystem::path>& log,
                                    std::chrono::steady_clock::time_point start) {
  SimProgramFiles files;
  if (replay) {
    files.script = LoadScript(*replay);
  }
  if (log) {
    files.log = std::make_shared<OutputReportLog>(*log, start);
  }
  return files;
}

std::shared_ptr<SimHidDevice> MakeSimMouse() {
  return std::make_shared<SimHidDevice>(SimDeviceProfile{{0x046D, 0xC077}, "/dev/hidraw0", {5, 0}});
}

}  // namespace wq::platform::sim
