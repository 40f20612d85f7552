#include "platform/LastWords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace wq::platform {
namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

void Say() { std::fputs("last words\n", stderr); }

TEST(LastWordsDeathTest, SpokenOnceWhenALibraryEndsTheProcessThroughExit) {
  EXPECT_EXIT(
      {
        LastWords words(Say);
        std::exit(1);
      },
      ExitedWithCode(1), "^last words\n$");
}

TEST(LastWordsDeathTest, SilentOnceTheProgramsOwnEndHasDestroyedIt) {
  EXPECT_EXIT(
      {
        { LastWords words(Say); }
        std::exit(0);
      },
      ExitedWithCode(0), Not(HasSubstr("last words")));
}

TEST(LastWordsDeathTest, ANewOneSpeaksAfterAnEarlierOneWentAway) {
  EXPECT_EXIT(
      {
        { LastWords first([] { std::fputs("first\n", stderr); }); }
        LastWords second(Say);
        std::exit(2);
      },
      ExitedWithCode(2), "^last words\n$");
}

}  // namespace
}  // namespace wq::platform
