// The battle map's layers and the rule queries over them: cells, edges between cells, cover
// against a shooter, the grid line walk with its relief test, leaning out, line of sight and
// fire, and the reach map with its paths. Pure reads of the layers and the units' cells,
// except the reach map, which overwrites its own scratch.
#include "battle/grid.h"

#include <cstring>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "data/rules.h"

BattleGrid battle_grid;
uint8_t bmap_wall_height[BATTLE_CELLS];
uint8_t battle_seen[BATTLE_CELLS];
float battle_fog[BATTLE_CELLS];
float bmap_corner_height[BMAP_CORNERS];
int32_t bmap_relief_on = 0;
uint32_t bmap_relief_seed = 0;
LevelRegion bmap_regions[BMAP_REGION_SLOTS];
int32_t bmap_elev_count = 0;
int32_t bmap_vision_reduction = 0;

const int8_t bmap_dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

uint16_t bmap_reach_cost[BATTLE_CELLS];
uint8_t bmap_reach_dir[BATTLE_CELLS];
const Unit* bmap_reach_unit = nullptr;
int32_t bmap_reach_origin_x = -1, bmap_reach_origin_y = -1;

static int32_t s_reach_queue[BMAP_REACH_QUEUE_CAP];

static int32_t cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }
static int32_t sign_of(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The region of an id from the level or ramp layer; null for 0 or an id past the table.
static const LevelRegion* region_of(int32_t id) {
  if (id <= 0 || id >= BMAP_REGION_SLOTS) return nullptr;
  return &bmap_regions[id];
}

void bmap_reset() {
  // No map: the layers, the relief and its platforms, the lamps, the fog and the reach map as at
  // start-up (the last map's lamps would light the menu's scene over no map).
  std::memset(&battle_grid, 0, sizeof battle_grid);
  bmap_light_count = 0;
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  std::memset(battle_seen, 0, sizeof battle_seen);
  std::memset(battle_fog, 0, sizeof battle_fog);
  std::memset(bmap_corner_height, 0, sizeof bmap_corner_height);
  bmap_relief_on = 0;
  bmap_relief_seed = 0;
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 0;
  bmap_vision_reduction = 0;
  std::memset(bmap_reach_cost, 0, sizeof bmap_reach_cost);
  std::memset(bmap_reach_dir, 0, sizeof bmap_reach_dir);
  bmap_reach_unit = nullptr;
  bmap_reach_origin_x = bmap_reach_origin_y = -1;
}

// ---- bounds and cells ----------------------------------------------------------------------

int32_t bmap_in_bounds(int32_t x, int32_t y) { return x >= 0 && x < BATTLE_GRID && y >= 0 && y < BATTLE_GRID; }

int32_t bmap_cell_kind(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = cell_index(x, y);
  if (battle_grid.object[i] == BMAP_OBJ_DEEP_WATER) return 0;
  return battle_grid.kind[i];
}

void bmap_set_cell(int32_t x, int32_t y, int32_t kind, int32_t code) {
  if (!bmap_in_bounds(x, y)) return;
  battle_grid.kind[cell_index(x, y)] = (uint8_t)kind;
  battle_grid.object[cell_index(x, y)] = (uint8_t)code;
}

int32_t bmap_cell_free(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y) || battle_grid.kind[cell_index(x, y)] != 0) return 0;
  return !bmap_cell_taken(x, y, -1);
}

int32_t bmap_cell_open(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = cell_index(x, y);
  return battle_grid.kind[i] == 0 && battle_grid.level[i] == 0 && battle_grid.ramp[i] == 0;
}

static int32_t code_is_building_wall(int32_t code) { return code == 0 || code == 1 || (code >= 11 && code <= 13); }
static int32_t code_is_low_wall(int32_t code) { return code >= 35 && code <= 37; }

int32_t bmap_is_building_wall(int32_t x, int32_t y) {
  // Callers pass cells inside the grid; a cell outside is simply not a wall.
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = cell_index(x, y);
  int32_t code = battle_grid.object[i];
  return code_is_low_wall(code) || (battle_grid.kind[i] == 2 && code_is_building_wall(code));
}

int32_t bmap_is_wall_piece(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y) || bmap_cell_kind(x, y) == 0) return 0;
  int32_t code = battle_grid.object[cell_index(x, y)];
  return code_is_building_wall(code) || code_is_low_wall(code) || code == BMAP_OBJ_WALL_PIECE;
}

int32_t bmap_is_solid_wall(int32_t x, int32_t y) {
  if (bmap_cell_kind(x, y) != 2 || !bmap_is_wall_piece(x, y)) return 0;
  int32_t code = battle_grid.object[cell_index(x, y)];
  if (code >= 11 && code <= 13) return 1;
  for (int32_t d = 0; d < 4; d++) {
    if (bmap_is_wall_piece(x + bmap_dirs[d][0], y + bmap_dirs[d][1])) return 1;
  }
  return 0;
}

int32_t bmap_in_grove(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y) || battle_grid.zone[cell_index(x, y)] != 1) return 0;
  int32_t trees = 0;
  for (int32_t cy = y - 3; cy <= y + 3; cy++) {
    for (int32_t cx = x - 3; cx <= x + 3; cx++) {
      if (!bmap_in_bounds(cx, cy)) continue;
      int32_t i = cell_index(cx, cy);
      if (battle_grid.kind[i] == 2 && battle_grid.object[i] == BMAP_OBJ_TREE) trees++;
    }
  }
  return trees >= 2;
}

int32_t bmap_level(int32_t x, int32_t y) {
  if (bmap_elev_count == 0 || !bmap_in_bounds(x, y)) return 0;
  return battle_grid.level[cell_index(x, y)];
}

int32_t bmap_ramp(int32_t x, int32_t y) {
  if (bmap_elev_count == 0 || !bmap_in_bounds(x, y)) return 0;
  return battle_grid.ramp[cell_index(x, y)];
}

int32_t bmap_same_level(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return bmap_level(x1, y1) == bmap_level(x2, y2);
}

int32_t bmap_adjacent(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return 0;
  return math_iabs(x1 - x2) <= 1 && math_iabs(y1 - y2) <= 1;
}

// ---- edges and cover -----------------------------------------------------------------------

int32_t bmap_edge_ex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ex, int32_t ey) {
  if (bmap_elev_count == 0) return bmap_cell_kind(x2, y2);
  int32_t la = bmap_level(x1, y1), lb = bmap_level(x2, y2);
  if (la == lb) return la == 0 ? bmap_cell_kind(x2, y2) : 0;
  if (lb != 0) {
    // Going up: only a viewer on that level, or the region's own ramp, sees over the edge.
    if (ex >= 0 && bmap_level(ex, ey) == lb) return 0;
    if (bmap_ramp(x1, y1) == lb) return 0;
    return 2;
  }
  const LevelRegion* r = region_of(la);
  return r && r->rim ? 1 : 0;
}

int32_t bmap_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return bmap_edge_ex(x1, y1, x2, y2, -1, -1); }

int32_t bmap_cover_from(int32_t x, int32_t y, int32_t sx, int32_t sy) {
  int32_t c = 0;
  int32_t adx = math_iabs(sx - x), ady = math_iabs(sy - y);
  if (sx != x && 2 * adx >= ady) c = bmap_edge_ex(x, y, x + sign_of(sx - x), y, sx, sy);
  if (sy != y && 2 * ady >= adx) c = math_imax(c, bmap_edge_ex(x, y, x, y + sign_of(sy - y), sx, sy));
  return c;
}

int32_t bmap_cover_percent(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t* out_class) {
  int32_t best = 100, cls = 0;
  int32_t vx = sx - x, vy = sy - y;
  for (int32_t d = 0; d < 4; d++) {
    int32_t dx = bmap_dirs[d][0], dy = bmap_dirs[d][1];
    int32_t g = bmap_edge_ex(x, y, x + dx, y + dy, sx, sy);
    int32_t dot = dx * vx + dy * vy;
    if (g == 0 || dot <= 0) continue;
    int32_t cross = math_iabs(dx * vy - dy * vx);
    int32_t a = math_trunc_int(math_atan2((float)cross, (float)dot) * (180.0f / MATH_PI));
    int32_t band = 7;
    for (int32_t j = 0; j < 7; j++) {
      if (a < data_rules[1065 + j]) {
        band = j;
        break;
      }
    }
    int32_t value = g == 2 ? data_rules[1072 + band] : data_rules[1080 + band];
    if (value < best) {
      best = value;
      cls = g;
    }
  }
  if (out_class) *out_class = cls;
  return best;
}

int32_t bmap_cover_value(int32_t sx, int32_t sy, int32_t x, int32_t y) {
  int32_t cls = 0;
  bmap_cover_percent(sx, sy, x, y, &cls);
  return cls;
}

int32_t bmap_cell_best_cover(int32_t x, int32_t y) {
  int32_t best = 0;
  for (int32_t d = 0; d < 4; d++) best = math_imax(best, bmap_edge(x, y, x + bmap_dirs[d][0], y + bmap_dirs[d][1]));
  return best;
}

// ---- lines ---------------------------------------------------------------------------------

// The segment between the two cell centres comes within one cell of a raised region.
static int32_t segment_near_region(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  float px = (float)x1 + 0.5f, py = (float)y1 + 0.5f;
  float dx = (float)(x2 - x1), dy = (float)(y2 - y1);
  int32_t n = math_imin(bmap_elev_count, BMAP_REGION_SLOTS - 1);
  for (int32_t id = 1; id <= n; id++) {
    const LevelRegion& r = bmap_regions[id];
    float lo[2] = {(float)(r.x0 - 1), (float)(r.y0 - 1)};
    float hi[2] = {(float)(r.x1 + 2), (float)(r.y1 + 2)};
    float p[2] = {px, py}, d[2] = {dx, dy};
    float t0 = 0.0f, t1 = 1.0f;
    bool hit = true;
    for (int32_t k = 0; k < 2 && hit; k++) {
      if (d[k] == 0.0f) {
        if (p[k] < lo[k] || p[k] > hi[k]) hit = false;
        continue;
      }
      float ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
      if (ta > tb) {
        float t = ta;
        ta = tb;
        tb = t;
      }
      t0 = math_fmax(t0, ta);
      t1 = math_fmin(t1, tb);
      if (t0 > t1) hit = false;
    }
    if (hit) return 1;
  }
  return 0;
}

// The ground between the two cell centres does not rise above the straight line between them
// by more than the tolerance.
static int32_t relief_passes(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (game_state == FAC) return 1;
  if (!bmap_relief_on) {
    if (bmap_elev_count == 0) return 1;
    if (!segment_near_region(x1, y1, x2, y2)) return 1;
  }
  int32_t f = math_imax(math_iabs(x2 - x1), math_iabs(y2 - y1));
  if (f == 0) return 1;
  float ax = (float)x1 + 0.5f, az = (float)y1 + 0.5f;
  float bx = (float)x2 + 0.5f, bz = (float)y2 + 0.5f;
  float ha = bmap_ground_height(ax, az), hb = bmap_ground_height(bx, bz);
  float tolerance = (float)data_rules[1102] / 100.0f;
  for (int32_t i = 1; i <= 2 * f - 1; i++) {
    float t = (float)i / (float)(2 * f);
    float h = bmap_ground_height(ax + t * (bx - ax), az + t * (bz - az));
    if (h > ha + t * (hb - ha) + tolerance) return 0;
  }
  return 1;
}

static int32_t line_blocks(int32_t x, int32_t y, int32_t fire_mode) {
  return fire_mode ? bmap_is_solid_wall(x, y) : bmap_cell_kind(x, y) == 2;
}

// The grid walk from the first cell to the second meets no blocking cell.
static int32_t cells_let_through(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t fire_mode) {
  int32_t nx = math_iabs(x2 - x1), ny = math_iabs(y2 - y1);
  int32_t sx = sign_of(x2 - x1), sy = sign_of(y2 - y1);
  int32_t x = x1, y = y1, i = 0, j = 0;
  while (i < nx || j < ny) {
    int32_t p = ny * (2 * i + 1), q = nx * (2 * j + 1);
    if (p < q) {
      x += sx;
      i++;
    } else if (p > q) {
      y += sy;
      j++;
    } else {
      // The line passes a corner exactly: it squeezes through unless both cells beside the
      // corner block.
      if (line_blocks(x + sx, y, fire_mode) && line_blocks(x, y + sy, fire_mode)) return 0;
      x += sx;
      y += sy;
      i++;
      j++;
    }
    if (line_blocks(x, y, fire_mode)) return 0;
  }
  return 1;
}

int32_t bmap_line_clear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t fire_mode) {
  if (!bmap_in_bounds(x1, y1) || !bmap_in_bounds(x2, y2)) return 0;
  if (bmap_cell_kind(x1, y1) == 2 || bmap_cell_kind(x2, y2) == 2) return 0;
  // The walk over the cells is cheap and stops most blocked lines; the relief, which samples the
  // ground all along, is asked only of a line the cells let through.
  if (!cells_let_through(x1, y1, x2, y2, fire_mode)) return 0;
  return relief_passes(x1, y1, x2, y2);
}

int32_t bmap_sight_clear(int32_t x, int32_t y, int32_t tx, int32_t ty) { return bmap_line_clear(x, y, tx, ty, 0); }

int32_t bmap_lean_cells(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t* out) {
  out[0] = x;
  out[1] = y;
  int32_t sx = sign_of(tx - x), sy = sign_of(ty - y);
  bool wall_x = sx != 0 && bmap_edge(x, y, x + sx, y) == 2;
  bool wall_y = sy != 0 && bmap_edge(x, y, x, y + sy) == 2;
  bool along_x;
  if (wall_x) along_x = wall_y;
  else if (wall_y) along_x = true;
  else return 1;
  int32_t n = 1;
  for (int32_t i = -1; i <= 1; i += 2) {
    int32_t cx = along_x ? x + i : x, cy = along_x ? y : y + i;
    int32_t ox = along_x ? x + i : x + sx, oy = along_x ? y + sy : y + i;
    if (!bmap_in_bounds(cx, cy)) continue;
    if (bmap_edge(x, y, cx, cy) >= 2 || bmap_edge(x, y, ox, oy) >= 2) continue;
    out[2 * n] = cx;
    out[2 * n + 1] = cy;
    n++;
  }
  return n;
}

int32_t bmap_sight_line_range(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t range) {
  int32_t dx = tx - x, dy = ty - y;
  if (range * range < dx * dx + dy * dy) return 0;
  int32_t lean[6];
  int32_t n = bmap_lean_cells(x, y, tx, ty, lean);
  for (int32_t k = 0; k < n; k++) {
    int32_t lx = lean[2 * k], ly = lean[2 * k + 1];
    if (bmap_line_clear(x, y, lx, ly, 0) && bmap_line_clear(lx, ly, tx, ty, 0)) return 1;
  }
  return 0;
}

int32_t bmap_sight_line(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  return bmap_sight_line_range(x, y, tx, ty, unit_vision_range(x, y));
}

int32_t bmap_close_clear(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  if (math_iabs(tx - x) > 1 || math_iabs(ty - y) > 1) return 0;
  return bmap_line_clear(x, y, tx, ty, 1);
}

// The fire-mode line from (x, y) to (tx, ty) through one of the shooter's lean-out cells.
static int32_t fire_through_lean(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  int32_t lean[6];
  int32_t n = bmap_lean_cells(x, y, tx, ty, lean);
  for (int32_t k = 1; k < n; k++) {
    int32_t lx = lean[2 * k], ly = lean[2 * k + 1];
    if (bmap_line_clear(x, y, lx, ly, 0) && bmap_line_clear(lx, ly, tx, ty, 1)) return 1;
  }
  return 0;
}

int32_t bmap_fire_line_clear(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  if (bmap_line_clear(x, y, tx, ty, 1)) return 1;
  return fire_through_lean(x, y, tx, ty) || fire_through_lean(tx, ty, x, y);
}

int32_t bmap_fire_blocked(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  return bmap_cover_from(x, y, tx, ty) == 2 && bmap_cover_from(tx, ty, x, y) == 2 && !bmap_sight_clear(x, y, tx, ty);
}

int32_t bmap_can_fire(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  if (bmap_close_clear(x, y, tx, ty)) return 1;
  int32_t c = bmap_cover_from(tx, ty, x, y);
  int32_t dx = tx - x, dy = ty - y;
  if (c != 0) {
    int32_t reach = data_rules[1093 + c] * battle_rule_const[1] / 100;
    if (dx * dx + dy * dy > reach * reach) return 0;
  }
  if (bmap_sight_line(x, y, tx, ty)) return 1;
  if (c == 2) {
    // A target behind a wall that could lean out is seen where it would lean.
    int32_t lean[6];
    int32_t n = bmap_lean_cells(tx, ty, x, y, lean);
    for (int32_t k = 1; k < n; k++) {
      int32_t lx = lean[2 * k], ly = lean[2 * k + 1];
      if (bmap_line_clear(tx, ty, lx, ly, 0) && bmap_sight_line_range(x, y, lx, ly, battle_rule_const[1])) return 1;
    }
  }
  return 0;
}

int32_t unit_vision_range(int32_t x, int32_t y) {
  float h = math_clamp(bmap_cell_height(x, y), 0.0f, (float)data_rules[1103]);
  int32_t v = math_trunc_int(h * (float)data_rules[1098]) + battle_rule_const[1];
  if (bmap_vision_reduction != 0) v = math_imax(5, v - bmap_vision_reduction);
  return v;
}

int32_t unit_can_see_cell(const Unit* unit, int32_t x, int32_t y) {
  int32_t ux = unit->cell_x, uy = unit->cell_y;
  if (bmap_close_clear(ux, uy, x, y)) return 1;
  int32_t dx = x - ux, dy = y - uy;
  int32_t s = dx * dx + dy * dy;
  // Machines landing in a world battle of condition 1 are dazed for two turns.
  if (unit->side != 0 && battle_world_condition == 1 && battle_turn <= 2 && s > 16) return 0;
  int32_t near = data_rules[1064];
  if (s > near * near) {
    float phi = unit->facing_target;
    float c = math_cos(phi), sn = math_sin(phi);
    float f = (float)dy * c + (float)dx * sn;
    float l = math_fabs((float)dx * c - (float)dy * sn);
    float a = math_fabs(math_atan2(l, f));
    float r = (float)unit_vision_range(ux, uy);
    bool beam = f > 0.0f && l <= (float)data_rules[1063] / 100.0f && f <= r;
    if (!beam) {
      if (a > (float)data_rules[1061] / 1000.0f) return 0;
      float r2 = r - (float)data_rules[1062] / 100.0f * a;
      if ((float)s > r2 * r2) return 0;
    }
  }
  return bmap_can_fire(ux, uy, x, y);
}

void bmap_sight_inputs_take(BmapSightInputs* out) {
  out->game_state = game_state;
  out->relief_on = bmap_relief_on;
  out->elev_count = bmap_elev_count;
  out->vision_reduction = bmap_vision_reduction;
  out->base_range = battle_rule_const[1];
  out->world_condition = battle_world_condition;
  out->turn = battle_turn;
  std::memcpy(out->rules_sight, &data_rules[1061], sizeof out->rules_sight);
  std::memcpy(out->rules_level, &data_rules[1190], sizeof out->rules_level);
  std::memcpy(out->kind, battle_grid.kind, sizeof out->kind);
  std::memcpy(out->object, battle_grid.object, sizeof out->object);
  std::memcpy(out->level, battle_grid.level, sizeof out->level);
  std::memcpy(out->ramp, battle_grid.ramp, sizeof out->ramp);
  std::memcpy(out->regions, bmap_regions, sizeof out->regions);
  std::memcpy(out->corners, bmap_corner_height, sizeof out->corners);
}

// ---- reach and paths -----------------------------------------------------------------------

int32_t bmap_step_cost(const Unit* unit, int32_t fx, int32_t fy, int32_t tx, int32_t ty, int32_t dir) {
  int32_t lf = bmap_level(fx, fy), rf = bmap_ramp(fx, fy);
  int32_t lt = bmap_level(tx, ty), rt = bmap_ramp(tx, ty);
  bool diagonal = dir >= 4;
  if (lf == 0 && rf == 0 && lt == 0 && rt == 0) {
    if (diagonal && (bmap_level(tx, fy) != 0 || bmap_level(fx, ty) != 0)) return -1;
    return 0;
  }
  if ((lt != 0 || rt != 0) && !unit_fits_raised_cell(unit->kind)) return -1;
  if (lt != 0) {
    if (lf != 0) return 0;
    const LevelRegion* r = region_of(lt);
    if (r && rf == lt && fx == r->ramp_x && fy == r->ramp_y && tx == r->edge_x && ty == r->edge_y) {
      return data_rules[1195];
    }
    return -1;
  }
  if (lf != 0) {
    const LevelRegion* r = region_of(lf);
    if (r && rt == lf && tx == r->ramp_x && ty == r->ramp_y && fx == r->edge_x && fy == r->edge_y) return 0;
    if (diagonal || rt != 0) return -1;
    return data_rules[1196];
  }
  if (rt != 0) {
    if (rf != 0) return -1;
    const LevelRegion* r = region_of(rt);
    if (r && (fx - tx) * r->dx + (fy - ty) * r->dy > 0) return 0;
    return -1;
  }
  const LevelRegion* r = region_of(rf);
  if (r && (tx - fx) * r->dx + (ty - fy) * r->dy > 0) return 0;
  return -1;
}

// The walking costs of a unit from the origin cell (to_origin 0) or to it (to_origin 1) into cost,
// and with dir the direction of the step that reached each cell. Walking to the origin, each step is
// costed as the unit would walk it, from the neighbour into the cell: a drop off a raised level is
// one way and the climb back goes by its ramp.
static void reach_search(const Unit* unit, int32_t origin, int32_t budget, int32_t to_origin, uint16_t* cost,
                         uint8_t* dir) {
  static const int8_t back[8] = {1, 0, 3, 2, 7, 6, 5, 4};
  // Which cells other units stand on or walk to, looked up once instead of per step.
  static uint8_t s_taken[BATTLE_CELLS];
  unit_taken_cells(s_taken, unit_index_of(unit));
  cost[origin] = 0;
  int32_t head = 0, tail = 0;
  s_reach_queue[tail++] = origin;
  while (head < tail && tail < BMAP_REACH_QUEUE_CAP) {
    int32_t c = s_reach_queue[head++];
    int32_t cx = c % BATTLE_GRID, cy = c / BATTLE_GRID;
    for (int32_t d = 0; d < 8; d++) {
      int32_t nx = cx + bmap_dirs[d][0], ny = cy + bmap_dirs[d][1];
      if (!bmap_in_bounds(nx, ny)) continue;
      int32_t n = cell_index(nx, ny);
      if (battle_grid.kind[n] != 0) continue;
      int32_t step = cost[c] + (d < 4 ? 2 : 3);
      if (bmap_elev_count != 0) {
        int32_t extra = to_origin ? bmap_step_cost(unit, nx, ny, cx, cy, back[d])
                                  : bmap_step_cost(unit, cx, cy, nx, ny, d);
        if (extra < 0) continue;
        step += extra;
      }
      if (step > budget || step >= cost[n]) continue;
      if (s_taken[n]) continue;
      // A diagonal step may not cut past a blocked corner.
      if (d >= 4 && (battle_grid.kind[cell_index(nx, cy)] != 0 || battle_grid.kind[cell_index(cx, ny)] != 0)) continue;
      cost[n] = (uint16_t)step;
      if (dir) dir[n] = (uint8_t)d;
      // The queue holds every cell queued in this call; when it is full the search ends
      // here, leaving the cells not yet settled at their current cost.
      if (tail >= BMAP_REACH_QUEUE_CAP) return;
      s_reach_queue[tail++] = n;
    }
  }
}

void bmap_reach_map(const Unit* unit, int32_t budget) {
  for (int32_t i = 0; i < BATTLE_CELLS; i++) {
    bmap_reach_cost[i] = BMAP_UNREACHED;
    bmap_reach_dir[i] = 0xFF;
  }
  bmap_reach_unit = unit;
  bmap_reach_origin_x = unit->cell_x;
  bmap_reach_origin_y = unit->cell_y;
  if (!bmap_in_bounds(unit->cell_x, unit->cell_y)) return;
  reach_search(unit, cell_index(unit->cell_x, unit->cell_y), budget, 0, bmap_reach_cost, bmap_reach_dir);
}

void bmap_cost_to_map(const Unit* unit, int32_t goal, int32_t budget, uint16_t* out) {
  for (int32_t i = 0; i < BATTLE_CELLS; i++) out[i] = BMAP_UNREACHED;
  reach_search(unit, goal, budget, 1, out, nullptr);
}

int32_t bmap_path(int32_t x, int32_t y, int32_t* out, int32_t n) {
  if (!bmap_in_bounds(x, y) || bmap_reach_cost[cell_index(x, y)] >= BMAP_UNREACHED) return 0;
  int32_t cells[BMAP_PATH_MAX];
  int32_t count = 0, cx = x, cy = y;
  for (int32_t step = 0; step < BMAP_PATH_MAX; step++) {
    int32_t c = cell_index(cx, cy);
    if (bmap_reach_cost[c] == 0) break;
    int32_t d = bmap_reach_dir[c];
    if (d >= 8) return 0;
    cells[count++] = c;
    cx -= bmap_dirs[d][0];
    cy -= bmap_dirs[d][1];
    if (!bmap_in_bounds(cx, cy)) return 0;
  }
  if (bmap_reach_cost[cell_index(cx, cy)] != 0) return 0;
  int32_t m = math_imax(0, math_imin(count, n));
  for (int32_t k = 0; k < m; k++) out[k] = cells[count - 1 - k];
  return m;
}

int32_t bmap_move_zone(int32_t x, int32_t y, int32_t budget1) {
  int32_t path[64];
  int32_t n = bmap_path(x, y, path, 64);
  if (n == 0) return 0;
  return bmap_reach_cost[path[n - 1]] > budget1 ? 2 : 1;
}

// ---- points --------------------------------------------------------------------------------

void bmap_fire_line_cells(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t* out) {
  int32_t vx = tx - sx, vy = ty - sy;
  int32_t best = 0, best_dot = 0, best_len = 1;
  for (int32_t d = 0; d < 8; d++) {
    int32_t dot = bmap_dirs[d][0] * vx + bmap_dirs[d][1] * vy;
    if (dot < 1) continue;
    int32_t len = d < 4 ? 1 : 2;
    // cos^2 compared without the common length of v: dot^2 / len.
    if (best_dot == 0 || dot * dot * best_len > best_dot * best_dot * len) {
      best = d;
      best_dot = dot;
      best_len = len;
    }
  }
  int32_t dx = bmap_dirs[best][0], dy = bmap_dirs[best][1];
  out[0] = tx;
  out[1] = ty;
  out[2] = tx - dy;
  out[3] = ty + dx;
  out[4] = tx + dy;
  out[5] = ty - dx;
}

Vec3 bmap_ground_point(float x, float z, float h) { return vec3_make(x, bmap_ground_height(x, z) + h, z); }
