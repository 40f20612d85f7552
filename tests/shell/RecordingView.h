#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/MainView.h"

namespace wq::shell::test {

// Records what the form asks of its window as text ("hide", "tray on", "pick [start]").
class RecordingView : public MainView {
 public:
  void ShowWindow() override { calls.push_back("show"); }
  void HideWindow() override { calls.push_back("hide"); }
  void MinimizeApplication() override { calls.push_back("minimize"); }
  void RestoreApplication() override { calls.push_back("restore"); }
  void SetTrayIconVisible(bool visible) override {
    if (visible && !trayAvailable) {
      throw ETrayIconError(kCannotCreateTrayIcon);
    }
    calls.push_back(visible ? "tray on" : "tray off");
  }
  void SetTrayStatus(const std::string& line) override { trayStatus = line; }
  void ShowTrayBalloon(const std::string& title) override { balloons.push_back(title); }
  std::optional<std::string> PickFile(const std::string& fileName) override {
    calls.push_back("pick [" + fileName + "]");
    return pickResult;
  }
  void ShowWiiForm() override { calls.push_back("show WiiForm1"); }
  void MessageBeep() override { calls.push_back("beep"); }
  void ShowMessage(const std::string& text) override { calls.push_back("message " + text); }
  void EndProgram() override { calls.push_back("end"); }

  std::vector<std::string> calls;
  // Kept apart from the calls, which tell the window's and icon's changes in order.
  std::string trayStatus;
  std::vector<std::string> balloons;
  bool trayAvailable = true;
  std::optional<std::string> pickResult;
};

}  // namespace wq::shell::test
