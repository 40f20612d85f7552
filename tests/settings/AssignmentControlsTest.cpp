#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "settings/AssignmentControls.h"
#include "settings/MakerSite.h"
#include "tests/settings/DebianLaunchers.h"

namespace wq::settings {
namespace {

using Indices = std::array<int, 6>;

Indices ComboIndices(const AssignmentControls& c) {
  return {c.ComboBox0.ItemIndex(), c.ComboBox1.ItemIndex(), c.ComboBox2.ItemIndex(),
          c.ComboBox3.ItemIndex(), c.ComboBox4.ItemIndex(), c.ComboBox5.ItemIndex()};
}

constexpr Indices kMouseStyle{0, 0, 0, 1, 1, 0};
constexpr Indices kKeyboardStyle{0, 1, 1, 3, 3, 1};

TEST(AssignmentControls, DesignTimeControls) {
  const AssignmentControls c{AssignmentControls::DesignTime{}, {"chromium", "evolution"}};
  EXPECT_EQ(ComboIndices(c), (Indices{-1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(c.ComboBox0.Items(),
            (std::vector<std::string>{"モーションセンサーOFF", "モーションセンサーON", "モーションセンサーON (手ぶれ補正)",
                                      "IRポインタ (センサーバー)"}));
  EXPECT_EQ(c.ComboBox1.Items(),
            (std::vector<std::string>{"マウスカーソル", "'↑↓←→'キー", "'Shift+Tab','Tab' キー"}));
  EXPECT_EQ(c.ComboBox2.Items(), (std::vector<std::string>{"マウス左クリック", "'Enter'キー", "'Space'キー"}));
  EXPECT_EQ(c.ComboBox3.Items(),
            (std::vector<std::string>{"マウス左クリック", "'↓'キー", "'←'キー", "'Shift+Tab'キー"}));
  EXPECT_EQ(c.ComboBox4.Items(),
            (std::vector<std::string>{"マウス右クリック", "'↑'キー", "'→'キー", "'Tab'キー"}));
  EXPECT_EQ(c.ComboBox5.Items(), (std::vector<std::string>{"マウス右クリック", "'Esc'キー"}));
  EXPECT_EQ(c.Edit1.Text(), MakerSiteBase());
  EXPECT_EQ(c.Edit2.Text(), "chromium") << "the program's defaults";
  EXPECT_EQ(c.Edit3.Text(), "evolution");
  EXPECT_EQ(c.RadioButton1.Caption(), "Mouse Style");
  EXPECT_EQ(c.RadioButton2.Caption(), "Keyboard Style");
  EXPECT_TRUE(c.RadioButton1.Checked());
  EXPECT_FALSE(c.RadioButton2.Checked());
}

TEST(AssignmentControls, MakerSiteBaseIsTheBuildSetting) {
  EXPECT_EQ(MakerSiteBase(), WQ_MAKER_SITE_BASE);
}

TEST(AssignmentControls, NewWindowStartsWithTheMouseStylePreset) {
  const AssignmentControls c{kDebianLaunchers};
  EXPECT_EQ(ComboIndices(c), kMouseStyle);
  EXPECT_TRUE(c.RadioButton1.Checked());
  EXPECT_FALSE(c.RadioButton2.Checked());
  EXPECT_EQ(c.Edit1.Text(), MakerSiteBase());
}

TEST(AssignmentControls, PresetsSetOnlyTheComboBoxes) {
  AssignmentControls c{kDebianLaunchers};
  c.Edit2.SetText("gedit");
  c.RadioButton2Click();
  EXPECT_EQ(ComboIndices(c), kKeyboardStyle);
  EXPECT_TRUE(c.RadioButton1.Checked()) << "a preset does not touch the radio buttons";
  EXPECT_FALSE(c.RadioButton2.Checked());
  EXPECT_EQ(c.Edit2.Text(), "gedit");
  c.RadioButton1Click();
  EXPECT_EQ(ComboIndices(c), kMouseStyle);
}

TEST(AssignmentControls, ClickOnTheChosenStyleChangesNothing) {
  AssignmentControls c{kDebianLaunchers};
  c.ComboBox2.SetItemIndex(2);
  c.RadioButton1.Click();
  EXPECT_EQ(c.ComboBox2.ItemIndex(), 2);
}

TEST(AssignmentControls, ClicksOnTheOtherStyleApplyItsPreset) {
  AssignmentControls c{kDebianLaunchers};
  c.ComboBox2.SetItemIndex(2);
  c.RadioButton2.Click();
  EXPECT_EQ(ComboIndices(c), kKeyboardStyle);
  EXPECT_FALSE(c.RadioButton1.Checked());
  EXPECT_TRUE(c.RadioButton2.Checked());
  c.ComboBox3.SetItemIndex(1);  // by hand: the radio buttons stay as they are
  EXPECT_TRUE(c.RadioButton2.Checked());
  c.RadioButton1.Click();
  EXPECT_EQ(ComboIndices(c), kMouseStyle);
  EXPECT_TRUE(c.RadioButton1.Checked());
  EXPECT_FALSE(c.RadioButton2.Checked());
}

TEST(AssignmentControls, PresetsShowInTheViewsOfTheComboBoxes) {
  AssignmentControls c{kDebianLaunchers};
  int redraws = 0;
  const platform::ControlWatch first = c.ComboBox1.Watch([&] { ++redraws; });
  const platform::ControlWatch second = c.ComboBox0.Watch([&] { ++redraws; });
  c.RadioButton2.Click();
  EXPECT_EQ(redraws, 1) << "ComboBox0 stays at 0, ComboBox1 changes";
}

}  // namespace
}  // namespace wq::settings
