#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace wq::shell::qt {

// The program's notification-area icon with its menu. Qt's icon is made when it is first
// shown, not before: Qt decides once, when the first icon is made, whether a StatusNotifier
// host or an XEmbed tray takes it, and a panel that starts after the program (an autostart
// race) is then still found at the first activation.
//
// What the host reports of the user's clicks: its activation (a StatusNotifier host's click,
// a double click where Qt reports one) restores, once the host's call is answered; a host
// that leaves the menu to the item (ContextMenu) gets the menu at the pointer. XEmbed clicks
// are TrayIconClicks' part. UI thread only.
class TrayIcon final : public QObject {
 public:
  // `restore` runs from the event loop (it takes the icon away).
  TrayIcon(QMenu& menu, std::function<void()> restore, QObject* parent);

  // Whether a notification area exists to show the icon in.
  static bool Available();
  void SetVisible(bool visible);

 private:
  void Make();

  QMenu& menu_;
  std::function<void()> restore_;
  QSystemTrayIcon* icon_ = nullptr;
};

// The name a StatusNotifier host shows for the icon (its title, and its id), as the desktop
// entry names the program.
inline constexpr const char* kTrayIconName = "Wii-Quibo マウス＆キーボード";

}  // namespace wq::shell::qt
