#pragma once

#include <string_view>

namespace wq::platform::launch {

// The programs that buttons 1 and 2 open until the user changes them: commands on $PATH
// rather than file paths, as Debian's and Ubuntu's browser and mail packages install these
// names and the launcher looks a bare name up on $PATH.
inline constexpr std::string_view kDefaultWebBrowser = "firefox";
inline constexpr std::string_view kDefaultMailClient = "thunderbird";

}  // namespace wq::platform::launch
