// World chunks: the final terrain of 64 x 64 cells. A chunk copies its tile's base kinds and
// lays over them the ground of settlements (one chance per 20 x 20 block), ponds (one chance per
// 40 x 40 block), the rivers of its region and the routes between neighbouring settlements.
// Chunks are always built whole, in one call.
#include <cstring>

#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"

// Answers terrain, flag and detail queries for single cells from a set-associative cache of
// chunks, building a missing chunk on demand. The cell functions go through wgen_chunk_get, which
// finds the chunk or picks a victim and hands it to chunk_build. The layers run in a fixed order:
// ponds avoid the cells that settlements marked in s_placed, and routes read the river flags to
// mark bridges. Ground decisions read the untouched kinds in s_base, not the half-laid terrain.
// The build state is static and exists once, so nothing called during a build may start another.
enum { C = WGEN_CHUNK, SB = WGEN_SETTLEMENT_BLOCK };

// Sets of WGEN_CHUNK_WAYS neighbouring entries; chunk_set gives the index of a set's first one.
static WorldChunk s_chunks[WGEN_CHUNK_SLOTS];
static uint32_t s_chunk_clock = 0;
// The slot wgen_chunk_get returned last, or -1. chunk_find compares its coordinates again, so a
// slot that has since been rebuilt cannot give a wrong hit.
static int32_t s_chunk_memo = -1;
static Settlement s_settlements[WGEN_SETTLEMENT_SLOTS];

// The chunk under construction and what its build reads: the tile's kinds, and which cells
// already took settlement or pond ground.
static WorldChunk* s_build = nullptr;
static int32_t s_build_x0, s_build_y0;
// Kept apart from the chunk's terrain so that the test of one cell does not depend on which
// neighbours were laid before it.
static uint8_t s_base[C * C];
static uint8_t s_placed[C * C];
// Set by route before it draws; wgen_route_line reads it in mode 1.
static bool s_route_major;

static uint32_t chunk_stamp() {
  // On wrap-around all stamps drop to 0 and the clock restarts at 1, so new stamps still compare
  // as newer; only the order among the old chunks is lost.
  if (++s_chunk_clock == 0) {
    for (WorldChunk& c : s_chunks) c.stamp = 0;
    s_chunk_clock = 1;
  }
  return s_chunk_clock;
}

void wgen_clear_chunks() {
  // Only the valid marks go. The contents stay until a slot is rebuilt, so a pointer taken earlier
  // would still show the old world.
  for (WorldChunk& c : s_chunks) c.valid = 0;
  for (Settlement& s : s_settlements) s.valid = 0;
  s_chunk_memo = -1;
}

// Index of a cell in the chunk under construction, -1 outside it.
static int32_t build_index(int32_t x, int32_t y) {
  // The unsigned cast lets one comparison catch both sides: a cell just left of the chunk gives
  // 4294967295, which is not below C.
  uint32_t i = (uint32_t)wg_sub(x, s_build_x0), j = (uint32_t)wg_sub(y, s_build_y0);
  if (!s_build || i >= C || j >= C) return -1;
  return (int32_t)(j * C + i);
}

// The tile kind of a cell: from the build's copy inside the chunk under construction.
static int32_t base_kind(int32_t x, int32_t y) {
  int32_t i = build_index(x, y);
  return i >= 0 ? s_base[i] : wgen_tile_kind(x, y);
}

static bool kind_in(int32_t kind, const uint8_t* set, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    if (set[i] == kind) return true;
  }
  return false;
}

// The four straight directions come first; settlement_make walks only those.
static const int8_t k_around[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// ---- settlements and ponds -----------------------------------------------------------------

static Settlement settlement_make(int32_t bx, int32_t by) {
  Settlement s = {};
  // One hash word feeds the whole settlement: bits 0-3 and 4-7 place the centre at offsets 3 to 18
  // of the block, bits 8-15 decide whether it exists, bit 16 varies its size.
  uint32_t c = hash_cell((uint32_t)bx, (uint32_t)by, 201);
  s.bx = bx;
  s.by = by;
  s.x = wg_mad(bx, SB, (int32_t)(c % 16u) + 3);
  s.y = wg_mad(by, SB, (int32_t)((c >> 4) % 16u) + 3);
  // Set before the early returns, so that a block without a settlement is cached too, as level 0.
  s.valid = 1;
  int32_t t = wgen_tile_kind(s.x, s.y);
  static const uint8_t k_settled[] = {3, 6, 7, 8, 9, 11, 13, 19};
  if (!kind_in(t, k_settled, 8)) return s;
  int32_t r = wgen_layer(s.x, s.y, WGEN_SETTLEMENT_SIZE);
  bool river = wgen_river_at(s.x, s.y) != 0;
  for (int32_t d = 0; d < 4 && !river; d++) {
    river = wgen_river_at(wg_add(s.x, k_around[d][0]), wg_add(s.y, k_around[d][1])) != 0;
  }
  if (river) r += 40;  // towns grow by rivers
  if (t == 3) r += 40;  // and on low shores
  if (t == 8 || t == 9) r -= 40;
  int32_t q = (int32_t)((c >> 8) % 256u);
  // A higher r raises the chance: r = 120 accepts q below 170 of 256, r = 200 accepts q below 210.
  if (q >= (r >> 1) + 110) return s;
  int32_t level;
  // Level 3 needs r of at least 166, q below 190 and one of the listed kinds. With r = 200 and q =
  // 100 on kind 6 the settlement gets level 3 and size 5 or 6.
  if (r < 166 || q >= 190) level = r <= 120 ? 1 : 2;
  else level = (t == 3 || t == 6 || t == 7 || t == 11 || t == 19) ? 3 : 2;
  // Lowered before the size is derived, so these kinds get size 1 or 2.
  if (t == 8 || t == 13) level = 1;
  s.level = (uint8_t)level;
  s.size = (uint8_t)((c >> 16) % 2u + (level == 3 ? 5 : level == 2 ? 2 : 1));
  return s;
}

// Returns a copy, because callers hold several settlements at once and a later lookup may take
// over the same entry.
Settlement wgen_settlement(int32_t bx, int32_t by) {
  wg_check_seed();
  // Direct-mapped, (bx * -1615 XOR by * -457) mod 8192 as a floor modulo: a newer block simply
  // takes the entry.
  uint32_t i = ((uint32_t)bx * (uint32_t)-1615 ^ (uint32_t)by * (uint32_t)-457) & (WGEN_SETTLEMENT_SLOTS - 1);
  Settlement* e = &s_settlements[i];
  if (e->valid && e->bx == bx && e->by == by) return *e;
  Settlement s = settlement_make(bx, by);
  s_settlements[i] = s;
  return s;
}

bool wgen_near_settlement(int32_t x, int32_t y) {
  int32_t bx = wg_div(x, SB), by = wg_div(y, SB);
  // The 3 x 3 blocks are enough: the reach is at most 6 + 6 = 12 cells, while a centre two blocks
  // away is at least 22 cells off.
  for (int32_t j = -1; j <= 1; j++) {
    for (int32_t i = -1; i <= 1; i++) {
      Settlement s = wgen_settlement(wg_add(bx, i), wg_add(by, j));
      if (s.level == 0) continue;
      int64_t reach = s.size + 6;
      if (reach * reach >= wg_dist2(wg_sub(x, s.x), wg_sub(y, s.y))) return true;
    }
  }
  return false;
}

bool wgen_pond(int32_t bx, int32_t by, int32_t* x, int32_t* y, int32_t* radius, int32_t* variant) {
  uint32_t c = hash_cell((uint32_t)bx, (uint32_t)by, 301);
  // Passes for 35 of 100 remainders. On a false return the output parameters are left unwritten.
  if (c % 100u > 34) return false;
  int32_t px = wg_mad(bx, WGEN_POND_BLOCK, (int32_t)((c >> 8) % 28u) + 6);
  int32_t py = wg_mad(by, WGEN_POND_BLOCK, (int32_t)((c >> 16) % 28u) + 6);
  // No pond within 16 cells of a settlement's centre.
  int32_t sbx = wg_div(px, SB), sby = wg_div(py, SB);
  for (int32_t j = -1; j <= 1; j++) {
    for (int32_t i = -1; i <= 1; i++) {
      Settlement s = wgen_settlement(wg_add(sbx, i), wg_add(sby, j));
      // Compares squares, 256 being 16 * 16; a centre exactly 16 cells away does not prevent the
      // pond.
      if (s.level > 0 && wg_dist2(wg_sub(px, s.x), wg_sub(py, s.y)) < 256) return false;
    }
  }
  *x = px;
  *y = py;
  *radius = (c >> 24) & 1u ? 2 : 1;
  *variant = (int32_t)((c >> 4) % 4u) + 1;
  return true;
}

int32_t wgen_settlement_ground(int32_t x, int32_t y, int32_t t, int32_t ring) {
  static const uint8_t k_allowed[3][9] = {{3, 4, 6, 7, 8, 9, 11, 13, 19}, {3, 4, 6, 7, 9, 11, 19}, {3, 6, 7, 11, 19}};
  static const int32_t k_allowed_n[3] = {9, 7, 5};
  static const uint8_t k_blocking[3][7] = {{0, 1, 10}, {0, 1, 5, 10, 12, 20}, {0, 1, 5, 8, 10, 12, 20}};
  static const int32_t k_blocking_n[3] = {3, 6, 7};
  static const uint8_t k_core_far[] = {0, 1, 5, 10, 12, 20};
  static const uint8_t k_core_near[] = {2, 3, 4, 6, 7, 9, 11, 19};
  bool shore = t == 3 || t == 4;
  // Tries the wanted ring first and falls back to lower levels until the ground allows one. The
  // result is 14, 15 or 16 for levels 1 to 3, with 17 instead on shore kinds above level 1, or 0
  // when no level fits.
  for (int32_t level = ring; level >= 1; level--) {
    if (level > 3) continue;
    int32_t l = level - 1;
    if (!kind_in(t, k_allowed[l], k_allowed_n[l])) continue;
    bool blocked = false;
    for (int32_t d = 0; d < 8 && !blocked; d++) {
      int32_t k = base_kind(wg_add(x, k_around[d][0]), wg_add(y, k_around[d][1]));
      // This exemption covers only the eight neighbours. The wider test for level 3 still refuses
      // kinds 0 and 1, so such a shore cell drops to level 2, which also gives 17.
      if (shore && (k == 0 || k == 1)) continue;  // a harbour may face the sea
      blocked = kind_in(k, k_blocking[l], k_blocking_n[l]);
    }
    // Level 3 also wants its surroundings clear: none of k_core_far in the 5 x 5 square, and in
    // the inner 3 x 3, the cell itself included, nothing but k_core_near.
    if (!blocked && level == 3) {
      for (int32_t j = -2; j <= 2 && !blocked; j++) {
        for (int32_t i = -2; i <= 2 && !blocked; i++) {
          int32_t k = base_kind(wg_add(x, i), wg_add(y, j));
          blocked = kind_in(k, k_core_far, 6) ||
                    (i >= -1 && i <= 1 && j >= -1 && j <= 1 && !kind_in(k, k_core_near, 8));
        }
      }
    }
    if (blocked) continue;
    if (shore) return level == 1 ? 14 : 17;
    return 13 + level;
  }
  return 0;
}

// ---- routes --------------------------------------------------------------------------------

bool wgen_route_line(int32_t mode, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Mode 0 only tests the line and returns false at the first cell that stops it; mode 1 draws the
  // line and returns true at its end. Wrapped differences let a line cross the edge of the 32-bit
  // range.
  int32_t dx = wg_sub(x1, x0), dy = wg_sub(y1, y0);
  int64_t ax = wg_abs64(dx), ay = wg_abs64(dy);
  int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int64_t err = ax - ay;
  int32_t x = x0, y = y0, rivers = 0;
  for (;;) {
    if (mode == 0) {
      int32_t k = base_kind(x, y);
      if (k <= 2 || k == 5 || k == 10) return false;
      // Counts river cells over the whole line, not in a row: two are accepted, the third rejects
      // the line.
      if (wgen_river_at(x, y) && ++rivers == 3) return false;  // no road fords three river cells
    } else {
      int32_t i = build_index(x, y);
      if (i >= 0) {
        uint16_t f = s_build->flags[i];
        // Bits are only added, so a cell on both a major and a minor route stays major, whichever
        // is drawn first.
        f |= s_route_major ? 6 : 2;
        if (f & WGEN_FLAG_RIVER) f |= WGEN_FLAG_BRIDGE;
        s_build->flags[i] = f;
      }
    }
    if (x == x1 && y == y1) return true;
    // e2 is taken once for both tests, so a step may move in x and y together. From (0,0) to (3,1)
    // the line visits (1,0), (2,1) and (3,1).
    int64_t e2 = 2 * err;
    if (e2 > -ay) {
      err -= ay;
      x = wg_add(x, sx);
    }
    if (e2 < ax) {
      err += ax;
      y = wg_add(y, sy);
    }
  }
}

// Draws the route between two settlements into the chunk under construction: straight when it
// can, else around one of the two corners, else not at all.
static void route(const Settlement& a, const Settlement& b) {
  s_route_major = (a.level == 3 && b.level >= 2) || (b.level == 3 && a.level >= 2);
  // The full line is tested before anything is drawn, so no partial route is left. The test covers
  // cells outside the chunk as well, so the choice does not depend on which part falls inside.
  if (wgen_route_line(0, a.x, a.y, b.x, b.y)) {
    wgen_route_line(1, a.x, a.y, b.x, b.y);
    return;
  }
  const int32_t corners[2][2] = {{b.x, a.y}, {a.x, b.y}};
  for (const int32_t* c : corners) {
    // Each leg has its own count of river cells.
    if (wgen_route_line(0, a.x, a.y, c[0], c[1]) && wgen_route_line(0, c[0], c[1], b.x, b.y)) {
      wgen_route_line(1, a.x, a.y, c[0], c[1]);
      wgen_route_line(1, c[0], c[1], b.x, b.y);
      return;
    }
  }
}

// ---- the chunk build -----------------------------------------------------------------------

// The settlement blocks or pond blocks that can reach the chunk: from (x0 - before) div size to
// (x0 + after) div size.
static void block_range(int32_t c, int32_t before, int32_t after, int32_t size, int32_t* lo, int32_t* hi) {
  // In 64 bits, because the margins may reach past the last 32-bit cell.
  int64_t x0 = (int64_t)c * C;
  *lo = wg_div(x0 - before, size);
  *hi = wg_div(x0 + after, size);
}

static void lay_settlement_rings(WorldChunk* ch) {
  int32_t bx0, bx1, by0, by1;
  // The largest half width is 6 + 3 = 9, hence 9 cells before the chunk and 63 + 9 = 72 from its
  // first cell.
  block_range(ch->cx, 9, 72, SB, &bx0, &bx1);
  block_range(ch->cy, 9, 72, SB, &by0, &by1);
  for (int32_t by = by0; by <= by1; by++) {
    for (int32_t bx = bx0; bx <= bx1; bx++) {
      Settlement s = wgen_settlement(bx, by);
      if (s.level == 0) continue;
      int32_t g = s.size, half = g + 3;
      for (int32_t j = -half; j <= half; j++) {
        for (int32_t i = -half; i <= half; i++) {
          int32_t x = wg_add(s.x, i), y = wg_add(s.y, j);
          int32_t at = build_index(x, y);
          if (at < 0 || wgen_is_water(s_base[at])) continue;
          int32_t d = i * i + j * j;
          // A per-cell offset of 0 to g on the squared radius roughens the rim.
          int32_t edge = (int32_t)(hash_cell((uint32_t)x, (uint32_t)y, 203) % (uint32_t)(g + 1));
          bool outside = g * g + edge < d;
          int32_t v;
          if (s.level == 3) {
            // For g = 5 ring 3 covers d up to 10, ring 2 up to 25 + edge and ring 1 up to 49 +
            // edge.
            v = d <= (g - 2) * (g - 2) + 1 ? 3 : outside ? (d <= (g + 2) * (g + 2) + edge ? 1 : 0) : 2;
          } else if (s.level == 2) {
            v = outside ? (d <= (g + 1) * (g + 1) + edge ? 1 : 0) : 2;
          } else {
            v = outside ? 0 : 1;
          }
          // The highest ring wins where settlements overlap, so the order of the blocks does not
          // matter.
          if (v > ch->detail[at]) ch->detail[at] = (uint8_t)v;
        }
      }
    }
  }
  // Runs after all rings are merged, as the ground depends on the final ring. The detail keeps the
  // wanted ring even where the ground came out lower or was refused.
  for (int32_t at = 0; at < C * C; at++) {
    if (!ch->detail[at]) continue;
    int32_t x = wg_add(s_build_x0, at % C), y = wg_add(s_build_y0, at / C);
    int32_t k = wgen_settlement_ground(x, y, s_base[at], ch->detail[at]);
    if (k) {
      ch->terrain[at] = (uint8_t)k;
      s_placed[at] = 1;
    }
  }
}

static void lay_ponds(WorldChunk* ch) {
  static const uint8_t k_pond_ground[] = {6, 7, 9, 11, 12, 19, 20};
  static const uint8_t k_pond_shunned[] = {0, 1, 5, 10};
  int32_t bx0, bx1, by0, by1;
  // A pond's radius is at most 2, so a margin of 4 covers it.
  block_range(ch->cx, 4, 67, WGEN_POND_BLOCK, &bx0, &bx1);
  block_range(ch->cy, 4, 67, WGEN_POND_BLOCK, &by0, &by1);
  for (int32_t by = by0; by <= by1; by++) {
    for (int32_t bx = bx0; bx <= bx1; bx++) {
      int32_t px, py, r, variant;
      if (!wgen_pond(bx, by, &px, &py, &r, &variant)) continue;
      for (int32_t j = -r; j <= r; j++) {
        for (int32_t i = -r; i <= r; i++) {
          // Radius 1 fills the whole 3 x 3 square, radius 2 the 5 x 5 square without its corners.
          if (i * i + j * j > r * r + 1) continue;
          int32_t x = wg_add(px, i), y = wg_add(py, j);
          int32_t at = build_index(x, y);
          if (at < 0 || s_placed[at] || !kind_in(s_base[at], k_pond_ground, 7)) continue;
          bool shunned = false;
          for (int32_t d = 0; d < 8 && !shunned; d++) {
            shunned = kind_in(base_kind(wg_add(x, k_around[d][0]), wg_add(y, k_around[d][1])), k_pond_shunned, 4);
          }
          if (shunned) continue;
          ch->terrain[at] = 18;
          // Replaces any ring number left here, so the detail must be read together with the
          // terrain: on kind 18 it is the pond variant, 1 to 4.
          ch->detail[at] = (uint8_t)variant;
          s_placed[at] = 1;
        }
      }
    }
  }
}

static void lay_rivers(WorldChunk* ch) {
  // A region spans four chunks a side; the shift rounds down, so chunk -1 belongs to region -1.
  const WorldRegion* r = wgen_region_get(ch->cx >> 2, ch->cy >> 2);
  // The chunk's offset in the region's window, margin included: for chunk 5 it is 64 plus the
  // margin.
  int32_t lx = wg_sub(s_build_x0, r->origin_x), ly = wg_sub(s_build_y0, r->origin_y);
  for (int32_t j = 0; j < C; j++) {
    for (int32_t i = 0; i < C; i++) {
      int32_t at = j * C + i;
      uint32_t h = r->cells[(ly + j) * WGEN_REGION_WINDOW + lx + i];
      if (!h || wgen_is_water(s_base[at])) continue;
      // Repacks the region byte: bits 0-1 flow, bit 2 wide, bits 3-4 source kind. The flags are
      // assigned, not added, so routes must come later or their bits would be lost.
      ch->flags[at] = (uint16_t)(((h >> 3) & 3u) << WGEN_FLAG_SOURCE_SHIFT | ((h >> 2) & 1u) << 8 |
                                 (h & 3u) << WGEN_FLAG_FLOW_SHIFT | 0x81u);
    }
  }
}

static void lay_routes(WorldChunk* ch) {
  int64_t x0 = (int64_t)ch->cx * C, y0 = (int64_t)ch->cy * C;
  // Links stay within the box between their two settlements, which lie at most one block apart on
  // each axis, so this margin catches every link that can cross the chunk.
  int32_t bx0 = wg_div(x0, SB) - 3, bx1 = wg_div(x0 + C, SB) + 2;
  int32_t by0 = wg_div(y0, SB) - 3, by1 = wg_div(y0 + C, SB) + 2;
  for (int32_t by = by0; by <= by1; by++) {
    for (int32_t bx = bx0; bx <= bx1; bx++) {
      Settlement a = wgen_settlement(bx, by);
      if (a.level == 0) continue;
      // Looking only right and down, plus the two lower diagonals, meets each pair of neighbours
      // once.
      Settlement right = wgen_settlement(bx + 1, by), lower = wgen_settlement(bx, by + 1);
      if (right.level) route(a, right);
      if (lower.level) route(a, lower);
      // A diagonal link only where no straight neighbour already carries the route through.
      if (!right.level && !lower.level) {
        Settlement lr = wgen_settlement(bx + 1, by + 1);
        if (lr.level) route(a, lr);
      }
      // The mirrored case: left and lower are the two blocks that touch both ends of this
      // diagonal.
      Settlement left = wgen_settlement(bx - 1, by);
      if (!lower.level && !left.level) {
        Settlement ll = wgen_settlement(bx - 1, by + 1);
        if (ll.level) route(a, ll);
      }
    }
  }
}

static void chunk_build(WorldChunk* ch, int32_t cx, int32_t cy) {
  // Stays invalid until every layer is laid, so a lookup cannot find a half-built chunk.
  ch->valid = 0;
  ch->stamp = chunk_stamp();
  ch->cx = cx;
  ch->cy = cy;
  std::memcpy(s_base, wgen_tile_get(cx, cy), sizeof s_base);
  std::memcpy(ch->terrain, s_base, sizeof ch->terrain);
  std::memset(ch->detail, 0, sizeof ch->detail);
  std::memset(ch->flags, 0, sizeof ch->flags);
  std::memset(s_placed, 0, sizeof s_placed);
  s_build = ch;
  s_build_x0 = wg_mad(cx, C, 0);
  s_build_y0 = wg_mad(cy, C, 0);
  lay_settlement_rings(ch);
  lay_ponds(ch);
  lay_rivers(ch);
  lay_routes(ch);
  // From here build_index gives -1 again: base_kind asks the tiles, and a mode 1 line draws
  // nothing.
  s_build = nullptr;
  ch->valid = 1;
}

// The first way of the chunk's set, (cy * 23 + cx * 9) mod 64 as a floor modulo.
static int32_t chunk_set(int32_t cx, int32_t cy) {
  // The unsigned mask also works for negative chunks: (-1, 0) gives -9, which is set 55 of 64.
  return (int32_t)(((uint32_t)cy * 23u + (uint32_t)cx * 9u) & (WGEN_CHUNK_SETS - 1)) * WGEN_CHUNK_WAYS;
}

// Does not touch the stamp; the callers record the use.
static int32_t chunk_find(int32_t cx, int32_t cy) {
  if (s_chunk_memo >= 0) {
    const WorldChunk& m = s_chunks[s_chunk_memo];
    if (m.valid && m.cx == cx && m.cy == cy) return s_chunk_memo;
  }
  int32_t first = chunk_set(cx, cy);
  for (int32_t w = 0; w < WGEN_CHUNK_WAYS; w++) {
    const WorldChunk& c = s_chunks[first + w];
    if (c.valid && c.cx == cx && c.cy == cy) return first + w;
  }
  return -1;
}

// Never builds, but a hit counts as a use and so delays the chunk's eviction.
bool wgen_chunk_present(int32_t cx, int32_t cy) {
  wg_check_seed();
  int32_t s = chunk_find(cx, cy);
  if (s < 0) return false;
  s_chunks[s].stamp = chunk_stamp();
  return true;
}

// The pointer stays good only until its slot is rebuilt for another chunk, so it should not be
// held across further lookups.
const WorldChunk* wgen_chunk_get(int32_t cx, int32_t cy) {
  wg_check_seed();
  int32_t s = chunk_find(cx, cy);
  if (s < 0) {
    // The victim: the last way that holds no chunk, else the least recently used one.
    int32_t first = chunk_set(cx, cy);
    for (int32_t w = WGEN_CHUNK_WAYS - 1; w >= 0 && s < 0; w--) {
      if (!s_chunks[first + w].valid) s = first + w;
    }
    if (s < 0) {
      s = first;
      for (int32_t w = 1; w < WGEN_CHUNK_WAYS; w++) {
        // The strict comparison keeps the lowest way when stamps are equal, as they can be after
        // the clock wraps.
        if (s_chunks[first + w].stamp < s_chunks[s].stamp) s = first + w;
      }
    }
    chunk_build(&s_chunks[s], cx, cy);
  }
  s_chunks[s].stamp = chunk_stamp();
  s_chunk_memo = s;
  return &s_chunks[s];
}

uint8_t wgen_cell_terrain(int32_t x, int32_t y) {
  // Shift and mask agree below zero: x = -1 lies in chunk -1 at column 63.
  return wgen_chunk_get(x >> 6, y >> 6)->terrain[(y & (C - 1)) * C + (x & (C - 1))];
}

uint16_t wgen_cell_flags(int32_t x, int32_t y) {
  return wgen_chunk_get(x >> 6, y >> 6)->flags[(y & (C - 1)) * C + (x & (C - 1))];
}

uint8_t wgen_cell_detail(int32_t x, int32_t y) {
  return wgen_chunk_get(x >> 6, y >> 6)->detail[(y & (C - 1)) * C + (x & (C - 1))];
}
