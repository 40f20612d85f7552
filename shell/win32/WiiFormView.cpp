#include "shell/win32/WiiFormView.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "link/WiiWindow1.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowClass.h"
#include "shell/WiiFormLayout.h"
#include "shell/win32/Look.h"

namespace wq::shell::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"WiiQuiboWiiForm";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

}  // namespace

WiiFormView::WiiFormView(link::TWiiForm1& form, HICON icon) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  platform::win32::RegisterWindowClassOnce(kWindowClass, icon,
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  const std::wstring caption = platform::win32::ToWide(kWiiFormCaption);
  window_.reset(::CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  kWiiFormClientWidth, kWiiFormClientHeight, nullptr, nullptr, instance, nullptr));
  if (!window_) {
    throw std::runtime_error(platform::win32::StepFailure("CreateWindowExW (link window)", ::GetLastError()));
  }
  children_ = std::make_unique<ChildWindows>(window_.get());
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WiiFormView::Procedure));

  HWND list = children_->Add(WC_LISTBOXW, "", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kWiiFormList);
  children_->Bind(BindListBox(list, form.ListBox0));
  HWND start = children_->Add(WC_BUTTONW, kWiiFormStartCaption, WS_TABSTOP | BS_PUSHBUTTON, kWiiFormStart);
  children_->OnClick(start, [&form] { form.Button1Click(); });
  HWND stop = children_->Add(WC_BUTTONW, kWiiFormStopCaption, WS_TABSTOP | BS_PUSHBUTTON, kWiiFormStop);
  children_->OnClick(stop, [&form] { form.Button2Click(); });
  for (const WiiFormLabel& row : kWiiFormLabels) {
    children_->Add(WC_STATICW, row.text, SS_LEFT | SS_NOPREFIX, row.place);
  }
  for (const WiiFormReadOnlyEdit& row : kWiiFormReadOnlyEdits) {
    HWND edit = children_->Add(WC_EDITW, "", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, row.place);
    children_->Bind(BindEdit(edit, form.*row.member));
  }
  HWND edit0 = children_->Add(WC_EDITW, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kWiiFormEdit0);
  ::SendMessageW(edit0, EM_LIMITTEXT, link::TWiiForm1::Edit0MaxLength, 0);
  children_->Bind(BindEdit(edit0, form.Edit0));
  children_->Add(WC_EDITW, "", WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY,
                 kWiiFormMemo);
  SetDpi(WindowDpi(window_.get()));
  CentreOnScreen(window_.get());
}

WiiFormView::~WiiFormView() = default;

void WiiFormView::SetDpi(UINT dpi) {
  font_ = MakeWindowFont(dpi);
  RECT frame{0, 0, Scaled(kWiiFormClientWidth, dpi), Scaled(kWiiFormClientHeight, dpi)};
  ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
  ::SetWindowPos(window_.get(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  children_->Layout(dpi, font_.get());
}

void WiiFormView::Show() {
  ::ShowWindow(window_.get(), SW_SHOWNORMAL);
  ::SetForegroundWindow(window_.get());
}

LRESULT CALLBACK WiiFormView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<WiiFormView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view != nullptr) {
    switch (message) {
      case WM_COMMAND:
        if (view->children_->Command(wParam, lParam)) {
          return 0;
        }
        break;
      case WM_CLOSE:
        ::ShowWindow(window, SW_HIDE);
        return 0;
      case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        view->SetDpi(HIWORD(wParam));
        return 0;
      }
      default:
        break;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace wq::shell::win32
