#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wq::app {

// The command line of the simulated program:
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE] | --help | --version
// Options take one dash or two; a value follows as the next argument (whatever it looks like)
// or after "=". On Linux, Qt's own options (-display NAME, -platform NAME, …) are Qt's: they
// are taken out first (QtOptions.h).
struct SimArguments {
  std::optional<std::filesystem::path> replay;
  std::optional<std::filesystem::path> log;
  bool help = false;
  bool version = false;
};

inline constexpr const char* kSimUsage = "usage: WiiQuibo_MK-sim [--replay FILE] [--log FILE] | --help | --version";

// `arguments` in UTF-8, the program first. Nothing, with `error` naming the offending
// argument, when the rest is not of that form: an unknown option before a missing value,
// before a word that is no option, before an option given twice or with an empty value.
std::optional<SimArguments> ParseSimArguments(const std::vector<std::string>& arguments, std::string& error);

}  // namespace wq::app
