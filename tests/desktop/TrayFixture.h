#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell_qt/MainFormViewFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"
// Last: Xlib's macros (None, Bool, ...) break Qt's headers included after it.
#include "tests/support/Desktop.h"

namespace wq::test {

// A private X server; on it, before Qt looks for one, a notification area; then this
// program's QApplication on the X server. Qt chooses the kind of tray once per process, so a
// test program meets one kind of host.
class TrayEnvironment : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 protected:
  // Starts the tray host on `display`; its processes go to `hosts_`.
  virtual void StartHost(const std::string& display) = 0;

  TempDir folder_;
  std::vector<std::unique_ptr<ChildProcess>> hosts_;

 private:
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<shell::qt::test::QtApplicationEnvironment> application_;
};

// trayer, which embeds each icon as an X window (XEmbed); no session bus.
class XEmbedTrayEnvironment final : public TrayEnvironment {
 protected:
  void StartHost(const std::string& display) override;
};

// A session bus of its own with a StatusNotifier watcher that says a host is registered, as
// on KDE Plasma or GNOME; no XEmbed tray. The bus address is in DBUS_SESSION_BUS_ADDRESS.
class StatusNotifierEnvironment final : public TrayEnvironment {
 protected:
  void StartHost(const std::string& display) override;
};

// The main window of this process with its tray icon, driven as a user drives it: clicks
// and keys through XTEST.
class TrayTest : public shell::qt::test::MainFormViewFixture {
 protected:
  TrayTest();

  // Runs the event loop until `condition` holds; whether it came to hold. The bound is only
  // for failures.
  static bool WaitFor(const std::function<bool()>& condition);
  // Clicks the activation button and waits until the window has gone into the tray.
  void Activate();
  bool InTray() const;
  bool Restored() const;

  Desktop desktop;
};

}  // namespace wq::test
