#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace wq::test {
namespace {

// Reads the display number Xvfb writes to -displayfd once it accepts connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  for (;;) {
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 20000);
    if (ready <= 0) {
      throw std::runtime_error("Xvfb did not report its display within 20 s");
    }
    char c = 0;
    const ssize_t got = read(fd, &c, 1);
    if (got <= 0) {
      throw std::runtime_error("Xvfb ended before reporting its display (is the xvfb package installed?)");
    }
    if (c == '\n') {
      return number;
    }
    number += c;
  }
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> extraArguments) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  // Only the write end goes to Xvfb.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), extraArguments.begin(), extraArguments.end());
  std::vector<char*> argv;
  for (auto& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start Xvfb: ") + std::strerror(rc));
  }
  try {
    display_ = std::string(1, ':').append(ReadDisplayNumber(fds[0]));
  } catch (...) {
    close(fds[0]);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw;
  }
  close(fds[0]);
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace wq::test
