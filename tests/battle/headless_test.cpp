// Whole battles played headless: a battle ends with a result, and the same seed gives the same
// battle draw for draw and byte for byte, in every build (the recorded hash comes from an
// optimised build and is checked by a -O0 build too).
#include <gtest/gtest.h>

#include <cinttypes>

#include "support/headless_battle.h"

// The hash of seed 0x2545F491 at campaign level 1, recorded from a RelWithDebInfo build and
// confirmed by a -O0 build. It changes whenever the battle rules, the shipped rules or the map
// generator change on purpose: re-record it from the failure message then. Re-recorded when the
// real pose step (riders, look-at links, the fall side) replaced its stand-ins.
static const uint64_t kRecordedHash = 0xf204d9284747a0cbull;

TEST(HeadlessBattle, TheSameSeedGivesTheSameBattle) {
  HeadlessBattle a = headless_battle_run(0x2545F491u, 1, 0, 60);
  HeadlessBattle b = headless_battle_run(0x2545F491u, 1, 0, 60);
  EXPECT_NE(a.result, 0);
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.hash, kRecordedHash) << "recorded hash: 0x" << std::hex << a.hash;
}

TEST(HeadlessBattle, SeededBattlesEndWithinTheBound) {
  int decided = 0;
  for (uint32_t i = 1; i <= 20; i++) {
    HeadlessBattle b = headless_battle_run(0x9E3779B1u * i | 1u, 1, 0, 60);
    decided += b.result != 0;
    EXPECT_LE(b.turns, 61);
  }
  EXPECT_GE(decided, 18);  // a map may wall a squad off from a sleeping group
}

// Auto-played squads against the machines at every campaign level (and so its map kinds) never
// stall: each battle is decided or reaches the turn bound, the turns always moving on.
TEST(HeadlessBattle, AutoPlayedBattlesNeverStallAtAnyCampaignLevel) {
  for (int32_t level = 1; level <= 18; level++) {
    for (uint32_t i = 1; i <= 3; i++) {
      HeadlessBattle b = headless_battle_run(0x85EBCA6Bu * (i + 17u * (uint32_t)level) | 1u, level, 0, 30);
      EXPECT_TRUE(b.result != 0 || b.turns > 30) << "level " << level << " battle " << i << " stalled at turn "
                                                 << b.turns << " after " << b.frames << " frames";
    }
  }
}
