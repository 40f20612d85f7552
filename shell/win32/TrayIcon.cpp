#include "shell/win32/TrayIcon.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "platform/win32/WideText.h"

namespace wq::shell::win32 {
namespace {

using platform::win32::ToWide;

constexpr UINT kIconId = 1;

// Copies `text` into a fixed field, cut to fit with its terminating zero.
template <std::size_t N>
void CopyInto(wchar_t (&field)[N], const std::wstring& text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), length, field);
  field[length] = L'\0';
}

}  // namespace

TrayIcon::TrayIcon(HWND owner, UINT callbackMessage, HICON icon, std::string name)
    : owner_(owner), callbackMessage_(callbackMessage), icon_(icon), name_(std::move(name)) {}

TrayIcon::~TrayIcon() { SetVisible(false); }

UINT TrayIcon::TaskbarCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = callbackMessage_;
  data.hIcon = icon_;
  CopyInto(data.szTip, ToolTip());
  return data;
}

std::wstring TrayIcon::ToolTip() const {
  const std::wstring name = ToWide(name_);
  return status_.empty() ? name : name + L"\n" + ToWide(status_);
}

bool TrayIcon::SetVisible(bool visible) {
  if (visible == visible_) {
    return true;
  }
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  if (!::Shell_NotifyIconW(visible ? NIM_ADD : NIM_DELETE, &data)) {
    return false;
  }
  visible_ = visible;
  return true;
}

void TrayIcon::SetStatus(const std::string& line) {
  status_ = line;
  if (visible_) {
    NOTIFYICONDATAW data = Data(NIF_TIP);
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
  }
}

void TrayIcon::ShowBalloon(const std::string& title) {
  if (!visible_) {
    return;
  }
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyInto(data.szInfoTitle, ToWide(title));
  CopyInto(data.szInfo, status_.empty() ? ToWide(title) : ToWide(status_));
  data.dwInfoFlags = NIIF_WARNING;
  ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::Restore() {
  if (visible_) {
    visible_ = false;
    SetVisible(true);
  }
}

}  // namespace wq::shell::win32
