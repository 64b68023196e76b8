// The battle map drawn: building the structure analysis and cache after a map change, and the
// per-frame emission of every cell with the cached structures, for the busiest map kind (the
// one whose walls, props and letter props make the most boxes).
#include <benchmark/benchmark.h>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "core/rng.h"
#include "data/rules.h"
#include "render/model_kit.h"
#include "scene/map.h"

namespace {

int32_t emit_map() {
  mdl_begin_frame();
  scene_map_draw();
  return mdl_instance_count;
}

// Generates the busiest of the 21 kinds and the three site interiors for a fixed seed: by all
// instances of a frame, or by the structure boxes alone.
void busiest_map(bool structures_only) {
  data_rules[1097] = 60;
  data_rules[1190] = 1;
  data_rules[1191] = 120;
  data_rules[1192] = 35;
  data_rules[1193] = 30;
  data_rules[1194] = 50;
  wmode = 0;
  game_state = PLAY;
  int32_t best = -1, best_count = -1;
  for (int32_t pick = 0; pick < 24; pick++) {
    battle_bio = pick < 21 ? pick : 7;
    battle_site_kind = pick < 21 ? -1 : (pick == 21 ? 1 : pick == 22 ? 6 : 7);
    rng_state = 4242u;
    mapgen_generate();
    int32_t n = emit_map();
    if (structures_only) n = scene_struct_cache.count;
    if (n > best_count) {
      best_count = n;
      best = pick;
    }
  }
  battle_bio = best < 21 ? best : 7;
  battle_site_kind = best < 21 ? -1 : (best == 21 ? 1 : best == 22 ? 6 : 7);
  rng_state = 4242u;
  mapgen_generate();
}

}  // namespace

static void BM_MapStructureRebuild(benchmark::State& state) {
  busiest_map(true);
  for (auto _ : state) {
    mapgen_map_serial++;  // a new map: analysis and cache start over
    mdl_begin_frame();
    scene_structures_draw();
    benchmark::DoNotOptimize(mdl_instance_count);
  }
  state.counters["boxes"] = (double)scene_struct_cache.count;
  state.counters["kind"] = (double)battle_bio;
  state.counters["site"] = (double)battle_site_kind;
}
BENCHMARK(BM_MapStructureRebuild)->Unit(benchmark::kMicrosecond);

static void BM_MapFrameEmission(benchmark::State& state) {
  busiest_map(false);
  int32_t n = emit_map();
  for (auto _ : state) {
    n = emit_map();
    benchmark::DoNotOptimize(n);
  }
  state.counters["instances"] = (double)n;
  state.counters["kind"] = (double)battle_bio;
  state.counters["site"] = (double)battle_site_kind;
}
BENCHMARK(BM_MapFrameEmission)->Unit(benchmark::kMicrosecond);
