// WiiQuibo_MK-sim: the same program with a simulated Remote in place of the HID layer.
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE]
#include <QApplication>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/Program.h"
#include "app/SimArguments.h"
#include "platform/sim/SimProgramDevices.h"
#include "platform/sim/SimScript.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  // Takes Qt's own options out of the command line; the rest is the program's.
  QApplication application(argc, argv);
  std::string error;
  const auto arguments = wq::app::ParseSimArguments(QCoreApplication::arguments(), error);
  if (!arguments) {
    std::cerr << "WiiQuibo_MK-sim: " << error << "\nusage: WiiQuibo_MK-sim [--replay FILE] [--log FILE]\n";
    return 2;
  }
  wq::platform::sim::Script script;
  std::shared_ptr<wq::platform::sim::OutputReportLog> log;
  try {
    if (arguments->replay) {
      script = wq::platform::sim::LoadScript(*arguments->replay);
    }
    if (arguments->log) {
      log = std::make_shared<wq::platform::sim::OutputReportLog>(*arguments->log, start);
    }
  } catch (const std::exception& e) {
    std::cerr << "WiiQuibo_MK-sim: " << e.what() << '\n';
    return 2;
  }

  auto remote = std::make_shared<wq::platform::sim::LoggingRemote>(log);
  return wq::app::RunProgram([&](wq::platform::UiThread& ui) -> std::unique_ptr<wq::platform::HidController> {
    return std::make_unique<wq::platform::sim::SimBackend>(ui, remote, std::move(script));  // made once
  });
}
