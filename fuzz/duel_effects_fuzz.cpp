// Fuzz target for the duel effects the host sends after a state, played by the guest: particles,
// lights, texts, tracers, tones and noise, the camera shake, the changed cells, the sound cues,
// the muzzle flashes and the hit feedback. Whatever the bytes, the reading stops inside the
// payload, every pool keeps within its size, every floating text is terminated in its buffer,
// and the map and the units hold only what they can.
//
// Input: the stream after the payload's sub-kind byte.
#include <stdlib.h>

#include "duel_fuzz.h"
#include "scene/fx.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  duel_fuzz_init(argv);
  duel_fuzz_become_guest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::vector<uint8_t> fx{DUEL_PAY_EFFECTS};
  fx.insert(fx.end(), data, data + size);
  battle_duel = 2;
  game_state = PLAY;
  duel_on_relay(fx.data(), (int32_t)fx.size());
  if (fx_particle_count < 0 || fx_particle_count > FX_PARTICLES) abort();
  if (fx_text_count < 0 || fx_text_count > FX_TEXTS) abort();
  if (fx_tracer_count < 0 || fx_tracer_count > FX_TRACERS) abort();
  if (fx_light_count < 0 || fx_light_count > FX_LIGHTS) abort();
  for (int32_t i = 0; i < fx_text_count; i++)
    if (fx_text_pool[i].text[FX_TEXT_UNITS - 1] != 0) abort();
  duel_fuzz_check_map();
  duel_fuzz_check_units();
  // Keep the pools from filling up across runs, so later inputs still reach the adders.
  fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
  return 0;
}
