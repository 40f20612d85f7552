#include "shell/qt/Art.h"

#include <QSize>
#include <QString>

namespace wq::shell::qt {

// Qt's SVG icon engine draws each picture at whatever size is asked of it.

QIcon ApplicationIcon() { return QIcon(QStringLiteral(":/art/app-icon.svg")); }

QIcon FolderIcon() {
  QIcon icon(QStringLiteral(":/art/folder-open.svg"));
  icon.addFile(QStringLiteral(":/art/folder-open-disabled.svg"), QSize(), QIcon::Disabled);
  return icon;
}

}  // namespace wq::shell::qt
