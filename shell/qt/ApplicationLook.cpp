#include "shell/qt/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "shell/qt/MainWindowLayout.h"

namespace wq::shell::qt {

void SetApplicationFont() {
  QFont::insertSubstitution(QString::fromUtf8(kFontFamily), QString::fromUtf8(kFontFallback));
  QFont font(QString::fromUtf8(kFontFamily));
  font.setPixelSize(kFontPixelSize);
  QApplication::setFont(font);
}

void Centre(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }
}

}  // namespace wq::shell::qt
