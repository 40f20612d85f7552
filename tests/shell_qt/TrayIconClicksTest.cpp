// The clicks on an icon that an XEmbed tray embeds, sent to a window named as Qt names the
// icon's window there. Real timers: where the menu must not open, the double-click interval
// is an hour, so that no pause of a busy machine can open it.
#include "shell/qt/TrayIconClicks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <ostream>

namespace wq::shell::qt {
namespace {

constexpr int kAnHour = 3'600'000;
constexpr int kShortInterval = 50;
constexpr int kStateBound = 10'000;  // only for failures: every wait ends when its state is there

class TrayIconClicksTest : public testing::Test {
 protected:
  TrayIconClicksTest() {
    icon_.setObjectName("QSystemTrayIconSys");
    icon_.resize(24, 24);
    icon_.show();
    QObject::connect(&menu_, &QMenu::aboutToShow, [this] { ++menusShown_; });
  }
  ~TrayIconClicksTest() override {
    menu_.hide();
    QApplication::setDoubleClickInterval(savedInterval_);
  }

  void Send(QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(12, 12);
    QMouseEvent event(type, at, icon_.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(&icon_, &event);
  }
  void Click(Qt::MouseButton button) {
    Send(QEvent::MouseButtonPress, button);
    Send(QEvent::MouseButtonRelease, button);
  }
  // The second click of a double click as Qt reports it: its press, then the double click.
  void SecondClick(Qt::MouseButton button, bool releaseReachesTheIcon) {
    Send(QEvent::MouseButtonPress, button);
    Send(QEvent::MouseButtonDblClick, button);
    if (releaseReachesTheIcon) {
      Send(QEvent::MouseButtonRelease, button);
    }
  }

  const int savedInterval_ = QApplication::doubleClickInterval();
  QWidget icon_;
  QMenu menu_;
  int restores_ = 0;
  int menusShown_ = 0;
  TrayIconClicks clicks_{menu_, [this] { ++restores_; }, nullptr};
};

struct AfterDoubleClickCase {
  const char* name;
  Qt::MouseButton button;
  // The restore takes the icon away, and the release may come after it has gone.
  bool releaseReachesTheIcon;
};

void PrintTo(const AfterDoubleClickCase& row, std::ostream* out) { *out << row.name; }

class RightClickAfterADoubleClick : public TrayIconClicksTest,
                                    public testing::WithParamInterface<AfterDoubleClickCase> {};

TEST_P(RightClickAfterADoubleClick, OpensTheMenu) {
  QApplication::setDoubleClickInterval(kShortInterval);
  Click(GetParam().button);
  SecondClick(GetParam().button, GetParam().releaseReachesTheIcon);
  ASSERT_TRUE(QTest::qWaitFor([&] { return restores_ == 1; }, kStateBound));

  Click(Qt::RightButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return menusShown_ == 1; }, kStateBound));
  EXPECT_EQ(restores_, 1);
}

INSTANTIATE_TEST_SUITE_P(TrayIconClicks, RightClickAfterADoubleClick,
                         testing::Values(AfterDoubleClickCase{"RightReleased", Qt::RightButton, true},
                                         AfterDoubleClickCase{"LeftReleaseLost", Qt::LeftButton, false}),
                         [](const testing::TestParamInfo<AfterDoubleClickCase>& row) { return row.param.name; });

// A person's double click leaves the event loop running between the clicks: the first
// click's menu must wait for the second.
TEST_F(TrayIconClicksTest, ARightDoubleClickWithAPauseRestoresWithoutTheMenu) {
  QApplication::setDoubleClickInterval(kAnHour);
  Click(Qt::RightButton);
  QCoreApplication::processEvents();
  SecondClick(Qt::RightButton, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return restores_ == 1; }, kStateBound));
  QCoreApplication::processEvents();
  EXPECT_EQ(menusShown_, 0);
}

}  // namespace
}  // namespace wq::shell::qt
