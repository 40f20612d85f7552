// The tray icon where a StatusNotifier host shows it (KDE Plasma, GNOME's AppIndicator
// extension): the host's activation of the icon, its click, restores; its request for the
// menu opens it; its middle click does nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMenu>
#include <QStringList>
#include <QTimer>

// After Qt's headers, as it brings Xlib's.
#include "tests/desktop/TrayFixture.h"

namespace wq::test {
namespace {

[[maybe_unused]] testing::Environment* const kTray =
    testing::AddGlobalTestEnvironment(new StatusNotifierEnvironment);

class StatusNotifierTrayTest : public TrayTest {
 protected:
  // The items registered with the watcher.
  QStringList Items() {
    QDBusMessage get = QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierWatcher") << QString("RegisteredStatusNotifierItems");
    const QDBusMessage reply = host.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      ADD_FAILURE() << "the watcher did not answer: " << reply.errorMessage().toStdString();
      return {};
    }
    return reply.arguments().front().value<QDBusVariant>().variant().toStringList();
  }

  // Calls `method` of the item as the host does, and waits for its answer and for whatever
  // the program queued while it answered.
  void CallItem(const QString& item, const char* method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method);
    call << 10 << 750;  // where on the screen, as a host gives it
    const QDBusPendingCall pending = host.asyncCall(call);
    ASSERT_TRUE(WaitFor([&] { return pending.isFinished(); })) << method;
    EXPECT_FALSE(pending.isError()) << method << ": " << pending.error().message().toStdString();
    bool settled = false;
    QTimer::singleShot(0, [&] { settled = true; });  // after the program's own zero-time timers
    ASSERT_TRUE(WaitFor([&] { return settled; }));
  }

  QDBusConnection host = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "host");
};

TEST_F(StatusNotifierTrayTest, TheHostsActivationRestoresAndItsOtherCallsLeaveItInTheTray) {
  // Twice: a restored program goes back to the same host.
  for (int activation = 0; activation < 2; ++activation) {
    SCOPED_TRACE("activation " + std::to_string(activation + 1));
    Activate();
    QStringList items;
    ASSERT_TRUE(WaitFor([&] { return (items = Items()).size() == 1; })) << "the icon registered with the host";
    EXPECT_FALSE(desktop.EmbeddedWindowOf(::getpid()).has_value()) << "no XEmbed icon";

    CallItem(items.front(), "SecondaryActivate");  // a middle click on Plasma
    EXPECT_FALSE(view->PopupMenu1().isVisible());
    CallItem(items.front(), "ContextMenu");  // a host that leaves the menu to the item
    EXPECT_TRUE(WaitFor([&] { return view->PopupMenu1().isVisible(); })) << "the menu at the pointer";
    view->PopupMenu1().hide();
    EXPECT_TRUE(InTray());

    CallItem(items.front(), "Activate");
    ASSERT_TRUE(WaitFor([&] { return Restored(); }));
    EXPECT_TRUE(WaitFor([&] { return Items().isEmpty(); })) << "the icon left the host";
  }
}

}  // namespace
}  // namespace wq::test
