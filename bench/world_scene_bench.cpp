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
#include "busiest_world.h"

static void BM_WorldSceneBusiestPlace(benchmark::State& state) {
  BenchWorldPlace b = bench_busiest_world_place();
  bench_world_view();
  bench_world_at(b.x, b.y);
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
