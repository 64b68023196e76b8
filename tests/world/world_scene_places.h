// What the WORLD scene's tests share: an offline world of a fixed seed, places in it worth
// looking at (a town with a bridge, a river mouth at a lake, a fight site, a building), the
// airship put down near a place with the camera on it, and the sky of a time of day.
#pragma once
#include <cstdint>

#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/rng.h"
#include "net/net.h"
#include "render/camera.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/world.h"

struct WorldPlace {
  int32_t x, y;
  bool found;
};

// The offline world of seed 1 in WORLD, nothing explored, the camera at its start values.
inline void world_scene_test_world() {
  game_state = WORLD;
  online_mode = 0;
  world_seed = 1;
  battle_bio = 0;
  cfg_graphics_high = 1;
  film_running = 0;
  game_time = 100.0f;
  wgen_clear_caches();
  world_clear_site_caches();
  world_explore_clear();
  ship_offset_x = ship_offset_y = 0.0f;
  cam_yaw = cam_yaw_target = 0.6f;
  cam_world_pitch = 0.9f;
  cam_dist = cam_dist_target = 15.0f;
}

// Reveals every cell within squared distance r2 of (x, y).
inline void world_scene_test_explore(int32_t x, int32_t y, int32_t r2) {
  for (int32_t dy = -24; dy <= 24; dy++) {
    for (int32_t dx = -24; dx <= 24; dx++) {
      if (dx * dx + dy * dy <= r2) world_explore_mark(x + dx, y + dy);
    }
  }
}

// The airship at (ship_x, ship_y), the camera turned to (x, y), the cells around that within
// squared distance r2 revealed.
inline void world_scene_test_place(int32_t ship_x, int32_t ship_y, int32_t x, int32_t y, int32_t r2) {
  ship_cell_x = ship_x;
  ship_cell_y = ship_y;
  cam_focus_x = cam_focus_eased_x = 11.0f + 1.5f * (float)(x - ship_x);
  cam_focus_z = cam_focus_eased_z = 11.0f + 1.5f * (float)(y - ship_y);
  world_scene_test_explore(x, y, r2);
  world_explore_mark(ship_x, ship_y);
}

// The first cell of the square [x0, x0 + side) x [y0, y0 + side), row by row, for which the
// test holds.
template <typename Test>
WorldPlace world_scene_test_find(int32_t x0, int32_t y0, int32_t side, Test test) {
  for (int32_t y = y0; y < y0 + side; y++) {
    for (int32_t x = x0; x < x0 + side; x++) {
      if (test(x, y)) return WorldPlace{x, y, true};
    }
  }
  return WorldPlace{0, 0, false};
}

// How many cells of the square of radius r around (x, y) pass the test.
template <typename Test>
int32_t world_scene_test_count(int32_t x, int32_t y, int32_t r, Test test) {
  int32_t n = 0;
  for (int32_t j = -r; j <= r; j++) {
    for (int32_t i = -r; i <= r; i++) n += test(x + i, y + j) ? 1 : 0;
  }
  return n;
}

// The sky of day phase p (0 midnight, 0.5 noon) under the weather weights w (clear, cloudy,
// overcast, rain), as the day cycle lights the world: the sun, fog and ambient colours between
// the night, dusk and day rows, the light from the sun or the moon.
inline void world_scene_test_sky(float phase, const float w[4]) {
  static const float k_sun[3][3] = {{0.5f, 0.62f, 1.0f}, {3.0f, 1.55f, 0.75f}, {3.6f, 3.1f, 2.5f}};
  static const float k_fog[3][3] = {{0.42f, 0.5f, 0.8f}, {1.25f, 1.0f, 0.95f}, {1.7f, 1.75f, 1.85f}};
  static const float k_amb[3][3] = {{0.022f, 0.032f, 0.065f}, {0.13f, 0.085f, 0.075f}, {0.085f, 0.115f, 0.15f}};
  static const float k_add[3][3] = {{0.11f, 0.12f, 0.13f}, {0.06f, 0.07f, 0.085f}, {0.2f, 0.21f, 0.22f}};
  float A = 2.0f * 3.1416f * phase;
  float h = math_fmin(1.0f, 0.45f - math_cos(A));
  float s0 = math_smoothstep(0.0f, 0.35f, h), s1 = math_smoothstep(-0.3f, 0.0f, h);
  float m = math_smoothstep(-0.3f, 0.2f, h) * 0.7f + 0.3f;
  for (int32_t c = 0; c < 3; c++) {
    auto mix = [&](const float t[3][3]) { return math_lerp(math_lerp(t[0][c], t[1][c], s1), t[2][c], s0); };
    world_sky_sun[c] = mix(k_sun) * (1.0f - 0.55f * w[1] - 0.7f * w[2] - 0.5f * w[3]);
    world_sky_fog[c] = mix(k_fog) * (1.0f - 0.15f * w[1] - 0.3f * w[2]);
    world_sky_ambient[c] = mix(k_amb) * w[0];
    for (int32_t i = 1; i <= 3; i++) world_sky_ambient[c] += m * k_add[i - 1][c] * w[i];
  }
  world_sky_night = 1.0f - s1;
  world_sky_rain = w[3];
  float C = A + 1.2f;
  Vec3 d = vec3_normalize(vec3_make(0.7f * math_cos(C), 0.45f * math_fmax(0.0f, h) + 0.32f, 0.7f * math_sin(C)));
  Vec3 n = vec3_normalize(vec3_make(-0.5f, 0.7f, 0.4f));
  world_sky_light_dir = vec3_normalize(vec3_make(math_lerp(n.x, d.x, s1), math_lerp(n.y, d.y, s1), math_lerp(n.z, d.z, s1)));
}
