// Playing one radio line: decoding its clip and the radio treatment, on the main thread in the
// frame that gives the message. A typical line (4 s at 8000 Hz) should cost well under one frame
// (a few milliseconds); the longest clip the bank allows (400000 samples) shows the worst case.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "app/settings.h"
#include "net/catalogue.h"
#include "sound/voice_bank.h"

// A bank of one clip on line 0 of the given length, its catalogue text matching; the clip's
// codes are arbitrary (the decoder's cost does not depend on them).
static void voice_bench_bank(int32_t samples) {
  static uint8_t* image = nullptr;
  uint32_t size = (uint32_t)VOICE_BANK_HEADER + (uint32_t)(samples + 1) / 2;
  std::free(image);
  image = (uint8_t*)std::calloc(size, 1);
  std::memcpy(image, "DVVC", 4);
  uint32_t header[3] = {1, VOICE_CLIPS, 8000};
  std::memcpy(image + 4, header, sizeof header);
  catalog_text[0][0] = u'A';
  uint32_t entry[3] = {(uint32_t)VOICE_BANK_HEADER, (uint32_t)samples, voice_text_hash(catalog_text[0])};
  std::memcpy(image + 16, entry, sizeof entry);
  for (uint32_t i = VOICE_BANK_HEADER; i < size; i++) image[i] = (uint8_t)(i * 37u);
  voice_bank_image = image;
  voice_bank_size = size;
  voice_bank_rate = 8000;
  voice_bank_language = 0;
  cfg_language = 0;
  cfg_no_voice = 0;
  voice_bank_state.store(VOICE_BANK_LOADED);
}

static void BM_RadioLineFourSeconds(benchmark::State& state) {
  voice_bench_bank(32000);
  for (auto _ : state) benchmark::DoNotOptimize(voice_play_clip(0, nullptr));
}
BENCHMARK(BM_RadioLineFourSeconds)->Unit(benchmark::kMillisecond);

static void BM_RadioLineLongestClip(benchmark::State& state) {
  voice_bench_bank(VOICE_MAX_SAMPLES);
  for (auto _ : state) benchmark::DoNotOptimize(voice_play_clip(0, nullptr));
}
BENCHMARK(BM_RadioLineLongestClip)->Unit(benchmark::kMillisecond);
