#pragma once

#include <cstddef>
#include <string_view>

// How the lines of a profile file read (the rules that platform/IniFile.h lists), for the
// profile text model. Pure functions over the file's bytes.
namespace wq::platform::profile {

bool IsBlank(char c);
bool IsLineBreak(char c);

// The text without blanks at either end.
std::string_view Trim(std::string_view text);

// The value without one pair of matching outer double or single quotes.
std::string_view Unquote(std::string_view raw);

// A line of the text: its content is [begin, end), its line end [end, next).
struct Line {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
};

enum class LineKind { kOther, kSection, kKey };

// What a line holds. For a section, `name` is its name; for a key, `name` is the key and
// [valueBegin, valueEnd) the stored value (still quoted), both offsets into the whole text.
struct LineContent {
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

LineContent Classify(std::string_view text, const Line& line);

// The line that starts at `pos`, up to its line end: CRLF, LF or CR.
Line LineAt(std::string_view text, std::size_t pos);

// Where the first line starts: after the UTF-8 byte-order mark, when there is one.
std::size_t FirstLineStart(std::string_view text);

// Calls visit(line, content) for every line, in order, until it returns false. One pass
// over the text: the cost is linear in its size whatever the lines hold.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  for (std::size_t pos = FirstLineStart(text); pos < text.size();) {
    const Line line = LineAt(text, pos);
    if (!visit(line, Classify(text, line))) {
      return;
    }
    pos = line.next;
  }
}

}  // namespace wq::platform::profile
