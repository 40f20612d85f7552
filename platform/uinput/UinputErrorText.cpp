#include "platform/uinput/UinputErrorText.h"

#include <cerrno>

#include "packaging/InstallPaths.h"

namespace wq::platform::uinput {

std::string UinputErrorText(const std::string& node, const std::string& failure, int error) {
  std::string text = "キー入力とクリックを送る仮想入力デバイス " + node + " を使えません (" + failure + ")";
  if (error == ENOENT || error == ENODEV || error == ENXIO) {
    text +=
        "\nuinput モジュールが読み込まれていません。次のコマンドで読み込めます"
        " (パッケージの modules-load.d の設定があれば起動時に読み込まれます)。\n"
        "sudo modprobe uinput";
  }
  text += "\nアクセスを許可するには、プログラムに付属の udev ルールが ";
  text += install::kUdevRulePath;
  text +=
      " にインストールされていることを確かめ、次のコマンドで udev に読み込ませてから"
      " ログインし直してください。\n"
      "sudo udevadm control --reload-rules && sudo udevadm trigger";
  return text;
}

}  // namespace wq::platform::uinput
