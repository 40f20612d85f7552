#pragma once

#include <string>
#include <string_view>

#include "packaging/InstallPaths.h"

namespace wq::platform {

// What a user does when a device node refuses access: check that the udev rule the program
// brings is installed, have udev read it, then `thenWhat` (log in again, reconnect the Remote).
// Starts with a line end, to follow the message it explains.
inline std::string UdevRuleRemedy(std::string_view thenWhat) {
  std::string text = "\nアクセスを許可するには、プログラムに付属の udev ルールが ";
  text += install::kUdevRulePath;
  text += " にインストールされていることを確かめ、次のコマンドで udev に読み込ませてから ";
  text += thenWhat;
  text += "\nsudo udevadm control --reload-rules && sudo udevadm trigger";
  return text;
}

}  // namespace wq::platform
