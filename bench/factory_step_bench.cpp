// The factory's frame with every unit slot taken: 40 machines spread over the maze hunt a player
// who walks a slow circle, so that the distance field is rebuilt as he crosses cells, the
// machines choose targets, test their lines of sight, walk, separate and shoot. The player is
// kept standing (health refilled) so that every frame runs the whole update. "frame" is the
// processor time of one factory frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"

static void BM_FactoryStep(benchmark::State& state) {
  fac_site_session = SiteSession{3, 4, 0, 0, 4242u, 1};
  world_site_member = -1;
  game_state = WORLD;
  fac_start_from_lobby();
  // Forty machines on walkable cells spread over the maze, every one hunting.
  static const int32_t KINDS[8] = {5, 4, 6, 7, 10, 11, 14, 15};
  int32_t open = 0;
  for (int32_t c = 0; c < FAC_GRID_CELLS; c++) open += fac_cell_walkable(c % FAC_GRID, c / FAC_GRID) && !fac_obstacle_grid[c];
  int32_t placed = 0, seen = 0;
  for (int32_t c = 0; c < FAC_GRID_CELLS && placed < BATTLE_UNIT_SLOTS; c++) {
    int32_t x = c % FAC_GRID, z = c / FAC_GRID;
    if (!fac_cell_walkable(x, z) || fac_obstacle_grid[c]) continue;
    if (seen++ % (open / BATTLE_UNIT_SLOTS) != 0) continue;
    int32_t slot = fac_spawn_enemy(KINDS[placed % 8], fac_cell_to_world(x), fac_cell_to_world(z), 1 + placed % 6);
    if (slot < 0) break;
    battle_units[slot].hp = battle_units[slot].max_hp = 1 << 28;
    placed++;
  }
  fac_dormant_count = 0;  // no sleepers to wake: the slots are all taken
  fac_wave = fac_wave_count;
  input_keys[0x57] = 1;
  const float dt = 1.0f / 60.0f;
  int64_t frames = 0;
  for (auto _ : state) {
    fac_health = 100.0f;
    fac_state = 0;
    fac_player_yaw += 0.02f;
    game_time += dt;
    fac_level_update(dt);
    frames++;
  }
  input_keys[0x57] = 0;
  int32_t alive = 0;
  for (int32_t i = 0; i < battle_unit_count; i++) alive += battle_units[i].alive;
  state.counters["machines"] = (double)alive;
  state.counters["frames"] = (double)frames;
}
BENCHMARK(BM_FactoryStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
