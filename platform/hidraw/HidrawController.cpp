#include "platform/hidraw/HidrawController.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/hidraw/HidrawDevice.h"
#include "platform/hidraw/HidrawDeviceList.h"
#include "platform/hidraw/HidrawMonitor.h"

namespace wq::platform::hidraw {
namespace {

bool NodeIsGone(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// A device-change notice, run on the UI thread. As on Windows, a device that went away has
// its handles closed before the handler hears of the change.
void DeliverDeviceChange(const std::weak_ptr<HidrawControllerState>& weakState) {
  const std::shared_ptr<HidrawControllerState> state = weakState.lock();
  if (!state || !state->ControllerAlive) {
    return;
  }
  for (HidrawDevice* device : state->CheckedOut) {
    if (NodeIsGone(device->Info().Path)) {
      device->CloseFile();
    }
  }
  // A copy, so that the handler may set a new handler while it runs.
  const std::function<void()> handler = state->OnDeviceChange;
  if (handler) {
    handler();
  }
}

}  // namespace

struct HidrawController::Impl {
  std::shared_ptr<HidrawControllerState> state;
  std::function<std::vector<HidDeviceInfo>()> listDevices;
  std::string watchProblem;
  std::unique_ptr<HidrawMonitor> monitor;  // last: joined before the rest goes
};

HidrawController::HidrawController(UiThread& ui, HidrawControllerOptions options)
    : impl_(std::make_unique<Impl>()) {
  impl_->state = std::make_shared<HidrawControllerState>();
  impl_->state->SysfsRoot = std::move(options.SysfsRoot);
  impl_->state->OpenNode = options.OpenNode ? std::move(options.OpenNode) : OpenHidrawNode;
  impl_->state->DevInput = std::move(options.DevInput);
  impl_->state->GrabInputNode = options.GrabInputNode ? std::move(options.GrabInputNode) : GrabEventNode;
  impl_->listDevices = options.ListDevices ? std::move(options.ListDevices) : ListHidrawDevices;

  const std::weak_ptr<HidrawControllerState> weakState = impl_->state;
  const auto postNotice = [&ui, weakState] {
    ui.Post([weakState] { DeliverDeviceChange(weakState); });
  };
  // The first notice comes whatever else happens, so the list is built at start.
  postNotice();
  impl_->monitor = HidrawMonitor::Start(postNotice, impl_->watchProblem);
  if (!impl_->monitor) {
    std::fprintf(stderr,
                 "WiiQuibo: HID devices plugged in or out go unnoticed (%s); a Remote connected later "
                 "is listed once the program is restarted\n",
                 impl_->watchProblem.c_str());
  }
}

HidrawController::~HidrawController() {
  impl_->monitor.reset();
  impl_->state->ControllerAlive = false;
  for (HidrawDevice* device : impl_->state->CheckedOut) {
    device->CloseFile();
  }
}

void HidrawController::SetOnDeviceChange(std::function<void()> handler) {
  impl_->state->OnDeviceChange = std::move(handler);
}

void HidrawController::Enumerate(const std::function<bool(const HidDeviceInfo& device, int index)>& handler) {
  std::vector<HidDeviceInfo>& list = impl_->state->List;
  list = impl_->listDevices();
  // The handler may check devices out, which reads the list; walk a copy of it.
  const std::vector<HidDeviceInfo> walked = list;
  for (std::size_t i = 0; i < walked.size(); ++i) {
    if (!handler(walked[i], static_cast<int>(i))) {
      break;
    }
  }
}

std::unique_ptr<HidDevice> HidrawController::CheckOutByIndex(int index) {
  const std::vector<HidDeviceInfo>& list = impl_->state->List;
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    return nullptr;
  }
  const HidDeviceInfo& info = list[static_cast<std::size_t>(index)];
  const auto& checkedOut = impl_->state->CheckedOut;
  if (std::any_of(checkedOut.begin(), checkedOut.end(),
                  [&](const HidrawDevice* d) { return d->Info().Path == info.Path; })) {
    return nullptr;
  }
  return std::make_unique<HidrawDevice>(info, impl_->state);
}

bool HidrawController::WatchesDeviceChanges() const { return impl_->monitor != nullptr; }

const std::string& HidrawController::DeviceWatchProblem() const { return impl_->watchProblem; }

}  // namespace wq::platform::hidraw
