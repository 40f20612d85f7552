#include "platform/posix/FileStepError.h"

#include <cstring>

#include "platform/AtomicFile.h"

namespace wq::platform::posix {

std::string StepFailure(const std::string& step, int error) { return step + ": " + std::strerror(error); }

void Require(int error, const std::string& step) {
  if (error != 0) {
    throw FileWriteError(StepFailure(step, error));
  }
}

}  // namespace wq::platform::posix
