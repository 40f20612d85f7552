#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the notification-area icon tells of the Remote while the link runs.
namespace wq::shell {

// The title of the balloon that comes once a link when the Remote says its cells run low.
inline constexpr std::string_view kLowBatteryTitle = "Wiiリモコンの電池が残りわずかです";

// The tool tip's line while the Remote is waited for.
inline constexpr std::string_view kWaitingForRemote = "Wiiリモコンを待っています";

// The tool tip's line, under the battery's, while the IR pointer sees no sensor bar.
inline constexpr std::string_view kBarNotSeen = "センサーバーが見えません";

// The tool tip's line of the battery: "電池残量: 78%", or "電池残量: 不明" before the Remote's
// first status report.
inline std::string BatteryLine(std::optional<int> percent) {
  return "電池残量: " + (percent ? std::to_string(*percent) + "%" : std::string("不明"));
}

}  // namespace wq::shell
