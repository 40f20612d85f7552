#pragma once

#include "link/WiiWindow1.h"
#include "shell/win32/ChildWindows.h"
#include "shell/win32/WindowHandles.h"

#include <windows.h>

#include <memory>

namespace wq::shell::win32 {

// TWiiForm1's view on Windows: the link window ("WiiRemote") with the device list, Start and
// Stop, the report sizes and the counter period. It stays hidden in normal use; the hidden
// WiiForm button of the main window shows it, and closing it hides it again. The link window
// must outlive it. UI thread only.
class WiiFormView {
 public:
  WiiFormView(link::TWiiForm1& form, HICON icon);
  ~WiiFormView();
  WiiFormView(const WiiFormView&) = delete;
  WiiFormView& operator=(const WiiFormView&) = delete;

  void Show();
  HWND Window() const { return window_.get(); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void SetDpi(UINT dpi);

  UniqueWindow window_;
  UniqueFont font_;
  std::unique_ptr<ChildWindows> children_;
};

}  // namespace wq::shell::win32
