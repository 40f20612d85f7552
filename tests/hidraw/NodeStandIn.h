#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/UniqueFd.h"

// What the hidraw backend reads, without a kernel: a stand-in for a node, and the report
// descriptor its sysfs would give. For the backend's tests and the link benchmark.
namespace wq::test {

// The bytes of a descriptor written as hex words ("05 01 09 05 ..."); throws when the file
// cannot be read.
std::vector<std::uint8_t> ReadDescriptorHex(const std::filesystem::path& file);

// Puts <sysfsRoot>/class/hidraw/<name>/device/report_descriptor with these bytes.
void WriteSysfsDescriptor(const std::filesystem::path& sysfsRoot, const std::string& name,
                          const std::vector<std::uint8_t>& descriptor);

// A stand-in for a hidraw node: two connected SOCK_SEQPACKET sockets, which keep each report
// apart as hidraw does. The program gets its end through Open, a descriptor of its own each
// time as each open of a node gives one; the caller plays the device at the other end.
// Failures throw std::runtime_error.
class NodeStandIn {
 public:
  NodeStandIn();
  NodeStandIn(const NodeStandIn&) = delete;
  NodeStandIn& operator=(const NodeStandIn&) = delete;

  platform::UniqueFd Open() const;
  // Sends one input report to the program.
  void Send(const std::vector<std::uint8_t>& report) const;
  // The reports the program has written so far, each as it was written; they are taken. A
  // write is done when it returns, so this needs no waiting.
  std::vector<std::vector<std::uint8_t>> Received() const;
  // The device goes away: its end closes, and the program's reads see the hang-up.
  void Unplug() { device_.Reset(); }

 private:
  platform::UniqueFd program_;
  platform::UniqueFd device_;
};

}  // namespace wq::test
