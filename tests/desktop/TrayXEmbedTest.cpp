// The tray icon on an XEmbed tray (trayer): restored by a double click of any button, left
// in the tray by single clicks, its menu on the right button.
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
    std::optional<Window> icon;
    if (!WaitFor([&] { return (icon = desktop.EmbeddedWindowOf(::getpid())).has_value(); })) {
      throw std::runtime_error("the icon is not in the tray");
    }
    return desktop.Geometry(*icon);
  }
};

class DoubleClickTest : public XEmbedTrayTest, public testing::WithParamInterface<unsigned int> {};

TEST_P(DoubleClickTest, RestoresTheWindowAndStopsTheLink) {
  const Rect icon = ActivateIntoTheTray();
  // On a busy X server the two clicks may come apart into two single clicks, and the user
  // tries again: each try waits a while, a few are made.
  for (int attempt = 0; attempt < 5 && !Restored(); ++attempt) {
    if (attempt > 0) {
      std::cerr << "once more: the double click\n";
    }
    desktop.DoubleClick(icon.CentreX(), icon.CentreY(), GetParam());
    [[maybe_unused]] const bool restored = QTest::qWaitFor([&] { return Restored(); }, 5000);
  }
  ASSERT_TRUE(Restored());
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

}  // namespace
}  // namespace wq::test
