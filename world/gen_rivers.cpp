// Rivers and lakes. The world is laid over a lattice of 8 x 8-cell coarse cells, each with one
// jittered point, a height and a flow toward its lowest neighbour; pits become lakes and some dry
// cells are sources. A region traces every river that can reach its 256 x 256 cells (plus a
// margin) as meandering 4-connected paths into a 320 x 320 byte map, in small steps (a few
// coarse cells, one coarse cell's walks, one segment of a trace, a band of rows of the finish), so
// that the scheduler can spread a region over frames and overrun its slice by little.
//
// Two builders never share working state: the scheduler's resumable build and the build a query
// runs at once each have their own, so a query that needs another region in the middle of the
// scheduler's build cannot disturb it.
#include <cstring>

#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"

const int8_t wgen_coarse_dirs[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// ---- the coarse-cell cache -----------------------------------------------------------------
// Open addressing with linear probing; a record belongs to the table while its generation byte
// is the current generation, so starting a new generation empties the table at once.

static CoarseCell s_coarse[WGEN_COARSE_SLOTS];
static uint8_t s_coarse_generation = 1;
static int32_t s_coarse_inserts = 0;

static uint32_t coarse_home(int32_t cx, int32_t cy) {
  uint32_t k = (uint32_t)cx * 73856093u ^ (uint32_t)cy * 19349663u;
  return (k ^ (k >> 15)) & (WGEN_COARSE_SLOTS - 1);
}

static void coarse_new_generation() {
  if (s_coarse_generation == 255) {
    for (int32_t i = 0; i < WGEN_COARSE_SLOTS; i++) s_coarse[i].generation = 0;
    s_coarse_generation = 1;
  } else {
    s_coarse_generation++;
  }
  s_coarse_inserts = 0;
}

// The record of a coarse cell, created on first use. The pointer holds only until the next
// record is created: an insert may start a new generation and hand this slot to another cell,
// so callers copy what they need and look the record up again before storing an answer.
static CoarseCell* coarse_find(int32_t cx, int32_t cy) {
  wg_check_seed();
  uint32_t i = coarse_home(cx, cy);
  for (;;) {
    CoarseCell* c = &s_coarse[i];
    if (c->generation != s_coarse_generation) break;
    if (c->cx == cx && c->cy == cy) return c;
    i = (i + 1) & (WGEN_COARSE_SLOTS - 1);
  }
  if (s_coarse_inserts >= WGEN_COARSE_PER_GENERATION) {
    coarse_new_generation();
    i = coarse_home(cx, cy);  // every slot is free now
  }
  s_coarse_inserts++;
  uint32_t h = hash_cell((uint32_t)cx, (uint32_t)cy, 151);
  int32_t px = wg_mad(cx, WGEN_COARSE, (int32_t)(h % 4u) + 2);
  int32_t py = wg_mad(cy, WGEN_COARSE, (int32_t)((h >> 2) % 4u) + 2);
  CoarseCell* c = &s_coarse[i];
  c->cx = cx;
  c->cy = cy;
  c->px = px;
  c->py = py;
  int32_t base = wgen_base_height(px, py);
  c->height16 = base * 16 + (int32_t)((h >> 4) % 16u);
  c->height = (wgen_layer(px, py, WGEN_FINE) >> 3) + base;  // wgen_height at the point
  c->generation = s_coarse_generation;
  c->water = c->height < WGEN_SEA_LEVEL;
  c->flow = -2;
  c->lake = -1;
  c->source = -2;
  c->reaches = -2;
  c->rainfall = -2;
  return c;
}

void wgen_clear_coarse() {
  coarse_new_generation();
}

CoarseCell wgen_coarse_cell(int32_t cx, int32_t cy) { return *coarse_find(cx, cy); }

int32_t wgen_coarse_inserts() { return s_coarse_inserts; }

int32_t wgen_flow_dir(int32_t cx, int32_t cy) {
  const CoarseCell* c = coarse_find(cx, cy);
  if (c->flow != -2) return c->flow;
  int32_t own = c->height16;
  int32_t around[8];
  for (int32_t d = 0; d < 8; d++) {
    around[d] = coarse_find(wg_add(cx, wgen_coarse_dirs[d][0]), wg_add(cy, wgen_coarse_dirs[d][1]))->height16;
  }
  // The lowest neighbour below the cell; a diagonal only when both straight cells beside it are
  // higher than the cell, so rivers do not slip between two lower cells.
  static const int8_t sides[4][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 3}};
  int32_t best = -1, best_h = own;
  for (int32_t d = 0; d < 8; d++) {
    if (d >= 4 && !(around[sides[d - 4][0]] > own && around[sides[d - 4][1]] > own)) continue;
    if (around[d] < best_h) {
      best = d;
      best_h = around[d];
    }
  }
  coarse_find(cx, cy)->flow = (int8_t)best;
  return best;
}

// The elevation and moisture at a coarse cell's point.
static void point_climate(const CoarseCell& c, int32_t* e, int32_t* m) {
  *e = c.height - WGEN_SEA_LEVEL;
  *m = wgen_moisture(c.px, c.py, *e);
}

int32_t wgen_lake_level(int32_t cx, int32_t cy) {
  CoarseCell c = *coarse_find(cx, cy);
  if (c.lake != -1) return c.lake;
  int32_t level = 0;
  if (!c.water && wgen_flow_dir(cx, cy) < 0) {
    int32_t lowest = INT32_MAX;
    for (int32_t d = 0; d < 8; d++) {
      int32_t h = coarse_find(wg_add(cx, wgen_coarse_dirs[d][0]), wg_add(cy, wgen_coarse_dirs[d][1]))->height16;
      if (h < lowest) lowest = h;
    }
    int32_t g = lowest - c.height16;
    int32_t e, m;
    point_climate(c, &e, &m);
    if (g >= 64 && m >= 95) level = (g >= 448 ? 3 : g >> 7) + 1;
  }
  coarse_find(cx, cy)->lake = (int8_t)level;
  return level;
}

int32_t wgen_rainfall(int32_t cx, int32_t cy) {
  CoarseCell c = *coarse_find(cx, cy);
  if (c.rainfall != -2) return c.rainfall;
  int32_t e, m;
  point_climate(c, &e, &m);
  int32_t r = (m < 74 ? 0 : m < 95 ? 1 : m >= 190 ? 3 : 2) + (e >= 190 ? 1 : 0);
  coarse_find(cx, cy)->rainfall = (int8_t)r;
  return r;
}

int32_t wgen_river_source(int32_t cx, int32_t cy) {
  CoarseCell c = *coarse_find(cx, cy);
  if (c.source != -2) return c.source;
  int32_t kind = 0;
  if (!c.water && wgen_flow_dir(cx, cy) >= 0) {
    int32_t e, m;
    point_climate(c, &e, &m);
    bool dry_around = e >= 0;
    for (int32_t d = 0; d < 8 && dry_around; d++) {
      if (wgen_height(wg_add(c.px, wgen_coarse_dirs[d][0]), wg_add(c.py, wgen_coarse_dirs[d][1])) < WGEN_SEA_LEVEL) {
        dry_around = false;
      }
    }
    if (dry_around) {
      uint32_t l = hash_cell((uint32_t)cx, (uint32_t)cy, 156);
      if (e > 329 && l % 3u == 0) kind = 2;                                    // a mountain spring
      else if (e < 190 && wgen_is_swamp(c.px, c.py, e, m) && l % 3u == 0) kind = 3;  // a swamp outflow
      else if (m > 94 && l % 5u == 0) kind = 1;                                 // a spring on wet land
    }
  }
  coarse_find(cx, cy)->source = (int8_t)kind;
  return kind;
}

int32_t wgen_reaches_water(int32_t cx, int32_t cy) {
  CoarseCell c = *coarse_find(cx, cy);
  if (c.reaches != -2) return c.reaches;
  int32_t reaches = 0;
  int32_t f = wgen_flow_dir(cx, cy);
  if (f >= 0) {
    CoarseCell down = *coarse_find(wg_add(cx, wgen_coarse_dirs[f][0]), wg_add(cy, wgen_coarse_dirs[f][1]));
    reaches = down.water ? 1 : wgen_meander(0, c.px, c.py, down.px, down.py) ? 1 : 0;
  }
  coarse_find(cx, cy)->reaches = (int8_t)reaches;
  return reaches;
}

// ---- region building -----------------------------------------------------------------------

enum {
  W = WGEN_REGION_WINDOW,
  COARSE_WINDOW = 184,   // coarse cells of the rainfall and source window
  COARSE_BACK = 76,      // it starts this many coarse cells before the region
  TRACE_BACK = 32,       // traces start from coarse cells -32..63 of the region
  TRACE_ROWS = 96,
  ACCUMULATE_STEPS = 25,
  SOURCE_STEPS = 49,
  TRACE_SEGMENTS = 25,
  PRUNE_DEPTH = 28,
  WIDE_RIVER = 120,
  // A step of the build is a piece of a coarse row, or a piece of the finish, so that a frame's
  // slice is overrun by little; how the work is cut never changes what is built.
  WARM_PIECE = 4,    // coarse cells worked out ahead in one piece
  HEAD_ROWS = 40,    // window rows counted, searched for heads or written in one piece of the finish
};
static_assert(COARSE_WINDOW % WARM_PIECE == 0 && W % HEAD_ROWS == 0, "pieces tile their rows");

// The working state of one region under construction.
struct RegionBuild {
  int32_t building;  // a region is under construction in slot
  int32_t slot;
  int32_t stage;  // 0 the coarse cells ahead, 1 rainfall and sources, 2 traces, 3 finish
  int32_t row;    // the next coarse row of the stage, or the next piece of the finish
  int32_t col;    // the next coarse cell of the row
  int32_t heads;  // heads found so far on the prune stack
  int32_t rx, ry;
  int32_t origin_x, origin_y;
  int32_t coarse_x0, coarse_y0;  // the coarse window's first cell
  int32_t key, width;            // of the segment being drawn
  int32_t tracing;               // a trace goes on from (trace_x, trace_y), its segments so far
  int32_t trace_x, trace_y, trace_segments;
  uint8_t dir[W * W];            // 0, or 0x80 | the flow toward the next cell
  int32_t keys[W * W];           // the key that set dir (the lowest wins)
  uint16_t widths[W * W];
  uint8_t marks[W * W];          // the source kind at a river's first cell
  uint8_t indegree[W * W];
  uint32_t stack[W * W];         // prune stack: cell index << 5 | depth
  uint16_t rain[COARSE_WINDOW * COARSE_WINDOW];
  uint8_t sources[COARSE_WINDOW * COARSE_WINDOW];
};

static WorldRegion s_regions[WGEN_REGION_SLOTS];
static uint32_t s_region_clock = 0;
static int32_t s_region_memo = -1;
static RegionBuild s_region_sched;  // the scheduler's resumable build
static RegionBuild s_region_now;    // a query's build, run to the end at once
static RegionBuild* s_drawing = nullptr;   // the build the mode-1 lines draw into

static uint32_t region_stamp() {
  if (++s_region_clock == 0) {
    for (WorldRegion& r : s_regions) r.stamp = 0;
    s_region_clock = 1;
  }
  return s_region_clock;
}

void wgen_clear_regions() {
  for (WorldRegion& r : s_regions) r.complete = 0;
  s_region_memo = -1;
  s_region_sched.building = 0;
  s_region_now.building = 0;
}

// Index of a coarse cell in the coarse window, -1 outside.
static int32_t coarse_index(const RegionBuild* b, int32_t cx, int32_t cy) {
  uint32_t i = (uint32_t)wg_sub(cx, b->coarse_x0), j = (uint32_t)wg_sub(cy, b->coarse_y0);
  if (i >= COARSE_WINDOW || j >= COARSE_WINDOW) return -1;
  return (int32_t)(j * COARSE_WINDOW + i);
}

// Index of a cell in the 320 x 320 window, -1 outside.
static int32_t window_index(const RegionBuild* b, int32_t x, int32_t y) {
  uint32_t i = (uint32_t)wg_sub(x, b->origin_x), j = (uint32_t)wg_sub(y, b->origin_y);
  if (i >= W || j >= W) return -1;
  return (int32_t)(j * W + i);
}

static void region_begin(RegionBuild* b, int32_t slot, int32_t rx, int32_t ry) {
  WorldRegion* r = &s_regions[slot];
  r->rx = rx;
  r->ry = ry;
  r->origin_x = wg_mad(rx, WGEN_REGION, -WGEN_REGION_MARGIN);
  r->origin_y = wg_mad(ry, WGEN_REGION, -WGEN_REGION_MARGIN);
  r->complete = 0;
  r->lake_count = 0;
  r->lakes_dropped = 0;
  r->stamp = region_stamp();
  b->building = 1;
  b->slot = slot;
  b->stage = 0;
  b->tracing = 0;
  b->rx = rx;
  b->ry = ry;
  b->origin_x = r->origin_x;
  b->origin_y = r->origin_y;
  b->coarse_x0 = wg_mad(rx, 32, -COARSE_BACK);
  b->coarse_y0 = wg_mad(ry, 32, -COARSE_BACK);
  b->row = 0;  // rows count from the coarse window's first row
  b->col = 0;
  std::memset(b->dir, 0, sizeof b->dir);
  for (int32_t& k : b->keys) k = INT32_MAX;
  std::memset(b->widths, 0, sizeof b->widths);
  std::memset(b->marks, 0, sizeof b->marks);
  std::memset(b->indegree, 0, sizeof b->indegree);
  std::memset(b->rain, 0, sizeof b->rain);
  std::memset(b->sources, 0, sizeof b->sources);
}

// Adds to the cells downstream of (cx, cy) inside the coarse window, at most steps cells: the
// rainfall (below 60000) or one source (up to 255). A walk ends at a pit or at a cell whose river
// reaches water.
static void walk_downstream(RegionBuild* b, int32_t cx, int32_t cy, int32_t steps, int32_t rain) {
  for (int32_t s = 0; s < steps; s++) {
    int32_t i = coarse_index(b, cx, cy);
    if (i >= 0) {
      if (rain >= 0) {
        if (b->rain[i] < 60000) b->rain[i] = (uint16_t)(b->rain[i] + rain);
      } else if (b->sources[i] < 255) {
        b->sources[i]++;
      }
    }
    int32_t f = wgen_flow_dir(cx, cy);
    if (f < 0 || wgen_reaches_water(cx, cy)) return;
    cx = wg_add(cx, wgen_coarse_dirs[f][0]);
    cy = wg_add(cy, wgen_coarse_dirs[f][1]);
  }
}

// What the walks and traces ask of a land cell of the coarse window, worked out ahead a few cells
// a piece: a coarse cell met for the first time costs its heights and the test of its flow's
// line, and the walks of one cell may meet many. Only the cache is filled; nothing else changes.
static void region_warm_piece(RegionBuild* b) {
  int32_t cy = wg_add(b->coarse_y0, b->row);
  for (int32_t i = b->col; i < b->col + WARM_PIECE; i++) {
    int32_t cx = wg_add(b->coarse_x0, i);
    if (coarse_find(cx, cy)->water) continue;
    wgen_rainfall(cx, cy);
    wgen_reaches_water(cx, cy);
    wgen_river_source(cx, cy);
  }
}

// The walks of one coarse cell of the window.
static void region_rain_cell(RegionBuild* b) {
  int32_t cx = wg_add(b->coarse_x0, b->col), cy = wg_add(b->coarse_y0, b->row);
  if (coarse_find(cx, cy)->water) return;
  walk_downstream(b, cx, cy, ACCUMULATE_STEPS, wgen_rainfall(cx, cy));
  if (wgen_river_source(cx, cy)) walk_downstream(b, cx, cy, SOURCE_STEPS, -1);
}

static void add_lake(WorldRegion* r, int32_t x, int32_t y, int32_t level) {
  if (r->lake_count >= WGEN_REGION_LAKES) {
    r->lakes_dropped++;
    return;
  }
  r->lakes[r->lake_count++] = {x, y, level > 2 ? level : 2};
}

// One segment of the trace that goes on: the river traced on from a coarse cell that some source
// feeds, one segment per cell, until it reaches water, joins a cell that traces itself, ends in a
// pit (a lake), or has run 25 segments (a lake where it stopped). True when the trace ended.
static bool region_trace_segment(RegionBuild* b, WorldRegion* r) {
  int32_t cx = b->trace_x, cy = b->trace_y;
  int32_t f = wgen_flow_dir(cx, cy);
  if (f < 0) {
    CoarseCell pit = wgen_coarse_cell(cx, cy);
    add_lake(r, pit.px, pit.py, wgen_lake_level(cx, cy));
    return true;
  }
  CoarseCell c = wgen_coarse_cell(cx, cy);
  int32_t dx = wg_add(cx, wgen_coarse_dirs[f][0]), dy = wg_add(cy, wgen_coarse_dirs[f][1]);
  CoarseCell down = wgen_coarse_cell(dx, dy);
  int32_t i = coarse_index(b, cx, cy);
  b->key = (c.height16 * 256 + wg_sub(cx, b->coarse_x0)) * 256 + wg_sub(cy, b->coarse_y0);
  b->width = i >= 0 ? b->rain[i] : 0;
  wgen_meander(1, c.px, c.py, down.px, down.py);
  int32_t segments = ++b->trace_segments;
  int32_t di = coarse_index(b, dx, dy);
  if (wgen_reaches_water(cx, cy) || (di >= 0 && b->sources[di] > 0)) return true;
  if (segments == TRACE_SEGMENTS) {
    add_lake(r, down.px, down.py, 0);
    return true;
  }
  b->trace_x = dx;
  b->trace_y = dy;
  return false;
}

// One step of the traces: a segment of the trace that goes on, or the start of the next cell's
// trace with its first segment. True when the cell (row, col) is done.
static bool region_trace_step(RegionBuild* b, WorldRegion* r) {
  if (!b->tracing) {
    int32_t cy = wg_add(b->coarse_y0, (COARSE_BACK - TRACE_BACK) + b->row);
    int32_t cx = wg_add(b->coarse_x0, (COARSE_BACK - TRACE_BACK) + b->col);
    int32_t i = coarse_index(b, cx, cy);
    if (b->sources[i] == 0 || coarse_find(cx, cy)->water) return true;
    int32_t kind = wgen_river_source(cx, cy);
    if (kind) {
      CoarseCell c = wgen_coarse_cell(cx, cy);
      int32_t w = window_index(b, c.px, c.py);
      if (w >= 0) b->marks[w] = (uint8_t)kind;
    }
    b->tracing = 1;
    b->trace_x = cx;
    b->trace_y = cy;
    b->trace_segments = 0;
  }
  if (!region_trace_segment(b, r)) return false;
  b->tracing = 0;
  return true;
}

bool wgen_in_coarse_lake(int32_t x, int32_t y) {
  int32_t cx = x >> 3, cy = y >> 3;
  for (int32_t j = -1; j <= 1; j++) {
    for (int32_t i = -1; i <= 1; i++) {
      int32_t c = wgen_lake_level(wg_add(cx, i), wg_add(cy, j));
      if (c <= 0) continue;
      CoarseCell p = wgen_coarse_cell(wg_add(cx, i), wg_add(cy, j));
      if (c + (c + 1) * (c + 1) >= wg_dist2(wg_sub(x, p.px), wg_sub(y, p.py))) return true;
    }
  }
  return false;
}

// A cell of the window (local coordinates) lies in one of the lakes the region stored so far.
static bool in_region_lake(const RegionBuild* b, const WorldRegion* r, int32_t lx, int32_t ly) {
  int32_t x = wg_add(b->origin_x, lx), y = wg_add(b->origin_y, ly);
  for (int32_t k = 0; k < r->lake_count; k++) {
    const WorldLake& l = r->lakes[k];
    if ((int64_t)(l.radius + 2) * (l.radius + 1) >= wg_dist2(wg_sub(x, l.x), wg_sub(y, l.y))) return true;
  }
  return false;
}

// The cell a river cell flows into, -1 outside the window.
static int32_t next_cell(int32_t i, uint8_t dir) {
  int32_t x = i % W, y = i / W;
  switch (dir & 3) {
    case 0: x++; break;
    case 1: y++; break;
    case 2: x--; break;
    default: y--; break;
  }
  if (x < 0 || y < 0 || x >= W || y >= W) return -1;
  return y * W + x;
}

// A river cell where nothing flows in, without a source, not on the window's edge and not in a
// lake: the upper end of a piece that may dangle.
static bool is_head(const RegionBuild* b, const WorldRegion* r, int32_t i) {
  if (!b->dir[i] || b->indegree[i] || b->marks[i]) return false;
  int32_t lx = i % W, ly = i / W;
  if (lx < 1 || ly < 1 || lx > W - 2 || ly > W - 2) return false;
  if (wgen_in_coarse_lake(wg_add(b->origin_x, lx), wg_add(b->origin_y, ly))) return false;
  return !in_region_lake(b, r, lx, ly);
}

// The finish, in pieces of HEAD_ROWS window rows: count what flows into every river cell; find
// the heads; prune the dangling pieces without a source (up to 28 cells from their head; a longer
// piece keeps its lower part), in one piece; and write the region's river bytes.
static bool region_finish_piece(RegionBuild* b, WorldRegion* r) {
  enum { PIECES = W / HEAD_ROWS, HEADS_FIRST = PIECES, PRUNE = 2 * PIECES, WRITE_FIRST = 2 * PIECES + 1 };
  if (b->row < HEADS_FIRST) {
    if (b->row == 0) b->heads = 0;
    for (int32_t i = b->row * HEAD_ROWS * W; i < (b->row + 1) * HEAD_ROWS * W; i++) {
      if (!b->dir[i]) continue;
      int32_t n = next_cell(i, b->dir[i]);
      if (n >= 0 && b->indegree[n] < 255) b->indegree[n]++;
    }
  } else if (b->row < PRUNE) {
    int32_t piece = b->row - HEADS_FIRST;
    for (int32_t i = piece * HEAD_ROWS * W; i < (piece + 1) * HEAD_ROWS * W; i++) {
      if (is_head(b, r, i)) b->stack[b->heads++] = (uint32_t)i << 5 | 1u;
    }
  } else if (b->row == PRUNE) {
    int32_t top = b->heads;
    while (top > 0) {
      uint32_t e = b->stack[top - 1];
      int32_t i = (int32_t)(e >> 5), depth = (int32_t)(e & 31u);
      int32_t n = next_cell(i, b->dir[i]);
      b->dir[i] = 0;
      if (n >= 0 && b->indegree[n] > 0) {
        b->indegree[n]--;
        if (b->indegree[n] == 0 && depth < PRUNE_DEPTH && is_head(b, r, n)) {
          b->stack[top - 1] = (uint32_t)n << 5 | (uint32_t)(depth + 1);
          continue;
        }
      }
      top--;
    }
  } else {
    int32_t piece = b->row - WRITE_FIRST;
    for (int32_t i = piece * HEAD_ROWS * W; i < (piece + 1) * HEAD_ROWS * W; i++) {
      uint8_t d = b->dir[i];
      uint32_t wide = b->widths[i] >= WIDE_RIVER ? 4u : 0u;
      r->cells[i] = d ? (uint8_t)(0x80u | wide | (uint32_t)b->marks[i] << 3 | (d & 3u)) : 0;
    }
    if (piece == PIECES - 1) {
      r->stamp = region_stamp();
      r->complete = 1;
      return true;
    }
  }
  b->row++;
  return false;
}

// One step: a piece of a coarse row of stage 0, one cell of stage 1, a segment of stage 2, or a
// piece of the finish. True when the region is complete.
static bool region_one_step(RegionBuild* b) {
  WorldRegion* r = &s_regions[b->slot];
  if (b->stage == 0) {
    region_warm_piece(b);
    b->col += WARM_PIECE;
    if (b->col == COARSE_WINDOW) {
      b->col = 0;
      if (++b->row == COARSE_WINDOW) {
        b->stage = 1;
        b->row = 0;
      }
    }
    return false;
  }
  if (b->stage == 1) {
    region_rain_cell(b);
    if (++b->col == COARSE_WINDOW) {
      b->col = 0;
      if (++b->row == COARSE_WINDOW) {
        b->stage = 2;
        b->row = 0;
      }
    }
    return false;
  }
  if (b->stage == 2) {
    if (!region_trace_step(b, r)) return false;
    if (++b->col == TRACE_ROWS) {
      b->col = 0;
      if (++b->row == TRACE_ROWS) {
        b->stage = 3;
        b->row = 0;
      }
    }
    return false;
  }
  return region_finish_piece(b, r);
}

static bool region_run(RegionBuild* b, int64_t deadline) {
  RegionBuild* outer = s_drawing;
  s_drawing = b;
  bool done;
  for (;;) {
    done = region_one_step(b);
    if (done || (deadline != 0 && wgen_clock() >= deadline)) break;
  }
  s_drawing = outer;
  if (done) b->building = 0;
  return done;
}

void wgen_region_begin(int32_t slot, int32_t rx, int32_t ry) {
  wg_check_seed();
  if (slot < 0 || slot >= WGEN_REGION_SLOTS) return;
  region_begin(&s_region_sched, slot, rx, ry);
}

bool wgen_region_step(int64_t deadline) {
  wg_check_seed();
  if (!s_region_sched.building) return true;
  return region_run(&s_region_sched, deadline);
}

int32_t wgen_region_building() { return s_region_sched.building ? s_region_sched.slot : -1; }

int32_t wgen_region_slot() {
  wg_check_seed();
  for (int32_t s = 0; s < WGEN_REGION_SLOTS; s++) {
    if (s_regions[s].complete) continue;
    bool building = (s_region_sched.building && s == s_region_sched.slot) ||
                    (s_region_now.building && s == s_region_now.slot);
    if (building) continue;
    return s;
  }
  int32_t best = -1;
  for (int32_t s = 0; s < WGEN_REGION_SLOTS; s++) {
    if (s_regions[s].complete && (best < 0 || s_regions[s].stamp < s_regions[best].stamp)) best = s;
  }
  return best;
}

static int32_t region_find(int32_t rx, int32_t ry) {
  if (s_region_memo >= 0) {
    const WorldRegion& m = s_regions[s_region_memo];
    if (m.complete && m.rx == rx && m.ry == ry) return s_region_memo;
  }
  for (int32_t s = 0; s < WGEN_REGION_SLOTS; s++) {
    const WorldRegion& r = s_regions[s];
    if (r.complete && r.rx == rx && r.ry == ry) return s;
  }
  return -1;
}

bool wgen_region_present(int32_t rx, int32_t ry) {
  wg_check_seed();
  int32_t s = region_find(rx, ry);
  if (s < 0) return false;
  s_regions[s].stamp = region_stamp();
  return true;
}

const WorldRegion* wgen_region_get(int32_t rx, int32_t ry) {
  wg_check_seed();
  int32_t s = region_find(rx, ry);
  if (s < 0) {
    if (s_region_sched.building && s_region_sched.rx == rx && s_region_sched.ry == ry) {
      s = s_region_sched.slot;
      region_run(&s_region_sched, 0);
    } else {
      s = wgen_region_slot();
      region_begin(&s_region_now, s, rx, ry);
      region_run(&s_region_now, 0);
    }
  }
  s_regions[s].stamp = region_stamp();
  s_region_memo = s;
  return &s_regions[s];
}

int32_t wgen_river_at(int32_t x, int32_t y) {
  const WorldRegion* r = wgen_region_get(x >> 8, y >> 8);
  int32_t h = r->cells[wg_sub(y, r->origin_y) * W + wg_sub(x, r->origin_x)];
  if (!h) return 0;
  return (h & 3) | 0x80 | ((h >> 2) & 1) << 8;
}

// ---- meandering segments -------------------------------------------------------------------

// Mode 0: the next cell is water. Mode 1: the river ends on a water cell; otherwise the cell
// takes the segment's width and, when the segment lies lower than what drew it before, its
// direction toward the next cell.
static bool visit(int32_t mode, int32_t x, int32_t y, int32_t nx, int32_t ny) {
  if (mode == 0) return wgen_height(nx, ny) < WGEN_SEA_LEVEL;
  if (wgen_height(x, y) < WGEN_SEA_LEVEL) return true;
  RegionBuild* b = s_drawing;
  if (!b) return false;
  int32_t i = window_index(b, x, y);
  if (i < 0) return false;
  if (b->width > b->widths[i]) b->widths[i] = (uint16_t)b->width;
  if (b->key <= b->keys[i]) {
    b->keys[i] = b->key;
    uint8_t d = nx != x ? (wg_sub(nx, x) > 0 ? 0x80 : 0x82) : (wg_sub(ny, y) > 0 ? 0x81 : 0x83);
    b->dir[i] = d;
  }
  return false;
}

bool wgen_line4(int32_t mode, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t dx = wg_sub(x1, x0), dy = wg_sub(y1, y0);
  int64_t ax = wg_abs64(dx), ay = wg_abs64(dy);
  int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int64_t err = ax - ay;
  int32_t x = x0, y = y0;
  for (int64_t n = ax + ay; n > 0; n--) {
    int32_t nx = x, ny = y;
    if (2 * err <= -ay) {
      ny = wg_add(y, sy);
      err += ax;
    } else {
      nx = wg_add(x, sx);
      err -= ay;
    }
    if (visit(mode, x, y, nx, ny)) return true;
    x = nx;
    y = ny;
  }
  return false;
}

bool wgen_meander(int32_t mode, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  bool straight = x0 == x1 || y0 == y1;
  uint32_t g = hash_cell((uint32_t)x0, (uint32_t)y0, 155) % (straight ? 5u : 3u);
  int32_t k = (int32_t)g - (straight ? 2 : 1);
  int32_t dx = wg_sub(x1, x0), dy = wg_sub(y1, y0);
  // (x0 + x1) div 2 taken as x0 + dx div 2: the same cell, and no overflow near 2^31.
  int32_t mx = wg_sub(wg_add(x0, wg_div(dx, 2)), wg_sign(dy) * k);
  int32_t my = wg_add(wg_add(y0, wg_div(dy, 2)), wg_sign(dx) * k);
  return wgen_line4(mode, x0, y0, mx, my) || wgen_line4(mode, mx, my, x1, y1);
}
