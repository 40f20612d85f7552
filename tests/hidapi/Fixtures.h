#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wq::test {

// The report descriptor dumped from a real Wii Remote (wii-remote-report-descriptor.hex,
// 217 bytes); fails the test when it cannot be read.
std::vector<std::uint8_t> RemoteReportDescriptor();

// A boot keyboard's report descriptor (8-byte input, 1-byte LED output, no report IDs).
std::vector<std::uint8_t> BootKeyboardReportDescriptor();

// A temporary directory of its own, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Puts <sysfsRoot>/class/hidraw/<name>/device/report_descriptor with these bytes.
void WriteSysfsDescriptor(const std::filesystem::path& sysfsRoot, const std::string& name,
                          const std::vector<std::uint8_t>& descriptor);

}  // namespace wq::test
