#pragma once

#include <hidapi.h>

#include <memory>

namespace wq::platform {

struct HidClose {
  void operator()(hid_device* handle) const { hid_close(handle); }
};

// One hidapi handle on a hidraw node. hidapi 0.13 keeps error state per handle, so a handle
// serves one thread only; hid_read_timeout and hid_close touch nothing but the handle, while
// hid_enumerate and hid_open_path also set the library's global error text and therefore
// stay on the UI thread.
using HidHandle = std::unique_ptr<hid_device, HidClose>;

}  // namespace wq::platform
