#include "app/SimArguments.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

namespace wq::app {
namespace {

// The argument as the user wrote it that names option `name` (-name, --name, -name=…).
QString Spelled(const QStringList& arguments, const QString& name) {
  for (const QString& argument : arguments.mid(1)) {
    for (const QString& dashes : {QStringLiteral("-"), QStringLiteral("--")}) {
      const QString option = dashes + name;
      if (argument == option || argument.startsWith(option + u'=')) {
        return argument;
      }
    }
  }
  return "--" + name;
}

std::filesystem::path Path(const QString& value) { return QFile::encodeName(value).toStdString(); }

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

std::optional<SimArguments> ParseSimArguments(const QStringList& arguments, std::string& error) {
  QCommandLineParser parser;
  // Long options with one dash or two, as Qt's own.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption replay("replay", "the script the Remote plays", "FILE");
  const QCommandLineOption log("log", "where the output reports are logged", "FILE");
  const QCommandLineOption help("help", "this usage");
  const QCommandLineOption version("version", "the program's version");
  parser.addOptions({replay, log, help, version});

  const bool parsed = parser.parse(arguments);
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
    error = "unknown argument: " + Spelled(arguments, unknown.first()).toStdString();
    return std::nullopt;
  }
  if (!parsed) {
    // Our options all take a value: the last argument is one of them, without it.
    error = arguments.last().toStdString() + " needs a file";
    return std::nullopt;
  }
  if (const QStringList words = parser.positionalArguments(); !words.isEmpty()) {
    error = "unknown argument: " + words.first().toStdString();
    return std::nullopt;
  }

  SimArguments result;
  result.help = parser.isSet(help);
  result.version = parser.isSet(version);
  for (const auto& [option, slot] : {std::pair{&replay, &result.replay}, std::pair{&log, &result.log}}) {
    const QStringList values = parser.values(*option);
    const std::string name = "--" + option->names().first().toStdString();
    if (values.size() > 1) {
      error = name + " given twice";
      return std::nullopt;
    }
    if (values.size() == 1) {
      if (values.first().isEmpty()) {
        error = name + " needs a file";
        return std::nullopt;
      }
      *slot = Path(values.first());
    }
  }
  return result;
}

}  // namespace wq::app
