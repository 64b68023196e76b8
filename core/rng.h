// The game's random numbers and hashes. rng_next drives every draw of the game rules (its state
// is saved when a battle starts, so a retried battle replays the same draws); rng_fx_next serves
// every draw made only for looks (camera shake, particles, smoke, sparks, the light pool, shot
// scatter, sounds) and never disturbs that sequence, so a battle's outcome does not depend on
// the frame rate; hash_cell makes the procedural world a pure function of cell coordinates and
// the world seed.
#pragma once
#include <cstdint>

// State of rng_next: 1 until start-up seeds it (forced odd, never 0).
extern uint32_t rng_state;
// State of rng_fx_next: starts at 12345 and is never seeded again.
extern uint32_t rng_fx_state;
// Mixed into hash_cell; set by the world.
extern uint32_t world_seed;
// The generators and the world seed as at start-up.
void rng_reset();

// xorshift32 (shifts 13, 17, 5); returns (state >> 8) * 2^-24, in [0, 1).
float rng_next();
float rng_fx_next();
// truncate(rng_next() * n) in single precision: [0, n), and 0 for n = 0.
int32_t rng_int(int32_t n);
// Amount a scaled by the rules percentage of entry 176 + i, rounded up or down at random in
// proportion to the fraction. Always makes exactly one draw.
int32_t rng_percent_of(int32_t a, int32_t i);
// Online battle rewards: a unchanged in a world battle of kind 6, else rng_percent_of(a, i).
int32_t rng_reward_of(int32_t a, int32_t i);

// 32-bit integer mix.
uint32_t hash_u32(uint32_t x);
uint32_t hash_pair(uint32_t a, uint32_t b);
// The world hash: coordinates, world_seed and a salt through the xxHash32 primes and its final
// avalanche. Negative coordinates pass as their two's-complement bits.
uint32_t hash_cell(uint32_t a, uint32_t b, uint32_t salt);
