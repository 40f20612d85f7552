#include "shell/win32/ChildWindows.h"

#include <commctrl.h>

#include <cwchar>

#include "platform/win32/WideText.h"
#include "shell/win32/ErrorBox.h"
#include "shell/win32/Look.h"

namespace wq::shell::win32 {
namespace {

using platform::win32::ToUtf8;
using platform::win32::ToWide;

// Room for the dropped-down list of a drop-down list, in layout pixels: every item of the
// longest list shows without scrolling.
constexpr int kDropDownHeight = 200;

}  // namespace

ChildWindows::ChildWindows(HWND parent) : parent_(parent) {
  tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
}

ChildWindows::~ChildWindows() {
  bindings_.clear();
  if (tips_ != nullptr) {
    ::DestroyWindow(tips_);
  }
}

HWND ChildWindows::Add(const wchar_t* windowClass, const std::string& text, DWORD style, const Rect& place,
                       const std::string& hint) {
  const std::wstring wide = ToWide(text);
  HWND child = ::CreateWindowExW(0, windowClass, wide.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) {
    return nullptr;
  }
  children_.push_back({child, place, std::wcscmp(windowClass, WC_COMBOBOXW) == 0});
  if (!hint.empty() && tips_ != nullptr) {
    std::wstring tip = ToWide(hint);
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = parent_;
    info.uId = reinterpret_cast<UINT_PTR>(child);
    info.lpszText = tip.data();
    ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  return child;
}

void ChildWindows::Bind(std::unique_ptr<ControlBinding> binding) {
  HWND window = binding->Window();
  bindings_[window] = std::move(binding);
}

void ChildWindows::OnClick(HWND child, std::function<void()> handler) { clicks_[child] = std::move(handler); }

void ChildWindows::SetFont(HWND child, HFONT font) {
  for (Child& entry : children_) {
    if (entry.window == child) {
      entry.font = font;
    }
  }
}

void ChildWindows::Layout(UINT dpi, HFONT font) {
  for (const Child& child : children_) {
    Rect place = child.place;
    if (child.dropDown) {
      place.height += kDropDownHeight;
    }
    PlaceChild(child.window, place, dpi, child.font != nullptr ? child.font : font);
    if (child.dropDown) {
      FitDropDownList(child.window);
    }
  }
}

bool ChildWindows::Command(WPARAM wParam, LPARAM lParam) {
  HWND child = reinterpret_cast<HWND>(lParam);
  if (child == nullptr) {
    return false;
  }
  const WORD notification = HIWORD(wParam);
  if (const auto binding = bindings_.find(child); binding != bindings_.end()) {
    Guarded([&] { binding->second->Command(notification); });
    return true;
  }
  if (const auto click = clicks_.find(child); click != clicks_.end()) {
    if (notification == BN_CLICKED) {
      // A copy: the handler may end the window, and these children with it.
      const std::function<void()> handler = click->second;
      Guarded(handler);
    }
    return true;
  }
  return false;
}

std::string ChildWindows::Text(HWND child) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(child)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
  return ToUtf8(text);
}

}  // namespace wq::shell::win32
