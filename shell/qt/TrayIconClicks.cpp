#include "shell/qt/TrayIconClicks.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace wq::shell::qt {
namespace {

// The window Qt makes for the icon on an XEmbed tray (qsystemtrayicon_x11.cpp).
bool IsXEmbedIcon(const QObject& object) {
  return object.isWidgetType() && object.objectName() == QLatin1String("QSystemTrayIconSys");
}

}  // namespace

TrayIconClicks::TrayIconClicks(QMenu& menu, std::function<void()> restore, QObject* parent)
    : QObject(parent), menu_(menu), restore_(std::move(restore)) {
  menuDelay_.setSingleShot(true);
  connect(&menuDelay_, &QTimer::timeout, this, [this] { OpenMenu(); });
  qApp->installEventFilter(this);
}

bool TrayIconClicks::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
       type != QEvent::MouseButtonDblClick) ||
      !IsXEmbedIcon(*watched)) {
    return false;
  }
  const auto& mouse = *static_cast<QMouseEvent*>(event);
  auto& icon = static_cast<QWidget&>(*watched);
  if (type == QEvent::MouseButtonDblClick) {
    menuDelay_.stop();
    afterDoubleClick_ = true;
    QTimer::singleShot(0, this, [this] { restore_(); });
  } else if (type == QEvent::MouseButtonPress) {
    // A new click. The release that ends a double click may never reach the icon, which the
    // restore takes away meanwhile: it must not swallow the next click's release.
    afterDoubleClick_ = false;
  } else {
    if (!std::exchange(afterDoubleClick_, false) && mouse.button() == Qt::RightButton &&
        icon.rect().contains(mouse.position().toPoint())) {
      icon_ = &icon;
      menuAt_ = mouse.globalPosition().toPoint();
      menuDelay_.start(QApplication::doubleClickInterval());
    }
  }
  return true;  // a press, too: Qt's own handling would open the menu at once
}

void TrayIconClicks::OpenMenu() {
  // Only while the icon is still shown: a restore or a hide may have come meanwhile. Asked of
  // its native window, which a shown icon always has.
  const QWindow* window = icon_ != nullptr ? icon_->windowHandle() : nullptr;
  if (window != nullptr && window->isVisible()) {
    menu_.popup(menuAt_);
  }
}

}  // namespace wq::shell::qt
