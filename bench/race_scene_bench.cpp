// The race's scene builder on the traced course of world 1 at its busiest stretch (the most
// bank buildings within the walk ahead), four boats on the water:
//   RaceSceneWarm: one frame's scene with the far scenery copied from the warm cache.
//   RaceSceneCacheRebuild: the same frame when the cache must be built again (the player moved).
// No GL is touched: the scene only fills the instance stream. The counters say what it holds.
#include <benchmark/benchmark.h>

#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "world/gen.h"

namespace {

RaceSceneView s_view;

void bench_course() {
  static int32_t done = 0;
  if (done) return;
  done = 1;
  for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
  online_mode = 0;
  world_seed = 1;
  wgen_clear_caches();
  race_start_cells_reset();
  race_track_seed = 0;
  race_gen_track(12, -13);
  // The busiest stretch: the point with the most buildings in the 70 points ahead.
  int32_t best = 10, most = -1;
  for (int32_t p = 10; p < race_seg_count - 80; p += 5) {
    int32_t k = 0;
    for (int32_t i = p; i < p + 70; i++) k += (race_building_at(i, -1) != 0) + (race_building_at(i, 1) != 0);
    if (k > most) most = k, best = p;
  }
  float progress = 4.0f * (float)best;
  race_track_point(progress, 0.0f, &s_view.x, &s_view.z, nullptr);
  s_view.progress = progress;
  s_view.point = best;
  race_origin_x = 60.0f - s_view.x;
  race_origin_z = 60.0f - s_view.z;
  float tx, tz;
  race_track_point(progress + 12.0f, 0.0f, &tx, &tz, nullptr);
  cam_forward = vec3_normalize(vec3_make(tx - s_view.x, -0.3f, tz - s_view.z));
  game_time = 50.0f;
}

void frame() {
  mdl_begin_frame();
  race_scene_draw(&s_view);
  for (int32_t k = 0; k < 4; k++) {
    float x, z, heading;
    race_track_point(s_view.progress + 6.0f * (float)(k / 2), (k & 1) ? 2.6f : -2.6f, &x, &z, &heading);
    race_model_driver = ~k;
    race_vehicle_model(x, 0.3f, z, heading, 0.0f, 0.0f, k, k % 3, 0.2f, 0.8f, 10.0f, 20.0f, 0, 0, 0, 0.0f);
  }
}

void RaceSceneWarm(benchmark::State& state) {
  bench_course();
  race_scenery_count = -1;
  frame();  // warms the cache
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(mdl_instances);
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["cached"] = (double)race_scenery_count;
}
BENCHMARK(RaceSceneWarm)->Unit(benchmark::kMillisecond);

void RaceSceneCacheRebuild(benchmark::State& state) {
  bench_course();
  for (auto _ : state) {
    race_scenery_count = -1;
    frame();
    benchmark::DoNotOptimize(mdl_instances);
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["cached"] = (double)race_scenery_count;
}
BENCHMARK(RaceSceneCacheRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
