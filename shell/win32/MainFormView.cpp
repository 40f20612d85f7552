#include "shell/win32/MainFormView.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <stdexcept>
#include <variant>
#include <vector>

#include "platform/Overloaded.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowClass.h"
#include "shell/MainWindow1.h"
#include "shell/win32/ErrorBox.h"
#include "shell/win32/Look.h"
#include "shell/win32/Resources.h"
#include "shell/win32/WiiFormView.h"

namespace wq::shell::win32 {
namespace {

using platform::win32::ToUtf8;
using platform::win32::ToWide;

constexpr const wchar_t* kWindowClass = L"WiiQuiboMainForm";
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT_PTR kFirstMenuId = 1000;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// The radio buttons' panel (Shape14) and their white text.
constexpr COLORREF kPanelGrey = RGB(128, 128, 128);
constexpr int kRadioFontPixels = 16;

// The file filter of the pickers: "*.*" is every file, those without a dot included.
constexpr const char* kAllFilesFilter = "すべてのファイル (*.*)";

COLORREF ToColorRef(const Rgb& colour) { return RGB(colour.red, colour.green, colour.blue); }

HICON LoadIconOfSize(HINSTANCE instance, int id, int size) {
  return static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

MainFormView::MainFormView() {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  appIcon_.reset(LoadIconOfSize(instance, WQ_APP_ICON, ::GetSystemMetrics(SM_CXICON)));
  // Painted whole by the view: no background.
  platform::win32::RegisterWindowClassOnce(kWindowClass, appIcon_.get());
  const std::wstring caption = ToWide(kMainCaption);
  window_.reset(::CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  kMainClientWidth, kMainClientHeight, nullptr, nullptr, instance, nullptr));
  if (!window_) {
    throw std::runtime_error(platform::win32::StepFailure("CreateWindowExW (main window)", ::GetLastError()));
  }
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainFormView::Procedure));
  picture_ = static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(WQ_REMOTE_PICTURE), IMAGE_BITMAP, 0, 0,
                                               LR_CREATEDIBSECTION));
  folderIcon_.reset(LoadIconOfSize(instance, WQ_FOLDER_ICON, 16));
  radioBack_.reset(::CreateSolidBrush(kPanelGrey));
  children_ = std::make_unique<ChildWindows>(window_.get());
  smallIcon_.reset(LoadIconOfSize(instance, WQ_APP_ICON, ::GetSystemMetrics(SM_CXSMICON)));
  tray_ = std::make_unique<TrayIcon>(window_.get(), kTrayMessage, smallIcon_.get(), kTrayToolTip);
  SetDpi(WindowDpi(window_.get()));
}

MainFormView::~MainFormView() = default;

void MainFormView::SetDpi(UINT dpi) {
  dpi_ = dpi;
  font_ = MakeWindowFont(dpi);
  radioFont_.reset(::CreateFontW(-Scaled(kRadioFontPixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 VARIABLE_PITCH | FF_SWISS, ToWide("ＭＳ Ｐゴシック").c_str()));
  RECT frame{0, 0, Scaled(kMainClientWidth, dpi), Scaled(kMainClientHeight, dpi)};
  ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
  ::SetWindowPos(window_.get(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  children_->Layout(dpi, font_.get());
  ::InvalidateRect(window_.get(), nullptr, TRUE);
}

void MainFormView::BindForm(TMainForm1& form) {
  form_ = &form;
  const auto addButton = [&](const ButtonRow& row, DWORD style) {
    HWND button = children_->Add(WC_BUTTONW, row.caption, style, row.place, row.hint);
    children_->OnClick(button, [&form, handler = row.handler] { (form.*handler)(); });
    return button;
  };
  button1_ = addButton(kButton1, WS_TABSTOP | BS_PUSHBUTTON);
  HWND button2 = addButton(kButton2, BS_PUSHBUTTON);
  ::ShowWindow(button2, SW_HIDE);

  // The assignment controls follow Button1 in tab order, as their table lists them; the two
  // radio buttons are one group, its arrow keys Windows' own.
  bool firstRadio = true;
  for (const AssignmentRow& row : kAssignmentRows) {
    std::visit(platform::Overloaded{
                   [&](platform::TComboBox TMainForm1::*member) {
                     HWND box = children_->Add(WC_COMBOBOXW, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                               row.place, row.hint);
                     children_->Bind(BindComboBox(box, form.*member));
                   },
                   [&](platform::TEdit TMainForm1::*member) {
                     HWND edit = children_->Add(WC_EDITW, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, row.place,
                                                row.hint);
                     children_->Bind(BindEdit(edit, form.*member));
                   },
                   [&](platform::TRadioButton TMainForm1::*member) {
                     const DWORD group = firstRadio ? WS_GROUP | WS_TABSTOP : 0;
                     firstRadio = false;
                     HWND radio = children_->Add(WC_BUTTONW, (form.*member).Caption(), group | BS_RADIOBUTTON,
                                                 row.place, row.hint);
                     children_->SetFont(radio, radioFont_.get());
                     radios_.push_back(radio);
                     children_->Bind(BindRadioButton(radio, form.*member));
                   },
               },
               row.control);
  }
  for (const ButtonRow& row : kSpeedButtons) {
    HWND button = addButton(row, BS_PUSHBUTTON | BS_ICON);
    ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folderIcon_.get()));
  }
  children_->Layout(dpi_, font_.get());
}

void MainFormView::Show() {
  CentreOnScreen(window_.get());
  ::ShowWindow(window_.get(), SW_SHOWNORMAL);
  ::UpdateWindow(window_.get());
  if (button1_ != nullptr) {
    ::SetFocus(button1_);
  }
}

LRESULT CALLBACK MainFormView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<MainFormView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return view->Handle(message, wParam, lParam);
}

LRESULT MainFormView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_.get();
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT paints everything
    case WM_COMMAND:
      if (children_->Command(wParam, lParam)) {
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HWND child = reinterpret_cast<HWND>(lParam);
      ::SetBkMode(dc, TRANSPARENT);
      if (std::find(radios_.begin(), radios_.end(), child) != radios_.end()) {
        ::SetTextColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(radioBack_.get());
      }
      ::SetTextColor(dc, RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    }
    case WM_CLOSE:
      // The window itself never closes: the program ends when the form's close completes.
      if (form_ != nullptr) {
        Guarded([this] { form_->Close(); });
      }
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // the settings are written when the session does end
    case WM_ENDSESSION:
      if (wParam != FALSE && form_ != nullptr) {
        Guarded([this] { form_->EndSession(); });
      }
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      SetDpi(HIWORD(wParam));
      return 0;
    }
    case kTrayMessage:
      switch (LOWORD(lParam)) {
        case WM_LBUTTONDBLCLK:
          if (form_ != nullptr) {
            Guarded([this] { form_->S1Click(); });
          }
          break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
          ShowMenu();
          break;
        default:
          break;
      }
      return 0;
    default:
      if (message == TrayIcon::TaskbarCreatedMessage() && message != 0) {
        tray_->Restore();
        return 0;
      }
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void MainFormView::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(window_.get(), &paint);
  RECT client{};
  ::GetClientRect(window_.get(), &client);
  UniqueBrush grey(::CreateSolidBrush(kPanelGrey));
  ::FillRect(dc, &client, grey.get());
  for (const ShapeRow& shape : kShapes) {
    UniqueBrush fill(::CreateSolidBrush(ToColorRef(shape.fill)));
    const HGDIOBJ oldBrush = ::SelectObject(dc, fill.get());
    const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(shape.outline ? BLACK_PEN : NULL_PEN));
    const RECT at = Scaled(shape.place, dpi_);
    if (shape.rounded) {
      ::RoundRect(dc, at.left, at.top, at.right + 1, at.bottom + 1, Scaled(16, dpi_), Scaled(16, dpi_));
    } else {
      ::Rectangle(dc, at.left, at.top, at.right, at.bottom);
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
  }
  if (picture_ != nullptr) {
    BITMAP size{};
    ::GetObjectW(picture_, sizeof size, &size);
    HDC source = ::CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(source, picture_);
    const RECT at = Scaled(kImage1, dpi_);
    ::SetStretchBltMode(dc, HALFTONE);
    ::StretchBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, source, 0, 0, size.bmWidth,
                 size.bmHeight, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
  }
  const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  for (const CalloutRow& callout : kCallouts) {
    const RECT at = Scaled(callout.place, dpi_);
    ::FillRect(dc, &at, black);
  }
  // The labels, drawn over the backdrop they straddle.
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  const HGDIOBJ oldFont = ::SelectObject(dc, font_.get());
  for (const LabelRow& row : kLabels) {
    RECT at = Scaled(row.place, dpi_);
    const std::wstring text = ToWide(row.text);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at,
                (row.rightAligned ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  ::SelectObject(dc, oldFont);
  ::EndPaint(window_.get(), &paint);
}

void MainFormView::ShowMenu() {
  if (form_ == nullptr) {
    return;
  }
  UniqueMenu menu(::CreatePopupMenu());
  for (std::size_t i = 0; i < kPopupMenu1.size(); ++i) {
    const MenuRow& row = kPopupMenu1[i];
    if (row.caption == nullptr) {
      ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (row.setting != nullptr && form_->*row.setting) {
      flags |= MF_CHECKED;
    }
    ::AppendMenuW(menu.get(), flags, kFirstMenuId + i, ToWide(row.caption).c_str());
  }
  POINT at{};
  ::GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  ::SetForegroundWindow(window_.get());
  const UINT_PTR chosen = static_cast<UINT_PTR>(
      ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_.get(), nullptr));
  ::PostMessageW(window_.get(), WM_NULL, 0, 0);
  if (chosen >= kFirstMenuId && chosen < kFirstMenuId + kPopupMenu1.size()) {
    const MenuRow& row = kPopupMenu1[chosen - kFirstMenuId];
    Guarded([this, handler = row.handler] { (form_->*handler)(); });
  }
}

void MainFormView::ShowWindow() { ::ShowWindow(window_.get(), SW_SHOW); }

void MainFormView::HideWindow() { ::ShowWindow(window_.get(), SW_HIDE); }

// The window is hidden right after this: as on the desktops Qt serves, it keeps its state,
// and a restore shows it normal.
void MainFormView::MinimizeApplication() {}

void MainFormView::RestoreApplication() {
  if (::IsIconic(window_.get())) {
    ::ShowWindow(window_.get(), SW_RESTORE);
  }
  ::SetForegroundWindow(window_.get());
  if (button1_ != nullptr) {
    ::SetFocus(button1_);
  }
}

void MainFormView::SetTrayIconVisible(bool visible) {
  if (!tray_->SetVisible(visible)) {
    throw ETrayIconError(visible ? kCannotCreateTrayIcon : kCannotRemoveTrayIcon);
  }
}

void MainFormView::SetTrayStatus(const std::string& line) { tray_->SetStatus(line); }

void MainFormView::ShowTrayBalloon(const std::string& title) { tray_->ShowBalloon(title); }

std::optional<std::string> MainFormView::PickFile(const std::string& fileName) {
  std::wstring file(32768, L'\0');
  const std::wstring start = ToWide(fileName);
  if (start.size() < file.size()) {
    std::copy(start.begin(), start.end(), file.begin());
  }
  std::wstring filter = ToWide(kAllFilesFilter);
  filter += std::wstring(L"\0*.*\0", 5);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = ::IsWindowVisible(window_.get()) ? window_.get() : nullptr;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&dialog)) {
    return std::nullopt;
  }
  file.resize(std::wcslen(file.c_str()));
  return ToUtf8(file);
}

void MainFormView::ShowWiiForm() {
  if (!wiiForm_ && form_ != nullptr && form_->WiiForm1() != nullptr) {
    wiiForm_ = std::make_unique<WiiFormView>(*form_->WiiForm1(), appIcon_.get());
  }
  if (wiiForm_) {
    wiiForm_->Show();
  }
}

void MainFormView::MessageBeep() { ::MessageBeep(MB_OK); }

void MainFormView::ShowMessage(const std::string& text) { ShowMessageBox(text, window_.get()); }

void MainFormView::EndProgram() {
  tray_->SetVisible(false);
  // Leaves the message loop.
  ::PostQuitMessage(0);
}

}  // namespace wq::shell::win32
