// The tray icon on an XEmbed tray (trayer): restored by a double click of any button, a
// right one made at a person's pace included, left in the tray by single clicks, its menu on
// the right button, after a restore too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMenu>
#include <iostream>
#include <optional>
#include <string>

// After Qt's headers, as it brings Xlib's.
#include "tests/desktop/TrayFixture.h"

namespace wq::test {
namespace {

[[maybe_unused]] testing::Environment* const kTray = testing::AddGlobalTestEnvironment(new XEmbedTrayEnvironment);

class XEmbedTrayTest : public TrayTest {
 protected:
  // Activates and waits until the tray has embedded the icon; its place on the screen.
  Rect ActivateIntoTheTray() {
    Activate();
    return IconPlace();
  }

  Rect IconPlace() {
    std::optional<Window> icon;
    if (!WaitFor([&] { return (icon = desktop.EmbeddedWindowOf(::getpid())).has_value(); })) {
      throw std::runtime_error("the icon is not in the tray");
    }
    return desktop.Geometry(*icon);
  }

  // Whether the window came back.
  bool RestoreByDoubleClick(const Rect& icon, unsigned int button) {
    // On a busy X server the two clicks may come apart into two single clicks, and the user
    // tries again: each try waits a while, a few are made.
    for (int attempt = 0; attempt < 5 && !Restored(); ++attempt) {
      if (attempt > 0) {
        std::cerr << "once more: the double click\n";
      }
      desktop.DoubleClick(icon.CentreX(), icon.CentreY(), button);
      [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return Restored(); }, 5000);
    }
    return Restored();
  }

  // Every time the menu opens, even if it closes again at once on a busy X server.
  int MenusShown() const { return menusShown_; }

 private:
  int menusShown_ = 0;
  const QMetaObject::Connection countMenus_ =
      QObject::connect(&view->PopupMenu1(), &QMenu::aboutToShow, [this] { ++menusShown_; });
};

class DoubleClickTest : public XEmbedTrayTest, public testing::WithParamInterface<unsigned int> {};

TEST_P(DoubleClickTest, RestoresTheWindowAndStopsTheLink) {
  ASSERT_TRUE(RestoreByDoubleClick(ActivateIntoTheTray(), GetParam()));
  EXPECT_TRUE(WaitFor([&] { return !desktop.EmbeddedWindowOf(::getpid()); })) << "the icon leaves the tray";
  EXPECT_FALSE(view->PopupMenu1().isVisible());
}

INSTANTIATE_TEST_SUITE_P(EachButton, DoubleClickTest, testing::Values(1u, 2u, 3u),
                         [](const testing::TestParamInfo<unsigned int>& row) {
                           return "Button" + std::to_string(row.param);
                         });

TEST_F(XEmbedTrayTest, SingleClicksLeaveItInTheTrayAndTheRightButtonOpensTheMenu) {
  const Rect icon = ActivateIntoTheTray();
  desktop.Click(icon.CentreX(), icon.CentreY(), 1);
  desktop.Click(icon.CentreX(), icon.CentreY(), 2);
  desktop.Click(icon.CentreX(), icon.CentreY(), 3);
  // The menu opens after the two clicks before it have been handled.
  ASSERT_TRUE(WaitFor([&] { return view->PopupMenu1().isVisible(); })) << "the menu on the right button";
  EXPECT_TRUE(InTray());
  EXPECT_TRUE(desktop.EmbeddedWindowOf(::getpid()).has_value());

  // "インフォメーション(&I)..." opens the information page; the program stays in the tray.
  desktop.PickMenuItem(static_cast<Window>(view->PopupMenu1().winId()), "i");
  ASSERT_TRUE(WaitFor([&] { return !sink.events.empty(); }));
  EXPECT_THAT(sink.events, testing::ElementsAre(testing::StartsWith("launch ")));
  EXPECT_THAT(sink.events.front(), testing::EndsWith("/info.php?pf=w&sn=WiiQuibo_MK"));
  EXPECT_TRUE(InTray());
}

// The release that ends a double click must not keep the next right click from opening the
// menu.
TEST_F(XEmbedTrayTest, ARightClickAfterADoubleClickRestoreOpensTheMenu) {
  ASSERT_TRUE(RestoreByDoubleClick(ActivateIntoTheTray(), 1));
  const Rect icon = ActivateIntoTheTray();
  const int before = MenusShown();
  desktop.Click(icon.CentreX(), icon.CentreY(), 3);
  EXPECT_TRUE(WaitFor([&] { return MenusShown() > before; })) << "the menu on the right button";
  view->PopupMenu1().hide();
}

// A person's right double click: the event loop runs between the two clicks, and the menu
// the first click would open waits for the second, which restores instead. Where a busy X
// server takes the clicks apart the menu opens, rightly, and the double click is made again.
TEST_F(XEmbedTrayTest, ARightDoubleClickAtAPersonsPaceRestoresWithoutTheMenu) {
  constexpr int kPauseBetweenClicksMs = 150;  // a quick person; Qt's interval is 400 ms
  bool restoredWithoutMenu = false;
  for (int attempt = 0; attempt < 5 && !restoredWithoutMenu; ++attempt) {
    if (attempt > 0) {
      std::cerr << "once more: the right double click\n";
    }
    const Rect icon = InTray() ? IconPlace() : ActivateIntoTheTray();
    const int before = MenusShown();
    desktop.Click(icon.CentreX(), icon.CentreY(), 3);
    QTest::qWait(kPauseBetweenClicksMs);
    desktop.Click(icon.CentreX(), icon.CentreY(), 3);
    ASSERT_TRUE(WaitFor([&] { return Restored() || MenusShown() > before; }));
    restoredWithoutMenu = Restored() && MenusShown() == before;
    view->PopupMenu1().hide();
  }
  EXPECT_TRUE(restoredWithoutMenu) << "every try opened the menu";
}

}  // namespace
}  // namespace wq::test
