#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Hid.h"
#include "platform/UiThread.h"
#include "platform/win32/HidApi.h"
#include "platform/win32/HidArrivals.h"

namespace wq::platform::win32 {

// The HID controller on Windows: the HID interfaces SetupAPI lists, with the attributes,
// product and serial strings hid.dll gives, every one of them (the link picks the Remotes);
// a device that cannot be asked is left out. Writes go to the interrupt channel, where a
// Remote Plus takes them, and to the control channel where WriteFile is refused, padded to
// the device's output report length as the HID driver wants. UI thread only, apart from
// what the readers it hands out do on their thread.
class Win32HidController final : public HidController {
 public:
  // Posts the first device-change notice to `ui` at once, and one for every HID device that
  // arrives or goes after (HidArrivals), as the event loop runs. `ui` must outlive the
  // controller; notices still queued when it is gone do nothing.
  explicit Win32HidController(UiThread& ui, std::unique_ptr<HidApi> api = SystemHidApi());
  ~Win32HidController() override;
  Win32HidController(const Win32HidController&) = delete;
  Win32HidController& operator=(const Win32HidController&) = delete;

  void SetOnDeviceChange(std::function<void()> handler) override;
  // Lists the devices afresh and hands each to `handler`.
  void Enumerate(const std::function<bool(const HidDeviceInfo& device, int index)>& handler) override;
  // Indexes the list of the latest Enumerate.
  std::unique_ptr<HidDevice> CheckOutByIndex(int index) override;

  struct Listed {
    std::wstring path;
    HidDeviceInfo info;
  };

 private:
  std::shared_ptr<HidApi> api_;
  std::shared_ptr<std::function<void()>> onDeviceChange_;
  std::vector<Listed> devices_;
  // The paths of the devices checked out, shared with them: each takes itself out as it goes.
  std::shared_ptr<std::set<std::wstring>> checkedOut_;
  // Last: no notice comes once the controller is going.
  std::unique_ptr<HidArrivals> arrivals_;
};

}  // namespace wq::platform::win32
