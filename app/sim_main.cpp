// WiiQuibo_MK-sim: the same program with a simulated Remote in place of the HID layer.
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE] | --help | --version
#include <QApplication>
#include <QStringList>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/Program.h"
#include "app/QtOptions.h"
#include "app/SimArguments.h"
#include "platform/sim/SimProgramDevices.h"
#include "platform/sim/SimScript.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // The command line and the script are read before the application object, which cannot be
  // made without a display: their errors are told there too. Qt's own options are Qt's.
  QStringList line;
  for (int i = 0; i < argc; ++i) {
    line << QString::fromLocal8Bit(argv[i]);
  }
  std::string error;
  const auto arguments = wq::app::ParseSimArguments(wq::app::Utf8Words(wq::app::WithoutQtsOptions(line)), error);
  if (!arguments) {
    std::cerr << "WiiQuibo_MK-sim: " << error << '\n' << wq::app::kSimUsage << '\n';
    return 2;
  }
  if (arguments->help) {
    std::cout << wq::app::kSimUsage << '\n'
              << "The program with a simulated Wii Remote: --replay plays a script into it, --log writes the\n"
                 "output reports it is sent. Qt's own options (-display, -platform, ...) are taken too.\n";
    return 0;
  }
  if (arguments->version) {
    std::cout << "WiiQuibo_MK-sim " << WQ_VERSION << '\n';
    return 0;
  }
  wq::platform::sim::SimProgramFiles files;
  try {
    files = wq::platform::sim::OpenSimProgramFiles(arguments->replay, arguments->log, start);
  } catch (const std::exception& e) {
    std::cerr << "WiiQuibo_MK-sim: " << e.what() << '\n';
    return 2;
  }

  QApplication application(argc, argv);
  auto remote = std::make_shared<wq::platform::sim::LoggingRemote>(files.log);
  return wq::app::RunProgram([&](wq::platform::UiThread& ui) -> std::unique_ptr<wq::platform::HidController> {
    return std::make_unique<wq::platform::sim::SimBackend>(ui, remote, std::move(files.script));  // made once
  });
}
