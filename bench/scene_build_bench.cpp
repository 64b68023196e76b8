// The CPU side of a full battle frame's scene: the scene builder on a busy map with 40 units
// (20 soldiers, 20 machines) and a full particle pool, against a raw copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "busiest_map.h"
#include "core/rng.h"
#include "data/rules.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/scene.h"

namespace {

void full_battle() {
  bench_map_rules();
  wmode = 0;
  game_state = PLAY;
  battle_bio = 7;
  battle_site_kind = -1;
  rng_state = 4242u;
  mapgen_generate();
  battle_intro_timer = 0.0f;
  battle_unit_count = BATTLE_UNIT_SLOTS;
  const int32_t machines[5] = {4, 12, 5, 22, 14};
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    std::memset(u, 0, sizeof(Unit));
    u->side = i < 20 ? 0 : 1;
    u->kind = i < 20 ? i % 4 : machines[i % 5];
    u->alive = 1;
    u->weapon = i < 20 ? 1 : 12;
    u->item2 = -1;
    u->cell_x = u->dest_x = 2 + (i % 10) * 2;
    u->cell_y = u->dest_y = i < 20 ? 3 + (i / 10) * 2 : 18 + ((i - 20) / 10) * 2;
    u->pos_x = (float)u->cell_x + 0.5f;
    u->pos_z = (float)u->cell_y + 0.5f;
    for (int32_t s = 0; s < 20; s++) battle_visibility[s][i] = 1;
  }
  fx_particle_count = 0;
  float p[3] = {13.0f, 1.0f, 13.0f}, v[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < FX_PARTICLES; i++) {
    p[0] = 3.0f + (float)(i % 20);
    fx_particle_add(p, v, 100.0f, 0.05f, 1.0f, 0.6f, 0.2f, (float)(i % 3) - 1.0f, i % 2 ? 1.0f : -0.5f);
  }
}

}  // namespace

static void BM_SceneBuildFullBattle(benchmark::State& state) {
  full_battle();
  game_time = 3.0f;
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    scene_build();
    benchmark::DoNotOptimize(mdl_instance_count);
  }
  state.counters["instances"] = (double)mdl_instance_count;
}
BENCHMARK(BM_SceneBuildFullBattle)->Unit(benchmark::kMicrosecond);

static void BM_SceneBuildRawCopy(benchmark::State& state) {
  full_battle();
  scene_build();
  int32_t n = mdl_instance_count;
  std::vector<Instance> copy(n);
  for (auto _ : state) {
    std::memcpy(copy.data(), mdl_instances, sizeof(Instance) * (size_t)n);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)n;
}
BENCHMARK(BM_SceneBuildRawCopy)->Unit(benchmark::kMicrosecond);

// The update step and the scene fill of one frame of the same battle, with the squad's first
// soldier selected in move mode and hovering a reachable cell (reach outline, path, brackets),
// and the machines unaware (the watched cells' outline).
static void BM_BattleFrameUpdateAndScene(benchmark::State& state) {
  full_battle();
  battle_selected_unit = 0;
  battle_units[0].ap = 2;
  battle_units[0].mobility = 8;
  battle_order_mode = 0;
  battle_hover_x = battle_units[0].cell_x + 2;
  battle_hover_y = battle_units[0].cell_y + 1;
  battle_hover_slot = -1;
  game_time = 3.0f;
  for (auto _ : state) {
    app_update(1.0f / 60.0f);
    scene_build();
    benchmark::DoNotOptimize(mdl_instance_count);
  }
  state.counters["instances"] = (double)mdl_instance_count;
}
BENCHMARK(BM_BattleFrameUpdateAndScene)->Unit(benchmark::kMicrosecond);
