#include "shell/qt/Backdrop.h"

#include <QPainter>

#include "shell/qt/MainWindowLayout.h"

namespace wq::shell::qt {

Backdrop::Backdrop(QWidget* parent) : QWidget(parent) {
  setObjectName("Backdrop");
  setGeometry(0, 0, kMainClientWidth, kMainClientHeight);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Backdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ShapeRow& shape : kShapes) {
    painter.setBrush(ToQColor(shape.fill));
    painter.setPen(shape.outline ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    const QRectF rect = ToQRect(shape.place);
    if (shape.rounded) {
      painter.drawRoundedRect(rect, 8, 8);
    } else {
      painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }
}

Callouts::Callouts(QWidget* parent) : QWidget(parent) {
  setObjectName("Callouts");
  setGeometry(0, 0, kMainClientWidth, kMainClientHeight);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Callouts::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (const CalloutRow& callout : kCallouts) {
    painter.drawRect(ToQRect(callout.place));
  }
}

}  // namespace wq::shell::qt
