// World generation: a chunk built whole (its tile and region ready), a region's rivers (with a
// cold and a warm coarse-cell cache), and the scheduler's slices while the airship flies straight
// for 1000 cells. The slice's budget is 1500 microseconds a frame; the worst frame is reported.
#include <benchmark/benchmark.h>

#include <ctime>

#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"

// A chunk built whole: the 16 chunks of a 4 x 4 area inside one region, with every tile and
// region they read already built (as the scheduler has them ready); the chunk cache alone is
// emptied before each build.
static void BM_WorldChunkBuild(benchmark::State& state) {
  world_seed = 1;
  wgen_clear_caches();
  for (int32_t cy = 0; cy < 4; cy++) {
    for (int32_t cx = 0; cx < 4; cx++) wgen_chunk_get(cx, cy);
  }
  int32_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    wgen_clear_chunks();
    int32_t cx = k % 4, cy = k / 4 % 4;
    k++;
    state.ResumeTiming();
    benchmark::DoNotOptimize(wgen_chunk_get(cx, cy));
  }
}
BENCHMARK(BM_WorldChunkBuild)->Unit(benchmark::kMicrosecond);

// A region's rivers built whole. Cold: the coarse cells are computed as the build meets them.
// Warm: the same region again with its coarse cells cached.
static void BM_WorldRegionRivers(benchmark::State& state) {
  bool warm = state.range(0) != 0;
  world_seed = 1;
  wgen_clear_caches();
  int32_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    int32_t rx = warm ? 0 : 10 + k++, ry = 0;
    if (!warm) wgen_clear_coarse();
    state.ResumeTiming();
    wgen_region_begin(wgen_region_slot(), rx, ry);
    benchmark::DoNotOptimize(wgen_region_step(0));
  }
}
BENCHMARK(BM_WorldRegionRivers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The thread's processor time in nanoseconds: on a busy machine the wall clock also counts the
// time other processes held the core, so the flight is measured both ways.
static int64_t thread_cpu_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// The airship flies east from the origin one cell every 20 frames (faster than any airship
// travels) for 1000 cells, with the scheduler's slice in every frame. The counters give the
// worst and the mean frame in microseconds and how many frames overran the budget. Argument 0
// measures the slice by the performance counter as the game does, 1 by the thread's processor
// time (the scheduler's clock then is that time too).
static void BM_WorldScheduleFlight(benchmark::State& state) {
  if (state.range(0)) wgen_test_set_clock(thread_cpu_ns, 1000000000);
  for (auto _ : state) {
    world_seed = 1;
    wgen_clear_caches();
    // The airship enters the world: the scheduler fills the view around the start first.
    while (wgen_schedule(0, 0, WGEN_SCHEDULE_BUDGET_US)) {
    }
    double freq = (double)wgen_clock_frequency(), worst = 0.0, total = 0.0;
    int32_t frames = 0, over = 0;
    for (int32_t cell = 0; cell < 1000; cell++) {
      for (int32_t f = 0; f < 20; f++) {
        int64_t t0 = wgen_clock();
        wgen_schedule(cell, 0, WGEN_SCHEDULE_BUDGET_US);
        double us = (double)(wgen_clock() - t0) * 1e6 / freq;
        worst = us > worst ? us : worst;
        total += us;
        over += us > (double)WGEN_SCHEDULE_BUDGET_US;
        frames++;
      }
    }
    state.counters["worst_us"] = worst;
    state.counters["mean_us"] = total / frames;
    state.counters["frames_over"] = over;
  }
  wgen_test_set_clock(nullptr, 0);
}
BENCHMARK(BM_WorldScheduleFlight)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
