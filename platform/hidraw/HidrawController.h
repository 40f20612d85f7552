#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Hid.h"
#include "platform/UiThread.h"
#include "platform/hidraw/DriverInputGrab.h"
#include "platform/hidraw/HidrawNode.h"

namespace wq::platform::hidraw {

struct HidrawControllerOptions {
  // Where sysfs is mounted; the report descriptors are read from there.
  std::filesystem::path SysfsRoot = "/sys";
  // The plugged-in devices in list order, one entry per node; by default udev's list
  // (ListHidrawDevices). Tests give a list of their own.
  std::function<std::vector<HidDeviceInfo>()> ListDevices;
  // How the devices' nodes are opened, for writing and for reading; by default
  // OpenHidrawNode. Tests stand something else in for a node (a socket, a FIFO).
  NodeOpener OpenNode{};
  // Where the input devices' event nodes are, and how the driver's key device is grabbed
  // (by default GrabEventNode); tests stand in for both.
  std::filesystem::path DevInput = "/dev/input";
  EventNodeGrabber GrabInputNode{};
};

// The HID controller on Linux: the hidraw nodes as udev lists them (HidrawDeviceList.h), read
// and written directly (HidrawNode.h), their report lengths from their report descriptors,
// and a udev monitor for arrivals and removals. UI thread only, apart from what the readers
// it hands out do on their thread.
class HidrawController final : public HidController {
 public:
  // Posts the first device-change notice to `ui` at once, then starts watching the hidraw
  // nodes on a thread of its own. Where no udev monitor can be had, that first notice is the
  // only one and the list is built once, when it runs; the user learns why on stderr (the
  // program's other start-up notes go there too). `ui` must outlive the controller.
  explicit HidrawController(UiThread& ui, HidrawControllerOptions options = {});
  // Stops the watch, closes the write handles of the devices still checked out; notices
  // still queued on the UI thread then do nothing.
  ~HidrawController() override;
  HidrawController(const HidrawController&) = delete;
  HidrawController& operator=(const HidrawController&) = delete;

  void SetOnDeviceChange(std::function<void()> handler) override;
  // Lists the plugged-in nodes afresh and hands each to `handler`.
  void Enumerate(const std::function<bool(const HidDeviceInfo& device, int index)>& handler) override;
  // Indexes the list of the latest Enumerate.
  std::unique_ptr<HidDevice> CheckOutByIndex(int index) override;

  // Whether arrivals and removals are noticed after the first notice.
  bool WatchesDeviceChanges() const;
  // Why they are not (empty while they are).
  const std::string& DeviceWatchProblem() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wq::platform::hidraw
