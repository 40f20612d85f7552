#pragma once

class QWidget;

// What the program sets once for all its windows, and where each window first appears.
namespace wq::shell::qt {

// The font of every window, "ＭＳ Ｐゴシック" 12 px. Where that face is missing (every Linux
// desktop) it falls back to IPAPGothic, which is drawn to the same metrics. Call once the
// QApplication exists and before any window is made.
void SetApplicationFont();

// Places `window` (its client area, at its size) in the middle of the primary screen's
// available area; nothing without a screen.
void Centre(QWidget& window);

}  // namespace wq::shell::qt
