#pragma once

#include <windows.h>

#include <string>

// The program's notification-area icon (Shell_NotifyIconW) on behalf of a window, which gets
// the icon's mouse messages as `callbackMessage` and hands them to HandleCallback. Explorer
// restarting (its taskbar made again) takes every icon away: TaskbarCreated puts it back.
// UI thread only.
namespace wq::shell::win32 {

class TrayIcon {
 public:
  // `name`: the tool tip's first line.
  TrayIcon(HWND owner, UINT callbackMessage, HICON icon, std::string name);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Adds or removes the icon; false when the shell refused.
  bool SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // The tool tip's second line, under the program's name; empty for none.
  void SetStatus(const std::string& line);
  // A balloon with `title` and the status line, while the icon is shown.
  void ShowBalloon(const std::string& title);
  // The tool tip as the icon shows it.
  std::wstring ToolTip() const;

  // The message the shell broadcasts when the taskbar is made again.
  static UINT TaskbarCreatedMessage();
  // After TaskbarCreated: adds the icon again if it was shown.
  void Restore();

 private:
  NOTIFYICONDATAW Data(UINT flags) const;

  HWND owner_;
  UINT callbackMessage_;
  HICON icon_;
  std::string name_;
  std::string status_;
  bool visible_ = false;
};

}  // namespace wq::shell::win32
