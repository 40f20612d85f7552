#include "platform/win32/HidArrivals.h"

#include <dbt.h>

#include <stdexcept>

#include "platform/win32/ErrorText.h"
#include "platform/win32/WindowClass.h"

namespace wq::platform::win32 {
namespace {

// GUID_DEVINTERFACE_HID, the HID device interface class.
constexpr GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

}  // namespace

HidArrivals::HidArrivals(std::function<void()> changed) : changed_(std::move(changed)) {
  RegisterWindowClassOnce(kWindowClass);
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                              nullptr);
  if (window_ == nullptr) {
    throw std::runtime_error(StepFailure("CreateWindowExW (device notices)", ::GetLastError()));
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HidArrivals::Procedure));
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kHidInterfaceClass;
  registration_ = ::RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (registration_ == nullptr) {
    const DWORD error = ::GetLastError();
    ::DestroyWindow(window_);
    throw std::runtime_error(StepFailure("RegisterDeviceNotificationW (HID devices)", error));
  }
}

HidArrivals::~HidArrivals() {
  ::UnregisterDeviceNotification(registration_);
  ::DestroyWindow(window_);
}

LRESULT CALLBACK HidArrivals::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HidArrivals*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header != nullptr && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE && self->changed_) {
      self->changed_();
    }
    return TRUE;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace wq::platform::win32
