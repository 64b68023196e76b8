// What the WORLD scene's tests share: an offline world of a fixed seed, places in it worth
// looking at (a town with a bridge, a river mouth at a lake, a fight site, a building), the
// airship put down near a place with the camera on it, and the sky of a time of day.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "app/clock.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/rng.h"
#include "net/net.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/sky.h"
#include "world/world.h"
#include "world_scene_emitted.h"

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
// rain, fog), lit by the world's own day cycle: the shared clock is set to that phase (it moves a
// 2400th of the day a second from there) and the weights are set where the weather eases them from.
inline void world_scene_test_sky(float phase, const float w[4]) {
  uint32_t target = 2400u * 1000u + (uint32_t)(phase * 2400.0f);
  app_clock_offset = (int64_t)target - (int64_t)(uint32_t)app_time_now() + 335098112;
  for (int32_t i = 0; i < 4; i++) world_weather_weights[i] = w[i];
  world_sky_update(0.0f);
}
