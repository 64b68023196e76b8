// The air combat's frame step without a window: a ten-ship online match hosted here, so nine
// bots think, fly, fire their guns and missiles and throw flares, with the own ship on a fixed
// throttle; "step" is the processor time of one air_update of 1/60 s (the target is 1 ms).
// The arena is open (argument 0) or has caves (argument 1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "support/headless_battle.h"

namespace {

void start_match(uint8_t caves) {
  const int n = 10;
  std::vector<uint8_t> m(16 + AIR_ENTRY_BYTES * n, 0);
  m[0] = (uint8_t)m.size(), m[1] = (uint8_t)(m.size() >> 8);
  m[2] = 246, m[3] = 2, m[4] = 0, m[5] = 0, m[6] = n;
  m[8] = 0x5D, m[9] = 0x1F, m[12] = 0x10, m[13] = 0x0E;  // an hour on the clock
  m[14] = caves;
  for (int i = 0; i < n; i++) {
    uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
    e[0] = (uint8_t)(i + 1);
    e[4] = (uint8_t)(i & 1);
    e[6] = (uint8_t)(i % 7);
    e[8] = 1;                  // every other ship is a bot, flown here by the host
    e[10] = 0x10, e[11] = 0x27;  // 10000 hit points: nobody falls while timed
    e[12] = 0x10, e[13] = 0x27;
    e[14] = 20, e[15] = 2, e[17] = 5, e[19] = 3;
  }
  game_state = WORLD;
  air_start_from_message(m.data(), (int32_t)m.size());
  while (air_countdown > 0.0f) {
    game_time += 1.0f / 60.0f;
    air_update(1.0f / 60.0f);
  }
}

}  // namespace

static void BM_AirStep(benchmark::State& state) {
  online_mode = 0;  // nothing goes on the wire
  std::memset(data_rules, 0, sizeof data_rules);
  headless_load_rules();
  game_time = 10.0f;
  start_match((uint8_t)state.range(0));
  int64_t frames = 0;
  for (auto _ : state) {
    air_ships[0].throttle = 1.0f;
    air_ships[0].fire_held = (frames & 63) < 40;
    game_time += 1.0f / 60.0f;
    air_update(1.0f / 60.0f);
    frames++;
  }
  int32_t projectiles = 0, bullets = 0;
  for (const AirProjectile& p : air_projectiles) projectiles += p.active;
  for (const AirBullet& b : air_bullets) bullets += b.life > 0.0f;
  state.counters["step"] =
      benchmark::Counter((double)frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["missiles"] = (double)projectiles;
  state.counters["bullets"] = (double)bullets;
  air_leave();
}
BENCHMARK(BM_AirStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
