#include "shell/win32/Look.h"

#include <string>

#include "platform/win32/WideText.h"

namespace wq::shell::win32 {
namespace {

constexpr const char* kFontFace = "ＭＳ Ｐゴシック";
constexpr int kFontPixels = 12;

}  // namespace

UniqueFont MakeWindowFont(UINT dpi) {
  const std::wstring face = platform::win32::ToWide(kFontFace);
  return UniqueFont(::CreateFontW(-Scaled(kFontPixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                  VARIABLE_PITCH | FF_SWISS, face.c_str()));
}

UINT WindowDpi(HWND window) {
  const UINT dpi = ::GetDpiForWindow(window);
  return dpi == 0 ? kBaseDpi : dpi;
}

void PlaceChild(HWND child, const Rect& place, UINT dpi, HFONT font) {
  const RECT at = Scaled(place, dpi);
  ::SetWindowPos(child, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void CentreOnScreen(HWND window) {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame{};
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(window, nullptr, left, top > area.top ? top : area.top, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace wq::shell::win32
