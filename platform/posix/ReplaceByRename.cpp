#include "platform/posix/ReplaceByRename.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/posix/DescriptorIo.h"
#include "platform/posix/FileStepError.h"
#include "platform/posix/TemporaryName.h"
#include "platform/posix/UniqueFd.h"

namespace wq::platform::posix {
namespace {

std::string DirectoryOf(const std::string& target) {
  const std::filesystem::path parent = std::filesystem::path(target).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// The permissions open(path, O_CREAT, 0666) would give: 0666 less this process's umask,
// which the system tells in /proc/self/status (umask() tells it only by changing it, for
// every thread at once). Where it is not told, the file stays its owner's alone, as
// mkostemps made it.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  constexpr std::string_view kField = "Umask:";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(kField)) {
      return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + kField.size(), nullptr, 8));
    }
  }
  return 0600;
}

// A save's temporary file beside the file it replaces: made by mkostemps, so that no one
// else has opened it, and removed when the object goes unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target)
      : path_(DirectoryOf(target) + "/" +
              TemporaryTemplate(std::filesystem::path(target).filename().string(), ::getpid())),
        fd_(::mkostemps(path_.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC)) {
    if (!fd_) {
      const int error = errno;
      const std::string step = "create a file beside " + target;
      if (error == EACCES || error == EPERM) {
        throw NoNewFileHere(StepFailure(step, error));
      }
      Require(error, step);
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!renamed_) {
      fd_.Reset();
      ::unlink(path_.c_str());
    }
  }

  const std::string& Path() const { return path_; }
  int Fd() const { return fd_.Get(); }
  // Closes it; 0 or the errno of close, which can report a write error that showed no earlier.
  int Close() { return fd_.Close() ? 0 : errno; }
  // Puts it in the place of `target`.
  void RenameTo(const std::string& target) {
    Require(ErrorOf(::rename(path_.c_str(), target.c_str())), "rename " + path_ + " to " + target);
    renamed_ = true;
  }

 private:
  std::string path_;
  UniqueFd fd_;
  bool renamed_ = false;
};

void SyncDirectoryOf(const std::string& target) {
  const UniqueFd fd(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) {
    ::fsync(fd.Get());  // makes the rename itself last; a failure leaves it to the system
  }
}

}  // namespace

void ReplaceByRename(const std::string& target, const std::optional<struct stat>& existing, std::string_view bytes) {
  TemporaryFile temp(target);
  if (existing) {
    [[maybe_unused]] const int chownResult = ::fchown(temp.Fd(), existing->st_uid, existing->st_gid);
  }
  const mode_t mode = existing ? (existing->st_mode & 07777) : NewFileMode();
  Require(ErrorOf(::fchmod(temp.Fd(), mode)), "set the permissions of " + temp.Path());
  Require(WriteAllAt(temp.Fd(), bytes, 0), "write " + temp.Path());
  Require(ErrorOf(::fsync(temp.Fd())), "flush " + temp.Path());
  Require(temp.Close(), "close " + temp.Path());
  temp.RenameTo(target);
  SyncDirectoryOf(target);
}

}  // namespace wq::platform::posix
