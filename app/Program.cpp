// Start-up and shutdown, in this order: the application object and its title, the UI
// thread, the backends, the main window with its controls and the Mouse Style preset, then
// its creation event (the link window; the settings file over the preset), the event loop,
// the link stopped once more, and the windows destroyed, the link window first.
#include "app/Program.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "app/InputBackendChoice.h"
#include "app/TerminationSignals.h"
#include "mapping/Injection.h"
#include "platform/linux/LinuxShellLauncher.h"
#include "platform/qt/QtUiThread.h"
#include "platform/uinput/UinputInputSink.h"
#include "platform/x11/X11InputSink.h"
#include "settings/ExecutablePath.h"
#include "settings/SettingsLocation.h"
#include "shell/MainWindow1.h"
#include "shell/qt/ErrorBox.h"
#include "shell/qt/MainWindowLayout.h"
#include "shell/qt/QtMainWindow.h"

namespace wq::app {
namespace {

// The window font, "ＭＳ Ｐゴシック" 12 px. Where that face is missing (every Linux desktop) it
// falls back to IPAPGothic, which is drawn to the same metrics.
void SetWindowFont() {
  QFont::insertSubstitution(QString::fromUtf8(shell::qt::kFontFamily), QString::fromUtf8(shell::qt::kFontFallback));
  QFont font(QString::fromUtf8(shell::qt::kFontFamily));
  font.setPixelSize(shell::qt::kFontPixelSize);
  QApplication::setFont(font);
}

void Centre(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }
}

// The input backend, chosen once and named on stderr. The uinput devices are made here and
// live until the end; where they cannot be made the sink says why, and activation shows it.
std::unique_ptr<platform::InputSink> OpenInputSink() {
  const InputBackendChoice choice = ChooseInputBackend(ReadSessionEnvironment());
  std::fprintf(stderr, "%s\n", DescribeInputBackend(choice).c_str());
  if (choice.backend == InputBackend::kUinput) {
    return platform::uinput::OpenUinputInputSink();
  }
  return platform::OpenX11InputSink("");
}

// The parts of the program whose order matters, in the order they are made, and so
// destroyed in the reverse order: the link window (with the form) first, while the windows
// its hand-off reaches still exist; then the widgets, the backends, the UI thread last.
struct Parts {
  std::unique_ptr<platform::qt::QtUiThread> ui;
  std::unique_ptr<platform::InputSink> sink;
  std::unique_ptr<mapping::Injection> input;
  std::unique_ptr<platform::LinuxShellLauncher> launcher;
  std::unique_ptr<shell::qt::QtMainWindow> view;
  std::unique_ptr<shell::TMainForm1> MainForm1;
};

}  // namespace

int RunProgram(const HidControllerFactory& makeHidController) {
  QApplication::setQuitOnLastWindowClosed(false);
  SetWindowFont();

  Parts parts;
  try {
    parts.ui = std::make_unique<platform::qt::QtUiThread>(
        [](std::exception_ptr error) { shell::qt::ShowException(error); });
    parts.sink = OpenInputSink();
    parts.input = std::make_unique<mapping::Injection>(*parts.sink);
    parts.launcher = std::make_unique<platform::LinuxShellLauncher>();
    parts.view = std::make_unique<shell::qt::QtMainWindow>();
    platform::UiThread& ui = *parts.ui;
    parts.MainForm1 = std::make_unique<shell::TMainForm1>(
        shell::MainFormServices{
            ui,
            [&ui, makeHidController] { return makeHidController(ui); },
            *parts.input,
            *parts.launcher,
            settings::SettingsFilePath(),
            settings::ExecutablePath().stem().string(),
        },
        *parts.view);
    parts.view->BindForm(*parts.MainForm1);
  } catch (...) {
    shell::qt::ShowException(std::current_exception());
    return 0;
  }
  shell::TMainForm1& form = *parts.MainForm1;

  shell::qt::Guarded([&form] { form.FormCreate(); })();

  // Ending the session or the process keeps the user's assignments.
  TerminationSignals terminationSignals(shell::qt::Guarded([&form] { form.EndSession(); }));
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                   shell::qt::Guarded([&form](QSessionManager&) { form.EndSession(); }));

  Centre(*parts.view);
  parts.view->show();
  QApplication::exec();

  // The loop may have ended without a close (the session ended): no reader may be left.
  if (link::TWiiForm1* link = form.WiiForm1()) {
    shell::qt::Guarded([link] { link->Button2Click(); })();
  }
  return 0;
}

}  // namespace wq::app
