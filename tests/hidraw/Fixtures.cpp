#include "tests/hidraw/Fixtures.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace wq::test {

std::vector<std::uint8_t> RemoteReportDescriptor() {
  const std::string path = std::string(WQ_HIDRAW_TEST_DIR) + "/wii-remote-report-descriptor.hex";
  std::ifstream file(path);
  std::vector<std::uint8_t> bytes;
  std::string word;
  while (file >> word) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  EXPECT_EQ(bytes.size(), 217u) << path;
  return bytes;
}

std::vector<std::uint8_t> BootKeyboardReportDescriptor() {
  return {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
          0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01,
          0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01,
          0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07,
          0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
}

void WriteSysfsDescriptor(const std::filesystem::path& sysfsRoot, const std::string& name,
                          const std::vector<std::uint8_t>& descriptor) {
  const std::filesystem::path dir = sysfsRoot / "class" / "hidraw" / name / "device";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptor.data()),
             static_cast<std::streamsize>(descriptor.size()));
}

NodeStandIn::NodeStandIn() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error("socketpair failed");
  }
  program_.Reset(ends[0]);
  device_.Reset(ends[1]);
}

platform::UniqueFd NodeStandIn::Open() const {
  return platform::UniqueFd(::fcntl(program_.Get(), F_DUPFD_CLOEXEC, 0));
}

void NodeStandIn::Send(const std::vector<std::uint8_t>& report) const {
  EXPECT_EQ(::send(device_.Get(), report.data(), report.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(report.size()));
}

std::vector<std::vector<std::uint8_t>> NodeStandIn::Received() const {
  std::vector<std::vector<std::uint8_t>> reports;
  for (;;) {
    std::vector<std::uint8_t> report(256);
    const ssize_t got = ::recv(device_.Get(), report.data(), report.size(), MSG_DONTWAIT);
    if (got < 0) {
      EXPECT_EQ(errno, EAGAIN);
      return reports;
    }
    report.resize(static_cast<std::size_t>(got));
    reports.push_back(std::move(report));
  }
}

}  // namespace wq::test
