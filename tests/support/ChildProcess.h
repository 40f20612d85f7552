#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wq::test {

// How a child process is started and ended, beyond its command and its output files.
struct ChildOptions {
  // A descriptor of this process that the child gets as its descriptor 3 (-1: none), as
  // Xvfb's -displayfd 3 writes to.
  int descriptor3 = -1;
  // A process group of its own, so that a terminal's Ctrl+C reaches the child only through
  // the program that started it.
  bool ownProcessGroup = false;
  // How the child is ended when its object goes: SIGTERM and this long to end, then SIGKILL;
  // zero: SIGKILL at once.
  std::chrono::milliseconds termination{0};
};

// A program started by a test or a benchmark, with its output in files. Ended as its
// options say and reaped when the object goes, if it is still running.
class ChildProcess {
 public:
  // `environment` replaces the variables it names in this process's environment; an empty
  // value removes the variable. Standard output and standard error go to the two files (the
  // same file may be named twice); standard input is /dev/null. The child starts with no
  // signal blocked or ignored. Raises std::runtime_error when the program cannot be started.
  ChildProcess(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment,
               const std::filesystem::path& standardOutput, const std::filesystem::path& standardError,
               const ChildOptions& options = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t Pid() const { return pid_; }
  // Whether it has not ended yet.
  bool Running();
  // How it ended ("exit 0", "signal 9"), once it has: waits up to `bound` for that.
  std::optional<std::string> WaitForEnd(std::chrono::milliseconds bound);
  // Sends a signal while it runs.
  void Signal(int signal);

 private:
  bool Reap(int options);

  pid_t pid_ = -1;
  std::chrono::milliseconds termination_;
  std::optional<std::string> ended_;
};

}  // namespace wq::test
