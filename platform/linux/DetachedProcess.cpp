#include "platform/linux/DetachedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace wq::platform::launch {
namespace {

// Everything a child needs, prepared before fork: between fork and exec only
// async-signal-safe calls are allowed (the parent may have other threads, holding locks).
struct ExecArgs {
  const char* program;
  char* const* argv;
  char* const* envp;
  int descriptorLimit;  // for closing descriptors one by one where close_range is missing
};

void ResetSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  // SIGKILL, SIGSTOP and the C library's reserved signals refuse; that is fine.
  for (int signal = 1; signal < NSIG; ++signal) {
    sigaction(signal, &defaults, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void ExecInGrandchild(const ExecArgs& args) {
  const int devNull = open("/dev/null", O_RDWR);
  if (devNull < 0) {
    _exit(127);
  }
  for (int fd = 0; fd <= 2; ++fd) {
    if (dup2(devNull, fd) < 0) {
      _exit(127);
    }
  }
  // Every descriptor above stderr, whether or not it was opened close-on-exec.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < args.descriptorLimit; ++fd) {
      close(fd);
    }
  }
  ResetSignals();
  execve(args.program, args.argv, args.envp);
  _exit(127);
}

int DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > 65536) {
    return 65536;
  }
  return static_cast<int>(limit.rlim_cur);
}

}  // namespace

bool StartDetached(LaunchCommand command) {
  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 1);
  for (auto& argument : command.arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const ExecArgs args{command.program.c_str(), argv.data(), environ, DescriptorLimit()};

  // No signal handler of this program may run in the children: every signal stays blocked
  // from before fork until the grandchild has reset all dispositions to default.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);

  // Double fork: the middle child starts a new session, forks the grandchild that execs,
  // and exits at once. This process reaps the middle child right here; the grandchild is
  // adopted by init (or the nearest subreaper) and never becomes our zombie.
  const pid_t middle = fork();
  if (middle == 0) {
    setsid();
    // _Fork, unlike fork, runs no atfork handlers and is async-signal-safe.
    const pid_t grandchild = _Fork();
    if (grandchild == 0) {
      ExecInGrandchild(args);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (middle < 0) {
    return false;
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;  // ECHILD: SIGCHLD is ignored and the child was reaped for us
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace wq::platform::launch
