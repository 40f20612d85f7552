#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

namespace wq::app {

// The command line of the simulated program:
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE]
// Qt's own options (-display NAME, -platform NAME, …) are Qt's: the QApplication takes them
// out of the command line before this parser sees it.
struct SimArguments {
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> log;
};

// `arguments` as QCoreApplication::arguments() has them, the program first. Nothing, with
// `error` naming the offending argument, when the rest is not of that form.
std::optional<SimArguments> ParseSimArguments(const QStringList& arguments, std::string& error);

}  // namespace wq::app
