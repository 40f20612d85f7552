#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wq::app {

// The command line of the simulated program:
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE]
// Qt's own options (-display NAME, -platform NAME, …) pass through to Qt.
struct SimArguments {
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> log;
};

// Nothing, with `error` naming the offending argument, when the command line is not of that
// form.
std::optional<SimArguments> ParseSimArguments(const std::vector<std::string>& arguments, std::string& error);

}  // namespace wq::app
