// The race's frame step without a window: the player (driven by the AI driver code) and three
// drivers on a seeded course of world 1, with their wakes, pickups, shots, traps, sentries and
// effects; "step" is the processor time of one race_update of 1/60 s (the target is 0.3 ms).
// A finished race starts again on the same course, so every iteration times racing frames.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/game_state.h"
#include "core/rng.h"
#include "data/rules.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "world/gen.h"

namespace {

void start_race() {
  race_track_seed = 0x2F6B1E3 | 1;
  race_keep_seed = 1;
  race_start(12, -13);  // the long river's start cell of world 1
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
}

}  // namespace

static void BM_RaceStep(benchmark::State& state) {
  online_mode = 0;
  world_seed = 1;
  wgen_clear_caches();
  race_start_cells_reset();
  rng_state = 12345u;
  game_state = WORLD;
  race_player_autopilot = 1;
  start_race();
  int64_t frames = 0, races = 0;
  for (auto _ : state) {
    race_update(1.0f / 60.0f);
    frames++;
    if (race_state == RACE_FINISHED) {
      state.PauseTiming();
      races++;
      start_race();
      state.ResumeTiming();
    }
  }
  state.counters["step"] =
      benchmark::Counter((double)frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["races"] = (double)races;
  race_leave();
  race_player_autopilot = 0;
}
BENCHMARK(BM_RaceStep)->Unit(benchmark::kMicrosecond);
