// The factory frame where the level is busiest: of six generated levels, the place (a room
// centre or a trap) whose level scene holds the most instances, seen from the player's eye.
//   FactoryFrameLevel: the CPU side of one drawn frame (the camera, the lights the player sees,
//     the scene builder, the culling and every pass), OpenGL answered by empty functions.
//   FactoryFrameFull: the same frame in the fight's busiest picture: of the rooms large enough
//     for it in six levels, the one whose level scene holds the most, seen from its near end, with
//     20 machines of the waves (dented, five aiming at the player), the boss with its plates (half
//     of them shot away), the 160 impact marks, particles, tracers, light flashes and pickups.
// The counters say what the frame holds, so that a figure can be checked to come from a full one.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "empty_gl.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "factory/scene.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/fx.h"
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

struct FacBenchRoom {
  uint32_t seed;
  int32_t room;
  int32_t instances;
};

// Rooms of at least 7 x 7 cells hold 20 machines and the boss with room to spare.
FacBenchRoom busiest_large_room() {
  FacBenchRoom best = {1, 0, -1};
  for (uint32_t seed = 1; seed <= 6; seed++) {
    fac_generate_level(seed);
    for (int32_t i = 0; i < fac_room_count; i++) {
      if (fac_rooms[i].hx < 3 || fac_rooms[i].hz < 3) continue;
      int32_t n = level_instances(fac_room_x(i), fac_room_z(i));
      if (n > best.instances) best = FacBenchRoom{seed, i, n};
    }
  }
  return best;
}

// The fight in the busiest large room: returns the number of machines placed.
int32_t full_factory_room() {
  bench_empty_gl();
  ui_backend = &k_nothing;
  ui_scale = 1.0f;
  screen_w = 1920;
  screen_h = 1080;
  cfg_graphics_high = 1;
  static FacBenchRoom place = busiest_large_room();
  game_state = WORLD;
  fac_start_level(place.seed, 4);
  fac_variant = 2;
  game_time = 100.0f;
  const FacRoom* r = &fac_rooms[place.room];
  // The player at the room's near end looking in (+z), the boss at its far end.
  fac_player_x = fac_cell_to_world(r->cx);
  fac_player_z = fac_cell_to_world(r->cz - r->hz + 1);
  fac_player_yaw = 0.0f;
  fac_player_pitch = 0.0f;
  float far_z = fac_cell_to_world(r->cz + r->hz - 1);
  fac_boss_slot = fac_spawn_enemy(FAC_BOSS_KIND, fac_player_x, far_z, 0);
  for (int32_t p = 0; p < FAC_BOSS_PLATES; p++) fac_boss_armour[p] = p % 2 ? 0.0f : 150.0f;
  int32_t machines = 0;
  for (int32_t z = r->cz - r->hz + 3; z <= r->cz + r->hz - 2 && machines < 20; z += 2)
    for (int32_t x = r->cx - r->hx + 1; x <= r->cx + r->hx - 1 && machines < 20; x += 2) {
      float wx = fac_cell_to_world(x), wz = fac_cell_to_world(z);
      if (!fac_is_free(wx, wz, 0.0f, 0.7f)) continue;
      float dx = wx - fac_player_x, dz = wz - far_z;
      if (dx * dx + dz * dz < 9.0f) continue;  // clear of the boss
      if (fac_spawn_enemy(FAC_WAVE_KINDS[machines % 6][machines % 4], wx, wz, 1 + machines % 6) >= 0) machines++;
    }
  fac_gather_targets();
  for (int32_t i = 0; i < battle_unit_count; i++) {
    FacEnemyAi* ai = &fac_enemy_ai[i];
    ai->hit_count = 4;
    for (int32_t j = 0; j < 4; j++) {
      ai->hit_angle[j] = 1.5f * (float)j;
      ai->hit_height[j] = 0.4f + 0.2f * (float)j;
      ai->hit_time[j] = game_time - 1.0f;
    }
    if (i % 4 == 1) {
      ai->aim = 0.6f;
      ai->target = 0;
    }
  }
  // The fight's marks on the floor and the walls ahead, its bursts, shots, flashes and drops.
  for (int32_t i = 0; i < FAC_MARKS; i++) {
    float x = fac_player_x + (float)(i % 16 - 8) * 0.8f, z = fac_player_z + 2.0f + (float)(i / 16) * 1.2f;
    fac_add_mark(x, i % 3 ? 0.0f : 1.2f, z, i % 5, vec3_make(0.0f, i % 3 ? 1.0f : 0.0f, i % 3 ? 0.0f : -1.0f));
  }
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    fac_particle_burst(i % 2, u->pos_x, 0.8f, u->pos_z);
    Vec3 from = vec3_make(fac_player_x, 1.5f, fac_player_z);
    Vec3 to = vec3_make(u->pos_x, 0.8f, u->pos_z);
    fx_tracer_add(from, &to, 0, 1.0f, 0.75f, 0.35f, 0.2f);
  }
  for (int32_t i = 0; i < 6; i++) {
    Vec3 at = vec3_make(fac_player_x + 2.0f * (float)(i - 3), 1.2f, fac_player_z + 4.0f + 2.0f * (float)i);
    fx_light_add(&at, 0.3f, 1.0f, 0.55f, 0.2f, 6.0f, 7.0f);
  }
  for (int32_t i = 0; i < 6; i++)
    fac_add_pickup(fac_player_x + 1.5f * (float)(i - 3), fac_player_z + 3.0f, i % 2 ? FAC_PICKUP_AMMO : FAC_PICKUP_HEALTH, 0);
  return machines;
}

}  // namespace

static void BM_FactoryFrameFull(benchmark::State& state) {
  int32_t machines = full_factory_room();
  for (int32_t i = 0; i < 3; i++) gfx_frame();
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    fac_pick_lights();
    gfx_frame();
    benchmark::ClobberMemory();
  }
  state.counters["machines"] = (double)machines;
  state.counters["boss"] = fac_boss_slot >= 0 ? 1.0 : 0.0;
  state.counters["particles"] = (double)fx_particle_count;
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["capacity"] = (double)MDL_MAX_INSTANCES;
  fac_mode_end(FAC_MODE_FACTORY);
}
BENCHMARK(BM_FactoryFrameFull)->Unit(benchmark::kMillisecond);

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
