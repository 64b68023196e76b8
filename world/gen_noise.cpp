// The shape of the world: integer value-noise layers keyed by their salts of the world hash, and
// from them a cell's height (sea level 400), temperature, moisture and the swamp test. Integer
// arithmetic only, so every client gets the same numbers; divisions truncate unless a floor
// division is written.
#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"

int32_t wgen_fade(int32_t t) { return ((768 - 2 * t) * t * t) >> 16; }

int32_t wgen_noise(int32_t x, int32_t y, int32_t s, uint32_t salt) {
  // The lattice cell by floor division, so that the fractions are never negative and the noise
  // runs on across lattice lines below zero.
  int32_t cx = wg_div(x, s), cy = wg_div(y, s);
  int32_t fx = (int32_t)((((int64_t)x - (int64_t)s * cx) << 8) / s);
  int32_t fy = (int32_t)((((int64_t)y - (int64_t)s * cy) << 8) / s);
  int32_t a = (int32_t)(hash_cell((uint32_t)cx, (uint32_t)cy, salt) & 255u);
  int32_t b = (int32_t)(hash_cell((uint32_t)cx, (uint32_t)cy + 1u, salt) & 255u);
  int32_t c = (int32_t)(hash_cell((uint32_t)cx + 1u, (uint32_t)cy, salt) & 255u);
  int32_t d = (int32_t)(hash_cell((uint32_t)cx + 1u, (uint32_t)cy + 1u, salt) & 255u);
  int32_t u = wgen_fade(fx), w = wgen_fade(fy);
  int32_t top = u * (c - a) + a * 256;
  int32_t bottom = b * 256 + u * (d - b);
  return (top * 256 + (bottom - top) * w) >> 16;
}

int32_t wgen_ridge(int32_t v) {
  int32_t d = 2 * v - 255;
  return 255 - (d < 0 ? -d : d);
}

int32_t wgen_mountain(int32_t x, int32_t y, int32_t c) {
  if (c <= 110) return 0;
  int32_t m = wgen_layer(x, y, WGEN_MOUNTAIN_MASK);
  if (m <= 128) return 0;
  int32_t a = wgen_ridge(wgen_layer(x, y, WGEN_RIDGE_A));
  int32_t b = wgen_ridge(wgen_layer(x, y, WGEN_RIDGE_B));
  int32_t ridges = (a > 110 ? 2 * a - 220 : 0) + (b > 150 ? b - 150 : 0);
  int32_t reach = c - 110 < 100 ? c - 110 : 100;
  return (m - 128) * ridges / 127 * reach / 100;
}

// The octagonal distance from the origin, max + min / 2, in 64 bits: cells near 2^31 would
// overflow 32.
static int64_t octagonal_from_origin(int32_t x, int32_t y) {
  int64_t ax = wg_abs64(x), ay = wg_abs64(y);
  return ax > ay ? ax + ay / 2 : ay + ax / 2;
}

int32_t wgen_base_height(int32_t x, int32_t y) {
  int32_t c = wgen_layer(x, y, WGEN_CONTINENT);
  int32_t d = wgen_layer(x, y, WGEN_DETAIL);
  int32_t e = wgen_layer(x, y, WGEN_HILLS);
  int32_t f = wgen_mountain(x, y, c);
  int32_t h = (d >> 2) + e + f + 2 * c;
  int64_t r = (wgen_layer(x, y, WGEN_ORIGIN_JITTER) >> 1) + octagonal_from_origin(x, y);
  // Land is guaranteed within about 160 cells of the origin: the height never falls below a
  // floor that sinks with the distance.
  if (r < 160) {
    int32_t floor = 440 - (int32_t)(r >> 2);
    if (h < floor) return floor;
  }
  return h;
}

int32_t wgen_height(int32_t x, int32_t y) { return (wgen_layer(x, y, WGEN_FINE) >> 3) + wgen_base_height(x, y); }

int32_t wgen_temperature(int32_t x, int32_t y, int32_t e) {
  return (3 * wgen_layer(x, y, WGEN_TEMPERATURE) >> 2) + (wgen_layer(x, y, WGEN_TEMPERATURE_DETAIL) >> 2) -
         (e > 0 ? e / 5 : 0);
}

int32_t wgen_moisture(int32_t x, int32_t y, int32_t e) {
  int32_t m = wg_div(128 - wgen_temperature(x, y, e), 2) + (3 * wgen_layer(x, y, WGEN_MOISTURE) >> 2) +
              (wgen_layer(x, y, WGEN_MOISTURE_DETAIL) >> 2) + (e < 60 ? (60 - e) >> 1 : 0);
  m = m < 0 ? 0 : m > 255 ? 255 : m;
  int64_t r = octagonal_from_origin(x, y);
  // Near the origin the moisture is pulled toward 150, so the home lands are green.
  if (r < 200) return m + (200 - (int32_t)r) * (150 - m) / 200;
  return m;
}

bool wgen_is_swamp(int32_t x, int32_t y, int32_t e, int32_t m) {
  return e < 30 && m >= 140 && wgen_layer(x, y, WGEN_SWAMP) > 120;
}
