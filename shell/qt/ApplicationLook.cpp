#include "shell/qt/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace wq::shell::qt {
namespace {

constexpr const char* kFontFamily = "ＭＳ Ｐゴシック";
constexpr const char* kFontFallback = "IPAPGothic";
constexpr int kFontPixelSize = 12;

}  // namespace

void SetApplicationFont() {
  QFont::insertSubstitution(QString::fromUtf8(kFontFamily), QString::fromUtf8(kFontFallback));
  QFont font(QString::fromUtf8(kFontFamily));
  font.setPixelSize(kFontPixelSize);
  QApplication::setFont(font);
}

void Centre(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
  }
}

}  // namespace wq::shell::qt
