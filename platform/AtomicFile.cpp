#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

// Rewrites a file whose directory takes no new file, in place, as the Windows profile
// functions do: a failure part way can leave it cut short, which is why this is only
// the fallback.
void RewriteInPlace(const std::string& target, std::string_view bytes) {
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    FailErrno("open " + target + " for writing", errno);
  }
  if (!WriteAll(fd.Get(), bytes)) {
    FailErrno("write " + target, errno);
  }
  if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) {
    FailErrno("truncate " + target, errno);
  }
  if (::fsync(fd.Get()) != 0) {
    FailErrno("flush " + target, errno);
  }
  if (!fd.Close()) {
    FailErrno("close " + target, errno);
  }
}

// Makes a new, empty file next to `target` that no one else has opened.
UniqueFd CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& tempPath, int& error) {
  const std::filesystem::path path(target);
  std::string directory = path.parent_path().string();
  if (directory.empty()) {
    directory = ".";
  }
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = directory + "/." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
               std::to_string(stamp) + "." + std::to_string(attempt) + ".tmp";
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
}

}  // namespace wq::platform
