// Filling the instance stream: 18000 boxes emitted through the model kit the way models emit
// them (placed, turned, boxes at offsets), beside a plain memcpy of the same 1.7 MB. The
// counter "kit_over_memcpy" is how many times slower the kit is than the copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "render/model_kit.h"

namespace {

const float kColour[3] = {0.4f, 0.42f, 0.45f};

void fill_through_kit() {
  mdl_begin_frame();
  for (int32_t i = 0; i < MDL_MAX_INSTANCES / 4; i++) {
    mdl_place((float)(i % 26), 0.0f, (float)(i / 26 % 26), 0.01f * (float)i);
    mdl_push();
    mdl_rotate_x(0.1f);
    mdl_box_at(0.0f, 0.5f, 0.0f, 0.3f, 0.5f, 0.2f, 0.05f, kColour, 3);
    mdl_box_at(0.2f, 0.9f, 0.0f, 0.1f, 0.1f, 0.1f, 0.02f, kColour, 4);
    mdl_pop();
    mdl_box_at(0.0f, 0.05f, 0.0f, 0.4f, 0.05f, 0.4f, 0.0f, kColour, 12);
    mdl_glow_box_at(0.0f, 1.2f, 0.0f, 0.05f, 0.05f, 0.05f, 1.0f, 0.8f, 0.5f, 2.0f);
  }
}

double seconds_of(void (*fn)(), int reps) {
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < reps; r++) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<Instance> g_source(MDL_MAX_INSTANCES);
std::vector<Instance> g_target(MDL_MAX_INSTANCES);

void plain_copy() {
  std::memcpy(g_target.data(), g_source.data(), sizeof(Instance) * MDL_MAX_INSTANCES);
  benchmark::ClobberMemory();
}

}  // namespace

static void BM_StreamThroughKit(benchmark::State& state) {
  for (auto _ : state) {
    fill_through_kit();
    benchmark::DoNotOptimize(mdl_instances);
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sizeof(Instance) * MDL_MAX_INSTANCES);
  // The ratio against a plain copy of the same bytes, measured side by side.
  double kit = seconds_of(fill_through_kit, 50);
  double copy = seconds_of(plain_copy, 50);
  state.counters["kit_over_memcpy"] = copy > 0.0 ? kit / copy : 0.0;
}
BENCHMARK(BM_StreamThroughKit)->Unit(benchmark::kMicrosecond);

static void BM_StreamMemcpy(benchmark::State& state) {
  for (auto _ : state) plain_copy();
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)sizeof(Instance) * MDL_MAX_INSTANCES);
}
BENCHMARK(BM_StreamMemcpy)->Unit(benchmark::kMicrosecond);
