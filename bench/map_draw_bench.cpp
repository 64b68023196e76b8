// The battle map drawn: building the structure analysis and cache after a map change, and the
// per-frame emission of every cell with the cached structures, for the busiest map kind (the
// one whose walls, props and letter props make the most boxes).
#include <benchmark/benchmark.h>

#include "busiest_map.h"

static void BM_MapStructureRebuild(benchmark::State& state) {
  bench_busiest_map(true);
  for (auto _ : state) {
    mapgen_map_serial++;  // a new map: analysis and cache start over
    mdl_begin_frame();
    scene_structures_draw();
    benchmark::DoNotOptimize(mdl_instance_count);
  }
  state.counters["boxes"] = (double)scene_struct_cache.count;
  state.counters["kind"] = (double)battle_bio;
  state.counters["site"] = (double)battle_site_kind;
}
BENCHMARK(BM_MapStructureRebuild)->Unit(benchmark::kMicrosecond);

static void BM_MapFrameEmission(benchmark::State& state) {
  bench_busiest_map(false);
  int32_t n = bench_emit_map();
  for (auto _ : state) {
    n = bench_emit_map();
    benchmark::DoNotOptimize(n);
  }
  state.counters["instances"] = (double)n;
  state.counters["kind"] = (double)battle_bio;
  state.counters["site"] = (double)battle_site_kind;
}
BENCHMARK(BM_MapFrameEmission)->Unit(benchmark::kMicrosecond);
