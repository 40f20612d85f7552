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

}  // namespace

std::optional<SimArguments> ParseSimArguments(const QStringList& arguments, std::string& error) {
  QCommandLineParser parser;
  // Long options with one dash or two, as Qt's own.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption replay("replay", "the script the Remote plays", "FILE");
  const QCommandLineOption log("log", "where the output reports are logged", "FILE");
  parser.addOptions({replay, log});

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
