#pragma once

#include <string>
#include <string_view>

namespace wq::platform::posix {

// Rewrites the file at `target` with `bytes` in place, as the Windows profile functions
// write a file, for a file in a directory that takes no new one; but so that a failure
// leaves the file as it was and a kill leaves it readable:
// - the room a longer text needs beyond the old end is reserved before the first byte
//   changes, so that a full disk fails with the file untouched;
// - a shorter text is written followed by blank lines (which every reader of the file skips)
//   up to the old length, and only then is the file cut, so that it never holds the new
//   text followed by the tail of the old one;
// - after a failed write, cut or flush the old bytes are written back.
// Throws FileWriteError; its message also says when the old bytes could not be put back.
void RewriteInPlace(const std::string& target, std::string_view bytes);

}  // namespace wq::platform::posix
