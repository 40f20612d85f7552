#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/ReportHandlers.h"
#include "tests/link/DecodedText.h"
#include "link/WiiWindow1.h"
#include "platform/sim/ManualUiThread.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"

namespace wq::link::test {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
using platform::sim::ManualUiThread;
using platform::sim::SimDeviceProfile;
using platform::sim::SimHidController;
using platform::sim::SimHidDevice;
using platform::sim::SimRemote;

// Records the texts each handler was given, as "ID:BUTTONS" ("30:0008", ":" when empty).
class RecordingHandlers : public ReportHandlers {
 public:
  void HandleButtons(const DecodedState& decoded) override {
    buttons.push_back(IdAndButtons(decoded));
    repeatsAfterStatus.push_back(decoded.RepeatsAfterStatus);
    HandedOver(decoded.Report);
    if (onButtons) {
      onButtons();
    }
  }
  void HandleCrossKey(const DecodedState& decoded) override {
    crossKeys.push_back(IdAndButtons(decoded));
  }
  void HandleMemoryData(const remote::InputReport& report) override { HandedOver(report); }
  void HandleStatus(const remote::RemoteStatus& status) override { batteries.push_back(status.battery); }

  std::vector<std::string> buttons;
  std::vector<bool> repeatsAfterStatus;  // of each HandleButtons
  std::vector<std::uint8_t> batteries;   // of each status report
  std::vector<std::vector<std::uint8_t>> asRead;  // every report handed over, as read
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  std::vector<std::string> crossKeys;
  std::function<void()> onButtons;

 private:
  void HandedOver(const remote::InputReport& report) {
    asRead.push_back(report.bytes);
    arrivals.push_back(report.arrival);
  }
};

inline std::shared_ptr<SimHidDevice> MakeDevice(std::uint16_t vendor, std::uint16_t product,
                                                std::string path, platform::HidCaps caps,
                                                std::string name = "") {
  return std::make_shared<SimHidDevice>(
      SimDeviceProfile{{vendor, product}, std::move(path), caps, std::nullopt, std::move(name)});
}

// The link window on the manual loop, over simulated devices; its reader thread is real.
class LinkTest : public testing::Test {
 protected:
  // Creates the window over `devices`; with `runLoop` the first device change is handled.
  void Create(std::vector<std::shared_ptr<SimHidDevice>> devices, bool runLoop = true) {
    auto controllerOwned = std::make_unique<SimHidController>(ui, std::move(devices));
    controller = controllerOwned.get();
    form = std::make_unique<TWiiForm1>(
        ui, std::move(controllerOwned), handlers,
        WiiFormHooks{[this] { ++beeps; },
                     [this](const std::string& text) { messages.push_back(text); },
                     [this] { ++closes; }, {}});
    if (runLoop) {
      ui.RunPending();
    }
  }

  // Runs one hand-off of the reader on the UI thread, as the event loop would.
  void ServeHandOff() {
    ASSERT_TRUE(ui.WaitForSynchronize(milliseconds(5000))) << "the reader handed nothing off";
    ui.RunPending();
  }

  // The Remote sends `report`; the reader hands it off and the window decodes it.
  void Decode(const Bytes& report) {
    remote->Deliver(report);
    ServeHandOff();
  }

  static bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
  }

  std::vector<Bytes> WritesWithId(const SimHidDevice& device, std::uint8_t id) const {
    std::vector<Bytes> found;
    for (const Bytes& write : device.Writes()) {
      if (!write.empty() && write[0] == id) {
        found.push_back(write);
      }
    }
    return found;
  }

  ManualUiThread ui;
  std::shared_ptr<SimHidDevice> mouse = MakeDevice(0x046D, 0xC077, "/dev/hidraw0", {5, 0});
  // Takes every write whole: the tests see exactly what the link wrote, counter reports too.
  std::shared_ptr<SimRemote> remote = std::make_shared<SimRemote>("/dev/hidraw1", /*checkWrites=*/false);
  std::shared_ptr<SimHidDevice> keyboard = MakeDevice(0x04D9, 0x1702, "/dev/hidraw2", {9, 2});
  SimHidController* controller = nullptr;
  RecordingHandlers handlers;
  int beeps = 0;
  std::vector<std::string> messages;
  int closes = 0;
  std::unique_ptr<TWiiForm1> form;  // last: goes first
};

}  // namespace wq::link::test
