#pragma once

#include "shell/MainWindowLayout.h"
#include "shell/win32/WindowHandles.h"

// The program's look on Windows: the window font, and places in the layout's pixels turned
// into the pixels of a monitor's DPI.
namespace wq::shell::win32 {

inline constexpr UINT kBaseDpi = 96;

// `pixels` of the layout at `dpi`.
inline int Scaled(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kBaseDpi)); }
inline RECT Scaled(const Rect& place, UINT dpi) {
  return {Scaled(place.left, dpi), Scaled(place.top, dpi), Scaled(place.Right(), dpi), Scaled(place.Bottom(), dpi)};
}

// The window font, "ＭＳ Ｐゴシック" at 12 layout pixels (Windows substitutes a font of its own
// where it is not installed).
UniqueFont MakeWindowFont(UINT dpi);

// The DPI of the monitor a window is on (96 before Windows 10 1607).
UINT WindowDpi(HWND window);

// Places `child` at `place` of the layout and gives it `font`.
void PlaceChild(HWND child, const Rect& place, UINT dpi, HFONT font);

// Moves a top-level window to the centre of the work area of the primary monitor.
void CentreOnScreen(HWND window);

}  // namespace wq::shell::win32
