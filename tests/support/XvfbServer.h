#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace wq::test {

// A private X server for one test program: Xvfb on the first free display, stopped when
// this object goes away. Raises std::runtime_error when it cannot be started.
class XvfbServer {
 public:
  // `extraArguments` go to Xvfb as they are (for example {"-extension", "XTEST"}).
  explicit XvfbServer(int width = 1024, int height = 768, std::vector<std::string> extraArguments = {});

  // The display name to connect to, such as ":12".
  const std::string& Display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace wq::test
