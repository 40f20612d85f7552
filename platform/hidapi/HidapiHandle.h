#pragma once

#include <memory>

// hidapi's handle type, declared here so that hidapi.h stays out of the headers.
struct hid_device_;
using hid_device = hid_device_;

namespace wq::platform {

struct HidClose {
  void operator()(hid_device* handle) const;
};

// One hidapi handle on a hidraw node. hidapi 0.13 keeps error state per handle, so a handle
// serves one thread only; hid_read_timeout and hid_close touch nothing but the handle, while
// hid_enumerate and hid_open_path also set the library's global error text and therefore
// stay on the UI thread.
using HidHandle = std::unique_ptr<hid_device, HidClose>;

}  // namespace wq::platform
