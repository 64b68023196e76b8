// The reach map over a whole battle map: the machine AI and the head-up display recompute it
// for every unit they rate, so one full computation must stay cheap.
#include <benchmark/benchmark.h>

#include <cstring>

#include "battle/grid.h"
#include "battle/unit.h"

// An open map with a few wall runs, a unit in the middle and a budget that reaches everything.
static void reach_map_setup() {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  bmap_elev_count = 0;
  for (int x = 3; x < 22; x++) {
    if (x % 6 == 0) continue;  // gaps to walk through
    bmap_set_cell(x, 8, 2, 11);
    bmap_set_cell(x, 17, 2, 11);
  }
  for (int y = 10; y < 16; y++) bmap_set_cell(12, y, 1, 35);
  battle_unit_count = 1;
  std::memset(&battle_units[0], 0, sizeof battle_units[0]);
  battle_units[0].alive = 1;
  battle_units[0].cell_x = battle_units[0].dest_x = 13;
  battle_units[0].cell_y = battle_units[0].dest_y = 12;
}

static void BM_ReachMapFull(benchmark::State& state) {
  reach_map_setup();
  for (auto _ : state) {
    bmap_reach_map(&battle_units[0], 900);
    benchmark::DoNotOptimize(bmap_reach_cost[0]);
  }
}
BENCHMARK(BM_ReachMapFull);

static void BM_ReachMapMoveBudget(benchmark::State& state) {
  reach_map_setup();
  for (auto _ : state) {
    bmap_reach_map(&battle_units[0], 28);
    benchmark::DoNotOptimize(bmap_reach_cost[0]);
  }
}
BENCHMARK(BM_ReachMapMoveBudget);

// A busy battle: 40 units spread over the map, the one in the middle looking where it can go.
static void BM_ReachMapWith40Units(benchmark::State& state) {
  reach_map_setup();
  battle_unit_count = 40;
  for (int i = 1; i < 40; i++) {
    std::memset(&battle_units[i], 0, sizeof battle_units[i]);
    battle_units[i].alive = 1;
    battle_units[i].side = i % 2;
    battle_units[i].cell_x = battle_units[i].dest_x = (i * 7) % 26;
    battle_units[i].cell_y = battle_units[i].dest_y = (i * 11) % 26 == 12 ? 0 : (i * 11) % 26;
  }
  for (auto _ : state) {
    bmap_reach_map(&battle_units[0], 900);
    benchmark::DoNotOptimize(bmap_reach_cost[0]);
  }
}
BENCHMARK(BM_ReachMapWith40Units);
