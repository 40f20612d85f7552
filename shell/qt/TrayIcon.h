#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace wq::shell::qt {

// The program's notification-area icon with its menu. Qt's icon is made when it is first
// shown, not before: Qt decides once, when the first icon is made, whether a StatusNotifier
// host or an XEmbed tray takes it, and a panel that starts after the program (an autostart
// race) is then still found at the first activation.
//
// What the host reports of the user's clicks: its activation (a StatusNotifier host's click,
// a double click where Qt reports one) restores, once the host's call is answered; a host
// that leaves the menu to the item (ContextMenu) gets the menu at the pointer. XEmbed clicks
// are TrayIconClicks' part.
//
// A host that goes away while the icon is shown (a panel that crashes or restarts) would
// leave the program with no window and no icon: the icon restores then, so the program can
// always be reached. A StatusNotifier host's leaving is seen on the session bus; an XEmbed
// tray's is looked for once a second. UI thread only.
class TrayIcon final : public QObject {
 public:
  // `restore` runs from the event loop (it takes the icon away).
  TrayIcon(QMenu& menu, std::function<void()> restore, QObject* parent);
  ~TrayIcon() override;

  // Whether a notification area exists to show the icon in.
  static bool Available();
  void SetVisible(bool visible);
  // The tool tip's second line, under the program's name; empty for none.
  void SetStatus(const QString& line);
  // A balloon with `title` and the status line, from the icon while it is shown.
  void ShowBalloon(const QString& title);
  QString ToolTip() const;

 private:
  void Make();
  void WatchTheHost();
  void HostGone();

  QMenu& menu_;
  std::function<void()> restore_;
  QString status_;
  QSystemTrayIcon* icon_ = nullptr;
  // Where the icon went: a StatusNotifier host (watched on the bus) or an XEmbed tray
  // (looked for by the timer).
  bool statusNotifier_ = false;
  QTimer* trayCheck_;
};

// The name a StatusNotifier host shows for the icon (its title, and its id), as the desktop
// entry names the program.
inline constexpr const char* kTrayIconName = "Wii-Quibo マウス＆キーボード";

}  // namespace wq::shell::qt
