// Relief, raised platforms and ramps: a smooth height field over the cell corners (a plateau, a
// mound and a hollow, kept flat at the near rows and around everything built), buildings turned
// into flat roofs with one ramp each, the heights the rules and the scene read, and the picking
// ray that follows them.
#include <cstring>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"

// Shapes a battle map's ground from a seed, turns some buildings into flat roofs reached by a
// ramp, and answers height questions from the result. mapgen_platforms writes platform codes into
// the zone layer, and bmap_find_platforms derives the level layer, the ramp layer and the region
// records from the cell layers, so it has to run again whenever those codes change.
// relief_generate then repeats build, flatten and check, giving one building back for each failed
// check. The relief is stored in bmap_corner_height in levels, one value per cell corner, and
// platform heights are added only when a height is read.
enum { CORNERS = BMAP_CORNERS, CORNER_ROW = 27, RELIEF_ATTEMPTS = 17, REMEMBERED_GROUPS = 64 };

// The layers as they stood before buildings became platforms, to give a failed platform its
// building back.
static uint8_t s_saved_kind[BATTLE_CELLS];
static uint8_t s_saved_object[BATTLE_CELLS];
static uint8_t s_saved_zone[BATTLE_CELLS];

static int32_t relief_cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }
static float* corner(int32_t row, int32_t col) { return &bmap_corner_height[row * CORNER_ROW + col]; }

// Rule numbers are integers. Index 1 of this block and of the next is a height in hundredths, so
// 150 reads as 1.5.
static int32_t terrain_param(int32_t i) { return data_rules[1096 + i]; }
static int32_t level_param(int32_t i) { return data_rules[1190 + i]; }
// Corner steps the relief takes to change by one level. The floor of 1 keeps the many divisions by
// it valid.
static float slope_cells() { return (float)math_imax(1, terrain_param(10)); }

// Six codes cover three wall kinds in two variants: wall 11 gives 21 or 22, wall 12 gives 23 or
// 24, and wall 13 gives 25 or 26.
static int32_t platform_zone(int32_t z) { return z >= 21 && z <= 26; }

// Cells around a platform kept at or below its top (a server number: no wider than the map).
static int32_t platform_margin() { return math_imax(0, math_imin(level_param(11), BATTLE_GRID + 1)); }

// A cell off the map counts as not built. The flood fill in relief_flatten_groups relies on this
// to stop at the border before it indexes its arrays.
int32_t bmap_is_built(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = relief_cell_index(x, y);
  int32_t z = battle_grid.zone[i], code = battle_grid.object[i];
  return z == 5 || z == 6 || z == 7 || z == 10 || platform_zone(z) || (code >= 11 && code <= 13);
}

// Open grass or meadow, with nothing built and no deep water: the only ground that may rise.
static int32_t relief_open_ground(int32_t x, int32_t y) {
  // The index is taken without a bounds check, so callers must pass a cell on the map.
  int32_t i = relief_cell_index(x, y);
  int32_t z = battle_grid.zone[i];
  return (z == 1 || z == 14) && !bmap_is_built(x, y) && battle_grid.object[i] != BMAP_OBJ_DEEP_WATER;
}

// ---- the relief ----------------------------------------------------------------------------

// The height limit of each corner in corner steps from anything that must stay flat.
static void relief_caps(int32_t* cap) {
  // A marked cell holds the relief at zero on its four corners. Ground that may not rise marks
  // itself, and built cells also mark their surroundings.
  uint8_t mark[BATTLE_CELLS] = {};
  int32_t margin = platform_margin();
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (!relief_open_ground(x, y)) mark[relief_cell_index(x, y)] = 1;
      // A radius of -1 means the cell spreads nothing, and the loop condition below then skips it.
      // Platforms spread by the margin, other built cells by one cell.
      int32_t r = -1;
      if (platform_zone(battle_grid.zone[relief_cell_index(x, y)])) r = margin;
      else if (bmap_is_built(x, y)) r = 1;
      for (int32_t cy = y - r; r >= 0 && cy <= y + r; cy++) {
        for (int32_t cx = x - r; cx <= x + r; cx++) {
          if (bmap_in_bounds(cx, cy)) mark[relief_cell_index(cx, cy)] = 1;
        }
      }
    }
  }
  for (int32_t r = 0; r < CORNER_ROW; r++) {
    for (int32_t c = 0; c < CORNER_ROW; c++) {
      // A corner is shared by up to four cells, at rows r-1 and r and columns c-1 and c. One
      // marked cell among them is enough to pin it, and cells off the map do not count.
      bool touches = false;
      for (int32_t cy = r - 1; cy <= r && !touches; cy++) {
        for (int32_t cx = c - 1; cx <= c && !touches; cx++) touches = bmap_in_bounds(cx, cy) && mark[relief_cell_index(cx, cy)];
      }
      cap[r * CORNER_ROW + c] = touches ? 0 : 99;
    }
  }
  // Two chamfer sweeps: the limit grows by one per corner step away from a marked cell.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t k = 0; k < CORNERS; k++) {
      // The second pass walks the corners backwards, so limits also travel up and to the left. A
      // corner three steps from the nearest pinned one ends with the limit 3.
      int32_t idx = pass == 0 ? k : CORNERS - 1 - k;
      int32_t r = idx / CORNER_ROW, c = idx % CORNER_ROW;
      for (int32_t d = 0; d < 8; d++) {
        int32_t nr = r + bmap_dirs[d][1], nc = c + bmap_dirs[d][0];
        if (nr < 0 || nr >= CORNER_ROW || nc < 0 || nc >= CORNER_ROW) continue;
        cap[idx] = math_imin(cap[idx], cap[nr * CORNER_ROW + nc] + 1);
      }
    }
  }
}

// Shapes one candidate into out: a plateau at (cx, cy), a one-level mound on the mirrored
// column at row 7 and a hollow six rows beyond the plateau, the near rows flat.
static void relief_shape(float* out, int32_t cx, int32_t cy, int32_t m, int32_t l) {
  // Heights are in levels and distances in corner steps. Each form is flat out to the base radius
  // and then loses one level per s steps: with s = 4 and base = 2 the mound is 1 at distance 2,
  // 0.5 at 4 and 0 at 6.
  float s = slope_cells(), base = (float)terrain_param(11);
  for (int32_t r = 0; r < CORNER_ROW; r++) {
    for (int32_t c = 0; c < CORNER_ROW; c++) {
      // Rows 0 to 3 get the cap 0 and stay flat, then the cap opens by 1/s per row. With s = 4,
      // row 5 allows heights from -0.5 to 0.5.
      float cap = math_fmax(0.0f, (float)(r - 3) / s);
      // The mirrored column is 26 - cx, so a plateau at column 7 puts the mound at column 19.
      float ma = (float)(c + cx - 26), mb = (float)(r - 7);
      float a = math_clamp(((s + base) - math_sqrt(ma * ma + mb * mb)) / s, 0.0f, 1.0f);
      float pa = (float)(r - cy), pb = (float)(c - cx);
      // The factor 0.81 shrinks row distances to nine tenths, which stretches the plateau along
      // the rows axis. Its top is m levels high.
      float b = math_clamp((((float)m * s + base) - math_sqrt(0.81f * pa * pa + pb * pb)) / s, 0.0f, (float)m);
      float ha = (float)(c + cx - 26), hb = (float)(r - cy - 6);
      float h = math_clamp((((float)l * s + base) - math_sqrt(ha * ha + hb * hb)) / s, 0.0f, (float)l);
      // Mound and plateau merge by taking the higher one, so they do not add up where they
      // overlap. The hollow is subtracted afterwards and can cut into either.
      out[r * CORNER_ROW + c] = math_clamp(math_fmax(a, b) - h, -cap, cap);
    }
  }
}

// Clamps each corner to its limit; the score is the sum of the absolute heights left.
static float relief_limit(float* h, const int32_t* cap) {
  float s = slope_cells(), score = 0.0f;
  for (int32_t k = 0; k < CORNERS; k++) {
    // The limit in corner steps becomes levels at the same slope: with s = 4, a corner two steps
    // from a pinned one may reach 0.5 up or down.
    float lim = (float)cap[k] / s;
    h[k] = math_clamp(h[k], -lim, lim);
    score += math_fabs(h[k]);
  }
  return score;
}

// The result depends on the seed, the rules and the current cell layers, because relief_caps reads
// the grid. Changing a building means building again, even with the same seed. With the relief
// off, all corners are left at zero.
void relief_build(uint32_t seed, int32_t on) {
  std::memset(bmap_corner_height, 0, sizeof bmap_corner_height);
  bmap_relief_seed = seed;
  bmap_relief_on = on ? 1 : 0;
  if (!on) return;
  uint32_t h = hash_u32(seed);
  uint32_t b = (uint32_t)math_imax(1, terrain_param(8) - 1);
  uint32_t c = (uint32_t)math_imax(1, terrain_param(9));
  // Plateau height from 2 to b + 1 levels. If terrain parameter 8 is 3, b is 2 and the plateau
  // gets 2 or 3 levels; the hollow gets 1 to c.
  int32_t m = (int32_t)((h >> 4) % b) + 2;
  int32_t l = 1 + (int32_t)((h >> 7) % c);
  int32_t cap[CORNERS];
  relief_caps(cap);
  float shape[CORNERS];
  float best = -1.0f;
  int32_t best_x = 0, best_y = 0;
  // Twelve positions are tried and the one keeping the most relief after the limits wins. The
  // first lies at column 7 or 19 and row 12 to 14, the others at columns 4 to 8 or 18 to 22 and
  // rows 11 to 16.
  for (int32_t i = 0; i < 12; i++) {
    int32_t cx, cy;
    if (i == 0) {
      cx = (h & 1u) ? 7 : 19;
      cy = (int32_t)((h >> 1) % 3u) + 12;
    } else {
      uint32_t g = hash_u32(seed + (uint32_t)i * 0x9E3779B9u);
      int32_t o = (int32_t)((g >> 1) % 5u);
      cy = (int32_t)((g >> 8) % 6u) + 11;
      cx = (g & 1u) ? o + 4 : 22 - o;
    }
    relief_shape(shape, cx, cy, m, l);
    float score = relief_limit(shape, cap);
    // Scores are at least 0 and best starts at -1, so the first candidate is always accepted. The
    // 0.01 margin lets the earlier candidate stand when a later one is practically equal.
    if (score > best + 0.01f) {
      best = score;
      best_x = cx;
      best_y = cy;
    }
  }
  // The scratch buffer holds the last candidate and not necessarily the best, so the winner is
  // shaped again straight into the map and limited again.
  relief_shape(bmap_corner_height, best_x, best_y, m, l);
  relief_limit(bmap_corner_height, cap);
}

// ---- flattening built ground -------------------------------------------------------------

struct FlatGroup {
  // Box of a connected group in cells, both ends included. Its corners therefore run one further,
  // to x1 + 1 and y1 + 1.
  int32_t x0, y0, x1, y1;
  float level;
};

// Corner steps between two boxes of cells (0 when they touch or overlap).
static int32_t box_gap(const FlatGroup& a, const FlatGroup& b) {
  // A box ending at cell 5 and one starting at cell 8 give 3 - 1 = 2, the steps from corner 6 to
  // corner 8. Neighbours at 5 and 6 give 0.
  int32_t gx = math_imax(b.x0 - a.x1, a.x0 - b.x1);
  int32_t gy = math_imax(b.y0 - a.y1, a.y0 - b.y1);
  return math_imax(0, math_imax(gx, gy) - 1);
}

// Rounds up by negating a floor: 1.2 becomes 2 and -1.2 becomes -1.
static float ceil_of(float v) { return -(float)math_floor_int(-v); }

// Groups are handled in scan order, and earlier ones take precedence: their levels bound the later
// ones and their corners are fixed. The level layer must be current, since it tells platforms from
// other buildings.
static void relief_flatten_groups() {
  float bb = slope_cells();
  uint8_t seen[BATTLE_CELLS] = {};
  uint8_t fixed[CORNERS] = {};
  int32_t cells[BATTLE_CELLS];
  FlatGroup done[REMEMBERED_GROUPS];
  int32_t done_count = 0;
  int32_t margin = platform_margin();
  for (int32_t start = 0; start < BATTLE_CELLS; start++) {
    if (seen[start] || !bmap_is_built(start % BATTLE_GRID, start / BATTLE_GRID)) continue;
    int32_t n = 0;
    cells[n++] = start;
    seen[start] = 1;
    // The box starts inside out, so the first cell sets all four sides.
    FlatGroup grp = {25, 25, 0, 0, 0.0f};
    for (int32_t k = 0; k < n; k++) {
      int32_t x = cells[k] % BATTLE_GRID, y = cells[k] / BATTLE_GRID;
      grp.x0 = math_imin(grp.x0, x);
      grp.x1 = math_imax(grp.x1, x);
      grp.y0 = math_imin(grp.y0, y);
      grp.y1 = math_imax(grp.y1, y);
      for (int32_t d = 0; d < 4; d++) {
        int32_t nx = x + bmap_dirs[d][0], ny = y + bmap_dirs[d][1];
        if (!bmap_is_built(nx, ny) || seen[relief_cell_index(nx, ny)]) continue;
        // A cell is marked when it is queued and not when it is visited. It thus enters the list
        // once, and the list cannot outgrow BATTLE_CELLS.
        seen[relief_cell_index(nx, ny)] = 1;
        cells[n++] = relief_cell_index(nx, ny);
      }
    }
    // The level: the highest corner of the box on a rise, the lowest in a dip.
    float h0 = *corner((grp.y0 + grp.y1 + 1) / 2, (grp.x0 + grp.x1 + 1) / 2);
    float p = *corner(grp.y0, grp.x0);
    for (int32_t r = grp.y0; r <= grp.y1 + 1; r++) {
      for (int32_t c = grp.x0; c <= grp.x1 + 1; c++) p = h0 >= 0.0f ? math_fmax(p, *corner(r, c)) : math_fmin(p, *corner(r, c));
    }
    // Rounds to the nearest whole level, with halves going up: 1.5 becomes 2 and -0.5 becomes 0.
    float level = (float)math_floor_int(p + 0.5f);
    bool on_platform = false;
    for (int32_t y = grp.y0; y <= grp.y1 && !on_platform; y++) {
      for (int32_t x = grp.x0; x <= grp.x1 && !on_platform; x++) on_platform = battle_grid.level[relief_cell_index(x, y)] != 0;
    }
    if (on_platform && h0 >= 0.0f) {
      // A platform's top never lies below the relief around it.
      float top = *corner(grp.y0, grp.x0);
      // The search widens the box by the platform margin, the same distance relief_platform_check
      // examines later, and stays within corners 0 to 26.
      for (int32_t r = math_imax(0, grp.y0 - margin); r <= math_imin(26, grp.y1 + 1 + margin); r++) {
        for (int32_t c = math_imax(0, grp.x0 - margin); c <= math_imin(26, grp.x1 + 1 + margin); c++) {
          top = math_fmax(top, *corner(r, c));
        }
      }
      // Rounds up while forgiving tiny excess: 1.2 becomes 2, but 1.0005 stays at 1.
      level = (float)math_floor_int(top + 0.999f);
    }
    // Keep the level within reach of the levels of the groups already flattened.
    float q = -99.0f, u = 99.0f;
    // Each remembered group allows its own level plus or minus the gap divided by the slope
    // length. With a slope of 4, a group at level 2 two steps away allows 1.5 to 2.5.
    for (int32_t k = 0; k < done_count; k++) {
      float d = (float)box_gap(grp, done[k]) / bb;
      q = math_fmax(q, done[k].level - d);
      u = math_fmin(u, done[k].level + d);
    }
    // A whole level is preferred if one fits the allowed range; otherwise the nearer bound is used
    // as it is. For the range 1.5 to 2.5, a wanted 0 becomes 2. For 1.25 to 1.75, it becomes 1.25.
    if (level < q) level = ceil_of(q) > u ? q : ceil_of(q);
    else if (level > u) level = (float)math_floor_int(u) < q ? u : (float)math_floor_int(u);
    grp.level = level;
    // Groups past the 64th are still flattened, but they no longer bound the levels of later ones.
    if (done_count < REMEMBERED_GROUPS) done[done_count++] = grp;
    for (int32_t r = 0; r < CORNER_ROW; r++) {
      for (int32_t c = 0; c < CORNER_ROW; c++) {
        int32_t k = r * CORNER_ROW + c;
        // Corners under an earlier group's box keep their height, even where a later box shares or
        // overlaps them.
        if (fixed[k]) continue;
        int32_t dx = math_imax(0, math_imax(grp.x0 - c, c - (grp.x1 + 1)));
        int32_t dy = math_imax(0, math_imax(grp.y0 - r, r - (grp.y1 + 1)));
        float w = (float)math_imax(dx, dy) / bb;
        // Inside the box w is 0 and the clamp sets the exact level. Outside, the allowed band
        // widens by 1/bb per corner step, which leaves a slope and not a cliff around the box.
        bmap_corner_height[k] = math_clamp(bmap_corner_height[k], level - w, level + w);
        if (w == 0.0f) fixed[k] = 1;
      }
    }
  }
}

void relief_flatten() {
  // Runs even with the relief off, because platforms exist without it. It must come before the
  // groups are flattened, which read battle_grid.level.
  bmap_find_platforms();
  if (bmap_relief_on) relief_flatten_groups();
}

// Returns the first platform with surrounding ground above its base, or 0 if there is none. This
// can happen when the platform sits in a dip or was pulled down towards an earlier group's level.
// Call it after relief_flatten, when one corner stands for the whole base.
int32_t relief_platform_check() {
  if (!bmap_relief_on) return 0;
  int32_t margin = platform_margin();
  for (int32_t id = 1; id <= bmap_elev_count && id < BMAP_REGION_SLOTS; id++) {
    const LevelRegion& reg = bmap_regions[id];
    float e = *corner(reg.y0, reg.x0);
    for (int32_t y = reg.y0 - margin; y <= reg.y1 + margin; y++) {
      for (int32_t x = reg.x0 - margin; x <= reg.x1 + margin; x++) {
        // Platform cells are skipped, including those of a neighbouring platform; only ground
        // cells within the margin are compared.
        if (!bmap_in_bounds(x, y) || battle_grid.level[relief_cell_index(x, y)] != 0) continue;
        for (int32_t r = y; r <= y + 1; r++) {
          for (int32_t c = x; c <= x + 1; c++) {
            // The tolerance keeps rounding in the corner heights from counting as ground above the
            // platform.
            if (*corner(r, c) > e + 0.01f) return id;
          }
        }
      }
    }
  }
  return 0;
}

static void restore_cell(int32_t i) {
  battle_grid.kind[i] = s_saved_kind[i];
  battle_grid.object[i] = s_saved_object[i];
  battle_grid.zone[i] = s_saved_zone[i];
}

// A restored building changes the limits: it keeps one cell around it flat where the platform kept
// the whole margin. The relief is therefore built afresh from the same seed after each
// restoration. The saved layers come from mapgen_platforms, which has to run before this.
void relief_generate(uint32_t seed, int32_t on) {
  for (int32_t attempt = 0; attempt < RELIEF_ATTEMPTS; attempt++) {
    relief_build(seed, on);
    relief_flatten();
    int32_t failed = relief_platform_check();
    if (failed == 0) return;
    // The relief overtops this platform: its building comes back.
    const LevelRegion& reg = bmap_regions[failed];
    for (int32_t y = reg.y0; y <= reg.y1; y++) {
      for (int32_t x = reg.x0; x <= reg.x1; x++) restore_cell(relief_cell_index(x, y));
    }
  }
  // The last relief stands; the records must describe the platforms that are left.
  bmap_find_platforms();
}

// ---- platforms -----------------------------------------------------------------------------

int32_t bmap_ramp_ok(int32_t x, int32_t y) {
  // Used for the ramp cell and for the cell beyond it. Rows 0 to 2 are refused.
  if (!bmap_in_bounds(x, y) || y <= 2) return 0;
  int32_t i = relief_cell_index(x, y);
  return battle_grid.kind[i] == 0 && battle_grid.object[i] != BMAP_OBJ_DEEP_WATER && !platform_zone(battle_grid.zone[i]);
}

// Rebuilds the platform records from the grid and adds nothing to old ones, so it can be repeated
// after an edit. A platform needs a full rectangle of one zone code with free cells. Without a
// possible ramp it gets no record, and its cells stay at level 0.
void bmap_find_platforms() {
  std::memset(battle_grid.level, 0, sizeof battle_grid.level);
  std::memset(battle_grid.ramp, 0, sizeof battle_grid.ramp);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 0;
  uint8_t visited[BATTLE_CELLS] = {};
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      int32_t i = relief_cell_index(x, y);
      int32_t code = battle_grid.zone[i];
      if (visited[i] || battle_grid.kind[i] != 0 || !platform_zone(code)) continue;
      int32_t k = x, l = y;
      while (k + 1 < BATTLE_GRID && battle_grid.zone[relief_cell_index(k + 1, y)] == code) k++;
      while (l + 1 < BATTLE_GRID && battle_grid.zone[relief_cell_index(x, l + 1)] == code) l++;
      // The rectangle was measured only along its top row and left column, so each cell inside is
      // checked too. A width or height of one cell is refused.
      bool ok = k > x && l > y;
      for (int32_t cy = y; cy <= l; cy++) {
        for (int32_t cx = x; cx <= k; cx++) {
          int32_t j = relief_cell_index(cx, cy);
          if (battle_grid.zone[j] != code || battle_grid.kind[j] != 0 || visited[j]) ok = false;
          // Cells are marked even when the rectangle fails, so its remains are not picked up again
          // as a smaller platform.
          visited[j] = 1;
        }
      }
      // Id 0 means no platform in the level and ramp layers, which leaves BMAP_REGION_SLOTS - 1
      // usable records.
      if (!ok || bmap_elev_count >= BMAP_REGION_SLOTS - 1) continue;
      // The ramp: the cell outside an edge (not at a corner) closest to the map centre whose
      // next cell outwards is open ground too.
      int32_t best = -1, rx = 0, ry = 0, rdx = 0, rdy = 0;
      for (int32_t side = 0; side < 4; side++) {
        int32_t dx = side == 0 ? -1 : (side == 1 ? 1 : 0);
        int32_t dy = side == 2 ? -1 : (side == 3 ? 1 : 0);
        // Both ends of the edge are left out. An edge of two cells therefore offers no place,
        // while an edge of four offers its middle two.
        int32_t from = dx != 0 ? y + 1 : x + 1, to = dx != 0 ? l - 1 : k - 1;
        for (int32_t pos = from; pos <= to; pos++) {
          int32_t c = dx < 0 ? x - 1 : (dx > 0 ? k + 1 : pos);
          int32_t f = dy < 0 ? y - 1 : (dy > 0 ? l + 1 : pos);
          if (!bmap_ramp_ok(c, f) || !bmap_ramp_ok(c + dx, f + dy) || battle_grid.ramp[relief_cell_index(c, f)] != 0) continue;
          // Squared distance to the centre at 12.5, doubled to stay in integers. Cell (12, 9)
          // scores 1 + 49 = 50. On a tie the earlier side wins, in the order left, right, lower y,
          // higher y.
          int32_t score = (2 * c - 25) * (2 * c - 25) + (2 * f - 25) * (2 * f - 25);
          if (best < 0 || score < best) {
            best = score;
            rx = c;
            ry = f;
            rdx = dx;
            rdy = dy;
          }
        }
      }
      if (best < 0) continue;
      int32_t id = ++bmap_elev_count;
      LevelRegion& reg = bmap_regions[id];
      reg.x0 = (int8_t)x;
      reg.y0 = (int8_t)y;
      reg.x1 = (int8_t)k;
      reg.y1 = (int8_t)l;
      reg.ramp_x = (int8_t)rx;
      reg.ramp_y = (int8_t)ry;
      // The direction points away from the platform, so subtracting it from the ramp gives the
      // platform cell the ramp leads onto.
      reg.edge_x = (int8_t)(rx - rdx);
      reg.edge_y = (int8_t)(ry - rdy);
      reg.dx = (int8_t)rdx;
      reg.dy = (int8_t)rdy;
      // Splits the zone code again: 21 gives rim 0 and wall 11, 22 gives rim 1 and wall 11, and 26
      // gives rim 1 and wall 13.
      reg.rim = (uint8_t)((code - 21) & 1);
      reg.wall_style = (uint8_t)((code - 21) / 2 + 11);
      for (int32_t cy = y; cy <= l; cy++) {
        for (int32_t cx = x; cx <= k; cx++) battle_grid.level[relief_cell_index(cx, cy)] = (uint8_t)id;
      }
      // The marked ramp cell is refused to later platforms by the search above.
      battle_grid.ramp[relief_cell_index(rx, ry)] = (uint8_t)id;
    }
  }
}

// The building still stands as built: no platform in or around it, and its border holds only
// free cells and its own walls.
static int32_t building_intact(const MapBuilding& b) {
  // The ring one cell outside is included. Two touching platforms with the same code would
  // otherwise be read as one rectangle.
  for (int32_t y = b.y - 1; y <= b.y + b.h; y++) {
    for (int32_t x = b.x - 1; x <= b.x + b.w; x++) {
      if (bmap_in_bounds(x, y) && platform_zone(battle_grid.zone[relief_cell_index(x, y)])) return 0;
    }
  }
  for (int32_t y = b.y; y < b.y + b.h; y++) {
    for (int32_t x = b.x; x < b.x + b.w; x++) {
      if (x != b.x && x != b.x + b.w - 1 && y != b.y && y != b.y + b.h - 1) continue;
      int32_t i = relief_cell_index(x, y);
      int32_t kind = battle_grid.kind[i], code = battle_grid.object[i];
      if (kind == 0 || (kind == 2 && code == b.wall) || (kind == 1 && code == b.wall + 24)) continue;
      return 0;
    }
  }
  return 1;
}

// Converts chosen buildings first and tests them afterwards: a platform without a ramp, or with a
// ramp the probe cannot reach within the budget, gets its building back. The layers are cleared
// before the early returns, so no platform of a previous map survives.
void mapgen_platforms() {
  std::memset(battle_grid.level, 0, sizeof battle_grid.level);
  std::memset(battle_grid.ramp, 0, sizeof battle_grid.ramp);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 0;
  if (level_param(0) != 1 || level_param(2) <= 0) return;
  std::memcpy(s_saved_kind, battle_grid.kind, sizeof s_saved_kind);
  std::memcpy(s_saved_object, battle_grid.object, sizeof s_saved_object);
  std::memcpy(s_saved_zone, battle_grid.zone, sizeof s_saved_zone);
  MapBuilding made[BMAP_BUILDINGS_MAX];
  int32_t made_count = 0;
  bool large_made = false;
  int32_t n = math_imin(bmap_building_count, BMAP_BUILDINGS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const MapBuilding b = bmap_buildings[i];
    // At least 4 by 4 cells, clear of the map's border and of rows 0 to 2, and with a wall code
    // that has platform zones.
    if (b.w < 4 || b.h < 4 || b.x < 1 || b.y < 3 || b.x + b.w > 25 || b.y + b.h > 25 || b.wall < 11 || b.wall > 13) continue;
    int32_t area = b.w * b.h;
    bool large = area > level_param(3);
    // Large buildings have their own size limit and chance, and at most one is converted per map.
    if (large && (area > level_param(9) || large_made)) continue;
    if (battle_site_kind >= 0 && i == n - 1) continue;
    // The roll hashes the generator's state together with the building's place and index. It reads
    // rng_state without advancing it, so the random numbers drawn later do not depend on how many
    // buildings were rolled.
    uint32_t mix = (uint32_t)battle_bio * 7919u + (uint32_t)b.x * 977u + (uint32_t)b.y * 131u + (uint32_t)i;
    uint32_t g = hash_u32((rng_state * 0x9E3779B1u) ^ mix);
    if ((int32_t)(g % 100u) >= (large ? level_param(10) : level_param(2))) continue;
    if (!building_intact(b)) continue;
    // An odd zone code has no rim and an even one has it: wall 12 gives 23 or 24. Bits 8 and up of
    // the hash are used, apart from the chance roll above.
    int32_t zone = (int32_t)((g >> 8) % 100u) >= level_param(4) ? 2 * b.wall - 1 : 2 * b.wall;
    for (int32_t y = b.y; y < b.y + b.h; y++) {
      for (int32_t x = b.x; x < b.x + b.w; x++) {
        bmap_set_cell(x, y, 0, 0);
        battle_grid.zone[relief_cell_index(x, y)] = (uint8_t)zone;
      }
    }
    made[made_count++] = b;
    if (large) large_made = true;
  }
  if (made_count == 0) return;
  // Ramps must be placed before the reach map is read, because the costs are looked up at the ramp
  // cells.
  bmap_find_platforms();
  bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
  for (int32_t k = 0; k < made_count; k++) {
    const MapBuilding& b = made[k];
    for (int32_t y = b.y; y < b.y + b.h; y++) {
      for (int32_t x = b.x; x < b.x + b.w; x++) {
        int32_t i = relief_cell_index(x, y);
        int32_t id = battle_grid.level[i];
        bool keep = id > 0 && id < BMAP_REGION_SLOTS &&
                    bmap_reach_cost[relief_cell_index(bmap_regions[id].ramp_x, bmap_regions[id].ramp_y)] < MAPGEN_REACH_BUDGET;
        if (!keep) restore_cell(i);
      }
    }
  }
  // Restored cells invalidate the records just made, so they are derived again from what is left.
  bmap_find_platforms();
}

// ---- heights -------------------------------------------------------------------------------

static float level_height() { return (float)level_param(1) * 0.01f; }

float bmap_relief_height(float x, float z) {
  if (!bmap_relief_on) return 0.0f;
  // Stopping just short of 26 keeps the cell index at 25 or below, so the corner at index + 1
  // still exists.
  x = math_clamp(x, 0.0f, 25.999f);
  z = math_clamp(z, 0.0f, 25.999f);
  int32_t i = math_floor_int(x), j = math_floor_int(z);
  float fx = x - (float)i, fz = z - (float)j;
  float h00 = *corner(j, i), h10 = *corner(j, i + 1), h01 = *corner(j + 1, i), h11 = *corner(j + 1, i + 1);
  // Each cell is two triangles split along the diagonal from h00 to h11, and the larger fraction
  // picks the third corner. With fx = 0.75, fz = 0.25, h00 = 0 and h10 = h11 = 1 the height is
  // 0.75.
  float e = fx > fz ? h10 : h01;
  float lo = math_fmin(fx, fz), hi = math_fmax(fx, fz);
  return (lo * (h11 - e) + hi * (e - h00) + h00) * (float)terrain_param(1) * 0.01f;
}

float bmap_platform_offset(float x, float z) {
  if (bmap_elev_count == 0 || game_state == FAC) return 0.0f;
  int32_t cx = math_floor_int(x), cz = math_floor_int(z);
  if (!bmap_in_bounds(cx, cz)) return 0.0f;
  if (bmap_level(cx, cz) != 0) return level_height();
  int32_t id = bmap_ramp(cx, cz);
  if (id <= 0 || id >= BMAP_REGION_SLOTS) return 0.0f;
  // The ramp rises toward the platform's edge.
  const LevelRegion& reg = bmap_regions[id];
  float t;
  // With dx > 0 the platform lies at the lower x side. For a ramp in cell 10, x = 10.25 gives 0.75
  // of the full height, and x = 11 gives 0.
  if (reg.dx > 0) t = (float)(cx + 1) - x;
  else if (reg.dx < 0) t = x - (float)cx;
  else if (reg.dy >= 0) t = (float)(cz + 1) - z;
  else t = z - (float)cz;
  return math_clamp(t, 0.0f, 1.0f) * level_height();
}

float bmap_terrain_height(float x, float z) { return bmap_relief_height(x, z) + bmap_platform_offset(x, z); }

// Gives flat ground outside the three battle states, whatever relief or platforms are still
// stored.
float bmap_ground_height(float x, float z) {
  if (game_state != PLAY && game_state != WIN && game_state != LOSE) return 0.0f;
  return bmap_terrain_height(x, z);
}

// Returns levels, not the scene units of bmap_terrain_height. Averaging the two diagonal corners
// equals the height at the cell's centre, because the triangles are split along that diagonal.
float bmap_cell_height(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y) || game_state == FAC) return 0.0f;
  float h = 0.0f;
  if (bmap_relief_on) h = (*corner(y, x) + *corner(y + 1, x + 1)) * 0.5f;
  // Both parameters are hundredths, so their ratio is the platform height in relief levels: 150
  // over 100 is 1.5. A ramp cell counts half of it.
  float platform = (float)level_param(1) / (float)math_imax(1, terrain_param(1));
  if (bmap_level(x, y) != 0) h += platform;
  else if (bmap_ramp(x, y) != 0) h += platform * 0.5f;
  return h;
}

float bmap_pick_ray(Vec3 eye, Vec3 dir) {
  // Ray parameter at height 0. A ray that does not point downwards gets 0.
  float flat = dir.y < 0.0f ? -eye.y / dir.y : 0.0f;
  if (!bmap_relief_on && bmap_elev_count == 0) return flat;
  auto above = [&](float t) {
    float px = eye.x + t * dir.x, py = eye.y + t * dir.y, pz = eye.z + t * dir.z;
    return py > bmap_terrain_height(px, pz);
  };
  float prev = 0.0f;
  // Marches until the ray is no longer above the ground, then halves the last step twelve times,
  // narrowing 0.2 to about 0.00005. A bump thinner than one step can be passed over. An eye that
  // starts at or below the ground returns 0.
  for (float t = 0.0f; t < 120.0f; t += 0.2f) {
    if (!above(t)) {
      float lo = prev, hi = t;
      for (int32_t k = 0; k < 12; k++) {
        float mid = (lo + hi) * 0.5f;
        if (above(mid)) lo = mid;
        else hi = mid;
      }
      return (lo + hi) * 0.5f;
    }
    prev = t;
  }
  // Nothing met within reach: the plane of the map is the best answer left.
  return flat;
}
