#include "platform/posix/LeftoverTemporaries.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/posix/TemporaryName.h"

namespace wq::platform::posix {
namespace {

// Whether no process `pid` exists. Signal 0 only asks: EPERM means the process exists and
// belongs to another user, whose save may still be writing its file.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void RemoveLeftoverTemporaries(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string fileName = path.filename().string();
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::optional<pid_t> maker = TemporaryMaker(it->path().filename().string(), fileName);
    std::error_code typeError;
    if (maker && *maker != ::getpid() && ProcessGone(*maker) &&
        it->symlink_status(typeError).type() == std::filesystem::file_type::regular) {
      std::filesystem::remove(it->path(), typeError);
    }
  }
}

}  // namespace wq::platform::posix
