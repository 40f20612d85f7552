#include "platform/ProfileLines.h"

namespace wq::platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

std::string_view Unquote(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    return raw.substr(1, raw.size() - 2);
  }
  return raw;
}

LineContent Classify(std::string_view text, const Line& line) {
  const std::string_view content = text.substr(line.begin, line.end - line.begin);
  std::size_t first = 0;
  while (first < content.size() && IsBlank(content[first])) {
    ++first;
  }
  LineContent result;
  if (first == content.size() || content[first] == ';') {
    return result;
  }
  if (content[first] == '[') {
    const std::size_t close = content.rfind(']');
    if (close != std::string_view::npos && close > first) {
      result.kind = LineKind::kSection;
      result.name = Trim(content.substr(first + 1, close - first - 1));
      return result;
    }
    // Without ']' the line opens no section and may still be a key.
  }
  const std::size_t equals = content.find('=', first);
  if (equals == std::string_view::npos) {
    return result;
  }
  result.kind = LineKind::kKey;
  result.name = Trim(content.substr(first, equals - first));
  std::size_t valueBegin = equals + 1;
  std::size_t valueEnd = content.size();
  while (valueBegin < valueEnd && IsBlank(content[valueBegin])) {
    ++valueBegin;
  }
  while (valueEnd > valueBegin && IsBlank(content[valueEnd - 1])) {
    --valueEnd;
  }
  result.valueBegin = line.begin + valueBegin;
  result.valueEnd = line.begin + valueEnd;
  return result;
}

Line LineAt(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && !IsLineBreak(text[end])) {
    ++end;
  }
  std::size_t next = 0;
  if (end == text.size()) {
    next = end;
  } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
    next = end + 2;
  } else {
    next = end + 1;
  }
  return Line{pos, end, next};
}

std::size_t FirstLineStart(std::string_view text) {
  return text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

}  // namespace wq::platform::profile
