#include "platform/hidraw/OpenErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/UdevRuleRemedy.h"

namespace wq::platform::hidraw {

std::string ReaderOpenErrorText(const HidDeviceInfo& device, int error) {
  char ids[40];
  std::snprintf(ids, sizeof ids, "Vendor=%04X Product=%04X", device.Attributes.VendorID,
                device.Attributes.ProductID);
  // ENOTTY: the node opened but refused the hidraw descriptor ioctl.
  const std::string cause = error == ENOTTY ? "hidraw デバイスではありません" : std::strerror(error);
  std::string text = device.Path + " (" + ids + ") を読み取り用に開けません: " + cause;
  if (error == EACCES || error == EPERM) {
    text += UdevRuleRemedy("Wiiリモコンを接続し直してください。");
  }
  return text;
}

}  // namespace wq::platform::hidraw
