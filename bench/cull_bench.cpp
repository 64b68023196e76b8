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
#include "render/model_kit.h"

namespace {

const float kGrey[3] = {0.4f, 0.42f, 0.45f};
const float kLeaf[3] = {0.2f, 0.4f, 0.15f};
const float kRed[3] = {0.7f, 0.2f, 0.15f};

// A busy battle: the ground slab, 12000 boxes of the map (a few large walls among them),
// 2000 leaves, 3000 boxes of units and 1000 blended particles.
void fill_stream() {
  mdl_begin_frame();
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, kGrey, 1);
  for (int32_t i = 0; i < 12000; i++) {
    mdl_place((float)(i % 26) + 0.5f, 0.0f, (float)(i / 26 % 26) + 0.5f, 0.01f * (float)i);
    float big = (i % 97 == 0) ? 4.0f : 1.0f;
    mdl_box_at(0.0f, 0.3f * big, 0.0f, 0.3f * big, 0.3f * big, 0.2f, 0.05f, kGrey, 2 + i % 3);
  }
  mdl_mark_foliage = mdl_instance_count;
  for (int32_t i = 0; i < 2000; i++) {
    mdl_place((float)(i % 26) + 0.5f, 1.5f, (float)(i / 26 % 26) + 0.5f, 0.3f * (float)i);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.2f, 0.0f, kLeaf, 23);
  }
  mdl_mark_units = mdl_instance_count;
  for (int32_t i = 0; i < 3000; i++) {
    if (i == 2000) mdl_mark_enemies = mdl_instance_count;
    mdl_place((float)(i % 20) + 3.5f, 0.0f, (float)(i / 150) + 3.5f, 0.0f);
    mdl_box_at(0.0f, 0.9f, 0.0f, 0.2f, 0.3f, 0.12f, 0.06f, kRed, 4);
  }
  mdl_mark_enemies_end = mdl_mark_overlay = mdl_instance_count;
  mdl_mark_depth_blend = mdl_instance_count;
  for (int32_t i = 0; i < 1000; i++) {
    mdl_glow_box_at((float)(i % 26), 1.0f, (float)(i % 23), 0.05f, 0.05f, 0.05f, 1.0f, 1.0f, 1.0f, 2.0f);
  }
}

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
  fill_stream();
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
}
BENCHMARK(BM_CullSortOfAFullFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
