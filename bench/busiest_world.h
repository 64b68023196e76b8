// The busiest place of the offline world of seed 1 for the WORLD scene: a sweep of 1000 airship
// cells (40 x 25, 9 apart around the origin), every cell around each revealed, the game's WORLD
// camera on the airship, high graphics; the place whose scene reaches the most instances.
#pragma once
#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/rng.h"
#include "net/net.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/scene.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/world.h"

struct BenchWorldPlace {
  int32_t x, y, instances;
};

// The airship on (x, y) with the cells within 24 of it revealed and the camera on it.
inline void bench_world_at(int32_t x, int32_t y) {
  ship_cell_x = x;
  ship_cell_y = y;
  ship_offset_x = ship_offset_y = 0.0f;
  for (int32_t dy = -24; dy <= 24; dy++) {
    for (int32_t dx = -24; dx <= 24; dx++) {
      if (dx * dx + dy * dy <= 576) world_explore_mark(x + dx, y + dy);
    }
  }
  cam_focus_x = cam_focus_eased_x = cam_focus_z = cam_focus_eased_z = 11.0f;
  cam_update();
}

// The offline WORLD view's settings the sweep is made with.
inline void bench_world_view() {
  screen_w = 1920;
  screen_h = 1080;
  game_state = WORLD;
  online_mode = 0;
  world_seed = 1;
  battle_bio = 0;
  cfg_graphics_high = 1;
  game_time = 100.0f;
  cam_yaw = cam_yaw_target = 0.6f;
  cam_world_pitch = 0.9f;
  cam_dist = cam_dist_target = 15.0f;
}

// Found once per process.
inline BenchWorldPlace bench_busiest_world_place() {
  static BenchWorldPlace found = {0, 0, -1};
  if (found.instances >= 0) return found;
  bench_world_view();
  for (int32_t j = 0; j < 25; j++) {
    for (int32_t i = 0; i < 40; i++) {
      int32_t x = (i - 20) * 9, y = (j - 12) * 9;
      bench_world_at(x, y);
      scene_build();
      if (mdl_instance_count > found.instances) found = BenchWorldPlace{x, y, mdl_instance_count};
    }
  }
  return found;
}
