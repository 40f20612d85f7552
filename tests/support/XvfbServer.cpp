#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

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

// A pipe whose ends are closed when it goes.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close(fds_[0]);
    CloseWriteEnd();
  }

  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }
  // Once the other process has its copy: the read end then ends when that process does.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) {
      close(fds_[1]);
      fds_[1] = -1;
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace

XvfbServer::XvfbServer(int width, int height, std::vector<std::string> extraArguments) {
  Pipe pipe;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                        screen, "-nolisten",  "tcp", "-noreset"};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  // Only the write end goes to Xvfb, as its descriptor 3.
  ChildOptions options;
  options.descriptor3 = pipe.WriteEnd();
  options.termination = std::chrono::seconds(2);
  server_ = std::make_unique<ChildProcess>(std::move(arguments), std::map<std::string, std::string>{}, "/dev/null",
                                           "/dev/null", options);
  pipe.CloseWriteEnd();
  display_ = ":" + ReadDisplayNumber(pipe.ReadEnd());
}

}  // namespace wq::test
