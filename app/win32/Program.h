#pragma once

#include <functional>
#include <memory>

#include "platform/Hid.h"
#include "platform/UiThread.h"

namespace wq::app::win32 {

// What differs between the real program and the simulated one: the HID controller.
using HidControllerFactory = std::function<std::unique_ptr<platform::HidController>(platform::UiThread& ui)>;

// The whole Windows program: start-up, the message loop, shutdown. Returns the exit code.
int RunProgram(const HidControllerFactory& makeHidController);

}  // namespace wq::app::win32
