#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace wq::platform::posix {

// Raised when this user may make no new file in the directory of the file to be replaced
// (EACCES, EPERM): a file already there may still be rewritten in place.
class NoNewFileHere : public FileWriteError {
 public:
  using FileWriteError::FileWriteError;
};

// Replaces the file at `target`, which is no symbolic link, with a new file made beside it:
// `bytes` written and flushed to disk, the new file renamed over `target`, the directory
// flushed so that the rename lasts. The new file takes the permissions of `existing`, the
// file it replaces, and its owner when allowed; without one, the permissions any new file
// of this process gets. Throws NoNewFileHere or FileWriteError, leaving `target` as it was
// and no temporary file behind.
void ReplaceByRename(const std::string& target, const std::optional<struct stat>& existing, std::string_view bytes);

}  // namespace wq::platform::posix
