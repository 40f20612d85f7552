#include "shell/qt/Art.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

namespace wq::shell::qt {
namespace {

QPixmap Render(const char* resource, int size) {
  QSvgRenderer renderer{QString::fromUtf8(resource)};
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(Render(":/art/app-icon.svg", size));
  }
  return icon;
}

QIcon FolderIcon() {
  QIcon icon;
  for (const int size : {16, 32}) {
    icon.addPixmap(Render(":/art/folder-open.svg", size), QIcon::Normal);
    icon.addPixmap(Render(":/art/folder-open-disabled.svg", size), QIcon::Disabled);
  }
  return icon;
}

}  // namespace wq::shell::qt
