#include "platform/sim/SimScript.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace wq::platform::sim {
namespace {

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", pos);
    if (start == std::string_view::npos) {
      break;
    }
    std::size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw ScriptError("line " + std::to_string(line) + ": " + what);
}

std::chrono::milliseconds ParseDelay(std::string_view word, int line) {
  long long value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') {
      Fail(line, "the delay \"" + std::string(word) + "\" is not a whole number of milliseconds");
    }
    value = value * 10 + (c - '0');
    if (value > kMaxScriptDelay.count()) {
      Fail(line, "the delay " + std::string(word) + " ms is longer than a day");
    }
  }
  return std::chrono::milliseconds(value);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::uint8_t ParseByte(std::string_view word, int line) {
  int value = 0;
  const bool sized = !word.empty() && word.size() <= 2;
  for (const char c : word) {
    const int digit = HexDigit(c);
    if (!sized || digit < 0) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "..." + std::string.
      std::string message(1, '"');
      message.append(word).append("\" is not a byte (one or two hex digits)");
      Fail(line, message);
    }
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::vector<ScriptEvent> ParseScript(std::string_view text) {
  std::vector<ScriptEvent> events;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;

    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) {
      continue;
    }

    ScriptEvent event;
    event.Line = lineNumber;
    event.Delay = ParseDelay(words[0], lineNumber);
    if (words.size() == 1) {
      Fail(lineNumber, "a report, \"unplug\" or \"plug\" must follow the delay");
    }
    if (words[1] == "unplug" || words[1] == "plug") {
      if (words.size() > 2) {
        Fail(lineNumber, "nothing may follow \"" + std::string(words[1]) + "\"");
      }
      event.What = words[1] == "unplug" ? ScriptEvent::Kind::Unplug : ScriptEvent::Kind::Plug;
    } else {
      if (words.size() - 1 > kMaxScriptReportBytes) {
        Fail(lineNumber, "a report has at most " + std::to_string(kMaxScriptReportBytes) +
                             " bytes, this one " + std::to_string(words.size() - 1));
      }
      for (std::size_t i = 1; i < words.size(); ++i) {
        event.Report.push_back(ParseByte(words[i], lineNumber));
      }
    }
    events.push_back(std::move(event));
  }
  return events;
}

std::vector<ScriptEvent> LoadScript(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw ScriptError("cannot read " + path.string() + ": " + std::strerror(errno));
  }
  std::ostringstream text;
  text << file.rdbuf();
  try {
    return ParseScript(text.str());
  } catch (const ScriptError& error) {
    throw ScriptError(path.string() + ", " + error.what());
  }
}

}  // namespace wq::platform::sim
