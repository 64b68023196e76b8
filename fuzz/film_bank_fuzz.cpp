// The film voice bank "film.dat" as any bytes a download or the disk may bring: the check and
// the decoding of every clip it lets through.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "net/film_bank.h"
#include "sound/voice_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  const uint8_t* p = image.empty() ? nullptr : image.data();
  if (!dl_film_check(p, (uint32_t)size)) return 0;
  static int16_t samples[FILM_MAX_SAMPLES];
  uint32_t clips = data_read_u32(p + 8);
  for (uint32_t i = 0; i < clips; i++)
    voice_adpcm_decode(p + data_read_u32(p + 16 + 12 * i + 4), (int32_t)data_read_u32(p + 16 + 12 * i + 8), samples);
  return 0;
}
