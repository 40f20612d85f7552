// WiiQuibo_MK-sim.exe: the same program with a simulated Remote in place of the HID layer.
//   WiiQuibo_MK-sim [--replay FILE] [--log FILE] | --help | --version
#include "app/SimArguments.h"
#include "app/win32/Program.h"
#include "platform/sim/SimProgramDevices.h"
#include "platform/sim/SimScript.h"
#include "platform/win32/WideText.h"

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the program says on the command line goes to its standard output or error, where the
// one who started it gave those (a console program, a script); nothing shows otherwise.
void Say(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

std::vector<std::string> CommandLineWords() {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 0; i < count && words != nullptr; ++i) {
    result.push_back(wq::platform::win32::ToUtf8(words[i]));
  }
  ::LocalFree(words);
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  const auto arguments = wq::app::ParseSimArguments(CommandLineWords(), error);
  if (!arguments) {
    Say(stderr, "WiiQuibo_MK-sim: " + error + "\n" + wq::app::kSimUsage + "\n");
    return 2;
  }
  if (arguments->help) {
    Say(stdout, std::string(wq::app::kSimUsage) +
                    "\nThe program with a simulated Wii Remote: --replay plays a script into it, --log writes the\n"
                    "output reports it is sent.\n");
    return 0;
  }
  if (arguments->version) {
    Say(stdout, std::string("WiiQuibo_MK-sim ") + WQ_VERSION + "\n");
    return 0;
  }
  wq::platform::sim::SimProgramFiles files;
  try {
    files = wq::platform::sim::OpenSimProgramFiles(arguments->replay, arguments->log, start);
  } catch (const std::exception& e) {
    Say(stderr, std::string("WiiQuibo_MK-sim: ") + e.what() + "\n");
    return 2;
  }
  auto remote = std::make_shared<wq::platform::sim::LoggingRemote>(files.log);
  return wq::app::win32::RunProgram([&](wq::platform::UiThread& ui) -> std::unique_ptr<wq::platform::HidController> {
    return std::make_unique<wq::platform::sim::SimBackend>(ui, remote, std::move(files.script));  // made once
  });
}
