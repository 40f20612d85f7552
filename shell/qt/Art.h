#pragma once

#include <QIcon>

// The pictures drawn for the program, compiled in as Qt resources.
namespace wq::shell::qt {

inline constexpr const char* kRemotePicture = ":/art/remote.svg";

QIcon ApplicationIcon();
// The open-folder glyph of the picture buttons, with its greyed variant for the disabled state.
QIcon FolderIcon();

}  // namespace wq::shell::qt
