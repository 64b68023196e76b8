// A small factory floor for the fight's tests: one open hall of corridor cells (ceiling 7) with
// nothing in it, the player standing at (40, 40) looking along +z, no machines yet, and the
// rules values the data file ships.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/input.h"
#include "app/update.h"
#include "data/tables.h"
#include "battle/unit.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "scene/fx.h"
#include "support/catalogue_file.h"

inline void fac_test_open_hall() {
  fac_generate_level(1u);
  test_load_content_rules();
  std::memset(fac_walk_grid, 0, sizeof fac_walk_grid);
  std::memset(fac_room_grid, 0, sizeof fac_room_grid);
  std::memset(fac_obstacle_grid, 0, sizeof fac_obstacle_grid);
  for (int32_t z = 1; z < FAC_GRID - 1; z++)
    for (int32_t x = 1; x < FAC_GRID - 1; x++) fac_walk_grid[z * FAC_GRID + x] = 1;
  fac_box_count = fac_pickup_count = fac_dormant_count = fac_trap_count = 0;
  fac_box_index_reset();
  battle_unit_count = 0;
  fac_boss_slot = -1;
  fac_state = 0;
  fac_health = 100.0f;
  fac_armour = 0.0f;
  fac_player_x = 40.0f;
  fac_player_z = 40.0f;
  fac_player_h = fac_player_vy = 0.0f;
  fac_player_yaw = fac_player_pitch = 0.0f;
  fac_bob_phase = 0.0f;
  fac_aim = 0.0f;
  fac_fire_delay = 0.0f;
  fac_variant = 2;
  fac_difficulty = 1;
  fac_target_count = 0;
  fac_bfs_key = -1;
  game_time = 10.0f;
  std::memset(input_keys, 0, sizeof(int32_t) * 256);
}

// A machine of the kind at (x, z) with plenty of health, so that hits are counted, not fatal.
inline int32_t fac_test_machine(int32_t kind, float x, float z, int32_t hp = 100000) {
  int32_t slot = fac_spawn_enemy(kind, x, z, 1);
  if (slot >= 0) battle_units[slot].hp = battle_units[slot].max_hp = hp;
  return slot;
}

// The first weapon item with the class and, when style >= 0, the shot style.
inline int32_t fac_test_item(int32_t cls, int32_t style = -1) {
  for (int32_t i = 0; i < FAC_ITEMS; i++)
    if (data_item_types[i].item_class == cls && data_item_types[i].damage_max > 0 &&
        (style < 0 || fac_shot_style(i) == style))
      return i;
  return -1;
}

// The rival squad's set-up message (189): count soldiers entering after delay seconds in the level
// of the site whose cell is (w0, w1); the soldiers named in s are {kind, weapon, gear level, name},
// the others 1, 1, 0, 0.
inline std::vector<uint8_t> fac_test_rival_setup_msg(int count, int delay, uint32_t w0, uint32_t w1,
                                                     const std::vector<std::array<uint8_t, 4>>& s) {
  std::vector<uint8_t> m = {30, 0, 189, (uint8_t)count, 2, (uint8_t)delay};
  for (uint32_t w : {w0, w1})
    for (int i = 0; i < 4; i++) m.push_back((uint8_t)(w >> (8 * i)));
  for (int i = 0; i < 4; i++) {
    std::array<uint8_t, 4> e = i < (int)s.size() ? s[i] : std::array<uint8_t, 4>{1, 1, 0, 0};
    m.insert(m.end(), e.begin(), e.end());
  }
  return m;
}
