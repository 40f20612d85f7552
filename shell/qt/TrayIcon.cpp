#include "shell/qt/TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <utility>

#include "shell/qt/Art.h"
#include "shell/qt/MainWindowLayout.h"

namespace wq::shell::qt {

namespace {

constexpr int kTrayCheckMilliseconds = 1000;
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Whether a StatusNotifier host is there, asked as Qt asks when it chooses where its icons
// go: the watcher on the session bus, and its word that a host registered.
bool StatusNotifierHostPresent() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(kWatcherService)) {
    return false;
  }
  QDBusInterface watcher(kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService, bus);
  return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace

TrayIcon::TrayIcon(QMenu& menu, std::function<void()> restore, QObject* parent)
    : QObject(parent), menu_(menu), restore_(std::move(restore)), trayCheck_(new QTimer(this)) {
  trayCheck_->setInterval(kTrayCheckMilliseconds);
  connect(trayCheck_, &QTimer::timeout, this, [this] {
    // Cheap where the icon is embedded: Qt asks the X server for the tray's owner.
    if (!Available()) {
      HostGone();
    }
  });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetVisible(bool visible) {
  if (visible && icon_ == nullptr) {
    Make();
  }
  if (icon_ != nullptr) {
    icon_->setVisible(visible);
  }
  if (visible && !statusNotifier_) {
    trayCheck_->start();
  } else {
    trayCheck_->stop();
  }
}

void TrayIcon::SetStatus(const QString& line) {
  status_ = line;
  if (icon_ != nullptr) {
    icon_->setToolTip(ToolTip());
  }
}

QString TrayIcon::ToolTip() const {
  const QString name = QString::fromUtf8(kTrayToolTip);
  return status_.isEmpty() ? name : name + '\n' + status_;
}

void TrayIcon::ShowBalloon(const QString& title) {
  if (icon_ != nullptr && icon_->isVisible()) {
    icon_->showMessage(title, status_, QSystemTrayIcon::Warning);
  }
}

void TrayIcon::HostGone() {
  trayCheck_->stop();
  if (icon_ != nullptr && icon_->isVisible()) {
    restore_();
  }
}

void TrayIcon::WatchTheHost() {
  // Decided as Qt decides it, at the same moment: when the first icon is made.
  statusNotifier_ = StatusNotifierHostPresent();
  if (statusNotifier_) {
    auto* watcher = new QDBusServiceWatcher(kWatcherService, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { HostGone(); });
  }
}

void TrayIcon::Make() {
  // A StatusNotifier host shows the application's name as the item's title and id. Set only
  // now: the X window class of the program's windows was taken from it when the main window
  // was first shown, and stays the executable's name that the desktop entry names.
  QCoreApplication::setApplicationName(QString::fromUtf8(kTrayIconName));
  WatchTheHost();
  icon_ = new QSystemTrayIcon(this);
  icon_->setObjectName("TrayIcon1");
  icon_->setIcon(ApplicationIcon());
  icon_->setToolTip(ToolTip());
  icon_->setContextMenu(&menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
      // Once the host's call is answered: the restore takes the icon away.
      QTimer::singleShot(0, this, [this] { restore_(); });
    } else if (reason == QSystemTrayIcon::Context) {
      menu_.popup(QCursor::pos());
    }
  });
}

}  // namespace wq::shell::qt
