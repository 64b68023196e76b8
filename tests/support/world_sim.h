// What the airship world tests share: an offline world on the content's rules with a frozen
// clock, a fresh profile and squad, empty cell tables, and a frame loop that runs the world
// update headless.
#pragma once
#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/mapgen_support.h"
#include "core/rng.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/route.h"
#include "world/ship.h"
#include "world/update.h"
#include "world/world.h"

// 2026-01-01 00:00 UTC in seconds since 1601.
constexpr int64_t WORLD_SIM_EPOCH = 13409222400LL;

inline void world_sim_set_time(int64_t seconds) { plat_test_set_file_time(true, (uint64_t)seconds * 10000000u); }

// An offline world at the origin: airship type t, a squad of four at level 3, the level-12
// profile the autopilot needs, and no cell touched yet.
inline bool world_sim_reset(uint32_t seed, int32_t airship_type = 0) {
  if (!mapgen_load_content_rules()) return false;
  world_seed = seed;
  rng_state = seed | 1u;
  wmode = 1;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = WORLD;
  game_time = 100.0f;
  plat_test_set_tick(true, 1000);
  world_sim_set_time(WORLD_SIM_EPOCH);
  std::memset(profile_words, 0, sizeof profile_words);
  profile_words[PROFILE_LEVEL] = 12;
  profile_words[PROFILE_AIRSHIP] = airship_type << 8 | 1 << airship_type;
  squad_count = 4;
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = i < 4;
  for (int32_t i = 0; i < 4; i++) {
    std::memset(&squad_roster[i], 0, sizeof squad_roster[i]);
    squad_roster[i].kind = i;
    squad_roster[i].level = 3;
    squad_roster[i].alive = 1;
  }
  squad_stash_len = 0;
  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  world_explore_clear();
  ship_cell_x = ship_cell_y = 0;
  ship_offset_x = ship_offset_y = 0.0f;
  ship_dest_set = 0;
  ship_arrival_pending = 0;
  world_substate = 0;
  world_ambush_timer = 0.0f;
  world_encounter_pending = ENC_NONE;
  world_autopilot_on = 0;
  world_autopilot = WorldAutopilot{};
  world_route_forget();
  world_fuel = world_fuel_capacity();
  world_fuel_tenth = 0;
  world_income_clock = WORLD_SIM_EPOCH;
  world_income_counter = 0;
  world_event_count = 0;
  return true;
}

// Runs n frames of dt seconds of the world update (the game clock moves with them).
inline void world_sim_frames(int32_t n, float dt) {
  for (int32_t i = 0; i < n; i++) {
    game_time += dt;
    plat_test_advance_tick((uint32_t)(dt * 1000.0f));
    world_update(dt);
  }
}
