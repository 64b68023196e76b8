// Fuzz target for the duel effect stream reader: the input is a whole received effects payload.
// Reading must stop at the stream's end, never step past it, and every record it hands out must
// lie inside the input; playing the records must keep every pool within its size.
#include <cstdint>
#include <cstdlib>

#include "battle/battle.h"
#include "scene/fx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  int32_t len = (int32_t)size;
  int32_t offset = 0, last = 0;
  DuelEffectRecord rec;
  while (fx_duel_stream_next(data, len, &offset, &rec)) {
    if (offset <= last || offset > len) abort();
    if (rec.payload < data + 2 || rec.payload + rec.length > data + size) abort();
    if (rec.length < 0 || rec.length > 255) abort();
    last = offset;
  }
  battle_duel = 2;
  fx_duel_effects_play(data, len);
  if (fx_particle_count < 0 || fx_particle_count > FX_PARTICLES) abort();
  if (fx_text_count < 0 || fx_text_count > FX_TEXTS) abort();
  if (fx_tracer_count < 0 || fx_tracer_count > FX_TRACERS) abort();
  if (fx_light_count < 0 || fx_light_count > FX_LIGHTS) abort();
  for (int32_t i = 0; i < fx_text_count; i++) {
    if (fx_text_pool[i].text[FX_TEXT_UNITS - 1] != 0) abort();
  }
  // Keep the pools from filling up across runs, so later inputs still reach the adders.
  fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
  return 0;
}
