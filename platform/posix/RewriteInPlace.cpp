#include "platform/posix/RewriteInPlace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/posix/DescriptorIo.h"
#include "platform/posix/FileStepError.h"
#include "platform/posix/UniqueFd.h"

namespace wq::platform::posix {
namespace {

// Makes room for the file to grow from `oldSize` to `newSize` bytes. The blocks are
// reserved past the end without changing the size; where the file system cannot reserve,
// blank lines are appended and flushed instead, and taken off again when that fails.
int ReserveGrowth(int fd, off_t oldSize, off_t newSize) {
  if (newSize <= oldSize) {
    return 0;
  }
  int error = ErrorOf(::fallocate(fd, FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize));
  if (error == EOPNOTSUPP || error == ENOSYS) {
    const std::string blankLines(static_cast<std::size_t>(newSize - oldSize), '\n');
    error = WriteAllAt(fd, blankLines, oldSize);
    if (error == 0) {
      error = ErrorOf(::fsync(fd));
    }
  }
  if (error != 0) {
    // Gives back whatever part was reserved or appended.
    [[maybe_unused]] const int ignored = ::ftruncate(fd, oldSize);
  }
  return error;
}

// Writes `image` over the file from its start, cuts the file to `size` and flushes it.
void Overwrite(int fd, std::string_view image, off_t size, const std::string& target) {
  Require(WriteAllAt(fd, image, 0), "write " + target);
  Require(ErrorOf(::ftruncate(fd, size)), "truncate " + target);
  Require(ErrorOf(::fsync(fd)), "flush " + target);
}

}  // namespace

void RewriteInPlace(const std::string& target, std::string_view bytes) {
  UniqueFd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  const int openError = fd ? 0 : errno;
  Require(openError, "open " + target + " for writing");
  const DescriptorRead old = ReadToEnd(fd.Get());
  Require(old.error, "read " + target);
  const auto oldSize = static_cast<off_t>(old.bytes.size());
  const auto newSize = static_cast<off_t>(bytes.size());
  Require(ReserveGrowth(fd.Get(), oldSize, newSize),
          "make room for " + std::to_string(newSize) + " bytes in " + target);

  std::string image(bytes);
  if (image.size() < old.bytes.size()) {
    image.append(old.bytes.size() - image.size(), '\n');
  }
  try {
    Overwrite(fd.Get(), image, newSize, target);
  } catch (const FileWriteError& failure) {
    try {
      Overwrite(fd.Get(), old.bytes, oldSize, target);
    } catch (const FileWriteError& putBack) {
      throw FileWriteError(std::string(failure.what()) + "; its earlier content could not be put back: " +
                           putBack.what());
    }
    throw;
  }
  const int closeError = fd.Close() ? 0 : errno;  // close can report a write error that showed no earlier
  Require(closeError, "close " + target);
}

}  // namespace wq::platform::posix
