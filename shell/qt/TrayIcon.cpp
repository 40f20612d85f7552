#include "shell/qt/TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <utility>

#include "shell/qt/Art.h"
#include "shell/qt/MainWindowLayout.h"

namespace wq::shell::qt {

TrayIcon::TrayIcon(QMenu& menu, std::function<void()> restore, QObject* parent)
    : QObject(parent), menu_(menu), restore_(std::move(restore)) {}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::SetVisible(bool visible) {
  if (visible && icon_ == nullptr) {
    Make();
  }
  if (icon_ != nullptr) {
    icon_->setVisible(visible);
  }
}

void TrayIcon::Make() {
  // A StatusNotifier host shows the application's name as the item's title and id. Set only
  // now: the X window class of the program's windows was taken from it when the main window
  // was first shown, and stays the executable's name that the desktop entry names.
  QCoreApplication::setApplicationName(QString::fromUtf8(kTrayIconName));
  icon_ = new QSystemTrayIcon(this);
  icon_->setObjectName("TrayIcon1");
  icon_->setIcon(ApplicationIcon());
  icon_->setToolTip(QString::fromUtf8(kTrayToolTip));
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
