// The host's side of a StatusNotifier item, for tests: does one thing a panel does with the
// item that is registered with the watcher on the session bus ($DBUS_SESSION_BUS_ADDRESS),
// and ends with 0 once the item has answered.
//
//   status-notifier-host activate          a left click: Activate(x, y)
//   status-notifier-host context-menu      a right click on a host that leaves the menu to
//                                          the item: ContextMenu(x, y)
//   status-notifier-host click LABEL       a right click, then the menu item LABEL picked, as
//                                          the panels do it over dbusmenu: AboutToShow,
//                                          Event "opened", Event "clicked", Event "closed"
//   status-notifier-host names             prints the item's Id and Title, a line each
//
// Ends with 1 and a message on standard error when there is no item or a call fails.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// Where on the screen the host says the click was, as a panel at the bottom left gives it.
constexpr int kClickX = 10;
constexpr int kClickY = 750;

QDBusMessage Call(const QDBusConnection& bus, QDBusMessage call) {
  const QDBusMessage reply = bus.call(call);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    throw std::runtime_error(call.member().toStdString() + ": " + reply.errorMessage().toStdString());
  }
  return reply;
}

QVariant Property(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
  get << interface << name;
  const QDBusMessage reply = Call(bus, get);
  return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString TheItem(const QDBusConnection& bus) {
  const QStringList items = Property(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                     "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
                                .toStringList();
  if (items.isEmpty()) {
    throw std::runtime_error("no item is registered with the watcher");
  }
  return items.front();
}

// The id of the menu entry labelled `label` in a dbusmenu layout (ia{sv}av), at any depth.
std::optional<int> FindLabel(const QDBusArgument& node, const QString& label) {
  int id = 0;
  QVariantMap properties;
  node.beginStructure();
  node >> id >> properties;
  std::optional<int> found;
  if (properties.value("label").toString() == label) {
    found = id;
  }
  node.beginArray();
  while (!node.atEnd()) {
    QDBusVariant child;
    node >> child;
    if (!found) {
      found = FindLabel(child.variant().value<QDBusArgument>(), label);
    }
  }
  node.endArray();
  node.endStructure();
  return found;
}

QDBusMessage MenuEvent(const QString& item, const QString& menu, int id, const QString& event) {
  QDBusMessage call = QDBusMessage::createMethodCall(item, menu, "com.canonical.dbusmenu", "Event");
  call << id << event << QVariant::fromValue(QDBusVariant(0))
       << static_cast<uint>(QDateTime::currentSecsSinceEpoch());
  return call;
}

void Click(const QDBusConnection& bus, const QString& item, const QString& label) {
  const QString menu =
      Property(bus, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu").value<QDBusObjectPath>().path();
  QDBusMessage aboutToShow = QDBusMessage::createMethodCall(item, menu, "com.canonical.dbusmenu", "AboutToShow");
  aboutToShow << 0;
  Call(bus, aboutToShow);
  QDBusMessage getLayout = QDBusMessage::createMethodCall(item, menu, "com.canonical.dbusmenu", "GetLayout");
  getLayout << 0 << -1 << QStringList();
  const QDBusMessage layout = Call(bus, getLayout);
  const std::optional<int> id = FindLabel(layout.arguments().value(1).value<QDBusArgument>(), label);
  if (!id) {
    throw std::runtime_error("the menu has no entry labelled " + label.toStdString());
  }
  Call(bus, MenuEvent(item, menu, 0, "opened"));
  Call(bus, MenuEvent(item, menu, *id, "clicked"));
  // As the panels do, without waiting for an answer: the click may have taken the item away.
  bus.send(MenuEvent(item, menu, 0, "closed"));
}

void Run(const QStringList& arguments) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    throw std::runtime_error("no session bus: " + bus.lastError().message().toStdString());
  }
  const QString command = arguments.value(1);
  const QString item = TheItem(bus);
  if (command == "activate" || command == "context-menu") {
    QDBusMessage call = QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                                       command == "activate" ? "Activate" : "ContextMenu");
    call << kClickX << kClickY;
    Call(bus, call);
  } else if (command == "click" && arguments.size() == 3) {
    Click(bus, item, arguments[2]);
  } else if (command == "names") {
    for (const char* name : {"Id", "Title"}) {
      const QString value = Property(bus, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", name).toString();
      std::printf("%s\n", value.toUtf8().constData());
    }
  } else {
    throw std::invalid_argument("usage: status-notifier-host activate|context-menu|click LABEL|names");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  try {
    Run(QCoreApplication::arguments());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "status-notifier-host: %s\n", error.what());
    return 1;
  }
  return 0;
}
