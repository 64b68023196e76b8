// A whole race frame on the CPU side: the race started on the traced course of world 1, its four
// boats mid-course abreast on the stretch with the most bank buildings ahead (a town), and one
// drawn frame (the race camera, the scene builder with the race's scene and effects, the drape
// of every instance onto the water, the culling and every pass), OpenGL answered by empty
// functions.
//   RaceFrameFull: the frame with the far scenery copied from the warm cache.
//   RaceFrameCacheRebuild: the same frame when the cache must be built again (the player moved).
// The counters say what the frame holds, so that a figure can be checked to come from a full one.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "empty_gl.h"
#include "factory/modes.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "world/gen.h"

namespace {

// The point with the most bank buildings in the 70 points ahead.
int32_t busiest_town_point() {
  int32_t best = 10, most = -1;
  for (int32_t p = 10; p < race_seg_count - 80; p += 5) {
    int32_t k = 0;
    for (int32_t i = p; i < p + 70; i++) k += (race_building_at(i, -1) != 0) + (race_building_at(i, 1) != 0);
    if (k > most) most = k, best = p;
  }
  return best;
}

void race_in_town() {
  bench_empty_gl();
  screen_w = 1920;
  screen_h = 1080;
  ui_scale = 1.0f;
  cfg_graphics_high = 1;
  for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
  online_mode = 0;
  world_seed = 1;
  wgen_clear_caches();
  race_start_cells_reset();
  race_track_seed = 0;
  race_keep_seed = 0;
  game_state = WORLD;
  race_start(12, -13);
  // Mid-race: the four boats abreast at speed on the town stretch.
  float progress = 4.0f * (float)busiest_town_point();
  for (int32_t k = 0; k < race_racer_count; k++) {
    Racer* r = &race_racers[k];
    race_track_point(progress + 3.0f * (float)(k & 1), -4.5f + 3.0f * (float)k, &r->x, &r->z, &r->heading);
    r->progress = progress;
    r->point = r->prev_point = math_trunc_int(progress / 4.0f);
    r->speed = 18.0f;
    r->vx = r->speed * math_sin(r->heading);
    r->vz = r->speed * math_cos(r->heading);
    r->throttle = 1.0f;
  }
  race_state = RACE_RUNNING;
  race_clock = 40.0f;
  race_update_origin();
  game_time = 100.0f;
}

}  // namespace

static void RaceFrameFull(benchmark::State& state) {
  race_in_town();
  for (int32_t i = 0; i < 3; i++) gfx_frame();  // the cache warms, the camera settles
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    gfx_frame();
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["cached"] = (double)race_scenery_count;
  state.counters["capacity"] = (double)MDL_MAX_INSTANCES;
  race_leave();
  game_state = MENU;
}
BENCHMARK(RaceFrameFull)->Unit(benchmark::kMillisecond);

static void RaceFrameCacheRebuild(benchmark::State& state) {
  race_in_town();
  for (int32_t i = 0; i < 3; i++) gfx_frame();
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    race_scenery_count = -1;
    gfx_frame();
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["cached"] = (double)race_scenery_count;
  race_leave();
  game_state = MENU;
}
BENCHMARK(RaceFrameCacheRebuild)->Unit(benchmark::kMillisecond);
