#include "tests/hidapi/Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace wq::test {

std::vector<std::uint8_t> RemoteReportDescriptor() {
  const std::string path = std::string(WQ_HIDAPI_TEST_DIR) + "/wii-remote-report-descriptor.hex";
  std::ifstream file(path);
  std::vector<std::uint8_t> bytes;
  std::string word;
  while (file >> word) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  EXPECT_EQ(bytes.size(), 217u) << path;
  return bytes;
}

}  // namespace wq::test
