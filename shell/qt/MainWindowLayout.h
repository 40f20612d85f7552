#pragma once

#include <QColor>
#include <QRect>

#include "shell/MainWindowLayout.h"

// The main window's places and colours as Qt takes them.
namespace wq::shell::qt {

inline QRect ToQRect(const Rect& place) { return {place.left, place.top, place.width, place.height}; }
inline QColor ToQColor(const Rgb& colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace wq::shell::qt
