// Draining the keyboard: a pause of 3 ticks after each round in which keys
// were waiting, none at all when nothing waits.
#include <gtest/gtest.h>

#include <vector>

#include "ui/DosScreen.h"

namespace ui {
namespace {

TEST(FlushKeyboard, PausesOnlyAfterTakingAWaitingKey) {
  // Rounds in which keys are still waiting before the keyboard is empty.
  for (unsigned waitingRounds : {0u, 1u, 2u, 5u}) {
    unsigned left = waitingRounds, asked = 0;
    std::vector<unsigned> pauses;
    unsigned rounds = FlushKeyboardWith(
        [&] {
          ++asked;
          if (left == 0) return false;
          --left;
          return true;
        },
        [&](unsigned ticks) {
          // A pause comes only after a round that took keys.
          EXPECT_EQ(asked, pauses.size() + 1) << waitingRounds;
          pauses.push_back(ticks);
        });
    EXPECT_EQ(rounds, waitingRounds);
    EXPECT_EQ(asked, waitingRounds + 1) << "it looks once more after the last pause";
    EXPECT_EQ(pauses, std::vector<unsigned>(waitingRounds, 3u)) << waitingRounds;
  }
}

}  // namespace
}  // namespace ui
