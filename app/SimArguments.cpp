#include "app/SimArguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace wq::app {
namespace {

// Qt's own options that take a value, and those that take none.
constexpr std::array<std::string_view, 10> kQtOptionsWithValue{
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display",
    "-qwindowgeometry", "-geometry", "-qwindowtitle", "-qwindowicon", "-style"};
constexpr std::array<std::string_view, 3> kQtFlags{"-reverse", "-nograb", "-sync"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& options, std::string_view argument) {
  return std::find(options.begin(), options.end(), argument) != options.end();
}

}  // namespace

std::optional<SimArguments> ParseSimArguments(const std::vector<std::string>& arguments, std::string& error) {
  SimArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--replay" || argument == "--log") {
      if (!hasValue) {
        error = argument + " needs a file";
        return std::nullopt;
      }
      auto& slot = argument == "--replay" ? parsed.replay : parsed.log;
      if (slot) {
        error = argument + " given twice";
        return std::nullopt;
      }
      slot = arguments[++i];
    } else if (OneOf(kQtOptionsWithValue, argument) && hasValue) {
      ++i;
    } else if (!OneOf(kQtFlags, argument)) {
      error = "unknown argument: " + argument;
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace wq::app
