#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace wq::shell {

// Raised by the view when the notification-area icon cannot be added or removed.
class ETrayIconError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kCannotCreateTrayIcon = "Cannot Create System Shell Notification Icon";
inline constexpr const char* kCannotRemoveTrayIcon = "Cannot Remove System Shell Notification Icon";

// What the main window's logic asks of its window on screen, named by actions. UI thread
// only.
class MainView {
 public:
  virtual ~MainView() = default;

  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
  virtual void MinimizeApplication() = 0;
  virtual void RestoreApplication() = 0;
  // Adds or removes the notification-area icon; raises ETrayIconError when that fails.
  virtual void SetTrayIconVisible(bool visible) = 0;
  // A second line of the icon's tool tip, under the program's name (the Remote's battery);
  // empty: the name alone.
  virtual void SetTrayStatus(const std::string& line) = 0;
  // A balloon from the icon with this title, for a while, where the desktop shows them.
  virtual void ShowTrayBalloon(const std::string& title) = 0;
  // The file-open dialog, starting from `fileName`: the chosen file's full path, or nothing
  // when the user cancels.
  virtual std::optional<std::string> PickFile(const std::string& fileName) = 0;
  // Shows the link window without making it modal.
  virtual void ShowWiiForm() = 0;
  // The desktop's alert sound, and a modal message box with one OK button captioned with the
  // application title.
  virtual void MessageBeep() = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // A close of the main window has completed: the event loop ends, and with it the program.
  virtual void EndProgram() = 0;
};

}  // namespace wq::shell
