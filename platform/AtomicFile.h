#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Reading a file whole, and replacing it whole so that it is never left half written: the
// file on disk behind TIniFile. Each system's backend has a folder of its own
// (platform/posix/); the build links one.
namespace wq::platform {

// Raised when a file cannot be replaced. what() says which step failed on which path,
// with the system's error text.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What reading a file gave.
struct FileContent {
  std::string bytes;
  // Empty when the file was read or is missing; else why it could not be read, with its path
  // and the system's error text (`bytes` is then empty).
  std::string error;
};

// The file's bytes. A missing file, or a missing directory on its path, reads as empty.
// Anything but a regular file counts as unreadable, and opening a FIFO does not block.
FileContent ReadWholeFile(const std::string& path);

// Replaces the file at `path` with `bytes`: a new file beside it, flushed to disk and
// renamed over it, with the old file's permissions (and owner, when allowed); a file made
// new has the permissions any new file of this process gets. Through a symbolic link the
// file it names is replaced. A read-only file (one the user may not write, or one without
// any write bit) is refused. A writable file in a directory where no new file can be made
// is rewritten in place: the room for a longer text is reserved before its first byte
// changes, and a failure part way puts its earlier bytes back. After a save by rename, the
// temporary files that killed saves of the same file left beside it (their process gone)
// are removed. Throws FileWriteError; the file is then as it was, unless even putting its
// earlier bytes back failed, which the message then says.
void ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace wq::platform
