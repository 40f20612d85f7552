#pragma once

#include <filesystem>

namespace wq::test {

// While one exists, the first ftruncate of the file at `file` (through any descriptor) does
// not cut it: it fails with EIO, or the process is killed with SIGKILL there, as a save is
// when killed between writing a file and cutting it. The test program defines its own
// ftruncate, which the linker puts in front of the C library's, and which passes every
// other call through. One at a time, on the test's thread.
class FtruncateFault {
 public:
  enum class Action { kFail, kKill };

  FtruncateFault(const std::filesystem::path& file, Action action);
  ~FtruncateFault();
  FtruncateFault(const FtruncateFault&) = delete;
  FtruncateFault& operator=(const FtruncateFault&) = delete;

  // Whether the fault acted.
  bool Acted() const;
};

}  // namespace wq::test
