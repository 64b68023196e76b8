// Terrain tiles: the base terrain kind of each cell of a 64 x 64 tile, before the chunks lay
// settlements, ponds, rivers and routes over it. Tiles are built in stages (heights, lake mask,
// kinds), a row or two cells a step, so that the scheduler can spread a tile over frames; a
// query that needs a tile at once builds it to the end with a working state of its own.
#include <cstring>

#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"

enum {
  T = WGEN_TILE,
  G = WGEN_TILE + 2,  // the height grid: the tile and a border of one cell
  STAGE_HEIGHTS = 1,
  STAGE_LAKES = 2,
  STAGE_KINDS = 3,
  STAGE_DONE = 4,
};

struct TileBuild {
  int32_t building;  // a tile is under construction in slot
  int32_t slot;
  int32_t stage;
  int32_t row;
  int32_t col;  // the next cell of the row (kinds are found two cells a step)
  int32_t tx, ty;
  int32_t x0, y0;  // the tile's first cell
  int32_t height[G * G];
  uint8_t lake[T * T];
};

static WorldTile s_tiles[WGEN_TILE_SLOTS];
static uint32_t s_tile_clock = 0;
static TileBuild s_tile_sched;  // the scheduler's resumable build
static TileBuild s_tile_now;    // a query's build, run to the end at once

static uint32_t tile_stamp() {
  if (++s_tile_clock == 0) {
    for (WorldTile& t : s_tiles) t.stamp = 0;
    s_tile_clock = 1;
  }
  return s_tile_clock;
}

void wgen_clear_tiles() {
  for (WorldTile& t : s_tiles) t.complete = 0;
  s_tile_sched.building = 0;
  s_tile_now.building = 0;
}

// The first way of the tile's set, (tx * 31 + ty * 17) mod 128 as a floor modulo (in unsigned:
// 2^32 is a multiple of 128).
static int32_t tile_set(int32_t tx, int32_t ty) {
  return (int32_t)(((uint32_t)tx * 31u + (uint32_t)ty * 17u) & (WGEN_TILE_SETS - 1)) * WGEN_TILE_WAYS;
}

static bool slot_is_building(int32_t s) {
  return (s_tile_sched.building && s_tile_sched.slot == s) || (s_tile_now.building && s_tile_now.slot == s);
}

int32_t wgen_tile_slot(int32_t tx, int32_t ty) {
  wg_check_seed();
  int32_t first = tile_set(tx, ty);
  // Never a tile under construction: the builder would go on writing into the new one.
  for (int32_t w = WGEN_TILE_WAYS - 1; w >= 0; w--) {
    if (!s_tiles[first + w].complete && !slot_is_building(first + w)) return first + w;
  }
  int32_t best = -1;
  for (int32_t w = 0; w < WGEN_TILE_WAYS; w++) {
    const WorldTile& t = s_tiles[first + w];
    if (t.complete && (best < 0 || t.stamp < s_tiles[best].stamp)) best = first + w;
  }
  return best;
}

static int32_t tile_find(int32_t tx, int32_t ty) {
  int32_t first = tile_set(tx, ty);
  for (int32_t w = 0; w < WGEN_TILE_WAYS; w++) {
    const WorldTile& t = s_tiles[first + w];
    if (t.complete && t.tx == tx && t.ty == ty) return first + w;
  }
  return -1;
}

static void tile_begin(TileBuild* b, int32_t slot, int32_t tx, int32_t ty) {
  WorldTile* t = &s_tiles[slot];
  t->tx = tx;
  t->ty = ty;
  t->complete = 0;
  t->stamp = tile_stamp();
  b->building = 1;
  b->slot = slot;
  b->stage = STAGE_HEIGHTS;
  b->row = 0;
  b->col = 0;
  b->tx = tx;
  b->ty = ty;
  b->x0 = wg_mad(tx, T, 0);
  b->y0 = wg_mad(ty, T, 0);
}

// The height of a cell: from the grid when the cell lies in it, else computed.
static int32_t grid_height(const TileBuild* b, int32_t x, int32_t y) {
  uint32_t i = (uint32_t)wg_sub(x, b->x0) + 1u, j = (uint32_t)wg_sub(y, b->y0) + 1u;
  if (i < G && j < G) return b->height[j * G + i];
  return wgen_height(x, y);
}

// Marks the cells of the tile inside a lake disc: those within the square of the radius with
// r (r + hash mod 2) >= squared distance, so a disc's edge frays by the salt-153 bit.
static void mark_disc(TileBuild* b, int32_t cx, int32_t cy, int32_t r) {
  int32_t lx = wg_sub(cx, b->x0), ly = wg_sub(cy, b->y0);
  if (lx < -r || ly < -r || lx >= T + r || ly >= T + r) return;
  for (int32_t j = -r; j <= r; j++) {
    int32_t y = ly + j;
    if (y < 0 || y >= T) continue;
    for (int32_t i = -r; i <= r; i++) {
      int32_t x = lx + i;
      if (x < 0 || x >= T) continue;
      int32_t wx = wg_add(b->x0, x), wy = wg_add(b->y0, y);
      int32_t edge = (int32_t)(hash_cell((uint32_t)wx, (uint32_t)wy, 153) % 2u);
      if (r * (r + edge) >= i * i + j * j) b->lake[y * T + x] = 1;
    }
  }
}

static void tile_lake_mask(TileBuild* b) {
  std::memset(b->lake, 0, sizeof b->lake);
  int32_t c0x = wg_div((int64_t)b->tx * T, WGEN_COARSE) - 1, c1x = wg_div((int64_t)b->tx * T + T, WGEN_COARSE) + 1;
  int32_t c0y = wg_div((int64_t)b->ty * T, WGEN_COARSE) - 1, c1y = wg_div((int64_t)b->ty * T + T, WGEN_COARSE) + 1;
  for (int32_t cy = c0y; cy <= c1y; cy++) {
    for (int32_t cx = c0x; cx <= c1x; cx++) {
      int32_t level = wgen_lake_level(cx, cy);
      if (level <= 0) continue;
      CoarseCell c = wgen_coarse_cell(cx, cy);
      mark_disc(b, c.px, c.py, level);
    }
  }
  int32_t rx = wg_div((int64_t)b->tx * T, WGEN_REGION), ry = wg_div((int64_t)b->ty * T, WGEN_REGION);
  const WorldRegion* r = wgen_region_get(rx, ry);
  for (int32_t k = 0; k < r->lake_count; k++) mark_disc(b, r->lakes[k].x, r->lakes[k].y, r->lakes[k].radius);
}

static const int8_t k_gen_tiles_around[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// Land ringed by water: in each of the eight directions a cell below sea level within 16 cells
// (every second cell looked at).
static bool ringed_by_water(const TileBuild* b, int32_t x, int32_t y) {
  for (const int8_t* d : k_gen_tiles_around) {
    bool found = false;
    for (int32_t k = 2; k <= 16 && !found; k += 2) {
      found = grid_height(b, wg_add(x, d[0] * k), wg_add(y, d[1] * k)) < WGEN_SEA_LEVEL;
    }
    if (!found) return false;
  }
  return true;
}

static uint8_t cell_kind(const TileBuild* b, int32_t i, int32_t j) {
  int32_t x = wg_add(b->x0, i), y = wg_add(b->y0, j);
  int32_t e = b->height[(j + 1) * G + (i + 1)] - WGEN_SEA_LEVEL;
  if (e < 0) {
    int32_t n = wgen_layer(x, y, WGEN_CONTINENT);
    if (n >= 150) return 2;
    return e < -70 && n < 138 ? 0 : 1;
  }
  if (b->lake[j * T + i]) return 2;
  for (const int8_t* d : k_gen_tiles_around) {
    if (b->height[(j + 1 + d[1]) * G + (i + 1 + d[0])] < WGEN_SEA_LEVEL) {
      int32_t m = 0;
      for (int32_t k = 0; k < 4; k++) {
        int32_t h = grid_height(b, wg_add(x, k_gen_tiles_around[k][0] * 3), wg_add(y, k_gen_tiles_around[k][1] * 3)) - WGEN_SEA_LEVEL;
        if (h > m) m = h;
      }
      return m < 18 ? 3 : 4;
    }
  }
  if (e >= 280) return 10;
  if (e >= 190) return 9;
  int32_t m = wgen_moisture(x, y, e);
  if (wgen_is_swamp(x, y, e, m)) return 5;
  uint8_t kind = m < 56 ? 12 : m < 74 ? 20 : m < 95 ? 11 : m < 120 ? 6 : m < 145 ? 19 : m < 190 ? 7 : 8;
  if ((kind == 6 || kind == 7 || kind == 8 || kind == 19) && wgen_layer(x, y, WGEN_CONTINENT) < 150 &&
      ringed_by_water(b, x, y)) {
    kind = 13;
  }
  return kind;
}

// One row of a stage, or the lake mask; true when the tile is complete.
static bool tile_one_step(TileBuild* b) {
  WorldTile* t = &s_tiles[b->slot];
  switch (b->stage) {
    case STAGE_HEIGHTS: {
      int32_t y = wg_add(b->y0, b->row - 1);
      for (int32_t i = 0; i < G; i++) b->height[b->row * G + i] = wgen_height(wg_add(b->x0, i - 1), y);
      if (++b->row == G) {
        b->stage = STAGE_LAKES;
        b->row = 0;
      }
      return false;
    }
    case STAGE_LAKES:
      tile_lake_mask(b);
      b->stage = STAGE_KINDS;
      return false;
    case STAGE_KINDS:
      // Two cells a step: the island test of a coast cell asks for up to 64 heights.
      for (int32_t i = b->col; i < b->col + 2; i++) t->kind[b->row * T + i] = cell_kind(b, i, b->row);
      b->col += 2;
      if (b->col < T) return false;
      b->col = 0;
      if (++b->row < T) return false;
      b->stage = STAGE_DONE;
      t->complete = 1;
      t->stamp = tile_stamp();
      return true;
    default:
      return true;
  }
}

static bool tile_run(TileBuild* b, int64_t deadline) {
  bool done;
  for (;;) {
    done = tile_one_step(b);
    if (done || (deadline != 0 && wgen_clock() >= deadline)) break;
  }
  if (done) b->building = 0;
  return done;
}

void wgen_tile_begin(int32_t slot, int32_t tx, int32_t ty) {
  wg_check_seed();
  if (slot < 0 || slot >= WGEN_TILE_SLOTS) return;
  tile_begin(&s_tile_sched, slot, tx, ty);
}

bool wgen_tile_step(int64_t deadline) {
  wg_check_seed();
  if (!s_tile_sched.building) return true;
  return tile_run(&s_tile_sched, deadline);
}

int32_t wgen_tile_building() { return s_tile_sched.building ? s_tile_sched.slot : -1; }

bool wgen_tile_present(int32_t tx, int32_t ty) {
  wg_check_seed();
  int32_t s = tile_find(tx, ty);
  if (s < 0) return false;
  s_tiles[s].stamp = tile_stamp();
  return true;
}

const uint8_t* wgen_tile_get(int32_t tx, int32_t ty) {
  wg_check_seed();
  int32_t s = tile_find(tx, ty);
  if (s < 0) {
    if (s_tile_sched.building && s_tile_sched.tx == tx && s_tile_sched.ty == ty) {
      s = s_tile_sched.slot;
      tile_run(&s_tile_sched, 0);
    } else {
      s = wgen_tile_slot(tx, ty);
      tile_begin(&s_tile_now, s, tx, ty);
      tile_run(&s_tile_now, 0);
    }
  }
  s_tiles[s].stamp = tile_stamp();
  return s_tiles[s].kind;
}

uint8_t wgen_tile_kind(int32_t x, int32_t y) {
  return wgen_tile_get(x >> 6, y >> 6)[(y & (T - 1)) * T + (x & (T - 1))];
}
