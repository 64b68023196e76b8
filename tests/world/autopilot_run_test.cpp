// Headless world runs: the autopilot flies 500 cells from several seeds without a stall and ends
// in the state recorded here (optimised and unoptimised builds alike), and one world battle goes
// end to end: an encounter with a site, the battle auto-played, the result in the owned-cell table
// and the profile.
#include <gtest/gtest.h>

#include <cstdio>

#include "battle/battle.h"
#include "battle/result.h"
#include "battle/start.h"
#include "core/math.h"
#include "support/world_sim.h"
#include "world/cell_model.h"

namespace {

struct Fnv {
  uint32_t h = 2166136261u;
  void add(int32_t v) {
    for (int32_t k = 0; k < 4; k++) {
      h ^= ((uint32_t)v >> (8 * k)) & 255u;
      h *= 16777619u;
    }
  }
};

struct RunResult {
  int32_t moves, stops, frames;
  uint32_t hash;
};

// Flies the autopilot until it has moved n cells, switching it back on whenever it stops (a
// stall is a frame budget spent without reaching n). The tank is kept full and the squad
// unselected far from home, so the exploration never stops to fight.
RunResult fly(uint32_t seed, int32_t n) {
  RunResult r{0, 0, 0, 0};
  if (!world_sim_reset(seed, 6)) return r;
  // Far from home every site is too strong for an unselected squad: nothing is attacked.
  world_home_x = -4000;
  world_home_y = 2500;
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = 0;
  world_reveal_around();
  int32_t last_x = ship_cell_x, last_y = ship_cell_y;
  const float dt = 0.05f;
  for (r.frames = 0; r.frames < 60000 && r.moves < n; r.frames++) {
    // Fuel for the way back home as well, however far the exploration has gone.
    world_fuel = 1 << 20;
    if (!world_autopilot_on) {
      world_substate = 0;
      world_autopilot_on = 1;
      r.stops++;
    }
    world_sim_frames(1, dt);
    if (ship_cell_x != last_x || ship_cell_y != last_y) {
      r.moves++;
      last_x = ship_cell_x;
      last_y = ship_cell_y;
    }
  }
  Fnv f;
  f.add(ship_cell_x), f.add(ship_cell_y), f.add(world_cell_count), f.add(world_explore_count);
  f.add((int32_t)rng_state), f.add(world_activity), f.add(world_income_counter), f.add(r.moves);
  for (int32_t i = 0; i < WORLD_CELL_SLOTS; i++) {
    const OwnedCell& c = world_cells[i];
    if (c.in_use) f.add(c.x * 31 + c.y), f.add(c.visited);
  }
  r.hash = f.h;
  world_home_x = world_home_y = 0;
  return r;
}

}  // namespace

TEST(WorldAutopilotRun, FiveHundredCellsFromSeveralSeedsEndAsRecorded) {
  struct Case {
    uint32_t seed;
    uint32_t hash;
  } cases[] = {{1, 0x4C3C1E1Fu}, {0x5EED1234u, 0x46BA280Du}, {77, 0xA1C4A6DEu}};
  for (const Case& c : cases) {
    RunResult r = fly(c.seed, 500);
    std::printf("seed %08x: %d moves in %d frames, %d restarts, end hash %08x\n", c.seed, r.moves, r.frames, r.stops,
                r.hash);
    EXPECT_EQ(r.moves, 500) << "the autopilot stalled, seed " << c.seed;
    EXPECT_EQ(r.hash, c.hash) << "seed " << c.seed;
    plat_test_set_file_time(false, 0);
  }
}

TEST(WorldBattleRun, ASiteFoughtFromTheWorldEndsInTheCellsAndTheProfile) {
  ASSERT_TRUE(world_sim_reset(1));
  // A site next to a plain cell the airship stands on.
  int32_t sx = 0, sy = 0;
  bool found = false;
  for (int32_t r = 1; r < 200 && !found; r++) {
    for (int32_t dx = -r; dx <= r && !found; dx++) {
      int32_t x = dx, y = r;
      if (world_site_exists(x, y) && world_cell_class(x - 1, y) == CELL_EMPTY && !world_is_class1_highland(x - 1, y)) {
        sx = x, sy = y;
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);
  ship_cell_x = sx - 1, ship_cell_y = sy;
  int32_t currency2 = profile_words[PROFILE_CURRENCY2];
  int32_t wins = battle_world_wins;
  world_target_x = sx, world_target_y = sy;
  world_begin_encounter(1, 1);
  EXPECT_EQ(world_encounter_pending, ENC_MOVING) << "the airship moves onto the site first";
  EXPECT_EQ(ship_cell_x, sx);
  // The approach, the battle held for a frame and then resolved without the player.
  for (int32_t i = 0; i < 400 && game_state == WORLD; i++) world_sim_frames(1, 0.05f);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(world_encounter_kind, 1);
  EXPECT_EQ(battle_is_auto, 1);
  for (int32_t i = 0; i < 4 && game_state == PLAY; i++) world_sim_frames(1, 0.05f);
  ASSERT_TRUE(game_state == WIN || game_state == LOSE);
  bool won = game_state == WIN;
  battle_finish(won);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  const OwnedCell* r = world_cell_record(sx, sy, 0);
  if (won) {
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->cleared);
    EXPECT_TRUE(r->visited);
    EXPECT_EQ(battle_world_wins, wins + 1);
    EXPECT_GT(profile_words[PROFILE_CURRENCY2], currency2) << "the site pays its points";
    EXPECT_EQ(ship_cell_x, sx);
  } else {
    EXPECT_TRUE(r == nullptr || !r->cleared);
    EXPECT_EQ(battle_world_wins, wins);
  }
  plat_test_set_file_time(false, 0);
}
