#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Hid.h"
#include "platform/UiThread.h"
#include "platform/sim/SimHidDevice.h"

namespace wq::platform::sim {

// The HID controller over a list of simulated devices. Enumeration lists the plugged-in
// ones in list order. Device-change notices reach the handler through the UI thread's event
// loop: the first one posted when the controller is created, then one per plug or unplug.
class SimHidController : public HidController {
 public:
  // UI thread.
  SimHidController(UiThread& ui, std::vector<std::shared_ptr<SimHidDevice>> devices);
  ~SimHidController() override;
  SimHidController(const SimHidController&) = delete;
  SimHidController& operator=(const SimHidController&) = delete;

  // UI thread.
  void SetOnDeviceChange(std::function<void()> handler) override;
  void Enumerate(const std::function<bool(const HidDeviceInfo& device, int index)>& handler) override;
  std::unique_ptr<HidDevice> CheckOutByIndex(int index) override;

  // Any thread: takes a device away or brings it (back); a device not yet in the list joins
  // at its end. Each change posts a device-change notice to the UI thread.
  void Unplug(const std::shared_ptr<SimHidDevice>& device);
  void Plug(const std::shared_ptr<SimHidDevice>& device);

 private:
  // Shared with the posted notices, which may run after the controller is gone.
  struct Shared {
    std::mutex mutex;
    std::vector<std::shared_ptr<SimHidDevice>> devices;
    std::function<void()> onDeviceChange;  // UI thread only
  };

  std::vector<std::shared_ptr<SimHidDevice>> PluggedDevices() const;
  void PostDeviceChange();

  UiThread& ui_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace wq::platform::sim
