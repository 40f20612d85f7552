#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

// The script of a simulated Remote, also the format of a replay file. One event a line:
//   <delay_ms> <hex byte> <hex byte> ...   an input report, report ID first ("10 30 00 08")
//   <delay_ms> unplug                      the device goes away
//   <delay_ms> plug                        the device comes back
// The delay counts from the previous event (from the start for the first one). A byte is
// one or two hexadecimal digits; "#" starts a comment that runs to the end of the line;
// blank lines are skipped.
namespace wq::platform::sim {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptEvent {
  enum class Kind { Report, Unplug, Plug };

  std::chrono::milliseconds Delay{0};
  Kind What = Kind::Report;
  std::vector<std::uint8_t> Report;  // Kind::Report only
  int Line = 0;                      // where it stands in the script, counted from 1

  bool operator==(const ScriptEvent&) const = default;
};

inline constexpr std::size_t kMaxScriptReportBytes = 64;
inline constexpr std::chrono::milliseconds kMaxScriptDelay{24 * 60 * 60 * 1000};

// Raises ScriptError naming the line and what is wrong with it.
std::vector<ScriptEvent> ParseScript(std::string_view text);

// ParseScript on a file; errors name the file as well.
std::vector<ScriptEvent> LoadScript(const std::filesystem::path& path);

}  // namespace wq::platform::sim
