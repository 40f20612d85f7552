#include "app/SimArguments.h"

#include <string_view>

namespace wq::app {
namespace {

std::filesystem::path Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The option's name when `argument` is an option (-name or --name, before any "="), else
// empty.
std::string_view OptionName(std::string_view argument) {
  if (argument.size() < 2 || argument.front() != '-') {
    return {};
  }
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return argument.substr(0, argument.find('='));
}

}  // namespace

std::optional<SimArguments> ParseSimArguments(const std::vector<std::string>& arguments, std::string& error) {
  SimArguments result;
  std::optional<std::string> unknown;
  std::optional<std::string> missing;
  std::optional<std::string> word;
  std::optional<std::string> problem;  // twice, or empty
  bool optionsEnd = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnd && argument == "--") {
      optionsEnd = true;
      continue;
    }
    const std::string_view name = optionsEnd ? std::string_view() : OptionName(argument);
    if (name.empty()) {
      word = word.value_or(argument);
      continue;
    }
    const bool inlineValue = argument.find('=') != std::string::npos;
    if (name == "help" || name == "version") {
      if (inlineValue) {
        unknown = unknown.value_or(argument);
      } else {
        (name == "help" ? result.help : result.version) = true;
      }
      continue;
    }
    if (name != "replay" && name != "log") {
      unknown = unknown.value_or(argument);
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = argument.substr(argument.find('=') + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      missing = argument;
      continue;
    }
    std::optional<std::filesystem::path>& slot = name == "replay" ? result.replay : result.log;
    const std::string spelled = "--" + std::string(name);
    if (slot) {
      problem = problem.value_or(spelled + " given twice");
    } else if (value.empty()) {
      problem = problem.value_or(spelled + " needs a file");
    } else {
      slot = Path(value);
    }
  }
  if (unknown) {
    error = "unknown argument: " + *unknown;
  } else if (missing) {
    error = *missing + " needs a file";
  } else if (word) {
    error = "unknown argument: " + *word;
  } else if (problem) {
    error = *problem;
  } else {
    return result;
  }
  return std::nullopt;
}

}  // namespace wq::app
