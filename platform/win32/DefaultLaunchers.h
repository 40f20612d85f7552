#pragma once

#include <string_view>

namespace wq::platform::win32 {

// The programs that buttons 1 and 2 open until the user changes them: the system's own web
// browser and mail program where Windows installs them.
inline constexpr std::string_view kDefaultWebBrowser = R"(C:\Program Files\Internet Explorer\iexplore.exe)";
inline constexpr std::string_view kDefaultMailClient = R"(C:\Program Files\Windows Mail\WinMail.exe)";

}  // namespace wq::platform::win32
