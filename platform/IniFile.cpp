#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/AsciiCase.h"
#include "platform/IntegerText.h"
#include "platform/UniqueFd.h"

namespace wq::platform {
namespace {

// ---- Text of the file ---------------------------------------------------------------

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";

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

// One pair of matching outer quotes is not part of the value.
std::string_view Unquote(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    return raw.substr(1, raw.size() - 2);
  }
  return raw;
}

// The text that stores `value` so that it reads back unchanged: the value itself, or the
// value in double quotes when reading would otherwise trim its outer blanks or take its
// outer quotes away.
std::string EncodeValue(std::string_view value) {
  const bool needsQuotes =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || Unquote(value) != value);
  if (!needsQuotes) {
    return std::string(value);
  }
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted += value;
  quoted += '"';
  return quoted;
}

// A line of the file: its content is [begin, end), its line end [end, next).
struct Line {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
};

enum class LineKind { kOther, kSection, kKey };

// What a line holds. For a section, `name` is its name; for a key, `name` is the key and
// [valueBegin, valueEnd) the stored value, both offsets into the whole text.
struct LineContent {
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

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

// Calls visit(line, content) for every line, in order, until it returns false. One pass
// over the text: the cost is linear in its size whatever the lines hold.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  std::size_t pos = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  while (pos < text.size()) {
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
    const Line line{pos, end, next};
    if (!visit(line, Classify(text, line))) {
      return;
    }
    pos = next;
  }
}

// Where a key stands in the text, or where it would be added.
struct KeyPlace {
  bool sectionFound = false;
  bool keyFound = false;
  std::size_t valueBegin = 0;  // the stored value, when the key was found
  std::size_t valueEnd = 0;
  std::size_t insertAt = 0;              // after the section's last key line (or its header)
  bool insertAfterUnterminated = false;  // that line is the last and has no line end
};

KeyPlace Locate(std::string_view text, std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  KeyPlace place;
  ForEachLine(text, [&](const Line& line, const LineContent& content) {
    if (content.kind == LineKind::kSection) {
      if (place.sectionFound) {
        return false;  // only the first section of that name is searched
      }
      if (EqualsIgnoringCase(content.name, section)) {
        place.sectionFound = true;
        place.insertAt = line.next;
        place.insertAfterUnterminated = line.next == line.end;
      }
      return true;
    }
    if (content.kind == LineKind::kKey && place.sectionFound) {
      if (EqualsIgnoringCase(content.name, key)) {
        place.keyFound = true;
        place.valueBegin = content.valueBegin;
        place.valueEnd = content.valueEnd;
        return false;
      }
      place.insertAt = line.next;
      place.insertAfterUnterminated = line.next == line.end;
    }
    return true;
  });
  return place;
}

void CheckSectionName(std::string_view section) {
  if (section.find_first_of("\r\n") != std::string_view::npos) {
    throw std::invalid_argument("profile section name holds a line break");
  }
}

void CheckKeyName(std::string_view key) {
  const std::string_view trimmed = Trim(key);
  if (key.find_first_of("\r\n=") != std::string_view::npos) {
    throw std::invalid_argument("profile key name holds '=' or a line break");
  }
  if (!trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '[')) {
    throw std::invalid_argument("profile key name starts with ';' or '['");
  }
}

// ---- The file on disk ---------------------------------------------------------------

std::string ErrnoText(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const std::string& fileName, const std::string& reason) {
  throw EIniFileException(fileName, reason);
}

[[noreturn]] void FailErrno(const std::string& fileName, const std::string& what, int error) {
  Fail(fileName, what + ": " + ErrnoText(error));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The file's bytes, or false when it exists and cannot be read. A missing file (or a
// missing directory on its path) reads as empty. O_NONBLOCK keeps a FIFO from blocking
// the open; anything but a regular file counts as unreadable.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    return errno == ENOENT || errno == ENOTDIR;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      bytes.clear();
      return false;
    }
    if (got == 0) {
      return true;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// Rewrites a file whose directory takes no new file, in place, as the Windows profile
// functions do: a failure part way can leave it cut short, which is why this is only
// the fallback.
void RewriteInPlace(const std::string& fileName, const std::string& target, std::string_view bytes) {
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    FailErrno(fileName, "open " + target + " for writing", errno);
  }
  if (!WriteAll(fd.Get(), bytes)) {
    FailErrno(fileName, "write " + target, errno);
  }
  if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) {
    FailErrno(fileName, "truncate " + target, errno);
  }
  if (::fsync(fd.Get()) != 0) {
    FailErrno(fileName, "flush " + target, errno);
  }
  if (!fd.Close()) {
    FailErrno(fileName, "close " + target, errno);
  }
}

// Makes a new, empty file next to `target` that no one else has opened.
UniqueFd CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& tempPath, int& error) {
  const std::filesystem::path path(target);
  std::string directory = path.parent_path().string();
  if (directory.empty()) {
    directory = ".";
  }
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = directory + "/." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
               std::to_string(stamp) + "." + std::to_string(attempt) + ".tmp";
    UniqueFd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
    if (fd) {
      return fd;
    }
    error = errno;
    if (error != EEXIST) {
      break;
    }
  }
  return UniqueFd();
}

void SyncDirectoryOf(const std::string& target) {
  const std::filesystem::path parent = std::filesystem::path(target).parent_path();
  const std::string directory = parent.empty() ? std::string(".") : parent.string();
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) {
    ::fsync(fd.Get());  // makes the rename itself last; a failure leaves it to the system
  }
}

// Replaces the file at `fileName` with `bytes` as a whole, or leaves it as it was.
void ReplaceFile(const std::string& fileName, std::string_view bytes) {
  if (fileName.empty()) {
    Fail(fileName, "no file name was given");  // never fall back to the working directory
  }
  // Through a symbolic link the file it names is replaced; the link stays.
  std::string target = fileName;
  struct stat linkStat {};
  if (::lstat(fileName.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(fileName.c_str(), resolved) != nullptr) {
      target = resolved;
    }
  }

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) {
      Fail(fileName, target + " is not a regular file");
    }
    // Root may write any file, so a file without any write bit counts as read-only too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      Fail(fileName, target + " is read-only");
    }
    // The rename below would succeed over a file the user may not write: ask first.
    if (::access(target.c_str(), W_OK) != 0) {
      FailErrno(fileName, target + " is read-only", errno);
    }
  }

  std::string tempPath;
  int createError = 0;
  UniqueFd temp = CreateTemporaryBeside(target, exists ? (st.st_mode & 07777) : 0666, tempPath, createError);
  if (!temp) {
    if (exists && (createError == EACCES || createError == EPERM)) {
      RewriteInPlace(fileName, target, bytes);
      return;
    }
    FailErrno(fileName, "create a file beside " + target, createError);
  }

  const auto failAndRemove = [&](const std::string& what, int error) {
    temp.Close();
    ::unlink(tempPath.c_str());
    FailErrno(fileName, what, error);
  };
  if (exists) {
    // Keep the owner (when allowed) and the permissions of the file being replaced.
    [[maybe_unused]] const int chownResult = ::fchown(temp.Get(), st.st_uid, st.st_gid);
    if (::fchmod(temp.Get(), st.st_mode & 07777) != 0) {
      failAndRemove("set the permissions of " + tempPath, errno);
    }
  }
  if (!WriteAll(temp.Get(), bytes)) {
    failAndRemove("write " + tempPath, errno);
  }
  if (::fsync(temp.Get()) != 0) {
    failAndRemove("flush " + tempPath, errno);
  }
  if (!temp.Close()) {
    failAndRemove("close " + tempPath, errno);
  }
  if (::rename(tempPath.c_str(), target.c_str()) != 0) {
    failAndRemove("rename " + tempPath + " to " + target, errno);
  }
  SyncDirectoryOf(target);
}

}  // namespace

EIniFileException::EIniFileException(const std::string& fileName, std::string reason)
    : std::runtime_error(fileName + " に書き込めません"), reason_(std::move(reason)) {}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  try {
    readFailed_ = !ReadWholeFile(fileName_, text_);
  } catch (const std::bad_alloc&) {
    // A file too large to hold reads as empty, and is never overwritten.
    text_ = std::string();
    readFailed_ = true;
  }
}

TIniFile::~TIniFile() {
  if (pending_ && !attempted_ && std::uncaught_exceptions() <= uncaughtAtConstruction_) {
    try {
      UpdateFile();
    } catch (...) {
      // A destructor cannot report; the caller who wants the error calls UpdateFile.
    }
  }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const KeyPlace place = Locate(text_, section, key);
  if (!place.keyFound) {
    return std::string(defaultValue);
  }
  const std::string_view stored = Unquote(std::string_view(text_).substr(place.valueBegin, place.valueEnd - place.valueBegin));
  return std::string(stored.substr(0, kMaxValueLength));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  ForEachLine(text_, [&](const Line&, const LineContent& content) {
    if (content.kind == LineKind::kSection && seen.insert(LowerAscii(content.name)).second) {
      names.emplace_back(content.name);
    }
    return true;
  });
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  section = Trim(section);
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  bool inSection = false;
  ForEachLine(text_, [&](const Line&, const LineContent& content) {
    if (content.kind == LineKind::kSection) {
      if (inSection) {
        return false;
      }
      inSection = EqualsIgnoringCase(content.name, section);
    } else if (content.kind == LineKind::kKey && inSection && seen.insert(LowerAscii(content.name)).second) {
      names.emplace_back(content.name);
    }
    return true;
  });
  return names;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  CheckSectionName(section);
  CheckKeyName(key);
  section = Trim(section);
  key = Trim(key);
  value = value.substr(0, value.find_first_of("\r\n"));

  const KeyPlace place = Locate(text_, section, key);
  if (place.keyFound) {
    const std::string_view stored =
        std::string_view(text_).substr(place.valueBegin, place.valueEnd - place.valueBegin);
    if (Unquote(stored) != value) {  // a value that already reads back so stays as it is
      text_.replace(place.valueBegin, place.valueEnd - place.valueBegin, EncodeValue(value));
    }
  } else {
    std::string line;
    if (!place.sectionFound) {
      if (!text_.empty() && !IsLineBreak(text_.back())) {
        line += kNewLine;
      }
      line += '[';
      line += section;
      line += ']';
      line += kNewLine;
    } else if (place.insertAfterUnterminated) {
      line += kNewLine;
    }
    line += key;
    line += '=';
    line += EncodeValue(value);
    line += kNewLine;
    text_.insert(place.sectionFound ? place.insertAt : text_.size(), line);
  }
  pending_ = true;
  attempted_ = false;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::UpdateFile() {
  if (!pending_) {
    return;
  }
  attempted_ = true;
  if (readFailed_) {
    // What could not be read could not be kept.
    Fail(fileName_, fileName_ + " exists but cannot be read");
  }
  ReplaceFile(fileName_, text_);
  pending_ = false;
}

}  // namespace wq::platform
