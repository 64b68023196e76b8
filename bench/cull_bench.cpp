// The sort and cull of a full frame of 18000 instances (every switch on, with and without the
// occlusion buffer), reported as a ratio to one plain pass over the stream (a copy of every
// instance), so that the figure means the same on any machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "render/camera.h"
#include "render/cull.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "busy_battle_stream.h"
#include "cull_hash.h"
#include "render/model_kit.h"

namespace {

Instance g_scratch[MDL_MAX_INSTANCES];

// Seconds of one plain pass over the stream: every instance copied once.
double one_pass_seconds() {
  const int32_t runs = 200;
  auto t0 = std::chrono::steady_clock::now();
  for (int32_t r = 0; r < runs; r++) {
    Instance* out = g_scratch;
    benchmark::DoNotOptimize(out);
    for (int32_t i = 0; i < mdl_instance_count; i++) out[i] = mdl_instances[i];
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / runs;
}

}  // namespace

static void BM_CullSortOfAFullFrame(benchmark::State& state) {
  screen_w = 1920;
  screen_h = 1080;
  game_state = PLAY;
  for (int32_t& s : gfx_switches) s = 1;
  gfx_switches[4] = (int32_t)state.range(0);  // the occlusion buffer on or off
  bench_fill_busy_battle(true, false);
  cam_jitter_index = 0;  // the same sub-pixel offset on every run, so the decided hash repeats
  cam_update();
  double pass = one_pass_seconds();
  double total = 0.0;
  int64_t n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const Instance* out = cull_prepare(gfx_sun_direction());
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    n++;
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["ratio_to_one_pass"] = n > 0 && pass > 0.0 ? (total / (double)n) / pass : 0.0;
  state.counters["occluders_drawn"] = (double)cull_occ_valid;
  state.counters["decided_hash"] = (double)bench_cull_hash();
}
BENCHMARK(BM_CullSortOfAFullFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
