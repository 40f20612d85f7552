#pragma once

#include <windows.h>

#include <functional>

namespace wq::platform::win32 {

// Tells of every HID device interface that arrives or goes (a Remote paired or switched on, a
// mouse plugged in or out): a message-only window of the UI thread registered for the HID
// interface class's device notifications (RegisterDeviceNotificationW), which runs `changed`
// for each WM_DEVICECHANGE of an arrival or a completed removal. UI thread only; the thread's
// message loop delivers the notices.
class HidArrivals {
 public:
  // The class of its window, by which a test finds it.
  static constexpr const wchar_t* kWindowClass = L"WiiQuiboHidArrivals";

  // Throws std::runtime_error when the window or the registration cannot be made.
  explicit HidArrivals(std::function<void()> changed);
  ~HidArrivals();
  HidArrivals(const HidArrivals&) = delete;
  HidArrivals& operator=(const HidArrivals&) = delete;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::function<void()> changed_;
  HWND window_ = nullptr;
  HDEVNOTIFY registration_ = nullptr;
};

}  // namespace wq::platform::win32
