// A StatusNotifier host without a screen, for tests: owns org.kde.StatusNotifierWatcher on
// the session bus ($DBUS_SESSION_BUS_ADDRESS), says that a host is registered (which is what
// makes Qt put its tray icons there), and keeps the list of the items that register, each
// dropped once its connection leaves the bus. Prints "ready" once it owns the name, then
// "registered NAME" and "unregistered NAME" as items come and go; ends on SIGTERM like any
// process.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <cstdio>

namespace {

class StatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

 public:
  explicit StatusNotifierWatcher(const QDBusConnection& bus)
      : owners_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
    connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& owner) {
      owners_.removeWatchedService(owner);
      if (items_.removeAll(owner) > 0) {
        Print("unregistered", owner);
        emit StatusNotifierItemUnregistered(owner);
      }
    });
  }

  QStringList RegisteredStatusNotifierItems() const { return items_; }
  bool IsStatusNotifierHostRegistered() const { return true; }
  int ProtocolVersion() const { return 0; }

 public slots:
  // `service` is the item's bus name (Qt gives its connection's unique name); an object path
  // names an item on the caller's connection.
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    const QString item = service.startsWith(u'/') ? message.service() : service;
    if (!items_.contains(item)) {
      items_.append(item);
      owners_.addWatchedService(item);
      Print("registered", item);
      emit StatusNotifierItemRegistered(item);
    }
  }
  void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

 signals:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  static void Print(const char* what, const QString& item) {
    std::printf("%s %s\n", what, qPrintable(item));
    std::fflush(stdout);
  }

  QDBusServiceWatcher owners_;
  QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  StatusNotifierWatcher watcher(bus);
  if (!bus.registerObject("/StatusNotifierWatcher", &watcher,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                              QDBusConnection::ExportAllProperties) ||
      !bus.registerService("org.kde.StatusNotifierWatcher")) {
    std::fprintf(stderr, "status-notifier-watcher: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

#include "StatusNotifierWatcher.moc"
