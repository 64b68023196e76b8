// The generation scheduler. Any query builds what it needs at once; to keep that rare, every
// WORLD frame spends a slice of 1500 microseconds building, ahead of the airship and nearest
// first, the regions, tiles and chunks it will soon need. Regions and tiles are built in resumable
// steps; a chunk, once started, is built whole. The slice is measured by a clock that tests can
// replace, and what is built never depends on how the work was sliced.
#include "app/app_main.h"
#include "app/game_state.h"
#include "platform/plat.h"
#include "world/gen.h"
#include "world/gen_local.h"
#include "world/world.h"

uint32_t wg_cache_seed = 1;  // world_seed's value at start

static int64_t (*s_test_clock)() = nullptr;
static int64_t s_test_frequency = 0;
static int64_t s_frequency = 0;

int64_t wgen_clock() {
  if (s_test_clock) return s_test_clock();
  return (int64_t)plat_perf_counter();
}

int64_t wgen_clock_frequency() {
  if (s_test_clock) return s_test_frequency;
  if (!s_frequency) s_frequency = (int64_t)plat_perf_frequency();
  return s_frequency;
}

void wgen_test_set_clock(int64_t (*clock)(), int64_t frequency) {
  s_test_clock = clock;
  s_test_frequency = frequency > 0 ? frequency : 1000000;
}

int32_t wgen_test_keep_caches = 0;

void wgen_clear_caches() {
  wgen_requests_clear();
  wgen_clear_coarse();
  wgen_clear_regions();
  wgen_clear_tiles();
  wgen_clear_chunks();
  wgen_clear_cell_caches();
  wg_cache_seed = world_seed;
}

void wg_reseed() { wgen_clear_caches(); }

// The levels the scheduler fills, in order: regions before tiles before chunks, because a tile
// needs its region's lakes and a chunk its tile and region.
struct ScheduleLevel {
  int32_t unit;    // cells per unit
  int32_t radius;  // cells around the airship
};
static const ScheduleLevel k_levels[3] = {{WGEN_REGION, 176}, {WGEN_TILE, 176}, {WGEN_CHUNK, 48}};
// Around a cell asked for (wgen_request_cell): the chunks within one chunk of its own, and the
// regions and tiles those chunks are made from.
static const ScheduleLevel k_request_levels[3] = {{WGEN_REGION, 96}, {WGEN_TILE, 96}, {WGEN_CHUNK, WGEN_CHUNK}};

struct RequestedCell {
  int32_t x, y;
};
static RequestedCell s_requests[WGEN_REQUESTS_MAX];
static int32_t s_request_count = 0;

static bool unit_present(int32_t level, int32_t ux, int32_t uy) {
  if (level == 0) return wgen_region_present(ux, uy);
  if (level == 1) return wgen_tile_present(ux, uy);
  return wgen_chunk_present(ux, uy);
}

// The nearest missing unit of a level (rows outer, columns inner, the first on equal
// distances); false when none is missing.
static bool nearest_missing(const ScheduleLevel* levels, int32_t level, int32_t x, int32_t y, int32_t* out_x,
                            int32_t* out_y) {
  const ScheduleLevel& l = levels[level];
  int32_t x0 = wg_div((int64_t)x - l.radius, l.unit), x1 = wg_div((int64_t)x + l.radius, l.unit);
  int32_t y0 = wg_div((int64_t)y - l.radius, l.unit), y1 = wg_div((int64_t)y + l.radius, l.unit);
  bool found = false;
  int64_t best = 0;
  for (int32_t uy = y0; uy <= y1; uy++) {
    for (int32_t ux = x0; ux <= x1; ux++) {
      if (unit_present(level, ux, uy)) continue;
      int64_t dx = (int64_t)ux * l.unit + l.unit / 2 - x, dy = (int64_t)uy * l.unit + l.unit / 2 - y;
      int64_t d = dx * dx + dy * dy;
      if (!found || d < best) {
        found = true;
        best = d;
        *out_x = ux;
        *out_y = uy;
      }
    }
  }
  return found;
}

bool wgen_schedule(int32_t x, int32_t y, int32_t budget_us) {
  wg_check_seed();
  int64_t deadline = wgen_clock() + (int64_t)budget_us * wgen_clock_frequency() / 1000000;
  while (wgen_clock() < deadline) {
    // A region or tile begun in an earlier frame is finished first, wherever the airship is now.
    if (wgen_region_building() >= 0) {
      if (!wgen_region_step(deadline)) return true;
      continue;
    }
    if (wgen_tile_building() >= 0) {
      if (!wgen_tile_step(deadline)) return true;
      continue;
    }
    // Around the airship first; then around the cells asked for, the oldest first, each
    // forgotten once everything around it is built.
    int32_t level = 0, ux = 0, uy = 0;
    while (level < 3 && !nearest_missing(k_levels, level, x, y, &ux, &uy)) level++;
    while (level == 3 && s_request_count > 0) {
      level = 0;
      while (level < 3 && !nearest_missing(k_request_levels, level, s_requests[0].x, s_requests[0].y, &ux, &uy)) level++;
      if (level < 3) break;
      s_request_count--;
      for (int32_t i = 0; i < s_request_count; i++) s_requests[i] = s_requests[i + 1];
    }
    if (level == 3) return false;
    if (level == 0) wgen_region_begin(wgen_region_slot(), ux, uy);
    else if (level == 1) wgen_tile_begin(wgen_tile_slot(ux, uy), ux, uy);
    else wgen_chunk_get(ux, uy);
  }
  return true;
}

bool wgen_cell_ready(int32_t x, int32_t y) {
  int32_t cx = wg_div(x, WGEN_CHUNK), cy = wg_div(y, WGEN_CHUNK);
  for (int32_t dy = -1; dy <= 1; dy++) {
    for (int32_t dx = -1; dx <= 1; dx++) {
      if (!wgen_chunk_present(wg_add(cx, dx), wg_add(cy, dy))) return false;
    }
  }
  return true;
}

bool wgen_request_cell(int32_t x, int32_t y) {
  for (int32_t i = 0; i < s_request_count; i++) {
    if (s_requests[i].x == x && s_requests[i].y == y) return true;
  }
  if (s_request_count >= WGEN_REQUESTS_MAX) return false;
  s_requests[s_request_count++] = RequestedCell{x, y};
  return true;
}

void wgen_requests_clear() { s_request_count = 0; }

void world_run_generation() {
  if (game_state == WORLD && wmode) wgen_schedule(ship_cell_x, ship_cell_y, WGEN_SCHEDULE_BUDGET_US);
}
