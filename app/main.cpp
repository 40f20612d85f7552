// WiiQuibo_MK: the Remote through hidraw, found and watched through udev.
#include <QApplication>

#include "app/Program.h"
#include "platform/hidraw/HidrawController.h"

int main(int argc, char** argv) {
  // Command-line arguments are not used (Qt's own, such as -display, still work).
  QApplication application(argc, argv);
  return wq::app::RunProgram([](wq::platform::UiThread& ui) -> std::unique_ptr<wq::platform::HidController> {
    return std::make_unique<wq::platform::hidraw::HidrawController>(ui);
  });
}
