#include "platform/hidapi/OpenErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wq::platform {

std::string ReaderOpenErrorText(const HidDeviceInfo& device, int error) {
  char ids[40];
  std::snprintf(ids, sizeof ids, "Vendor=%04X Product=%04X", device.Attributes.VendorID,
                device.Attributes.ProductID);
  // ENOTTY: the node opened but refused the hidraw descriptor ioctl.
  const std::string cause = error == ENOTTY ? "not a hidraw device" : std::strerror(error);
  std::string text = "Cannot open " + device.Path + " (" + ids + ") for reading: " + cause + ".";
  if (error == EACCES || error == EPERM) {
    text += " To grant access, install the udev rule that comes with the program as ";
    text += kUdevRulePath;
    text +=
        " (KERNEL==\"hidraw*\", KERNELS==\"0005:057E:0306.*\", TAG+=\"uaccess\"), then run"
        " \"sudo udevadm control --reload-rules && sudo udevadm trigger\" and connect the Remote"
        " again.";
  }
  return text;
}

}  // namespace wq::platform
