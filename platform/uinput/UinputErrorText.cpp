#include "platform/uinput/UinputErrorText.h"

#include <cerrno>

#include "platform/linux/UdevRuleRemedy.h"

namespace wq::platform::uinput {

std::string UinputErrorText(const std::string& node, const std::string& failure, int error) {
  std::string text = "キー入力とクリックを送る仮想入力デバイス " + node + " を使えません (" + failure + ")";
  if (error == ENOENT || error == ENODEV || error == ENXIO) {
    text +=
        "\nuinput モジュールが読み込まれていません。次のコマンドで読み込めます"
        " (パッケージの modules-load.d の設定があれば起動時に読み込まれます)。\n"
        "sudo modprobe uinput";
  }
  return text + UdevRuleRemedy("ログインし直してください。");
}

}  // namespace wq::platform::uinput
