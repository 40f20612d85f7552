#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wq::test {

// A program started by a test, with its output in a file. Killed and reaped when the object
// goes, if it is still running.
class ChildProcess {
 public:
  // `environment` replaces the variables it names in this process's environment; an empty
  // value removes the variable. Standard output and standard error go to the two files.
  // Raises std::runtime_error when the program cannot be started.
  ChildProcess(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment,
               const std::filesystem::path& standardOutput, const std::filesystem::path& standardError);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  // Whether it has not ended yet.
  bool Running();
  // How it ended ("exit 0", "signal 9"), once it has: waits up to `bound` for that.
  std::optional<std::string> WaitForEnd(std::chrono::milliseconds bound);
  void Signal(int signal);

 private:
  bool Reap(int options);

  pid_t pid_ = -1;
  std::optional<std::string> ended_;
};

}  // namespace wq::test
