// The headless battle driver.
#include "support/headless_battle.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "battle/mapgen_support.h"

bool headless_load_rules() {
  if (!mapgen_load_content_rules()) return false;
  data_apply_item_overrides();
  return true;
}

uint64_t headless_battle_hash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < n; i++) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  };
  int32_t n = battle_unit_count < 0 ? 0 : battle_unit_count > BATTLE_UNIT_SLOTS ? BATTLE_UNIT_SLOTS : battle_unit_count;
  for (int32_t i = 0; i < n; i++) mix(&battle_units[i], offsetof(Unit, name));
  mix(&battle_turn, sizeof battle_turn);
  mix(&rng_state, sizeof rng_state);
  return h;
}

static int32_t dist2(const Unit* a, const Unit* b) {
  int32_t dx = a->cell_x - b->cell_x, dy = a->cell_y - b->cell_y;
  return dx * dx + dy * dy;
}

// One order for the next unit of the side with action points; 0 when nobody of the side can act.
static int32_t stand_in_order(int32_t side) {
  int32_t n = battle_unit_count;
  for (int32_t i = 0; i < n; i++) {
    Unit* u = &battle_units[i];
    if (!u->alive || u->side != side || u->ap <= 0) continue;
    if (u->kind == 17 || u->kind == 22 || (side != 0 && !u->alerted)) {
      u->ap = 0;  // escorted persons and turrets stand; sleeping machines wait to be woken
      continue;
    }
    int32_t best = -1, best_chance = 0;
    for (int32_t j = 0; j < n; j++) {
      const Unit* t = &battle_units[j];
      if (!t->alive || t->side == side || !unit_can_attack(u, u->cell_x, u->cell_y, t)) continue;
      int32_t c = battle_hit_chance(i, u->cell_x, u->cell_y, j, nullptr, 0, 0, 0);
      if (c > best_chance) {
        best = j;
        best_chance = c;
      }
    }
    if (best >= 0 && u->ammo > 0) {
      if (!battle_attack_order(i, best, 0, 0)) u->ap = 0;
      return 1;
    }
    if (u->ammo <= 0 && unit_item_magazine(u->weapon) > 0) {  // a reload takes a point
      u->ammo = unit_item_magazine(u->weapon);
      u->ap--;
      return 1;
    }
    // Close in on the nearest enemy.
    const Unit* foe = nullptr;
    for (int32_t j = 0; j < n; j++) {
      const Unit* t = &battle_units[j];
      if (t->alive && t->side != side && (!foe || dist2(u, t) < dist2(u, foe))) foe = t;
    }
    if (!foe) {
      u->ap = 0;
      continue;
    }
    bmap_reach_map(u, u->mobility > 0 ? u->mobility : 8);
    int32_t bx = -1, by = -1, bd = dist2(u, foe);
    for (int32_t c = 0; c < BATTLE_CELLS; c++) {
      if (bmap_reach_cost[c] > (u->mobility > 0 ? u->mobility : 8)) continue;
      int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
      if (!bmap_cell_free(x, y)) continue;
      int32_t dx = x - foe->cell_x, dy = y - foe->cell_y;
      if (dx * dx + dy * dy < bd) {
        bd = dx * dx + dy * dy;
        bx = x;
        by = y;
      }
    }
    u->ap--;
    if (bx >= 0) unit_order_walk(i, bx, by, 0);
    return 1;
  }
  return 0;
}

HeadlessBattle headless_battle_run(uint32_t seed, int32_t campaign_level, int32_t squad_level, int32_t max_turns) {
  HeadlessBattle out{0, 0, 0, 0};
  headless_load_rules();
  wmode = 0;
  game_state = MENU;
  base_campaign_level = campaign_level;
  squad_count = 4;
  unit_recruit_counter = 0;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_roster[i].level = squad_level;
    squad_selected[i] = 1;
  }
  rng_state = seed;
  battle_begin();
  if (game_state != PLAY) return out;
  snd_mute = 1;
  battle_auto_play = 0;
  battle_landing_snap();  // the squad stands on its cells, as after a skipped intro
  const float dt = 1.0f / 30.0f;
  for (int32_t f = 0; f < 400000 && game_state == PLAY && battle_turn <= max_turns; f++) {
    if (battle_action_count == 0 && battle_result_countdown == 0 && battle_check_result() == 0) {
      int32_t side = battle_side_to_move;
      if (!stand_in_order(side) && side != 0) battle_begin_side_turn(0);  // the machines hand the turn back
    }
    app_update(dt);
    out.frames++;
  }
  out.result = game_state == WIN ? 1 : game_state == LOSE ? -1 : 0;
  out.turns = battle_turn;
  out.hash = headless_battle_hash();
  snd_mute = 0;
  return out;
}
