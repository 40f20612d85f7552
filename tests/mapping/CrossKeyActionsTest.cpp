/*
 * Feeds button texts to HandleCrossKey and compares the events the sink recorded. The mode in
 * comboBoxes[1] selects cursor moves, arrow keys or Tab focus changes. Tick resets the events and
 * the cursor, so its cases are independent, while the last test calls the handler directly to let
 * the position carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mapping/FakeTargets.h"

namespace wq::mapping {
namespace {

using Events = std::vector<std::string>;

struct CrossKeyTest : testing::Test, test::MappingFixture {
  Events Tick(int mode, const std::string& buttons) {
    controls.comboBoxes[1] = mode;
    sink.events.clear();
    sink.PlaceCursor(100, 100);
    HandleCrossKey(targets, test::Buttons(buttons));
    return sink.events;
  }
};

Events Press(const char* code) {
  return {std::string("key ") + code + " down", std::string("key ") + code + " up", "pause 50"};
}

// The first key is released before the second goes down, and one pause ends the pair.
Events Pair(const char* first, const char* second) {
  return {std::string("key ") + first + " down", std::string("key ") + first + " up",
          std::string("key ") + second + " down", std::string("key ") + second + " up", "pause 50"};
}

TEST_F(CrossKeyTest, EveryDirectionInEveryMode) {
  struct Case {
    std::string buttons;
    Events cursor;
    Events arrows;
    Events focus;
  };
  const Events shiftTab = {"key 10 down", "key 09 down", "key 09 up", "key 10 up", "pause 50"};
  // Diagonals combine two direction bits: 08 | 01 = 09 is up and left, one cursor event for both
  // axes, vertical arrow first, no focus change.
  const std::vector<Case> cases = {
      {"0800", {"cursor 100,92"}, Press("26"), shiftTab},
      {"0400", {"cursor 100,108"}, Press("28"), Press("09")},
      {"0100", {"cursor 92,100"}, Press("25"), shiftTab},
      {"0200", {"cursor 108,100"}, Press("27"), Press("09")},
      {"0900", {"cursor 92,92"}, Pair("26", "25"), {}},
      {"0A00", {"cursor 108,92"}, Pair("26", "27"), {}},
      {"0500", {"cursor 92,108"}, Pair("28", "25"), {}},
      {"0600", {"cursor 108,108"}, Pair("28", "27"), {}},
      // The second byte does not matter.
      {"0808", {"cursor 100,92"}, Press("26"), shiftTab},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tick(0, c.buttons), c.cursor) << c.buttons;
    EXPECT_EQ(Tick(1, c.buttons), c.arrows) << c.buttons;
    EXPECT_EQ(Tick(2, c.buttons), c.focus) << c.buttons;
  }
}

TEST_F(CrossKeyTest, NoDirectionOrNoModeDoesNothing) {
  // Opposite directions (0C, 03), all four (0F) or an extra bit beside up (18) match no direction.
  for (const char* buttons : {"0000", "0C00", "1800", "0300", "0F00", ""}) {
    for (int mode : {0, 1, 2}) {
      EXPECT_EQ(Tick(mode, buttons), Events{}) << buttons << " mode " << mode;
    }
  }
  for (int mode : {-1, 3}) {
    EXPECT_EQ(Tick(mode, "0800"), Events{}) << mode;
  }
}

TEST_F(CrossKeyTest, EachTickRepeatsAndTheEdgeStopsTheCursor) {
  controls.comboBoxes[1] = 0;
  sink.PlaceCursor(50, 12);
  for (int tick = 0; tick < 3; ++tick) {
    HandleCrossKey(targets, test::Buttons("0800"));
  }
  // 12 - 8 = 4, then 4 - 8 is held at 0; the third tick still sends its event.
  EXPECT_EQ(sink.events, (Events{"cursor 50,4", "cursor 50,0", "cursor 50,0"}));
}

}  // namespace
}  // namespace wq::mapping
