#include "app/QtOptions.h"

namespace wq::app {
namespace {

// Qt's options, with one dash or two: those followed by a value, and those without one.
const QStringList kQtOptionsWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session",  "display",            "geometry",      "title",  "icon",            "name",        "style",
    "stylesheet", "visual", "ncols", "im"};
const QStringList kQtOptionsAlone{"reverse", "nograb", "dograb", "sync", "widgetcount", "testability", "cmap"};

// The option's name when `argument` is an option (-name or --name), else empty.
QString OptionName(const QString& argument) {
  if (argument.startsWith(u"--")) {
    return argument.mid(2);
  }
  return argument.startsWith(u'-') ? argument.mid(1) : QString();
}

}  // namespace

QStringList WithoutQtsOptions(const QStringList& arguments) {
  QStringList left = arguments.mid(0, 1);
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString name = OptionName(arguments[i]);
    if (kQtOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
      ++i;  // and its value, whatever it looks like
    } else if (!kQtOptionsAlone.contains(name) && !name.startsWith(u"qmljsdebugger=")) {
      left << arguments[i];
    }
  }
  return left;
}

std::vector<std::string> Utf8Words(const QStringList& arguments) {
  std::vector<std::string> words;
  for (const QString& argument : arguments) {
    words.push_back(argument.toUtf8().toStdString());
  }
  return words;
}

}  // namespace wq::app
