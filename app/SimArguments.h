#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace wq::app {

// The command line of the simulated program:
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE] | --help | --version
// Qt's own options (-display NAME, -platform NAME, …) are Qt's: WithoutQtsOptions takes them
// out, as the QApplication does, before this parser sees the command line.
struct SimArguments {
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> log;
  bool help = false;
  bool version = false;
};

inline constexpr const char* kSimUsage = "usage: WiiQuibo_MK-sim [--replay FILE] [--log FILE] | --help | --version";

// `arguments` without Qt's own options, the program first. Nothing, with `error` naming the
// offending argument, when the rest is not of that form.
std::optional<SimArguments> ParseSimArguments(const QStringList& arguments, std::string& error);

// The command line as the program was started with it, without the options Qt's application
// object reads (those of QGuiApplication, QApplication and the X11 platform) and their
// values: what QCoreApplication::arguments() holds once that object exists. For reading the
// command line before that object, which needs a display, is made.
QStringList WithoutQtsOptions(const QStringList& arguments);

}  // namespace wq::app
