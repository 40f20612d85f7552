#pragma once

#include <filesystem>

namespace wq::test {

// While one exists, readdir fails with EIO for one directory from its `failingCall`-th call
// on (1 is the first; "." and ".." count, and so do earlier listings), as readdir fails for a
// sysfs directory whose device is removed while it is listed. The test program defines its
// own readdir, which the dynamic linker puts in front of the C library's, and which passes
// every other call through. One at a time.
class ReaddirFault {
 public:
  ReaddirFault(const std::filesystem::path& dir, int failingCall);
  ~ReaddirFault();
  ReaddirFault(const ReaddirFault&) = delete;
  ReaddirFault& operator=(const ReaddirFault&) = delete;

  // How many calls failed so far: 0 means the fault never acted.
  int Failures() const;
};

}  // namespace wq::test
