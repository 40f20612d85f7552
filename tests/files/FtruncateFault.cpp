#include "tests/files/FtruncateFault.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace wq::test {
namespace {

struct FaultState {
  std::optional<FtruncateFault::Action> action;  // armed while set
  dev_t device = 0;
  ino_t inode = 0;
  bool acted = false;
};

FaultState& State() {
  static FaultState state;
  return state;
}

// Whether this call cuts the file the armed fault is for; disarms it when it does.
std::optional<FtruncateFault::Action> TakeFault(int fd) {
  FaultState& state = State();
  struct stat st {};
  if (!state.action || ::fstat(fd, &st) != 0 || st.st_dev != state.device || st.st_ino != state.inode) {
    return std::nullopt;
  }
  state.acted = true;
  return std::exchange(state.action, std::nullopt);
}

}  // namespace

FtruncateFault::FtruncateFault(const std::filesystem::path& file, Action action) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    throw std::runtime_error("cannot arm a fault for " + file.string() + ": " + std::strerror(errno));
  }
  State() = FaultState{action, st.st_dev, st.st_ino, false};
}

FtruncateFault::~FtruncateFault() { State().action.reset(); }

bool FtruncateFault::Acted() const { return State().acted; }

}  // namespace wq::test

// The program's own ftruncate: the C library's, unless the armed fault says otherwise.
extern "C" int ftruncate(int fd, off_t length) noexcept {
  using Ftruncate = int (*)(int, off_t);
  static const auto next = reinterpret_cast<Ftruncate>(::dlsym(RTLD_NEXT, "ftruncate"));
  if (const auto fault = wq::test::TakeFault(fd)) {
    if (*fault == wq::test::FtruncateFault::Action::kKill) {
      ::raise(SIGKILL);
    }
    errno = EIO;
    return -1;
  }
  return next(fd, length);
}
