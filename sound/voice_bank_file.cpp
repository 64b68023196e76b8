// The voice bank's file format: the check of the header and clip entries, the optional variants
// table, the text hash that finds a clip, and the IMA-ADPCM decoder shared with the film bank.
// Every offset and count comes from a download, so each is checked against the file's size
// before anything is read through it.
#include "sound/voice_bank.h"

#include <cstring>

#include "core/text.h"

// Accepts the image only when the header and all 792 entries pass, because voice_play_clip later
// reads entries and clip data with no bounds test of its own. The variants table is left to
// voice_bank_variants, so a bad table does not reject the bank.
int32_t voice_bank_check(const uint8_t* image, uint32_t size) {
  if (!image || size < (uint32_t)VOICE_BANK_HEADER) return 0;
  if (std::memcmp(image, "DVVC", 4) != 0) return 0;
  if (data_read_u32(image + 4) != 1u || data_read_u32(image + 8) != (uint32_t)VOICE_CLIPS) return 0;
  uint32_t rate = data_read_u32(image + 12);
  if (rate < (uint32_t)VOICE_RATE_MIN || rate > (uint32_t)VOICE_RATE_MAX) return 0;
  for (int32_t i = 0; i < VOICE_CLIPS; i++) {
    const uint8_t* e = image + 16 + 12 * i;
    uint32_t offset = data_read_u32(e), samples = data_read_u32(e + 4);
    if (offset == 0) continue;
    // The sample limit is tested first, so samples + 1 below cannot wrap. A count of 0 passes
    // here; voice_play_clip treats it as no clip.
    if (offset < (uint32_t)VOICE_BANK_HEADER || samples > (uint32_t)VOICE_MAX_SAMPLES) return 0;
    // 64-bit: an offset near 2^32 must not wrap round to a small end.
    if ((uint64_t)offset + (samples + 1u) / 2u > size) return 0;
  }
  return 1;
}

int32_t voice_bank_variants(const uint8_t* image, uint32_t size, uint32_t* table_offset) {
  *table_offset = 0;
  // Needs at least 9532 bytes, so the 12-byte trailer cannot overlap the clip entries.
  if (!image || size <= (uint32_t)VOICE_BANK_HEADER + 11u) return 0;
  const uint8_t* trailer = image + size - 12;
  if (std::memcmp(trailer, "DVVX", 4) != 0) return 0;
  uint32_t table = data_read_u32(trailer + 4), count = data_read_u32(trailer + 8);
  if (count > (uint32_t)VOICE_VARIANTS_MAX) return 0;
  // The table must end exactly where the trailer begins: with 3 records in a 20000-byte file it
  // can only start at 19940. This also keeps every record read below inside the file.
  if ((uint64_t)table + 16u * (uint64_t)count + 12u != size) return 0;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* v = image + table + 16u * i;
    uint32_t clip = data_read_u32(v), offset = data_read_u32(v + 4), samples = data_read_u32(v + 8);
    if (clip >= (uint32_t)VOICE_CLIPS || offset < (uint32_t)VOICE_BANK_HEADER || samples == 0 ||
        samples > (uint32_t)VOICE_MAX_SAMPLES || (uint64_t)offset + (samples + 1u) / 2u > table)
      return 0;
  }
  *table_offset = table;
  return (int32_t)count;
}

// Null hashes like an empty text. Each unit takes two rounds even when its high byte is 0, so
// stored hashes must be made the same way to match.
uint32_t voice_text_hash(const char16_t* text) {
  uint32_t h = 2166136261u;
  if (!text) return h;
  for (; *text; text++) {
    h = (h ^ (uint32_t)(*text & 0xFF)) * 16777619u;
    h = (h ^ (uint32_t)(*text >> 8)) * 16777619u;
  }
  return h;
}

// ---- IMA-ADPCM --------------------------------------------------------------------------

static const int16_t k_adpcm_steps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
static const int8_t k_adpcm_index[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int16_t voice_adpcm_step(int32_t code, int32_t* predictor, int32_t* step_index) {
  int32_t step = k_adpcm_steps[*step_index];
  // Each shift truncates separately, so one multiplication would not give the same samples: step 7
  // with code 7 gives 0 + 7 + 3 + 1 = 11, while 15 * 7 / 8 gives 13.
  int32_t diff = step >> 3;
  if (code & 4) diff += step;
  if (code & 2) diff += step >> 1;
  if (code & 1) diff += step >> 2;
  int32_t p = (code & 8) ? *predictor - diff : *predictor + diff;
  if (p > 32767) p = 32767;
  if (p < -32768) p = -32768;
  *predictor = p;
  // The sign bit has no effect on the step index. The clamp to 0..88 keeps the next table lookup
  // in range.
  int32_t index = *step_index + k_adpcm_index[code & 7];
  *step_index = index < 0 ? 0 : index > 88 ? 88 : index;
  return (int16_t)p;
}

// Predictor and step index carry from sample to sample, so decoding must begin at a clip's first
// byte. It reads (count + 1) / 2 bytes, the length the bank checks allow for.
void voice_adpcm_decode(const uint8_t* data, int32_t count, int16_t* out) {
  int32_t predictor = 0, step_index = 0;
  for (int32_t i = 0; i < count; i++) {
    uint8_t byte = data[i >> 1];
    out[i] = voice_adpcm_step((i & 1) ? byte >> 4 : byte & 15, &predictor, &step_index);
  }
}
