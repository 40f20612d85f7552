/*
 * Plays a hidraw node with a socket pair and writes the sysfs file that goes with it. Reports sent
 * from the device end queue up for the program, and the program's writes queue up at the device
 * end until Received drains them.
 */
#include "tests/hidraw/NodeStandIn.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace wq::test {

std::vector<std::uint8_t> ReadDescriptorHex(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  std::vector<std::uint8_t> bytes;
  std::string word;
  while (in >> word) {
    // Read as base 16, so "0A" gives 10; stoul throws on a word that does not start with a hex
    // number.
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

void WriteSysfsDescriptor(const std::filesystem::path& sysfsRoot, const std::string& name,
                          const std::vector<std::uint8_t>& descriptor) {
  const std::filesystem::path dir = sysfsRoot / "class" / "hidraw" / name / "device";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
}

NodeStandIn::NodeStandIn() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
  }
  program_.Reset(ends[0]);
  device_.Reset(ends[1]);
}

platform::UniqueFd NodeStandIn::Open() const {
  // A duplicate refers to the same socket, so descriptors from several Open calls share one queue,
  // and a report read through one is gone for the others.
  return platform::UniqueFd(::fcntl(program_.Get(), F_DUPFD_CLOEXEC, 0));
}

void NodeStandIn::Send(const std::vector<std::uint8_t>& report) const {
  // With MSG_NOSIGNAL a closed peer gives an EPIPE error instead of a SIGPIPE, which would end the
  // test program.
  if (::send(device_.Get(), report.data(), report.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(report.size())) {
    throw std::runtime_error(std::string("a report to the stand-in node: ") + std::strerror(errno));
  }
}

std::vector<std::vector<std::uint8_t>> NodeStandIn::Received() const {
  std::vector<std::vector<std::uint8_t>> reports;
  for (;;) {
    std::vector<std::uint8_t> report(256);
    const ssize_t got = ::recv(device_.Get(), report.data(), report.size(), MSG_DONTWAIT);
    if (got < 0) {
      // EAGAIN means that the queue is empty, which is the normal end of the loop.
      if (errno != EAGAIN) {
        throw std::runtime_error(std::string("the stand-in node's writes: ") + std::strerror(errno));
      }
      return reports;
    }
    // Cut to the received length, so a 22-byte write comes back as 22 bytes and not 256.
    report.resize(static_cast<std::size_t>(got));
    reports.push_back(std::move(report));
  }
}

}  // namespace wq::test
