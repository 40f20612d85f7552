#pragma once

#include "shell/MainView.h"
#include "shell/MainWindow1.h"
#include "shell/win32/ChildWindows.h"
#include "shell/win32/TrayIcon.h"
#include "shell/win32/WindowHandles.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wq::shell::win32 {

class WiiFormView;

// TMainForm1's view on Windows: the main window with the form's controls where the layout
// puts them, the painted backdrop with the picture of the Remote and the callouts, the tray
// icon and its menu. Built in two steps, as the form needs its view first: construct (the
// window exists, hidden), then BindForm once the form exists. UI thread only.
class MainFormView final : public MainView {
 public:
  MainFormView();
  ~MainFormView() override;
  MainFormView(const MainFormView&) = delete;
  MainFormView& operator=(const MainFormView&) = delete;

  // Makes the windows of the form's controls and connects the handlers.
  void BindForm(TMainForm1& form);
  // Shows the window in the middle of the screen, the activation button focused.
  void Show();
  HWND Window() const { return window_.get(); }

  // MainView
  void ShowWindow() override;
  void HideWindow() override;
  void MinimizeApplication() override;
  void RestoreApplication() override;
  void SetTrayIconVisible(bool visible) override;
  void SetTrayStatus(const std::string& line) override;
  void ShowTrayBalloon(const std::string& title) override;
  std::optional<std::string> PickFile(const std::string& fileName) override;
  void ShowWiiForm() override;
  void MessageBeep() override;
  void ShowMessage(const std::string& text) override;
  void EndProgram() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void ShowMenu();
  void SetDpi(UINT dpi);

  UniqueWindow window_;
  UINT dpi_ = 96;
  UniqueFont font_;
  UniqueFont radioFont_;
  UniqueBrush radioBack_;
  HBITMAP picture_ = nullptr;  // a resource of the program: not freed
  UniqueIcon appIcon_;
  UniqueIcon folderIcon_;
  UniqueIcon smallIcon_;
  TMainForm1* form_ = nullptr;
  HWND button1_ = nullptr;
  std::vector<HWND> radios_;
  std::unique_ptr<ChildWindows> children_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<WiiFormView> wiiForm_;
};

}  // namespace wq::shell::win32
