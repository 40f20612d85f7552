#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mapping/FakeTargets.h"

namespace wq::mapping {
namespace {

using Events = std::vector<std::string>;

struct ButtonActionsTest : testing::Test, test::MappingFixture {
  Events Handle(const std::string& buttons, MotionOffsets motion = {}, const std::string& previous = "") {
    sink.events.clear();
    HandleButtons(targets, test::Buttons(buttons), test::Buttons(previous), motion);
    return sink.events;
  }
};

TEST_F(ButtonActionsTest, EachItemOfEachComboBoxButton) {
  struct Case {
    std::string buttons;
    int comboBox;
    int itemIndex;
    Events expected;
  };
  const Events leftClick = {"left down at 100,100", "left up at 100,100", "pause 50"};
  const Events rightClick = {"right down at 100,100", "right up at 100,100", "pause 50"};
  auto press = [](const char* code) {
    return Events{std::string("key ") + code + " down", std::string("key ") + code + " up", "pause 50"};
  };
  const std::vector<Case> cases = {
      {"0008", 2, 0, leftClick},   {"0008", 2, 1, press("0D")}, {"0008", 2, 2, press("20")},
      {"0008", 2, 3, {}},          {"0008", 2, -1, {}},
      {"0004", 5, 0, rightClick},  {"0004", 5, 1, press("1B")}, {"0004", 5, 2, {}},
      {"0004", 5, -1, {}},
      {"0010", 3, 0, leftClick},   {"0010", 3, 1, press("28")}, {"0010", 3, 2, press("25")},
      {"0010", 3, 3, {"key 10 down", "key 09 down", "key 09 up", "key 10 up", "pause 50"}},
      {"1000", 4, 0, rightClick},  {"1000", 4, 1, press("26")}, {"1000", 4, 2, press("27")},
      {"1000", 4, 3, press("09")}, {"1000", 4, 4, {}},
  };
  for (const Case& c : cases) {
    controls = {};
    controls.comboBoxes[static_cast<std::size_t>(c.comboBox)] = c.itemIndex;
    EXPECT_EQ(Handle(c.buttons), c.expected) << c.buttons << " item " << c.itemIndex;
  }
}

TEST_F(ButtonActionsTest, TheFirstMatchingTestDecidesAndOnlyWholeBytesMatch) {
  controls.comboBoxes = {0, 0, 1, 1, 3, 1};  // A Enter, minus Down, plus Tab, B Esc
  const Events enter = {"key 0D down", "key 0D up", "pause 50"};
  const Events tab = {"key 09 down", "key 09 up", "pause 50"};
  EXPECT_EQ(Handle("1008"), enter);   // A wins over plus
  EXPECT_EQ(Handle("0808"), enter);   // A wins over the cross key
  EXPECT_EQ(Handle("1080"), tab);     // plus is tested before HOME
  EXPECT_EQ(Handle("1002"), tab);     // ... and before button 1
  EXPECT_EQ(Handle("1800"), Events{});  // plus with up: no whole match
  EXPECT_EQ(Handle("000C"), Events{});  // A and B together
  EXPECT_EQ(Handle("0088"), Events{});  // A and HOME together
  EXPECT_EQ(Handle("0000"), Events{});
  EXPECT_EQ(Handle(""), Events{});
}

TEST_F(ButtonActionsTest, LauncherButtonsOpenTheirEditText) {
  EXPECT_EQ(Handle("0080"), Events{"launch https://home.example"});
  EXPECT_EQ(Handle("0002"), Events{"launch /usr/bin/one"});
  EXPECT_EQ(Handle("0401"), Events{"launch two"});
  // An empty edit is still handed to the shell, which opens nothing.
  controls.edits[2] = "";
  EXPECT_EQ(Handle("0002"), Events{"launch "});
}

// A launch happens in the report in which its button becomes pressed; clicks and keys go on
// repeating for every report that shows theirs held.
TEST_F(ButtonActionsTest, ALaunchOncePerPressClicksAndKeysForEveryReport) {
  struct Case {
    std::string previous;
    std::string buttons;
    bool acts;
  };
  const std::vector<Case> launches = {
      {"", "0080", true},       // first report of the link
      {"0000", "0080", true},   // pressed
      {"0080", "0080", false},  // still held
      {"0088", "0080", true},   // A let go while HOME stays: HOME matches anew
      {"0002", "0080", true},   // from 1 straight to HOME
      {"0080", "0002", true},   // from HOME straight to 1
      {"0002", "0002", false},
      {"0401", "0001", false},  // 2 held on, the cross key let go
  };
  for (const Case& c : launches) {
    EXPECT_EQ(Handle(c.buttons, {}, c.previous).size(), c.acts ? 1u : 0u)
        << c.previous << " -> " << c.buttons;
  }
  controls.comboBoxes[2] = 0;
  EXPECT_EQ(Handle("0008", {}, "0008").size(), 3u) << "a held A clicks again";
  controls.comboBoxes[2] = 1;
  EXPECT_EQ(Handle("0008", {}, "0008").size(), 3u) << "a held A presses its key again";
}

TEST_F(ButtonActionsTest, ALaunchTextMustFitTheBuffer) {
  controls.edits[1] = std::string(999, 'a');
  EXPECT_EQ(Handle("0080").size(), 1u);
  controls.edits[1] = std::string(1000, 'a');
  EXPECT_EQ(Handle("0080"), Events{});
  // The buffer holds a zero-terminated text: what follows a NUL is not launched.
  controls.edits[1] = std::string("/bin/true\0; rm -rf ~", 20);
  EXPECT_EQ(Handle("0080"), Events{"launch /bin/true"});
}

// At rest most reports give 0,0: the X server or the virtual mouse hears nothing of them.
TEST_F(ButtonActionsTest, MotionSendsOnlyTheAxesThatMove) {
  controls.comboBoxes[0] = 1;
  sink.PlaceCursor(500, 400);
  EXPECT_EQ(Handle("0000", {0, 0, true}), Events{});
  EXPECT_EQ(Handle("0000", {0, -2, true}), Events{"cursor 500,398"});
  EXPECT_EQ(Handle("0000", {4, 0, true}), Events{"cursor 504,398"});
}

TEST_F(ButtonActionsTest, MotionMovesTheCursorBeforeTheButton) {
  controls.comboBoxes[0] = 1;
  sink.PlaceCursor(500, 400);
  EXPECT_EQ(Handle("0008", {3, -7, true}),
            (Events{"cursor 503,400", "cursor 503,393", "left down at 503,393",
                    "left up at 503,393", "pause 50"}));
}

TEST_F(ButtonActionsTest, VerticalMoveStartsFromTheEdgeTheHorizontalOneReached) {
  controls.comboBoxes[0] = 1;
  sink.PlaceCursor(1020, 5);
  EXPECT_EQ(Handle("0000", {10, -130, true}), (Events{"cursor 1023,5", "cursor 1023,0"}));
}

TEST_F(ButtonActionsTest, NoMotionWithoutTheSensorOrTheOffsetsDelivered) {
  struct Case {
    int motionSetting;
    bool delivered;
  };
  for (const Case& c : {Case{0, true}, Case{-1, true}, Case{2, true}, Case{1, false}}) {
    controls.comboBoxes[0] = c.motionSetting;
    EXPECT_EQ(Handle("0000", {3, -7, c.delivered}), Events{}) << c.motionSetting << " " << c.delivered;
  }
}

}  // namespace
}  // namespace wq::mapping
