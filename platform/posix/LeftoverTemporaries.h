#pragma once

#include <string>

namespace wq::platform::posix {

// Removes the temporary files that saves of the file at `target` left beside it when their
// process was killed: regular files named as a save names them (TemporaryName.h) whose
// process no longer exists. Anything else stays, and so do the files of a save still going
// on in another process, another user's included. Best effort: nothing is reported.
void RemoveLeftoverTemporaries(const std::string& target);

}  // namespace wq::platform::posix
