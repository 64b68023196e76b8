// Mixing the busiest battle sound: music in contact mode and weapons firing often enough to keep
// all 56 voices sounding. One iteration is one second of output (87 blocks of 512 samples);
// the sound has to cost well under 2 % of one core in real time (20 ms per iteration).
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/rng.h"
#include "sound/mixer.h"
#include "sound/sound.h"

static void BM_MixBusiestBattleSecond(benchmark::State& state) {
  std::memset(snd_voices, 0, sizeof snd_voices);
  rng_fx_state = 12345;
  music_mode = 2;
  music_volume = 1.0f;
  int16_t block[SND_BLOCK];
  int64_t busy = 0, samples = 0;
  static const int32_t weapons[] = {30, 9, 39, 42, 6, 37};
  int32_t shot = 0;
  for (auto _ : state) {
    for (int32_t b = 0; b < 87; b++) {
      // A burst every twentieth of a second keeps the pool full (a five-round burst alone is 29).
      if (b % 4 == 0) snd_weapon_fire(weapons[shot++ % 6]);
      snd_mix_buffer(block);
      int32_t active = 0;
      for (const SoundVoice& v : snd_voices) active += v.active;
      busy += active;
      samples++;
    }
    benchmark::DoNotOptimize(block[0]);
  }
  state.counters["voices"] = samples ? (double)busy / (double)samples : 0.0;
}
BENCHMARK(BM_MixBusiestBattleSecond)->Unit(benchmark::kMillisecond);

// The same second with the engine drone of both channels and a radio clip on top.
static void BM_MixAirCombatSecond(benchmark::State& state) {
  static int16_t clip[44100];
  for (int32_t i = 0; i < 44100; i++) clip[i] = (int16_t)((i * 37) % 2000 - 1000);
  std::memset(snd_voices, 0, sizeof snd_voices);
  rng_fx_state = 12345;
  music_mode = 2;
  int16_t block[SND_BLOCK];
  for (auto _ : state) {
    snd_play_pcm(0, clip, 44100, 22050, 1.0f);
    for (int32_t b = 0; b < 87; b++) {
      if (b % 11 == 0) snd_weapon_fire(39);
      snd_engine_set(0, 1.0f, 0.7f, 0.5f);
      snd_engine_set(1, 0.6f, 0.3f, 0.2f);
      snd_mix_buffer(block);
    }
    benchmark::DoNotOptimize(block[0]);
  }
}
BENCHMARK(BM_MixAirCombatSecond)->Unit(benchmark::kMillisecond);
