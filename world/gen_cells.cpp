// The generated content of a cell that the road grid stays clear of: its content class (empty,
// obstacle, site ground, building) by the percentages of its terrain, its scattered pickup, and
// the site of its 48 x 48 block. Pure functions of the chunk terrain and the world hash; what the
// server and the players change on top is the cell model's business.
#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"

// Percentages of class 1 (obstacle), 3 (building) and 2 (site ground) by terrain kind.
static const uint8_t k_class_percent[21][3] = {
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {2, 6, 30},  {25, 3, 25}, {0, 4, 35},  {2, 12, 38},
    {4, 9, 38},  {6, 5, 35},  {12, 10, 38}, {40, 6, 30}, {4, 12, 38}, {8, 8, 30},  {3, 8, 30},
    {0, 18, 40}, {0, 24, 45}, {0, 30, 50}, {0, 32, 45}, {0, 30, 55}, {3, 10, 38}, {6, 10, 34},
};

int32_t wgen_class_percent(int32_t terrain, int32_t column) {
  if (terrain < 0 || terrain > 20 || column < 0 || column > 2) return 0;
  return k_class_percent[terrain][column];
}

int32_t wgen_cell_class(int32_t x, int32_t y) {
  if (x >= -1 && x <= 1 && y >= -1 && y <= 1) return 0;  // the home cells stay empty
  int32_t t = wgen_cell_terrain(x, y);
  uint16_t f = wgen_cell_flags(x, y);
  int32_t p1 = k_class_percent[t][0], p3 = k_class_percent[t][1], p2 = k_class_percent[t][2];
  int32_t h = (int32_t)(hash_cell((uint32_t)x, (uint32_t)y, 1) % 100u);
  // No obstacle on a river or a route, no building on a river.
  int32_t a1 = (f & (WGEN_FLAG_RIVER | WGEN_FLAG_ROUTE)) ? 0 : p1;
  int32_t a3 = (f & WGEN_FLAG_RIVER) ? 0 : p3;
  if (h < 7) return h < a1 ? 1 : 0;
  if (h < 20) return h - 7 < a3 ? 3 : 0;
  if (h < 58) return h - 20 < p2 ? 2 : 0;
  int32_t b1 = a1 - 7 > 0 ? a1 - 7 : 0, b3 = a3 - 13 > 0 ? a3 - 13 : 0, b2 = p2 - 38 > 0 ? p2 - 38 : 0;
  int32_t r = h - 58;
  if (r < b1) return 1;
  if (r < b1 + b3) return 3;
  if (r < b1 + b3 + b2) return 2;
  return 0;
}

int32_t wgen_scatter_kind(int32_t x, int32_t y, int32_t cls) {
  if (cls != 0) return 0;
  int32_t t = wgen_cell_terrain(x, y);
  if (wgen_is_water(t)) return 0;
  // A road cell here is a cell on a settlement route; the road grid itself asks for the scatter
  // kind, so it cannot count.
  bool road = (wgen_cell_flags(x, y) & WGEN_FLAG_ROUTE) != 0;
  uint32_t supply = t == 18 ? 25 : t == 16 ? 14 : t == 15 ? 12 : 9;
  uint32_t fuel = t == 17 ? 15 : (road || t == 11 || t == 12 || t == 20) ? 12 : 8;
  uint32_t find = t == 18 ? 4 : 2;
  if (hash_cell((uint32_t)x, (uint32_t)y, 31) % 100u < supply) return 1;
  if (hash_cell((uint32_t)x, (uint32_t)y, 32) % 100u < fuel) return 2;
  if (hash_cell((uint32_t)x, (uint32_t)y, 33) % 100u < find) return 3;
  return 0;
}

// ---- the generated sites of 48 x 48 blocks -------------------------------------------------

struct BlockSite {
  int32_t bx, by;
  int32_t x, y;
  uint8_t valid, found;
};

static BlockSite s_block_sites[WGEN_BLOCK_SITE_SLOTS];

void wgen_clear_cell_caches() {
  for (BlockSite& s : s_block_sites) s.valid = 0;
}

static bool block_site_find(int32_t bx, int32_t by, int32_t* x, int32_t* y) {
  if (hash_cell((uint32_t)bx, (uint32_t)by, 520) % 3u == 0) return false;
  for (int32_t i = 0; i < 10; i++) {
    uint32_t e = hash_cell((uint32_t)wg_mad(bx, 10, i), (uint32_t)by, 521);
    int32_t cx = wg_mad(bx, WGEN_BLOCK_SITE_BLOCK, (int32_t)(e % 32u) + 8);
    int32_t cy = wg_mad(by, WGEN_BLOCK_SITE_BLOCK, (int32_t)((e >> 6) % 32u) + 8);
    if (cx >= -6 && cx <= 6 && cy >= -6 && cy <= 6) continue;
    int32_t t = wgen_cell_terrain(cx, cy);
    if (wgen_is_water(t) || (t >= 15 && t <= 17) || wgen_cell_class(cx, cy) == 3) continue;
    *x = cx;
    *y = cy;
    return true;
  }
  return false;
}

bool wgen_block_site(int32_t bx, int32_t by, int32_t* x, int32_t* y) {
  wg_check_seed();
  uint32_t i = ((uint32_t)bx * 31u + (uint32_t)by * 7u) & (WGEN_BLOCK_SITE_SLOTS - 1);
  BlockSite* e = &s_block_sites[i];
  if (!e->valid || e->bx != bx || e->by != by) {
    BlockSite s = {bx, by, 0, 0, 1, 0};
    s.found = block_site_find(bx, by, &s.x, &s.y);
    s_block_sites[i] = s;  // the lookups above may have used the entry; write it whole at the end
    e = &s_block_sites[i];
  }
  if (!e->found) return false;
  *x = e->x;
  *y = e->y;
  return true;
}
