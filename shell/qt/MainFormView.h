#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "shell/MainView.h"
#include "shell/qt/QtJapaneseTexts.h"

class QMenu;
class QPushButton;
class QToolButton;

namespace wq::shell {
class TMainForm1;
}

namespace wq::shell::qt {

class TrayIcon;
class WiiFormView;

// TMainForm1's view: the main window on screen, with the tray icon and its menu. Shows the
// form's controls and forwards the user's actions to it. Built in two steps, since the form needs its view
// before the view can show the form's controls: construct, then BindForm once the form exists
// and before FormCreate's link window is shown. UI thread only.
class MainFormView final : public QWidget, public MainView {
 public:
  MainFormView();
  ~MainFormView() override;

  // Makes the widgets of the form's controls and connects the handlers.
  void BindForm(TMainForm1& form);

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

  QMenu& PopupMenu1() const { return *PopupMenu1_; }
  // The link window, once the form has one and it was asked for.
  WiiFormView* WiiForm() const { return wiiForm_.get(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // First: the widgets below and every dialog take Qt's texts in Japanese.
  QtJapaneseTexts japaneseTexts_;
  TMainForm1* form_ = nullptr;
  TrayIcon* TrayIcon1_ = nullptr;
  QMenu* PopupMenu1_;
  std::unique_ptr<WiiFormView> wiiForm_;
};

}  // namespace wq::shell::qt
