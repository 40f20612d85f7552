#pragma once

#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/XvfbServer.h"

namespace wq::bench {

// An X server of this benchmark's own (Xvfb on the first free display, 1024 x 768) with a
// notification-area host (trayer) that owns _NET_SYSTEM_TRAY_S0, both ended when this
// object goes away. Raises std::runtime_error when either cannot be started.
class PrivateDisplay {
 public:
  PrivateDisplay();

  // ":12"
  const std::string& Name() const { return server_.Display(); }

 private:
  test::XvfbServer server_;
  std::unique_ptr<test::ChildProcess> trayHost_;
};

}  // namespace wq::bench
