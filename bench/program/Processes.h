#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wq::bench {

// The environment of this process with some variables set (a value) or removed (nothing).
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::optional<std::string>>& changes);

// A child process, ended (SIGTERM, then SIGKILL after two seconds) and reaped when this
// object goes away unless it was waited for.
class ChildProcess {
 public:
  // Starts `arguments` (the first is searched on PATH when it holds no slash) with
  // `environment`; standard output and error go to `output` (empty: /dev/null). Standard
  // input is /dev/null. Raises std::runtime_error when it cannot be started.
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::filesystem::path& output = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  // Sends a signal (nothing once the child has been reaped).
  void Signal(int signal) const;
  // Waits for the child to end: its wait status, or nothing when it is still running after
  // `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();

 private:
  pid_t pid_ = -1;
};

// Describes a wait status: "exit code 0", "killed by signal 9".
std::string DescribeStatus(int status);

}  // namespace wq::bench
