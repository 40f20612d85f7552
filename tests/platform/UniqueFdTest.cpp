#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

namespace wq::platform {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A pipe whose two ends are owned by the test's UniqueFds.
struct Pipe {
  Pipe() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read = UniqueFd(fds[0]);
    write = UniqueFd(fds[1]);
  }
  UniqueFd read;
  UniqueFd write;
};

TEST(UniqueFd, ClosesWhatItOwnsOnceWhenDestroyedMovedOrReset) {
  Pipe pipe;
  const int readEnd = pipe.read.Get();
  const int writeEnd = pipe.write.Get();
  {
    UniqueFd moved(std::move(pipe.read));
    EXPECT_FALSE(pipe.read);
    EXPECT_TRUE(IsOpen(readEnd));
  }
  EXPECT_FALSE(IsOpen(readEnd));

  UniqueFd other;
  other = std::move(pipe.write);
  EXPECT_TRUE(IsOpen(writeEnd));
  other.Reset();
  EXPECT_FALSE(IsOpen(writeEnd));
}

TEST(UniqueFd, CloseReportsTheCloseAndLeavesNothingToCloseAgain) {
  Pipe pipe;
  const int readEnd = pipe.read.Get();
  EXPECT_TRUE(pipe.read.Close());
  EXPECT_FALSE(pipe.read);
  EXPECT_FALSE(IsOpen(readEnd));
  // The number is free again; a descriptor that reuses it belongs to someone else.
  const int reused = ::dup2(pipe.write.Get(), readEnd);
  ASSERT_EQ(reused, readEnd);
  EXPECT_TRUE(pipe.read.Close());  // nothing left to close
  pipe.read.Reset();
  EXPECT_TRUE(IsOpen(reused));
  ::close(reused);

  EXPECT_FALSE(UniqueFd(-1));
  EXPECT_TRUE(UniqueFd(-1).Close());
}

}  // namespace
}  // namespace wq::platform
