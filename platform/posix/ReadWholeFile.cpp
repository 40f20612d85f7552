#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/posix/DescriptorIo.h"
#include "platform/posix/FileStepError.h"
#include "platform/posix/UniqueFd.h"

namespace wq::platform {

FileContent ReadWholeFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO with no writer would wait for one.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return {};
    }
    return {std::string(), posix::StepFailure("open " + path, error)};
  }
  struct stat st {};
  if (const int error = posix::ErrorOf(::fstat(fd.Get(), &st)); error != 0) {
    return {std::string(), posix::StepFailure("examine " + path, error)};
  }
  if (!S_ISREG(st.st_mode)) {
    return {std::string(), path + " is not a regular file"};
  }
  posix::DescriptorRead read = posix::ReadToEnd(fd.Get());
  if (read.error != 0) {
    return {std::string(), posix::StepFailure("read " + path, read.error)};
  }
  return {std::move(read.bytes), std::string()};
}

}  // namespace wq::platform
