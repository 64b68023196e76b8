// Coordinate arithmetic shared by the world generator's files. Cells are signed 32-bit numbers
// and the plane has no edge: a cell next to 2^31 - 1 is -2^31, so every sum of a coordinate and
// an offset wraps modulo 2^32 (done in unsigned, never as a signed overflow), every block index
// is a floor division, and every distance is taken of wrapped differences in 64 bits.
#pragma once
#include <cstdint>

#include "core/rng.h"

// a + b and a - b modulo 2^32.
static inline int32_t wg_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static inline int32_t wg_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
// a * b + c modulo 2^32: the first cell of a block, or a cell at an offset in it.
static inline int32_t wg_mad(int32_t a, int32_t b, int32_t c) {
  return (int32_t)((uint32_t)a * (uint32_t)b + (uint32_t)c);
}

// a / b rounded toward minus infinity, for b > 0; a may lie beyond the 32-bit range (a block
// range a margin past the last cell).
static inline int32_t wg_div(int64_t a, int32_t b) {
  int64_t q = a / b;
  if (a % b < 0) q -= 1;
  return (int32_t)q;
}
// a mod b in 0..b-1, for b > 0.
static inline int32_t wg_mod(int64_t a, int32_t b) {
  int64_t r = a % b;
  return (int32_t)(r < 0 ? r + b : r);
}

static inline int64_t wg_abs64(int32_t a) { return a < 0 ? -(int64_t)a : (int64_t)a; }

// dx^2 + dy^2 of two wrapped differences; in 64 bits, so that no pair of cells overflows.
static inline int64_t wg_dist2(int32_t dx, int32_t dy) {
  int64_t a = dx == INT32_MIN ? INT32_MAX : dx, b = dy == INT32_MIN ? INT32_MAX : dy;
  return a * a + b * b;
}

// The sign of a wrapped difference: -1, 0 or 1.
static inline int32_t wg_sign(int32_t d) { return (d > 0) - (d < 0); }

// The seed the caches were built with. Every cache entry point checks it, so a world entered
// with another seed never shows terrain of the last one.
extern uint32_t wg_cache_seed;
void wg_reseed();
static inline void wg_check_seed() {
  if (world_seed != wg_cache_seed) wg_reseed();
}

// Each cache's part of wgen_clear_caches.
void wgen_clear_coarse();
void wgen_clear_regions();
void wgen_clear_tiles();
void wgen_clear_chunks();
void wgen_clear_cell_caches();
