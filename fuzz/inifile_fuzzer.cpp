// Fuzzes the profile file's reader and writer with the round-trip property: what was read,
// written back, reads back the same (and leaves the file byte for byte as it was when no
// value had to be cut, but for the bare line feeds after its last CRLF that a killed
// in-place save leaves, which a save drops); a value written anew reads back as written,
// and every other key keeps its value.
//
// Input: a section name, a key name and a value (each as FuzzedDataProvider's random-length
// string: a backslash followed by any other byte ends it), then the file's bytes.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/IniFile.h"

namespace {

using wq::platform::TIniFile;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "round trip broken: %s\n", what);
    std::abort();
  }
}

// A directory of its own for one run's file, in memory where the system has one. One per
// run, because libFuzzer ends the process without running static destructors.
class Scratch {
 public:
  Scratch() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "inifile-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir_ = pattern;
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path File() const { return dir_ / "fuzz.ini"; }

 private:
  std::filesystem::path dir_;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out), "cannot write the input file");
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `content` as a save writes it back unchanged: without the bare line feeds after its last
// CRLF.
std::string WithoutSavePadding(const std::string& content) {
  const std::size_t last = content.find_last_not_of('\n');
  if (last != std::string::npos && last + 2 < content.size() && content[last] == '\r') {
    return content.substr(0, last + 2);
  }
  return content;
}

struct Entry {
  std::string section;
  std::string key;
  std::string value;
};

// Everything the file reads as.
std::vector<Entry> ReadAll(const TIniFile& file) {
  std::vector<Entry> entries;
  for (const std::string& section : file.ReadSections()) {
    for (const std::string& key : file.ReadSection(section)) {
      entries.push_back({section, key, file.ReadString(section, key, "")});
    }
  }
  return entries;
}

bool SameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].value != b[i].value) {
      return false;
    }
  }
  return true;
}

// Names as the reader compares them: outer blanks trimmed, ASCII case ignored.
std::string Normal(std::string_view name) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  while (!name.empty() && blank(name.front())) {
    name.remove_prefix(1);
  }
  while (!name.empty() && blank(name.back())) {
    name.remove_suffix(1);
  }
  std::string normal(name);
  for (char& c : normal) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return normal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Scratch scratch;
  FuzzedDataProvider provider(data, size);
  const std::string section = provider.ConsumeRandomLengthString(64);
  const std::string key = provider.ConsumeRandomLengthString(64);
  const std::string value = provider.ConsumeRandomLengthString(4096);
  const std::string content = provider.ConsumeRemainingBytesAsString();
  const std::filesystem::path path = scratch.File();
  WriteBytes(path, content);

  // 1. Everything read, written back.
  std::vector<Entry> before;
  bool written = false;
  {
    TIniFile file(path.string());
    before = ReadAll(file);
    for (const Entry& entry : before) {
      try {
        file.WriteString(entry.section, entry.key, entry.value);
        written = true;
      } catch (const std::invalid_argument&) {
        // Readable but not writable: a key left over from a header without ']'.
        Check(!entry.key.empty() && entry.key.front() == '[', "a readable key was refused");
      }
    }
    file.UpdateFile();
  }
  bool anyCut = false;
  for (const Entry& entry : before) {
    anyCut = anyCut || entry.value.size() >= TIniFile::kMaxValueLength;
  }
  Check(SameEntries(before, ReadAll(TIniFile(path.string()))), "values changed by writing them back");
  if (!anyCut) {
    Check(ReadBytes(path) == (written ? WithoutSavePadding(content) : content),
          "bytes changed by writing back what was read");
  }

  // 2. A new value for any key.
  try {
    TIniFile file(path.string());
    file.WriteString(section, key, value);
    file.UpdateFile();
  } catch (const std::invalid_argument&) {
    const std::string trimmed = Normal(key);
    Check(section.find_first_of("\r\n") != std::string::npos || key.find_first_of("\r\n=") != std::string::npos ||
              (!trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '[')),
          "a storable name was refused");
    return 0;
  }
  const TIniFile reread(path.string());
  const std::string expected = value.substr(0, value.find_first_of("\r\n")).substr(0, TIniFile::kMaxValueLength);
  Check(reread.ReadString(section, key, "\n") == expected, "a written value did not read back");
  for (const Entry& entry : before) {
    if (Normal(entry.section) == Normal(section) && Normal(entry.key) == Normal(key)) {
      continue;
    }
    Check(reread.ReadString(entry.section, entry.key, "\n") == entry.value, "another key changed its value");
  }
  return 0;
}
