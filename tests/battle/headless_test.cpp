// Whole battles played headless: a battle ends with a result, and the same seed gives the same
// battle draw for draw and byte for byte, in every build (the recorded hash comes from an
// optimised build and is checked by a -O0 build too), whatever the frame loop around it draws.
#include <gtest/gtest.h>

#include <cinttypes>

#include "support/headless_battle.h"
#include "support/sanitized.h"

// The hash of seed 0x2545F491 at campaign level 1, recorded from a RelWithDebInfo build and
// confirmed by a -O0 build. It changes whenever the battle rules, the shipped rules or the map
// generator change on purpose: re-record it from the failure message then. Re-recorded when the
// real pose step (riders, look-at links, the fall side) replaced its stand-ins, and again when
// the hash took in the fog, the visibility, the loot and the modifiers and every draw made only
// for looks moved to the effects generator, and again when the shots' tracer scatter came back to
// the game generator.
static const uint64_t kRecordedHash = 0xbe89f20a8753487dull;

TEST(HeadlessBattle, TheSameSeedGivesTheSameBattle) {
  HeadlessBattle a = headless_battle_run(0x2545F491u, 1, 0, 60);
  HeadlessBattle b = headless_battle_run(0x2545F491u, 1, 0, 60);
  EXPECT_NE(a.result, 0);
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.hash, kRecordedHash) << "recorded hash: 0x" << std::hex << a.hash;
}

// The frame loop's own calls (the picking's camera update, the frame's camera update and scene
// build with its effects) never reach the battle, and neither does how many update steps run per
// drawn frame: the battle's state and random sequence come out byte for byte the same.
TEST(HeadlessBattle, TheFrameLoopNeverChangesTheBattle) {
  struct Case {
    uint32_t seed;
    int32_t level;
  } cases[] = {{0x2545F491u, 1}, {0x9E3779B1u * 3 | 1u, 3}, {0x85EBCA6Bu * 5 | 1u, 6}, {0xC2B2AE35u | 1u, 9},
               {0x27D4EB2Fu | 1u, 16}};
  // Under the address checker only the faster update speed, the one that runs many updates in a
  // frame; the plain build plays both.
  const std::vector<int32_t> speeds = test_fewer_repeats() ? std::vector<int32_t>{16} : std::vector<int32_t>{1, 16};
  for (const Case& c : cases) {
    HeadlessBattle plain = headless_battle_run(c.seed, c.level, 0, 30);
    for (int32_t speed : speeds) {
      HeadlessLoop loop;
      loop.frame_calls = 1;
      loop.update_speed = speed;
      HeadlessBattle drawn = headless_battle_run(c.seed, c.level, 0, 30, loop);
      EXPECT_EQ(drawn.hash, plain.hash) << "level " << c.level << " at update speed " << speed;
      EXPECT_EQ(drawn.result, plain.result) << "level " << c.level << " at update speed " << speed;
      EXPECT_EQ(drawn.frames, plain.frames) << "level " << c.level << " at update speed " << speed;
    }
  }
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
  // Under the address checker the first battle of each level (every map kind still comes up);
  // the plain build plays three.
  const uint32_t battles = test_fewer_repeats() ? 1u : 3u;
  for (int32_t level = 1; level <= 18; level++) {
    for (uint32_t i = 1; i <= battles; i++) {
      HeadlessBattle b = headless_battle_run(0x85EBCA6Bu * (i + 17u * (uint32_t)level) | 1u, level, 0, 30);
      EXPECT_TRUE(b.result != 0 || b.turns > 30) << "level " << level << " battle " << i << " stalled at turn "
                                                 << b.turns << " after " << b.frames << " frames";
    }
  }
}

// World site battles (the objectives 0 and 13, with and without the site's building, enemies at
// half health as a server may answer) in which the squad once saw a machine it had no shot at and
// watched it for ever while the machines, unaware of the squad or waiting where they last knew
// of it, never came, or in which a lone medic paced to and fro below a loot drop on a roof,
// its cover steps and its walk toward the drop measuring the way in opposite directions: each
// is decided now.
TEST(HeadlessBattle, AutoPlayedWorldSiteBattlesCloseInOnMachinesThatNeverCome) {
  struct Case {
    uint32_t seed;
    HeadlessWorldBattle world;
  } cases[] = {
      {0x85ebca6bu, {0, -1, 0, 4, -50}},  {0xc843ac7fu, {0, -1, 8, 7, -50}},   {0xb2514d29u, {0, -1, 12, 13, -50}},
      {0x5928a695u, {13, 2, 3, 13, -50}}, {0xde073b47u, {13, 2, 10, 13, -50}}, {0xfec3f9bbu, {13, 2, 13, 10, -50}},
      {0xd33cdc29u, {13, 2, 3, 10, -50}},
  };
  for (const Case& c : cases) {
    HeadlessBattle b = headless_world_battle_run(c.seed, c.world, 60);
    EXPECT_NE(b.result, 0) << "objective " << c.world.objective << " map " << c.world.map << " seed 0x" << std::hex
                           << c.seed << std::dec << " undecided at turn " << b.turns;
  }
}
