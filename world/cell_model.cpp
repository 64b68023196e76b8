// The world cell model: the effective content class of a cell, the building standing on it and
// its danger. The generated part is a pure function of the chunk terrain and the world hash; the
// server's cell kinds and flagged markers override it online.
#include "world/cell_model.h"

#include "core/rng.h"
#include "data/rules.h"
#include "world/gen.h"
#include "world/gen_local.h"
#include "world/server_lists.h"
#include "world/world.h"

int32_t world_home_x = 0, world_home_y = 0;

// Weights of the building kinds 0..6 by terrain kind; each land row sums to 100.
static const uint8_t k_building_weights[21][7] = {
    {0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0, 0},
    {10, 0, 10, 25, 5, 10, 40},    {0, 0, 20, 50, 10, 20, 0},     {0, 0, 10, 20, 20, 30, 20},
    {15, 10, 10, 20, 20, 10, 15},  {10, 5, 15, 20, 20, 25, 5},    {0, 0, 15, 25, 25, 35, 0},
    {20, 5, 20, 30, 15, 10, 0},    {15, 0, 15, 45, 5, 20, 0},     {10, 10, 10, 15, 25, 5, 25},
    {5, 15, 5, 10, 20, 5, 40},     {0, 0, 15, 40, 10, 25, 10},    {10, 0, 5, 25, 10, 40, 10},
    {30, 5, 15, 15, 5, 25, 5},     {30, 15, 20, 15, 0, 20, 0},    {25, 0, 10, 15, 0, 10, 40},
    {10, 45, 15, 15, 10, 5, 0},    {10, 5, 15, 20, 20, 20, 10},   {5, 15, 5, 10, 20, 5, 40},
};

int32_t world_building_weight(int32_t terrain, int32_t kind) {
  if (terrain < 0 || terrain > 20 || kind < 0 || kind > 6) return 0;
  return k_building_weights[terrain][kind];
}

static uint32_t hash_at(int32_t x, int32_t y, uint32_t salt) { return hash_cell((uint32_t)x, (uint32_t)y, salt); }

// ---- content class ---------------------------------------------------------------------------

int32_t world_cell_class(int32_t x, int32_t y) {
  if (world_server_cell_kind(x, y)) return CELL_BUILDING;
  int32_t c = wgen_cell_class(x, y);
  if (c != CELL_BUILDING && world_near_block_site(x, y)) return CELL_EMPTY;
  return c;
}

// ---- building kind ---------------------------------------------------------------------------

int32_t wgen_building_kind_base(int32_t x, int32_t y) {
  const uint8_t* w = k_building_weights[wgen_cell_terrain(x, y)];
  uint32_t h = hash_at(x, y, 2) % 100u;
  for (int32_t k = 0; k < 6; k++) {
    if (h < w[k]) return k;
    h -= w[k];
  }
  return BUILDING_FUEL;
}

// The one special building of a block: the cell with the smallest salt-77 hash among the
// eligible cells inside the block's margin, remembered per block with the keys it was found for.
struct Kind5Choice {
  int32_t bx, by;
  uint32_t seed;
  int32_t size_margin;  // s * 64 + m
  int32_t valid;
  int32_t found;
  int32_t x, y;
};

static Kind5Choice s_kind5[WORLD_KIND5_CACHE];

// The block size and margin the rules ask for, held to a size whose search stays short: a
// block's choice looks at every cell of the block once.
static void kind5_block(int32_t* s, int32_t* m) {
  int32_t size = data_rules[2472];
  size = size < 4 ? 4 : size > WORLD_KIND5_BLOCK_MAX ? WORLD_KIND5_BLOCK_MAX : size;
  int32_t margin = data_rules[2473];
  if (margin > size / 2 - 1) margin = size / 2 - 1;
  if (margin < 0) margin = 0;  // a negative margin would reach into the neighbouring blocks
  *s = size;
  *m = margin;
}

static Kind5Choice kind5_find(int32_t bx, int32_t by, int32_t s, int32_t m) {
  Kind5Choice c = {bx, by, world_seed, s * 64 + m, 1, 0, 0, 0};
  uint32_t best = 0;
  for (int32_t j = m; j <= s - m - 1; j++) {
    int32_t cy = wg_mad(by, s, j);
    for (int32_t i = m; i <= s - m - 1; i++) {
      int32_t cx = wg_mad(bx, s, i);
      if (wgen_cell_class(cx, cy) != CELL_BUILDING || world_is_special_tile(cx, cy)) continue;
      if (wgen_building_kind_base(cx, cy) != BUILDING_SPECIAL) continue;
      uint32_t h = hash_at(cx, cy, 77);
      if (!c.found || h < best) {  // strictly smaller: on equal values the first found stays
        c.found = 1;
        best = h;
        c.x = cx;
        c.y = cy;
      }
    }
  }
  return c;
}

int32_t wgen_building_kind(int32_t x, int32_t y) {
  int32_t k = wgen_building_kind_base(x, y);
  if (k != BUILDING_SPECIAL || data_rules[2472] <= 0) return k;
  int32_t s, m;
  kind5_block(&s, &m);
  int32_t bx = wg_div(x, s), by = wg_div(y, s);
  // Index in unsigned arithmetic: the low bits of the wrapped sum are its floor modulo 64.
  uint32_t i = ((uint32_t)bx * 7u + (uint32_t)by * 13u) & (WORLD_KIND5_CACHE - 1);
  Kind5Choice* e = &s_kind5[i];
  if (!e->valid || e->bx != bx || e->by != by || e->seed != world_seed || e->size_margin != s * 64 + m) {
    Kind5Choice c = kind5_find(bx, by, s, m);
    s_kind5[i] = c;
    e = &s_kind5[i];
  }
  if (e->found && e->x == x && e->y == y) return BUILDING_SPECIAL;
  // Drawn again without the special building.
  const uint8_t* w = k_building_weights[wgen_cell_terrain(x, y)];
  if (w[BUILDING_SPECIAL] > 99) return BUILDING_RESOURCE;
  uint32_t h = hash_at(x, y, 78) % (uint32_t)(100 - w[BUILDING_SPECIAL]);
  static const int32_t k_order[6] = {0, 1, 2, 3, 4, 6};
  for (int32_t n = 0; n < 5; n++) {
    int32_t kind = k_order[n];
    if (h < w[kind]) return kind;
    h -= w[kind];
  }
  return BUILDING_FUEL;
}

bool world_is_special_tile(int32_t x, int32_t y) {
  int32_t t = wgen_cell_terrain(x, y);
  if (t != 6 && t != 11 && t != 14) return false;
  uint32_t h = hash_at(x, y, 44) % 100u;
  if (t == 6) return h < 45 && wgen_near_settlement(x, y);
  if (t == 11) return h < 35 && wgen_near_settlement(x, y);
  return h < 35;
}

int32_t world_building_kind(int32_t x, int32_t y) {
  int32_t server = world_server_cell_kind(x, y);
  if (server) return server - 1;
  if (world_is_special_tile(x, y)) return BUILDING_SPECIAL_TILE;
  return wgen_building_kind(x, y);
}

// ---- special sites and danger ------------------------------------------------------------------

bool world_is_special_site(int32_t x, int32_t y) {
  if (data_rules[2472] <= 0 || wgen_cell_class(x, y) != CELL_BUILDING) return false;
  if (wgen_building_kind_base(x, y) != BUILDING_SPECIAL || world_is_special_tile(x, y)) return false;
  if (world_server_cell_kind(x, y)) return false;
  return wgen_building_kind(x, y) == BUILDING_SPECIAL;
}

int32_t world_special_site_bonus(int32_t x, int32_t y) { return world_is_special_site(x, y) ? data_rules[2475] : 0; }

int32_t world_home_danger(int32_t x, int32_t y) {
  int64_t dx = wg_abs64(wg_sub(x, world_home_x)), dy = wg_abs64(wg_sub(y, world_home_y));
  int64_t hi = dx > dy ? dx : dy, lo = dx > dy ? dy : dx;
  if (hi < 4) return 1;
  return (int32_t)((hi + lo / 2) / 3) + (int32_t)(hash_at(x, y, 3) % 3u) + 1;
}

int32_t world_cell_danger(int32_t x, int32_t y) {
  if (world_is_flagged_marker(x, y)) return 1;
  return world_special_site_bonus(x, y) + world_home_danger(x, y);
}

bool world_is_class1_highland(int32_t x, int32_t y) {
  return wgen_cell_terrain(x, y) == 10 && world_cell_class(x, y) == CELL_OBSTACLE;
}

void world_cell_to_scene(int32_t dx, int32_t dy, float* sx, float* sz) {
  *sx = ((float)dx - ship_offset_x) * 1.5f + 11.0f;
  *sz = ((float)dy - ship_offset_y) * 1.5f + 11.0f;
}

// ---- the destination word --------------------------------------------------------------------

bool world_pack_destination(int32_t x, int32_t y, int32_t* word) {
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return false;
  *word = (int32_t)(((uint32_t)(uint16_t)y << 16) | (uint32_t)(uint16_t)x);
  return true;
}

void world_unpack_destination(int32_t word, int32_t* x, int32_t* y) {
  *x = (int16_t)(uint16_t)((uint32_t)word & 0xFFFFu);
  *y = (int16_t)(uint16_t)((uint32_t)word >> 16);
}

void world_clear_kind5_cache() {
  for (Kind5Choice& c : s_kind5) c.valid = 0;
}
