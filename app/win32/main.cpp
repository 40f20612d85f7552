// WiiQuibo_MK.exe: the Remote through SetupAPI and hid.dll.
#include <windows.h>

#include <memory>

#include "app/win32/Program.h"
#include "platform/win32/Win32HidController.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return wq::app::win32::RunProgram([](wq::platform::UiThread& ui) -> std::unique_ptr<wq::platform::HidController> {
    return std::make_unique<wq::platform::win32::Win32HidController>(ui);
  });
}
