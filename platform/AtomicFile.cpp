#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/UniqueFd.h"

namespace wq::platform {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& reason) { throw FileWriteError(reason); }

[[noreturn]] void FailErrno(const std::string& what, int error) { Fail(what + ": " + ErrnoText(error)); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

bool ReadAllAt(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (got == 0) {
      return true;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

// Makes room for the file to grow from `oldSize` to `newSize` bytes before any byte of it
// changes, so that a full disk fails here with the file untouched. The blocks are reserved
// past the end without changing the size; where the file system cannot reserve, blank
// lines (which every reader of the file skips) are appended and flushed instead, and taken
// off again when that fails. Returns 0, or the errno of the failure.
int ReserveGrowth(int fd, off_t oldSize, off_t newSize) {
  if (newSize <= oldSize) {
    return 0;
  }
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize) == 0) {
    return 0;
  }
  int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS) {
    const std::string blankLines(static_cast<std::size_t>(newSize - oldSize), '\n');
    if (WriteAllAt(fd, blankLines, oldSize) && ::fsync(fd) == 0) {
      return 0;
    }
    error = errno;
  }
  // Gives back whatever part was reserved or appended.
  [[maybe_unused]] const int ignored = ::ftruncate(fd, oldSize);
  return error;
}

// Puts the file's earlier bytes back after a failed rewrite; whether that worked.
bool PutBack(int fd, const std::string& old) {
  return WriteAllAt(fd, old, 0) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}

// Rewrites a file whose directory takes no new file, in place, as the Windows profile
// functions do, but so that a failure leaves the file as it was: the room for a longer text
// is reserved before the first byte changes, and after a failed write, cut or flush the
// old bytes are written back. A shorter text is written followed by blank lines up to the
// old length and only then cut, so that the file never holds the new text followed by the
// tail of the old one.
void RewriteInPlace(const std::string& target, std::string_view bytes) {
  UniqueFd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    FailErrno("open " + target + " for writing", errno);
  }
  std::string old;
  if (!ReadAllAt(fd.Get(), old)) {
    FailErrno("read " + target, errno);
  }
  const auto oldSize = static_cast<off_t>(old.size());
  const auto newSize = static_cast<off_t>(bytes.size());
  if (const int error = ReserveGrowth(fd.Get(), oldSize, newSize); error != 0) {
    FailErrno("make room for " + std::to_string(newSize) + " bytes in " + target, error);
  }

  const auto failAndPutBack = [&](const std::string& what, int error) {
    std::string reason = what + ": " + ErrnoText(error);
    if (!PutBack(fd.Get(), old)) {
      reason += "; its earlier content could not be put back: " + ErrnoText(errno);
    }
    Fail(reason);
  };
  std::string image(bytes);
  if (image.size() < old.size()) {
    image.append(old.size() - image.size(), '\n');
  }
  if (!WriteAllAt(fd.Get(), image, 0)) {
    failAndPutBack("write " + target, errno);
  }
  if (::ftruncate(fd.Get(), newSize) != 0) {
    failAndPutBack("truncate " + target, errno);
  }
  if (::fsync(fd.Get()) != 0) {
    failAndPutBack("flush " + target, errno);
  }
  if (!fd.Close()) {
    FailErrno("close " + target, errno);
  }
}

// The temporary file of a save: hidden, beside the file it replaces, named for the process
// that makes it: ".<name>.<pid>.<stamp>.<attempt>.tmp".
std::string TemporaryName(const std::string& fileName, pid_t pid, long long stamp, int attempt) {
  return "." + fileName + "." + std::to_string(pid) + "." + std::to_string(stamp) + "." + std::to_string(attempt) +
         ".tmp";
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process that made `name`, when it is a temporary file of a save of `fileName`.
std::optional<pid_t> TemporaryMaker(std::string_view name, const std::string& fileName) {
  const std::string prefix = "." + fileName + ".";
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= prefix.size() + kSuffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  std::string_view fields = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  std::array<std::string_view, 3> parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t dot = fields.find('.');
    if ((dot == std::string_view::npos) != (i == parts.size() - 1)) {
      return std::nullopt;
    }
    parts[i] = fields.substr(0, dot);
    fields = dot == std::string_view::npos ? std::string_view() : fields.substr(dot + 1);
    if (!AllDigits(parts[i])) {
      return std::nullopt;
    }
  }
  const unsigned long long pid = std::stoull(std::string(parts[0]));
  if (pid == 0 || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt;
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves of the file at `target` left behind when their
// process was killed: files of its own pattern whose process no longer exists. Anything
// else, and the files of a save still going on in another process, stay. Best effort.
void RemoveLeftoverTemporaries(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string fileName = path.filename().string();
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::optional<pid_t> maker = TemporaryMaker(it->path().filename().string(), fileName);
    if (!maker || *maker == ::getpid() || ::kill(*maker, 0) == 0 || errno != ESRCH) {
      continue;
    }
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      ::unlink(it->path().c_str());
    }
  }
}

// Makes a new, empty file next to `target` that no one else has opened.
UniqueFd CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& tempPath, int& error) {
  const std::filesystem::path path(target);
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  const auto stamp = static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = directory + "/" + TemporaryName(path.filename().string(), ::getpid(), stamp, attempt);
    UniqueFd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
    if (fd) {
      return fd;
    }
    error = errno;
    if (error != EEXIST) {
      break;
    }
  }
  return UniqueFd();
}

void SyncDirectoryOf(const std::string& target) {
  const std::filesystem::path parent = std::filesystem::path(target).parent_path();
  const std::string directory = parent.empty() ? std::string(".") : parent.string();
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) {
    ::fsync(fd.Get());  // makes the rename itself last; a failure leaves it to the system
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    return errno == ENOENT || errno == ENOTDIR;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      bytes.clear();
      return false;
    }
    if (got == 0) {
      return true;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    Fail("no file name was given");  // never fall back to the working directory
  }
  // Through a symbolic link the file it names is replaced; the link stays.
  std::string target = path;
  struct stat linkStat {};
  if (::lstat(path.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      target = resolved;
    }
  }

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      Fail(target + " is not a regular file");
    }
    // Root may write any file, so a file without any write bit counts as read-only too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      Fail(target + " is read-only");
    }
    // The rename below would succeed over a file the user may not write: ask first.
    if (::access(target.c_str(), W_OK) != 0) {
      FailErrno(target + " is read-only", errno);
    }
  }

  std::string tempPath;
  int createError = 0;
  UniqueFd temp = CreateTemporaryBeside(target, exists ? (st.st_mode & 07777) : 0666, tempPath, createError);
  if (!temp) {
    if (exists && (createError == EACCES || createError == EPERM)) {
      RewriteInPlace(target, bytes);
      return;
    }
    FailErrno("create a file beside " + target, createError);
  }

  const auto failAndRemove = [&](const std::string& what, int error) {
    temp.Close();
    ::unlink(tempPath.c_str());
    FailErrno(what, error);
  };
  if (exists) {
    // Keep the owner (when allowed) and the permissions of the file being replaced.
    [[maybe_unused]] const int chownResult = ::fchown(temp.Get(), st.st_uid, st.st_gid);
    if (::fchmod(temp.Get(), st.st_mode & 07777) != 0) {
      failAndRemove("set the permissions of " + tempPath, errno);
    }
  }
  if (!WriteAll(temp.Get(), bytes)) {
    failAndRemove("write " + tempPath, errno);
  }
  if (::fsync(temp.Get()) != 0) {
    failAndRemove("flush " + tempPath, errno);
  }
  if (!temp.Close()) {
    failAndRemove("close " + tempPath, errno);
  }
  if (::rename(tempPath.c_str(), target.c_str()) != 0) {
    failAndRemove("rename " + tempPath + " to " + target, errno);
  }
  SyncDirectoryOf(target);
  RemoveLeftoverTemporaries(target);
}

}  // namespace wq::platform
