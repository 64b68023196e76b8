// The game's random generators and the hashes of the procedural world. All arithmetic is on
// unsigned 32-bit words so that every client wraps the same way.
#include "core/rng.h"

#include "core/math.h"
#include "data/rules.h"
#include "world/encounter.h"

uint32_t rng_state = 1;
uint32_t rng_fx_state = 12345;
uint32_t world_seed = 1;

void rng_reset() {
  rng_state = 1;
  rng_fx_state = 12345;
  world_seed = 1;
}

static float xorshift_step(uint32_t* state) {
  uint32_t s = *state;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  *state = s;
  return (float)(s >> 8) * (1.0f / 16777216.0f);
}

float rng_next() { return xorshift_step(&rng_state); }

float rng_fx_next() { return xorshift_step(&rng_fx_state); }

int32_t rng_int(int32_t n) {
  float r = rng_next();
  return math_trunc_int(r * (float)n);
}

int32_t rng_percent_of(int32_t a, int32_t i) {
  int32_t p = 100;  // an entry outside the table leaves the amount as it is
  if (i >= -176 && i < RULES_COUNT - 176) p = data_rules[176 + i];
  int32_t q = (int32_t)((uint32_t)a * (uint32_t)p);
  int32_t whole = q / 100;
  int32_t rest = q - 100 * whole;
  float draw = rng_next();
  return whole + ((float)rest > draw * 100.0f ? 1 : 0);
}

int32_t rng_reward_of(int32_t a, int32_t i) {
  if (world_encounter_kind == 6) return a;
  return rng_percent_of(a, i);
}

uint32_t hash_u32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

uint32_t hash_pair(uint32_t a, uint32_t b) { return hash_u32(a ^ ((b + 1u) * 0x9E3779B1u)); }

uint32_t hash_cell(uint32_t a, uint32_t b, uint32_t salt) {
  uint32_t h = a * 0x165667B1u + b * 0x27D4EB2Fu + world_seed * 0x85EBCA77u + salt * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  h *= 0xC2B2AE3Du;
  h ^= h >> 16;
  return h;
}
