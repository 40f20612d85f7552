#pragma once

#include <sys/types.h>

#include <cerrno>
#include <string>
#include <string_view>

// Whole runs of bytes through a file descriptor, at offsets: the one read loop and the one
// write loop of the file backend. Each gives 0 when it worked, else the errno of the system
// call that failed, the one way failures are reported at this level; the callers add the
// step and the path. A call that a signal interrupts is repeated.
namespace wq::platform::posix {

// Writes all of `bytes` to the file at `offset`.
int WriteAllAt(int fd, std::string_view bytes, off_t offset);

struct DescriptorRead {
  std::string bytes;  // empty when the read failed
  int error = 0;
};

// The file's bytes from its start to its end.
DescriptorRead ReadToEnd(int fd);

// 0 for a system call that returned 0, else its errno: for the calls that report success
// with 0 (fsync, ftruncate, fchmod, rename and their kind). Call it at once after the call.
inline int ErrorOf(int result) { return result == 0 ? 0 : errno; }

}  // namespace wq::platform::posix
