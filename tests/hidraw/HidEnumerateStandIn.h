#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wq::test {

// One entry of hidapi's device list, as its hidraw backend gives one per top-level usage of
// a node: a node whose report descriptor has several (a keyboard with media keys, a mouse
// receiver) is listed several times with the same path.
struct HidapiEntry {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  std::wstring product;
};

// While one exists, hidapi's hid_enumerate gives these entries in this order, whatever is
// plugged in. The test program defines its own hid_enumerate and hid_free_enumeration, which
// the linker puts in front of hidapi's, and which pass every other call through. One at a
// time.
class HidEnumerateStandIn {
 public:
  explicit HidEnumerateStandIn(std::vector<HidapiEntry> entries);
  ~HidEnumerateStandIn();
  HidEnumerateStandIn(const HidEnumerateStandIn&) = delete;
  HidEnumerateStandIn& operator=(const HidEnumerateStandIn&) = delete;

  // How many lists it has given: 0 means the stand-in never acted.
  int Lists() const;
  // How many of them were given back (hid_free_enumeration).
  int Freed() const;
};

}  // namespace wq::test
