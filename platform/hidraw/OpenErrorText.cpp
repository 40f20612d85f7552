#include "platform/hidraw/OpenErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "packaging/InstallPaths.h"

namespace wq::platform {

std::string ReaderOpenErrorText(const HidDeviceInfo& device, int error) {
  char ids[40];
  std::snprintf(ids, sizeof ids, "Vendor=%04X Product=%04X", device.Attributes.VendorID,
                device.Attributes.ProductID);
  // ENOTTY: the node opened but refused the hidraw descriptor ioctl.
  const std::string cause = error == ENOTTY ? "hidraw デバイスではありません" : std::strerror(error);
  std::string text = device.Path + " (" + ids + ") を読み取り用に開けません: " + cause;
  if (error == EACCES || error == EPERM) {
    text += "\nアクセスを許可するには、プログラムに付属の udev ルールが ";
    text += install::kUdevRulePath;
    text +=
        " にインストールされていることを確かめ、次のコマンドで udev に読み込ませてから"
        " Wiiリモコンを接続し直してください。\n"
        "sudo udevadm control --reload-rules && sudo udevadm trigger";
  }
  return text;
}

}  // namespace wq::platform
