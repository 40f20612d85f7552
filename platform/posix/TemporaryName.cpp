#include "platform/posix/TemporaryName.h"

#include <charconv>

namespace wq::platform::posix {
namespace {

constexpr std::string_view kDigits = "0123456789";
// The characters mkostemps fills its six places with.
constexpr std::string_view kUniqueCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool MadeOf(std::string_view text, std::string_view characters) {
  return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

// Six characters as mkostemps makes them, or the "<stamp>.<attempt>" of earlier versions.
bool IsUniquePart(std::string_view text) {
  if (text.size() == 6 && MadeOf(text, kUniqueCharacters)) {
    return true;
  }
  const std::size_t dot = text.find('.');
  return dot != std::string_view::npos && MadeOf(text.substr(0, dot), kDigits) &&
         MadeOf(text.substr(dot + 1), kDigits);
}

// What the name of every temporary file of a save of `fileName` starts with: ".<name>.".
std::string Prefix(std::string_view fileName) {
  std::string prefix = ".";
  prefix.append(fileName);
  prefix += '.';
  return prefix;
}

}  // namespace

std::string TemporaryTemplate(std::string_view fileName, pid_t pid) {
  std::string name = Prefix(fileName) + std::to_string(pid) + ".XXXXXX";
  name.append(kTemporarySuffix);
  return name;
}

std::optional<pid_t> TemporaryMaker(std::string_view name, std::string_view fileName) {
  const std::string prefix = Prefix(fileName);
  if (name.size() <= prefix.size() + kTemporarySuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kTemporarySuffix)) {
    return std::nullopt;
  }
  const std::string_view fields = name.substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
  const std::size_t dot = fields.find('.');
  if (dot == std::string_view::npos || !IsUniquePart(fields.substr(dot + 1))) {
    return std::nullopt;
  }
  const std::string_view pidText = fields.substr(0, dot);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  if (!MadeOf(pidText, kDigits) || error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

}  // namespace wq::platform::posix
