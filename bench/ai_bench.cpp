// The machines' turn on a busy map: one machine's turn step scores every cell it can reach,
// each score walking all units with hit chances, so a step and a whole side turn of 20 machines
// must stay well under a millisecond per unit.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle/mapgen_support.h"
#include "core/rng.h"

static Unit s_units[BATTLE_UNIT_SLOTS];
static int32_t s_count;

// A generated forest map, four soldiers on the landing rows and 20 awake machines spread over
// the far half, everyone's sight worked out.
static void busy_battle() {
  static bool made = false;
  if (!made) {
    mapgen_load_content_rules();
    duel_rules_load();
    mapgen_setup(1, 777u);
    mapgen_generate();
    battle_unit_count = 0;
    std::memset(battle_units, 0, sizeof battle_units);
    int32_t placed = 0;
    for (int32_t c = 0; c < BATTLE_CELLS && placed < 24; c += 7) {
      int32_t x = c % BATTLE_GRID, y = placed < 4 ? 1 + c / BATTLE_GRID % 2 : 10 + (c / BATTLE_GRID) % 15;
      if (!bmap_cell_free(x, y)) continue;
      Unit* u = &battle_units[battle_unit_count++];
      u->side = placed < 4 ? 0 : 1;
      u->kind = placed < 4 ? 0 : 5;
      u->alive = u->alerted = 1;
      u->hp = u->max_hp = 6;
      u->item2 = -1;
      u->weapon = placed < 4 ? 1 : unit_type_weapon_item(5);
      u->ammo = unit_item_magazine(u->weapon);
      u->accuracy = 60;
      u->mobility = 12;
      u->cell_x = u->dest_x = x;
      u->cell_y = u->dest_y = y;
      u->pos_x = x + 0.5f;
      u->pos_z = y + 0.5f;
      u->facing = u->facing_target = placed < 4 ? 0.0f : 3.14f;
      placed++;
    }
    battle_squad_count = 4;
    battle_obj = 3;
    battle_turn = 2;
    ai_reset();
    battle_update_vision();
    std::memcpy(s_units, battle_units, sizeof s_units);
    s_count = battle_unit_count;
    made = true;
  }
  std::memcpy(battle_units, s_units, sizeof s_units);
  battle_unit_count = s_count;
  for (int32_t i = 0; i < s_count; i++) battle_units[i].ap = 2;
  act_clear();
  battle_side_to_move = 1;
  ai_unit_cursor = 0;
  game_state = PLAY;
}

static void BM_AiOneMachineStep(benchmark::State& state) {
  for (auto _ : state) {
    busy_battle();
    ai_unit_cursor = 4;  // the first machine
    ai_turn_step_unit();
    benchmark::DoNotOptimize(battle_action_count);
  }
}
BENCHMARK(BM_AiOneMachineStep)->Unit(benchmark::kMicrosecond);

// Every call of the step until no machine has points left (the hand-over itself not timed).
static void BM_AiSideTurn20Machines(benchmark::State& state) {
  int64_t steps = 0;
  for (auto _ : state) {
    busy_battle();
    for (int32_t guard = 0; guard < 200; guard++) {
      bool any = false;
      for (int32_t i = 0; i < battle_unit_count && !any; i++)
        any = battle_units[i].side == 1 && battle_units[i].alive && battle_units[i].ap > 0;
      if (!any) break;
      ai_turn_step_unit();
      act_clear();  // the actions are not played: only the deciding is timed
      steps++;
    }
  }
  state.counters["steps"] = benchmark::Counter((double)steps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AiSideTurn20Machines)->Unit(benchmark::kMicrosecond);
