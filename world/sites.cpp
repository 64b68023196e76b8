// Sites of the world cells: fight sites where the site values of site ground have a local
// minimum, one fallback site per 40 x 40 block that has none, the sites of 24- and 48-cell
// blocks, and the small pickups on empty land. Pure functions of the cell model and the world
// hash; online the server's own block sites come first.
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/net.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/gen_local.h"
#include "world/server_lists.h"
#include "world/world.h"

void world_clear_kind5_cache();

static uint32_t hash_at(int32_t x, int32_t y, uint32_t salt) { return hash_cell((uint32_t)x, (uint32_t)y, salt); }

// Percent of site ground that holds a value site, by terrain: only the settlement grounds.
static uint32_t site_chance(int32_t terrain) {
  return terrain == 15 ? 20u : terrain == 16 ? 30u : terrain == 17 ? 20u : 0u;
}

// (x, y) lies within d cells of (sx, sy) on both axes (the plane wraps at 2^31).
static bool within(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t d) {
  return wg_abs64(wg_sub(x, sx)) <= d && wg_abs64(wg_sub(y, sy)) <= d;
}

// ---- value sites ---------------------------------------------------------------------------

uint32_t world_site_value(int32_t x, int32_t y) {
  if (world_cell_class(x, y) != CELL_SITE_GROUND) return 0;
  uint32_t h = hash_at(x, y, 30);
  // h % 100 of the largest h is 95, above every chance: h + 1 never wraps to "none".
  return h % 100u < site_chance(wgen_cell_terrain(x, y)) ? h + 1u : 0u;
}

bool world_site_value_beaten(uint32_t v, uint32_t w, int32_t dx, int32_t dy) {
  if (w == 0) return false;
  if (w != v) return w < v;
  return dy < 0 || (dy == 0 && dx < 0);  // equal values: the first in reading order wins
}

bool world_site_exists(int32_t x, int32_t y) {
  uint32_t v = world_site_value(x, y);
  if (v == 0) return world_fallback_site(x, y);
  for (int32_t dy = -2; dy <= 2; dy++) {
    for (int32_t dx = -2; dx <= 2; dx++) {
      if (dx == 0 && dy == 0) continue;
      if (world_site_value_beaten(v, world_site_value(wg_add(x, dx), wg_add(y, dy)), dx, dy)) return false;
    }
  }
  return true;
}

// ---- fallback sites --------------------------------------------------------------------------

struct FallbackSite {
  int32_t bx, by;
  int32_t x, y;
  uint32_t seed;
  uint8_t found, valid;
};

static FallbackSite s_fallback[WORLD_FALLBACK_CACHE];

static bool fallback_find(int32_t bx, int32_t by, int32_t* x, int32_t* y) {
  bool taken = false;
  int32_t cx = 0, cy = 0;
  for (int32_t pass = 0; pass < 2 && !taken; pass++) {
    for (int32_t j = 0; j < 10 && !taken; j++) {
      uint32_t h = hash_at(wg_mad(bx, 10, j), by, 530);
      cx = wg_mad(bx, WORLD_FALLBACK_BLOCK, (int32_t)(h % 28u) + 6);
      cy = wg_mad(by, WORLD_FALLBACK_BLOCK, (int32_t)((h >> 6) % 28u) + 6);
      int32_t t = wgen_cell_terrain(cx, cy);
      taken = t > 2 && wgen_cell_class(cx, cy) == CELL_SITE_GROUND && (pass == 1 || t == 14);
    }
  }
  if (!taken) return false;
  // No fallback where a value site could stand within 20 cells.
  for (int32_t dy = -20; dy <= 20; dy++) {
    for (int32_t dx = -20; dx <= 20; dx++) {
      int32_t qx = wg_add(cx, dx), qy = wg_add(cy, dy);
      uint32_t chance = site_chance(wgen_cell_terrain(qx, qy));
      if (chance == 0 || wgen_cell_class(qx, qy) != CELL_SITE_GROUND) continue;
      if (hash_at(qx, qy, 30) % 100u < chance) return false;
    }
  }
  *x = cx;
  *y = cy;
  return true;
}

bool world_fallback_site(int32_t x, int32_t y) {
  int32_t bx = wg_div(x, WORLD_FALLBACK_BLOCK), by = wg_div(y, WORLD_FALLBACK_BLOCK);
  // A block's candidates lie 6..33 cells inside it, on site ground: any other cell is no fallback
  // site whatever the block's search finds, so the search (1681 cells around the candidate,
  // reaching into the neighbouring chunks and regions) is left to the cells it can answer yes for.
  int64_t ox = (int64_t)x - (int64_t)bx * WORLD_FALLBACK_BLOCK, oy = (int64_t)y - (int64_t)by * WORLD_FALLBACK_BLOCK;
  if (ox < 6 || ox > 33 || oy < 6 || oy > 33 || world_cell_class(x, y) != CELL_SITE_GROUND) return false;
  uint32_t i = ((uint32_t)by * (uint32_t)-97 ^ (uint32_t)bx * 93u) & (WORLD_FALLBACK_CACHE - 1);
  FallbackSite* e = &s_fallback[i];
  if (!e->valid || e->bx != bx || e->by != by || e->seed != world_seed) {
    FallbackSite f = {bx, by, 0, 0, world_seed, 0, 1};
    f.found = fallback_find(bx, by, &f.x, &f.y) ? 1 : 0;
    s_fallback[i] = f;
    e = &s_fallback[i];
  }
  return e->found && e->x == x && e->y == y && world_cell_class(x, y) == CELL_SITE_GROUND;
}

int32_t world_site_level(int32_t x, int32_t y) {
  int32_t level = world_poi_kind_near(x, y) + world_cell_danger(x, y) + 2 - (world_site_exists(x, y) ? 0 : 2);
  return level < WORLD_SITE_LEVEL_MAX ? level : WORLD_SITE_LEVEL_MAX;
}

// ---- block sites of 24 x 24 blocks -------------------------------------------------------------

bool world_region_site(int32_t bx, int32_t by, int32_t* x, int32_t* y) {
  if (hash_at(bx, by, 499) % 4u == 0) return false;
  for (int32_t i = 0; i < 8; i++) {
    uint32_t h = hash_at(wg_mad(bx, 8, i), by, 500);
    int32_t cx = wg_mad(bx, WORLD_REGION_SITE_BLOCK, (int32_t)(h % 9u) + 4);
    int32_t cy = wg_mad(by, WORLD_REGION_SITE_BLOCK, (int32_t)((h / 64u) % 9u) + 4);
    if (wgen_cell_class(cx, cy) != CELL_EMPTY || wgen_is_water(wgen_cell_terrain(cx, cy))) continue;
    *x = cx;
    *y = cy;
    return true;
  }
  return false;
}

int32_t world_region_site_near(int32_t x, int32_t y) {
  // The blocks of the cells x-1..x+1 and y-1..y+1: one or two per axis.
  int32_t bx0 = wg_div(wg_sub(x, 1), WORLD_REGION_SITE_BLOCK), bx1 = wg_div(wg_add(x, 1), WORLD_REGION_SITE_BLOCK);
  int32_t by0 = wg_div(wg_sub(y, 1), WORLD_REGION_SITE_BLOCK), by1 = wg_div(wg_add(y, 1), WORLD_REGION_SITE_BLOCK);
  int32_t bxs[2] = {bx0, bx1}, bys[2] = {by0, by1};
  for (int32_t j = 0; j < (by1 == by0 ? 1 : 2); j++) {
    for (int32_t i = 0; i < (bx1 == bx0 ? 1 : 2); i++) {
      int32_t sx, sy;
      if (world_region_site(bxs[i], bys[j], &sx, &sy) && within(x, y, sx, sy, 1)) return 1;
    }
  }
  return 0;
}

bool world_is_region_site_cell(int32_t x, int32_t y) {
  int32_t sx, sy;
  if (!world_region_site(wg_div(x, WORLD_REGION_SITE_BLOCK), wg_div(y, WORLD_REGION_SITE_BLOCK), &sx, &sy)) return false;
  return sx == x && sy == y;
}

// ---- block sites of 48 x 48 blocks -------------------------------------------------------------

int32_t world_server_block_site(int32_t bx, int32_t by, int32_t* x, int32_t* y) {
  if (!online_mode) return -1;
  int32_t n = world_named_site_count < WORLD_NAMED_SITES_MAX ? world_named_site_count : WORLD_NAMED_SITES_MAX;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_named_sites[i];
    int32_t sx = (int32_t)data_read_u32(r), sy = (int32_t)data_read_u32(r + 4);
    if (wg_div(sx, WGEN_BLOCK_SITE_BLOCK) != bx || wg_div(sy, WGEN_BLOCK_SITE_BLOCK) != by) continue;
    *x = sx;
    *y = sy;
    return 1;
  }
  return -1;
}

bool world_block_site(int32_t bx, int32_t by, int32_t* x, int32_t* y) {
  if (world_server_block_site(bx, by, x, y) == 1) return true;
  return wgen_block_site(bx, by, x, y);
}

bool world_is_block_site_cell(int32_t x, int32_t y) {
  int32_t sx, sy;
  if (!world_block_site(wg_div(x, WGEN_BLOCK_SITE_BLOCK), wg_div(y, WGEN_BLOCK_SITE_BLOCK), &sx, &sy)) return false;
  return sx == x && sy == y;
}

int32_t world_near_block_site(int32_t x, int32_t y) {
  int32_t sx, sy;
  if (!world_block_site(wg_div(x, WGEN_BLOCK_SITE_BLOCK), wg_div(y, WGEN_BLOCK_SITE_BLOCK), &sx, &sy)) return 0;
  return within(x, y, sx, sy, 2) ? 1 : 0;
}

// ---- scattered pickups ---------------------------------------------------------------------

int32_t world_cell_scatter_kind(int32_t x, int32_t y) { return wgen_scatter_kind(x, y, world_cell_class(x, y)); }

int32_t world_supply_pickup_at(int32_t x, int32_t y) {
  if (world_cell_scatter_kind(x, y) != SCATTER_SUPPLY) return 0;
  return (hash_at(x, y, 31) & 0x80u) ? 2 : 1;
}

int32_t world_fuel_pickup_at(int32_t x, int32_t y) {
  if (world_cell_scatter_kind(x, y) != SCATTER_FUEL) return 0;
  // In 64 bits: the rules value comes from the server and may be large.
  int64_t units = (int64_t)((hash_at(x, y, 32) >> 7) % 5u + 6u) * data_rules[181] / 100;
  return units < 1 ? 1 : units > INT32_MAX ? INT32_MAX : (int32_t)units;
}

bool world_find_at(int32_t x, int32_t y) { return world_cell_scatter_kind(x, y) == SCATTER_FIND; }

int32_t world_cell_resource_amount(int32_t x, int32_t y) {
  int32_t t = wgen_cell_terrain(x, y);
  if (t != 7 && t != 8 && (t < 14 || t > 16)) return 0;
  int32_t cls = world_cell_class(x, y);
  if (cls != CELL_EMPTY || wgen_scatter_kind(x, y, cls) != SCATTER_NONE) return 0;
  if (hash_at(x, y, 45) % 100u > 14) return 0;
  int64_t lo = data_rules[214], span = (int64_t)data_rules[215] - lo + 1;
  if (span < 1) span = 1;
  int64_t amount = lo + (int64_t)(hash_at(x, y, 46) % (uint64_t)span);
  return amount > INT32_MAX ? INT32_MAX : (int32_t)amount;
}

int32_t world_point_cache_at(int32_t x, int32_t y) {
  if (!online_mode || !world_points_enabled) return 0;
  const OwnedCell* c = world_cell_record(x, y, 0);
  if ((c && c->visited) || world_point_cache_taken(x, y)) return 0;
  return world_cell_resource_amount(x, y);
}

int32_t world_cell_gear_need(int32_t x, int32_t y) { return (int32_t)(hash_at(x, y, 79) % 8u); }

void world_clear_site_caches() {
  world_clear_kind5_cache();
  for (FallbackSite& f : s_fallback) f.valid = 0;
}
