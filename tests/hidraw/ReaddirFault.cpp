/*
 * Replaces readdir for the whole test program and makes it fail for one chosen directory. A call
 * first asks ShouldFail, which compares the stream's directory with the armed path and counts the
 * calls that match. The fault object arms and disarms one shared state, guarded by its mutex.
 */
#include "tests/hidraw/ReaddirFault.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

namespace wq::test {
namespace {

struct FaultState {
  std::mutex mutex;
  std::optional<std::string> dir;  // armed while set
  int failingCall = 0;
  int calls = 0;
  int failures = 0;
};

// Built on first use, so even a readdir call made during static initialization finds it ready.
FaultState& State() {
  static FaultState state;
  return state;
}

std::string DirectoryOf(DIR* dir) {
  const std::string link = "/proc/self/fd/" + std::to_string(::dirfd(dir));
  char target[4096];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool ShouldFail(DIR* dir) {
  FaultState& state = State();
  const std::lock_guard lock(state.mutex);
  if (!state.dir || DirectoryOf(dir) != *state.dir) {
    return false;
  }
  // With failingCall 3, calls 1 and 2 pass, and the third and later ones fail.
  if (++state.calls < state.failingCall) {
    return false;
  }
  ++state.failures;
  return true;
}

}  // namespace

ReaddirFault::ReaddirFault(const std::filesystem::path& dir, int failingCall) {
  FaultState& state = State();
  const std::lock_guard lock(state.mutex);
  // The /proc link read in DirectoryOf gives a resolved path, so a path through a symlink would
  // not match unless resolved here too.
  state.dir = std::filesystem::canonical(dir).string();
  state.failingCall = failingCall;
  state.calls = 0;
  state.failures = 0;
}

ReaddirFault::~ReaddirFault() {
  FaultState& state = State();
  const std::lock_guard lock(state.mutex);
  state.dir.reset();
}

int ReaddirFault::Failures() const {
  FaultState& state = State();
  const std::lock_guard lock(state.mutex);
  return state.failures;
}

}  // namespace wq::test

// The program's own readdir: the C library's, unless the armed fault says otherwise.
extern "C" dirent* readdir(DIR* dir) {
  using Readdir = dirent* (*)(DIR*);
  // RTLD_NEXT looks past this definition to the C library's; a plain call to readdir would
  // recurse.
  static const auto next = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
  if (wq::test::ShouldFail(dir)) {
    // readdir also returns null at the end of a listing, and errno alone tells the two apart.
    errno = EIO;
    return nullptr;
  }
  return next(dir);
}
