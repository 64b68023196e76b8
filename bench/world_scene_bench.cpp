// The CPU side of a WORLD frame's scene: the scene builder with the world scene at the busiest
// place of a sweep of 1000 airship cells (every cell around it revealed, the game's WORLD camera
// on the airship, high graphics), with the instance count it reaches against the stream's 18000.
#include <benchmark/benchmark.h>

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

namespace {

struct Busiest {
  int32_t x, y, instances;
};

void world_at(int32_t x, int32_t y) {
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

// The sweep: 40 x 25 airship cells 9 apart around the origin of seed 1; the place whose scene
// reaches the most instances.
Busiest busiest_place() {
  static Busiest found = {0, 0, -1};
  if (found.instances >= 0) return found;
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
  for (int32_t j = 0; j < 25; j++) {
    for (int32_t i = 0; i < 40; i++) {
      int32_t x = (i - 20) * 9, y = (j - 12) * 9;
      world_at(x, y);
      scene_build();
      if (mdl_instance_count > found.instances) found = Busiest{x, y, mdl_instance_count};
    }
  }
  return found;
}

}  // namespace

static void BM_WorldSceneBusiestPlace(benchmark::State& state) {
  Busiest b = busiest_place();
  world_at(b.x, b.y);
  scene_build();  // the chunks around are built before the timing starts
  for (auto _ : state) {
    game_time += 0.016f;
    scene_build();
    benchmark::DoNotOptimize(mdl_instance_count);
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["capacity"] = (double)MDL_MAX_INSTANCES;
  state.counters["cell_x"] = (double)b.x;
  state.counters["cell_y"] = (double)b.y;
}
BENCHMARK(BM_WorldSceneBusiestPlace)->Unit(benchmark::kMillisecond);
