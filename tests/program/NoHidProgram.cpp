// The program over a HID layer that cannot be made, as where the real one's start fails: the
// form's creation raises the error, and its box is up before the main window is shown. For
// the tests of what ends the program while that box is up.
#include <QApplication>
#include <memory>
#include <stdexcept>

#include "app/Program.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return wq::app::RunProgram([](wq::platform::UiThread&) -> std::unique_ptr<wq::platform::HidController> {
    throw std::runtime_error("the HID devices cannot be listed");
  });
}
