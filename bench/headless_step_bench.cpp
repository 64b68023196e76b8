// The battle's own step without a window: whole seeded battles of the offline campaign at level 6
// played headless (the machines' turn on their side, auto-play on the squad's), timed per update
// step. The counters carry what the battles came to (wins, frames and a hash over every battle's
// end), so that a faster step can be checked to end every battle the same; "step" is the
// processor time of one update step. Run it on its own (--benchmark_filter=HeadlessStep): the
// battles start from the globals the process holds, which other benchmarks leave changed.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/headless_battle.h"

namespace {

const int32_t kBattles = 8;

uint32_t battle_seed(int32_t i) { return 0x9E3779B1u * (uint32_t)(i + 1) | 1u; }

}  // namespace

static void BM_HeadlessStepLevel6(benchmark::State& state) {
  int64_t frames = 0, won = 0;
  uint64_t outcome = 0;
  for (auto _ : state) {
    frames = won = 0;
    outcome = 1469598103934665603ull;
    for (int32_t i = 0; i < kBattles; i++) {
      HeadlessBattle b = headless_battle_run(battle_seed(i), 6, 0, 60);
      frames += b.frames;
      won += b.result > 0;
      outcome = (outcome ^ b.hash) * 1099511628211ull;
    }
  }
  state.counters["step"] =
      benchmark::Counter((double)frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["frames"] = (double)frames;
  state.counters["won"] = (double)won;
  state.counters["outcome_lo32"] = (double)(uint32_t)outcome;
}
BENCHMARK(BM_HeadlessStepLevel6)->Unit(benchmark::kMillisecond);
