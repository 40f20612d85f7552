#include "platform/xsmp/SessionManagerLoss.h"

#include <X11/ICE/ICElib.h>
#include <fcntl.h>
#include <unistd.h>

namespace wq::platform::xsmp {
namespace {

// The read end of a pipe whose write end stays open for the process's life: never readable.
int SilentDescriptor() {
  static const int silent = [] {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      return -1;
    }
    return ends[0];  // the write end, ends[1], is kept open on purpose and never written
  }();
  return silent;
}

// Called by ICE on a connection whose peer has gone. Returning, rather than exiting as the
// default handler does, makes ICE report the error to the caller; the connection's
// descriptor then stands for the silent pipe, so the toolkit's watcher on it stays quiet and
// its later use of the connection fails without harm.
void LeaveSilent(IceConn connection) {
  const int descriptor = IceConnectionNumber(connection);
  const int silent = SilentDescriptor();
  if (descriptor >= 0 && silent >= 0) {
    ::dup3(silent, descriptor, O_CLOEXEC);
  }
}

}  // namespace

void OutliveTheSessionManager() { IceSetIOErrorHandler(LeaveSilent); }

}  // namespace wq::platform::xsmp
