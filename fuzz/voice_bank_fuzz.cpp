// The radio voice bank "voice.dat" as any bytes a download or the disk may bring: the check,
// the variants table, and the decoding of every clip the check lets through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "sound/voice_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // A copy of exactly the input's length, so that any read past it is caught.
  std::vector<uint8_t> image(data, data + size);
  const uint8_t* p = image.empty() ? nullptr : image.data();
  static int16_t samples[VOICE_MAX_SAMPLES];
  uint32_t table = 0;
  int32_t variants = voice_bank_variants(p, (uint32_t)size, &table);
  if (variants < 0 || variants > VOICE_VARIANTS_MAX) std::abort();
  if (!voice_bank_check(p, (uint32_t)size)) return 0;
  for (int32_t i = 0; i < VOICE_CLIPS; i++) {
    uint32_t offset = data_read_u32(p + 16 + 12 * i), count = data_read_u32(p + 16 + 12 * i + 4);
    if (offset) voice_adpcm_decode(p + offset, (int32_t)count, samples);
  }
  for (int32_t v = 0; v < variants; v++) {
    const uint8_t* r = p + table + 16 * v;
    voice_adpcm_decode(p + data_read_u32(r + 4), (int32_t)data_read_u32(r + 8), samples);
  }
  return 0;
}
