// Start-up and shutdown on Windows, in this order: the UI thread, the backends, the main
// window with its controls and the Mouse Style preset, then its creation event (the link
// window; the settings file over the preset), the message loop, the link stopped once more,
// and the windows destroyed, the link window first.
#include "app/win32/Program.h"

#include <exception>
#include <memory>
#include <string>

// The core's headers before those that include <windows.h>, whose macros (LB_ERR, VK_TAB)
// would hide names of the core's.
#include "mapping/Injection.h"
#include "platform/UserFiles.h"
#include "shell/MainWindow1.h"
#include "shell/win32/MainFormView.h"
#include "platform/win32/DefaultLaunchers.h"
#include "platform/win32/SettingsLocation.h"
#include "platform/win32/Win32InputSink.h"
#include "platform/win32/Win32ShellLauncher.h"
#include "platform/win32/Win32UiThread.h"
#include "shell/win32/ErrorBox.h"

namespace wq::app::win32 {
namespace {

// The parts of the program whose order matters, in the order they are made, and so destroyed
// in the reverse order: the form (with the link window) first, while the windows its
// hand-off reaches still exist; then the windows, the backends, the UI thread last.
struct Parts {
  std::unique_ptr<platform::win32::Win32UiThread> ui;
  std::unique_ptr<platform::win32::Win32InputSink> sink;
  std::unique_ptr<mapping::Injection> input;
  std::unique_ptr<platform::win32::Win32ShellLauncher> launcher;
  std::unique_ptr<shell::win32::MainFormView> view;
  std::unique_ptr<shell::TMainForm1> MainForm1;
};

std::filesystem::path SettingsFile() {
  return platform::win32::SettingsFileIn(platform::win32::RoamingAppDataFolder(),
                                         platform::ExecutablePath().parent_path(), L"WiiQuibo", L"WiiQuibo_MK.ini");
}

}  // namespace

int RunProgram(const HidControllerFactory& makeHidController) {
  Parts parts;
  try {
    parts.ui = std::make_unique<platform::win32::Win32UiThread>(
        [](std::exception_ptr error) { shell::win32::ShowException(error); });
    parts.sink = std::make_unique<platform::win32::Win32InputSink>();
    parts.input = std::make_unique<mapping::Injection>(*parts.sink);
    parts.launcher = std::make_unique<platform::win32::Win32ShellLauncher>();
    parts.view = std::make_unique<shell::win32::MainFormView>();
    platform::UiThread& ui = *parts.ui;
    parts.MainForm1 = std::make_unique<shell::TMainForm1>(
        shell::MainFormServices{
            ui,
            [&ui, makeHidController] { return makeHidController(ui); },
            *parts.input,
            *parts.launcher,
            SettingsFile(),
            platform::ExecutablePath().stem().string(),
            {std::string(platform::win32::kDefaultWebBrowser), std::string(platform::win32::kDefaultMailClient)},
        },
        *parts.view);
    parts.view->BindForm(*parts.MainForm1);
  } catch (...) {
    shell::win32::ShowException(std::current_exception());
    return 0;
  }
  shell::TMainForm1& form = *parts.MainForm1;

  shell::win32::Guarded([&form] { form.FormCreate(); });
  parts.view->Show();
  try {
    parts.ui->Run();
  } catch (...) {
    shell::win32::ShowException(std::current_exception());
  }

  // The loop may have ended without a close (the session ended): no reader may be left.
  if (link::TWiiForm1* link = form.WiiForm1()) {
    shell::win32::Guarded([link] { link->Button2Click(); });
  }
  return 0;
}

}  // namespace wq::app::win32
