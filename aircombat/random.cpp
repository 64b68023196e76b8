// The air combat's numbers that every client must agree on: the air parameters with their
// built-in defaults, the per-type rules, and the mode's two random generators. Pure: the arena
// builder and the tools that compare builds link this file alone.
#include "aircombat/match.h"
#include "data/rules.h"

uint32_t air_seed = 0;
uint32_t rng_air_state = 1;
uint32_t air_lcg_state = 0;

// ---- parameters ----------------------------------------------------------------------------

const int16_t air_param_defaults[AIR_PARAM_COUNT] = {
    1,   220, 3,   50,  130, 1500, 15, 450, 97,  80,  5200, 400, 35, 1000, 60,  12000, 200, 160,
    80,  35,  2,   130, 240, 140,  8,  25,  3000, 6,  1,    175, 105, 145,  135, 112,   320, 180,
    2,   3,   400, 100, 35,  32,   16, 3,   320, 260, 6,    260, 80,  4,    30,  8,     70,  35,
    45,  50,  5,   12,  300, 10,   0,  0,   10,  5,   300,  12,  150, 450,  65,  20,    140, 150};

float air_param(int32_t i) {
  if (i < 0 || i >= AIR_PARAM_COUNT) return 0.0f;
  int32_t v = data_rules[2818 + i];
  return v != 0 ? (float)v : (float)air_param_defaults[i];
}

static int32_t type_mod7(int32_t t) { return ((t % 7) + 7) % 7; }

float air_type_rule(int32_t t, int32_t k) {
  if (k < 0 || k > 11) return 0.0f;
  return (float)data_rules[2975 + 12 * type_mod7(t) + k];
}

int32_t air_magazine(int32_t t) {
  int32_t v = data_rules[2975 + 12 * type_mod7(t) + 8];
  return v < 0 ? 0 : v > AIR_MAGAZINE_MAX ? AIR_MAGAZINE_MAX : v;
}

float air_base_level(int32_t t, int32_t m) {
  t = type_mod7(t);
  return (float)(t == 6 ? data_rules[149 + m] : data_rules[8 * t + m]);
}

// ---- random generators ---------------------------------------------------------------------

float air_rng_next() {
  uint32_t s = rng_air_state;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  rng_air_state = s;
  return (float)(s >> 8) * (1.0f / 16777216.0f);
}

int32_t air_rand_below(int32_t n) {
  air_lcg_state = air_lcg_state * 1664525u + 1013904223u;
  if (n <= 0) return 0;
  return (int32_t)((air_lcg_state >> 16) % (uint32_t)n);
}

