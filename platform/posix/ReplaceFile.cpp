#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/posix/DescriptorIo.h"
#include "platform/posix/FileStepError.h"
#include "platform/posix/LeftoverTemporaries.h"
#include "platform/posix/ReplaceByRename.h"
#include "platform/posix/RewriteInPlace.h"

namespace wq::platform {
namespace {

// The file a save of `path` replaces: through a symbolic link, the file it names, so that
// the link stays; a link that names no file is replaced itself.
std::string FileToReplace(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) {
    return path;
  }
  const std::filesystem::path named = std::filesystem::canonical(path, error);
  return error ? path : named.string();
}

// The file at `target` when there is one; refused when it is no regular file or read-only.
std::optional<struct stat> ExistingFile(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    throw FileWriteError(target + " is not a regular file");
  }
  // Root may write any file, so a file without any write bit counts as read-only too.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    throw FileWriteError(target + " is read-only");
  }
  // A rename would succeed over a file the user may not write: ask first.
  const int accessError = posix::ErrorOf(::access(target.c_str(), W_OK));
  posix::Require(accessError, target + " is read-only");
  return st;
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    throw FileWriteError("no file name was given");  // never fall back to the working directory
  }
  const std::string target = FileToReplace(path);
  const std::optional<struct stat> existing = ExistingFile(target);
  try {
    posix::ReplaceByRename(target, existing, bytes);
  } catch (const posix::NoNewFileHere&) {
    if (!existing) {
      throw;
    }
    posix::RewriteInPlace(target, bytes);
    return;
  }
  posix::RemoveLeftoverTemporaries(target);
}

}  // namespace wq::platform
