#include "platform/Controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wq::platform {
namespace {

TEST(TComboBox, IndexOutsideItemsSelectsNothing) {
  TComboBox box({"a", "b", "c"});
  EXPECT_EQ(box.ItemIndex(), -1);
  box.SetItemIndex(2);
  EXPECT_EQ(box.ItemIndex(), 2);
  box.SetItemIndex(3);
  EXPECT_EQ(box.ItemIndex(), -1);
  box.SetItemIndex(1);
  box.SetItemIndex(-5);
  EXPECT_EQ(box.ItemIndex(), -1);
}

TEST(ControlWatch, EndsWhenDestroyedWhicheverSideGoesFirst) {
  auto edit = std::make_unique<TEdit>();
  int redraws = 0;
  {
    const ControlWatch watch = edit->Watch([&] { ++redraws; });
    edit->SetText("a");
  }
  edit->SetText("b");  // the watch is gone: nothing may call into its view
  EXPECT_EQ(redraws, 1);

  ControlWatch outlived = edit->Watch([&] { ++redraws; });
  edit.reset();
  outlived.End();  // the control is gone first: ending the watch is harmless
  ControlWatch moved = std::move(outlived);
  EXPECT_EQ(redraws, 1);
}

TEST(ControlWatch, AnObserverMayEndWatchesWhileItIsNotified) {
  TComboBox box({"a", "b"});
  std::vector<std::string> calls;
  ControlWatch second;
  ControlWatch first = box.Watch([&] {
    calls.push_back("first");
    first.End();   // its own watch
    second.End();  // and one not yet called in this round
  });
  second = box.Watch([&] { calls.push_back("second"); });
  box.SetItemIndex(0);
  box.SetItemIndex(1);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(TEdit, OnChangeRunsOnlyWhenTheTextChanges) {
  TEdit edit("100");
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  edit.SetText("100");
  EXPECT_EQ(changes, 0);
  edit.SetText("16");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.Text(), "16");
}

struct RadioPair : testing::Test {
  TRadioButton one{"Mouse Style", true};
  TRadioButton two{"Keyboard Style"};
  std::vector<std::string> clicks;
  RadioPair() {
    TRadioButton::Group({&one, &two});
    one.OnClick = [this] { clicks.push_back("one:" + std::to_string(two.Checked())); };
    two.OnClick = [this] { clicks.push_back("two:" + std::to_string(one.Checked())); };
  }
};

TEST_F(RadioPair, SettingTheSameValueRunsNothing) {
  one.SetChecked(true);
  two.SetChecked(false);
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(one.Checked());
}

TEST_F(RadioPair, ClearingOnlyClearsTheMark) {
  one.SetChecked(false);
  EXPECT_FALSE(one.Checked());
  EXPECT_FALSE(two.Checked());
  EXPECT_TRUE(clicks.empty());
}

TEST_F(RadioPair, CheckingClearsTheOtherBeforeItsHandlerRuns) {
  two.SetChecked(true);
  // The handler saw the other button already cleared.
  EXPECT_EQ(clicks, std::vector<std::string>{"two:0"});
  EXPECT_FALSE(one.Checked());
  EXPECT_TRUE(two.Checked());
}

TEST_F(RadioPair, ClickOnTheCheckedButtonDoesNothingOnTheOtherAppliesIt) {
  one.Click();
  EXPECT_TRUE(clicks.empty());
  two.Click();
  one.Click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"two:0", "one:0"}));
}

TEST_F(RadioPair, BothClearedThenOneChecked) {
  one.SetChecked(false);
  two.SetChecked(true);
  EXPECT_EQ(clicks, std::vector<std::string>{"two:0"});
}

TEST(TListBox, SelectStringSearchesAfterTheStartAndWraps) {
  struct Case {
    std::vector<std::string> items;
    int expected;
  };
  const std::string remote = "Vendor=057E Product=0306";
  const std::vector<Case> cases = {
      {{"Vendor=046D Product=C52B", remote, "Vendor=1234 Product=0001"}, 1},
      {{remote}, 0},
      {{remote, "Vendor=046D Product=C52B", remote}, 2},
      {{remote, "Vendor=046D Product=C52B"}, 0},
      {{"vendor=057e product=0306"}, 0},
      {{"Vendor=046D Product=C52B"}, TListBox::LB_ERR},
      {{}, TListBox::LB_ERR},
  };
  for (const auto& c : cases) {
    TListBox list;
    for (const auto& item : c.items) {
      list.Add(item);
    }
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    EXPECT_EQ(list.SelectString(0, remote), c.expected);
    EXPECT_EQ(list.ItemIndex(), c.expected);
    EXPECT_EQ(clicks, 0);
  }
}

TEST(TListBox, FailedSelectStringKeepsTheSelection) {
  TListBox list;
  list.Add("Vendor=046D Product=C52B");
  list.Add("Vendor=1234 Product=0001");
  list.SetItemIndex(1);
  EXPECT_EQ(list.SelectString(0, "Vendor=057E Product=0306"), TListBox::LB_ERR);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.Clear();
  EXPECT_EQ(list.ItemIndex(), -1);
}

}  // namespace
}  // namespace wq::platform
