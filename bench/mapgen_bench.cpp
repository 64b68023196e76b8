// Battle map generation per map kind: the layout pass may run up to 200 times, each with a full
// reach map, so a whole map must stay well within a set-up's time.
#include <benchmark/benchmark.h>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "core/rng.h"
#include "data/rules.h"

// The forest, relief and platform numbers the offline game ships with.
static void mapgen_bench_rules() {
  static const int values[][2] = {
      {1097, 60}, {1104, 3},  {1105, 2},  {1106, 3},  {1107, 3},   {1108, 55}, {1109, 8},  {1110, 30},
      {1111, 3},  {1112, 2},  {1113, 3},  {1114, 2},  {1115, 3},   {1116, 3},  {1130, 6},  {1190, 1},
      {1191, 120}, {1192, 35}, {1193, 30}, {1194, 50}, {1195, 2},  {1196, 2},  {1197, 200}, {1199, 80},
      {1200, 25}, {1201, 2},
  };
  for (const auto& v : values) data_rules[v[0]] = v[1];
}

static void BM_MapGenerate(benchmark::State& state) {
  mapgen_bench_rules();
  battle_bio = (int32_t)state.range(0);
  battle_site_kind = -1;
  wmode = 0;
  game_state = PLAY;
  uint32_t seed = 12345u;
  for (auto _ : state) {
    rng_state = seed;
    mapgen_generate();
    seed = hash_u32(seed) | 1u;
    benchmark::DoNotOptimize(rng_state);
  }
}
BENCHMARK(BM_MapGenerate)->DenseRange(0, 20)->Unit(benchmark::kMicrosecond);

static void BM_MapGenerateSite(benchmark::State& state) {
  mapgen_bench_rules();
  battle_bio = 1;
  battle_site_kind = (int32_t)state.range(0);
  wmode = 0;
  game_state = PLAY;
  uint32_t seed = 777u;
  for (auto _ : state) {
    rng_state = seed;
    mapgen_generate();
    seed = hash_u32(seed) | 1u;
    benchmark::DoNotOptimize(rng_state);
  }
}
BENCHMARK(BM_MapGenerateSite)->Arg(1)->Arg(3)->Arg(6)->Arg(7)->Unit(benchmark::kMicrosecond);
