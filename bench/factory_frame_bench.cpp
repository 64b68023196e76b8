// The factory frame where the level is busiest: of six generated levels, the place (a room
// centre or a trap) whose level scene holds the most instances, seen from the player's eye.
//   FactoryFrameLevel: the CPU side of one drawn frame (the camera, the lights the player sees,
//     the scene builder, the culling and every pass), OpenGL answered by empty functions.
// The counters say what the frame holds, so that a figure can be checked to come from a full one.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "empty_gl.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "factory/scene.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/scene.h"
#include "ui/backend.h"
#include "ui/ui.h"

namespace {

struct FacBenchPlace {
  uint32_t seed;
  float x, z;
  int32_t instances;
};

int32_t level_instances(float x, float z) {
  fac_player_x = x;
  fac_player_z = z;
  mdl_begin_frame();
  fac_level_draw_scene();
  return mdl_instance_count;
}

FacBenchPlace busiest_factory_place() {
  FacBenchPlace best = {1, 0.0f, 0.0f, -1};
  for (uint32_t seed = 1; seed <= 6; seed++) {
    fac_generate_level(seed);
    for (int32_t i = 0; i < fac_room_count; i++) {
      int32_t n = level_instances(fac_room_x(i), fac_room_z(i));
      if (n > best.instances) best = FacBenchPlace{seed, fac_room_x(i), fac_room_z(i), n};
    }
    for (int32_t i = 0; i < fac_trap_count; i++) {
      int32_t n = level_instances(fac_traps[i].x, fac_traps[i].z);
      if (n > best.instances) best = FacBenchPlace{seed, fac_traps[i].x, fac_traps[i].z, n};
    }
  }
  return best;
}

// A 2D backend that draws nothing.
void no_rect(float, float, float, float, float, float, float, float) {}
void no_begin() {}
void no_colour(float, float, float, float) {}
void no_glyph(float, float, float, float, float, float, float) {}
void no_end() {}
uint32_t no_atlas(const uint8_t*) { return 7; }
void no_polygon(const float*, int32_t, int32_t, float, float, float, float) {}
void no_shaded(const float*, const float*, int32_t) {}
const UiBackend k_nothing = {no_rect, no_begin, no_colour, no_glyph, no_end, no_atlas, no_polygon, no_shaded};

void busy_factory() {
  bench_empty_gl();
  ui_backend = &k_nothing;
  ui_scale = 1.0f;
  screen_w = 1920;
  screen_h = 1080;
  cfg_graphics_high = 1;
  static FacBenchPlace place = busiest_factory_place();
  game_state = WORLD;
  fac_start_level(place.seed, 4);
  fac_variant = 2;
  fac_player_x = place.x;
  fac_player_z = place.z;
  fac_player_yaw = 0.6f;
  game_time = 100.0f;
}

}  // namespace

static void BM_FactoryFrameLevel(benchmark::State& state) {
  busy_factory();
  for (int32_t i = 0; i < 3; i++) gfx_frame();
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    fac_pick_lights();
    gfx_frame();
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["capacity"] = (double)MDL_MAX_INSTANCES;
  state.counters["lights"] = (double)fac_light_count;
  fac_mode_end(FAC_MODE_FACTORY);
}
BENCHMARK(BM_FactoryFrameLevel)->Unit(benchmark::kMillisecond);
