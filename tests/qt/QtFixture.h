#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/QtUiThread.h"

namespace wq::platform::qt {

// A real Qt Core event loop on the test's thread.
class QtLoopTest : public testing::Test {
 protected:
  // Runs the event loop until `done` holds (checked after every event batch) or `limit`
  // passes; whether `done` held.
  bool RunLoopUntil(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
  }

  // Runs the event loop for `span` whatever happens.
  void RunLoopFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    RunLoopUntil([&] { return std::chrono::steady_clock::now() >= end; }, span * 2);
  }

  int argc_ = 1;
  char name_[16] = "qt_loop_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  std::vector<std::string> escaped_;
  QtUiThread ui_{[this](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      escaped_.push_back(e.what());
    }
  }};
};

}  // namespace wq::platform::qt
