// The road grid and a cell's visual type. One road column and one road row cross every 14 x 14
// block, with small roadside hamlets, shoulders and short bridges; the grid is not stored but
// worked out per cell, and it keeps off cells that the player or the server has marked. The
// visual type (the battle map kind a cell shows) comes last, from terrain, flags and grid.
#include "core/rng.h"
#include "world/gen.h"
#include "world/gen_local.h"
#include "world/world.h"

// The generated 48-block site of the cell's block lies within 2 cells in both axes.
static bool near_generated_block_site(int32_t x, int32_t y) {
  int32_t sx, sy;
  if (!wgen_block_site(wg_div(x, WGEN_BLOCK_SITE_BLOCK), wg_div(y, WGEN_BLOCK_SITE_BLOCK), &sx, &sy)) return false;
  int64_t dx = wg_abs64(wg_sub(x, sx)), dy = wg_abs64(wg_sub(y, sy));
  return dx <= 2 && dy <= 2;
}

static bool near_origin(int32_t x, int32_t y) { return x >= -6 && x <= 6 && y >= -6 && y <= 6; }

bool wgen_road_cell_ok(int32_t x, int32_t y, bool strict) {
  if (!wgen_is_open_terrain(wgen_cell_terrain(x, y))) return false;
  if (wgen_cell_flags(x, y) & (WGEN_FLAG_RIVER | WGEN_FLAG_MAJOR)) return false;
  int32_t cls = wgen_cell_class(x, y);
  if (cls == 1 || cls == 3) return false;
  if (strict) {
    if (cls != 0 || wgen_scatter_kind(x, y, 0) != 0) return false;
    if (hash_cell((uint32_t)x, (uint32_t)y, 45) % 100u < 15) return false;
  }
  return !near_generated_block_site(x, y) && !near_origin(x, y);
}

bool wgen_road_shoulder_ok(int32_t x, int32_t y) {
  if (!wgen_is_open_terrain(wgen_cell_terrain(x, y))) return false;
  if (wgen_cell_flags(x, y) & (WGEN_FLAG_RIVER | WGEN_FLAG_MAJOR)) return false;
  int32_t cls = wgen_cell_class(x, y);
  return cls == 1 || cls == 3 || near_generated_block_site(x, y);
}

bool wgen_is_built_cell(int32_t x, int32_t y) {
  if (wgen_cell_flags(x, y) & (WGEN_FLAG_ROUTE | WGEN_FLAG_MAJOR)) return true;
  int32_t t = wgen_cell_terrain(x, y);
  return t >= 14 && t <= 16;
}

int32_t wgen_bridge_probe(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  for (int32_t k = 1; k <= 8; k++) {
    int32_t cx = wg_add(x, dx * k), cy = wg_add(y, dy * k);
    int32_t t = wgen_cell_terrain(cx, cy);
    if (wgen_is_open_terrain(t)) return wgen_road_cell_ok(cx, cy, false) ? 1 : 0;
    if (wgen_is_built_cell(cx, cy)) return 2;
    if (wgen_is_water(t) || (wgen_cell_flags(cx, cy) & WGEN_FLAG_RIVER)) return 0;
    int32_t cls = wgen_cell_class(cx, cy);
    if (cls == 1 || cls == 3) return 0;
  }
  return 0;
}

bool wgen_bridge_ok(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  int32_t t = wgen_cell_terrain(x, y);
  if (wgen_is_open_terrain(t) || wgen_is_water(t) || (wgen_cell_flags(x, y) & WGEN_FLAG_RIVER)) return false;
  int32_t cls = wgen_cell_class(x, y);
  if (cls == 1 || cls == 3 || wgen_is_built_cell(x, y) || near_origin(x, y)) return false;
  int32_t ahead = wgen_bridge_probe(x, y, dx, dy);
  if (!ahead) return false;
  int32_t behind = wgen_bridge_probe(x, y, -dx, -dy);
  return behind && (ahead == 1 || behind == 1);
}

int32_t wgen_road_value(int32_t x, int32_t y) {
  int32_t bx = wg_div(x, WGEN_ROAD_BLOCK), by = wg_div(y, WGEN_ROAD_BLOCK);
  uint32_t a = hash_cell((uint32_t)bx, 0, 9061), b = hash_cell(0, (uint32_t)by, 9062);
  uint32_t f = hash_cell((uint32_t)bx, (uint32_t)by, 9063);
  int32_t c0 = wg_mad(bx, WGEN_ROAD_BLOCK, (int32_t)(a % 6u));
  int32_t r0 = wg_mad(by, WGEN_ROAD_BLOCK, (int32_t)(b % 6u));
  int32_t col = wg_add(c0, 4), row = wg_add(r0, 4);
  // The hamlet strip beside the crossing: a few cells of the row above the road row, as long
  // as every cell from the road column on passes the strict test.
  int32_t along = wg_sub(x, col);
  if (y == wg_add(r0, 3) && along >= 0 && along <= (int32_t)(f % 4u)) {
    for (int32_t i = 0; i <= along; i++) {
      if (!wgen_road_cell_ok(wg_add(col, i), y, true)) return 0;
    }
    return (f >> 2) & 1u ? 2 : 3;
  }
  if (x == col || y == row) {
    if (wgen_road_cell_ok(x, y, false)) return 1;
    if (x == col && wgen_bridge_ok(x, y, 0, 1)) return 1;
    if (y == row && wgen_bridge_ok(x, y, 1, 0)) return 1;
    return 0;
  }
  // Shoulders widen the road beside obstacles, buildings and block sites.
  bool shoulder = false;
  if (x == wg_add(c0, 5)) {
    for (int32_t d = -1; d <= 1 && !shoulder; d++) shoulder = wgen_road_shoulder_ok(col, wg_add(y, d));
  }
  if (!shoulder && y == wg_add(r0, 5)) {
    for (int32_t d = -1; d <= 1 && !shoulder; d++) shoulder = wgen_road_shoulder_ok(wg_add(x, d), row);
  }
  return shoulder && wgen_road_cell_ok(x, y, false) ? 1 : 0;
}

int32_t world_road_value(int32_t x, int32_t y) {
  int32_t v = wgen_road_value(x, y);
  if (!v) return 0;
  // No road over a cell that anybody has marked.
  if (x == world_home_x && y == world_home_y) return 0;
  if (world_in_server_cell_lists(x, y) || world_server_cell_kind(x, y) || world_cell_owner(x, y)) return 0;
  if (world_object_index_at(x, y) >= 0 || world_poi_at(x, y) >= 0) return 0;
  if (world_region_site_near(x, y) || world_near_block_site(x, y)) return 0;
  return v;
}

int32_t world_cell_terrain_roads(int32_t x, int32_t y) {
  int32_t v = world_road_value(x, y);
  if (v == 2) return 14;
  if (v == 3) return 15;
  return wgen_cell_terrain(x, y);
}

uint32_t world_cell_flags_roads(int32_t x, int32_t y) {
  uint32_t f = wgen_cell_flags(x, y);
  return world_road_value(x, y) ? f | WGEN_FLAG_ROUTE : f;
}

int32_t world_cell_is_water(int32_t x, int32_t y) { return wgen_is_water(wgen_cell_terrain(x, y)); }

static const int8_t k_roads_around[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Visual types of the terrain kinds that keep one look (kinds 14, 15, 16 and 18 vary).
static const uint8_t k_visual_of_terrain[21] = {16, 16, 16, 16, 16, 18, 13, 1, 17, 1, 2,
                                                13, 2,  16, 0,  0,  0,  4,  0, 1,  2};

int32_t wgen_visual_of_terrain(int32_t t) { return t >= 0 && t <= 20 ? k_visual_of_terrain[t] : 0; }

// The visual subtype from the terrain t with the grid.
static int32_t visual_subtype(int32_t x, int32_t y, int32_t t) {
  int32_t d = (int32_t)(hash_cell((uint32_t)x, (uint32_t)y, 204) % 100u);
  switch (t) {
    case 14:
      return d > 59 ? 13 : 12;
    case 15:
      return d < 55 ? 2 : d < 85 ? 11 : 14;
    case 16: {
      if (wgen_cell_flags(x, y) & WGEN_FLAG_MAJOR) return 8;
      bool edge = false;
      for (int32_t k = 0; k < 8 && !edge; k++) {
        edge = wgen_cell_terrain(wg_add(x, k_roads_around[k][0]), wg_add(y, k_roads_around[k][1])) != 16;
      }
      if (edge && d < 30) return 9;
      if (d < 45) return 3;
      if (d > 69) return 11;
      return 10;
    }
    case 18: {
      int32_t v = wgen_cell_detail(x, y);
      return v == 2 ? 5 : v == 3 ? 6 : v == 4 ? 7 : 0;
    }
    default:
      return wgen_visual_of_terrain(t);
  }
}

int32_t wgen_visual_subtype(int32_t x, int32_t y) { return visual_subtype(x, y, world_cell_terrain_roads(x, y)); }

int32_t world_cell_visual_type(int32_t x, int32_t y) {
  uint32_t f = world_cell_flags_roads(x, y);
  int32_t t = world_cell_terrain_roads(x, y);
  if (f & WGEN_FLAG_BRIDGE) return 20;
  if (f & WGEN_FLAG_RIVER) return 15;
  if (f & WGEN_FLAG_MAJOR) return t == 16 ? 8 : 19;
  if ((f & WGEN_FLAG_ROUTE) && wgen_is_open_terrain(t)) return 19;
  if (!wgen_is_water(t) && !(t >= 15 && t <= 18)) {
    for (const int8_t* d : k_roads_around) {
      if (world_cell_terrain_roads(wg_add(x, d[0]), wg_add(y, d[1])) == 2) return 16;  // a lake shore
    }
  }
  return visual_subtype(x, y, t);
}

void world_cell_decor_offset(int32_t x, int32_t y, float* dx, float* dz) {
  *dx = 0.0f;
  *dz = 0.0f;
  uint32_t own = world_cell_flags_roads(x, y);
  if (!(own & WGEN_FLAG_RIVER)) return;
  bool route[8];
  for (int32_t k = 0; k < 8; k++) {
    route[k] = (world_cell_flags_roads(wg_add(x, k_roads_around[k][0]), wg_add(y, k_roads_around[k][1])) & WGEN_FLAG_ROUTE) != 0;
  }
  // The decoration sits toward a corner of the cell; a corner whose route runs through the
  // corner alone (the diagonal and the cell have it, neither straight neighbour) is skipped.
  uint32_t s = hash_cell((uint32_t)x, (uint32_t)y, 9) >> 5;
  for (uint32_t k = 0; k < 4; k++) {
    int32_t q = (int32_t)((s + k) % 4u) + 4;
    int32_t ox = k_roads_around[q][0], oy = k_roads_around[q][1];
    bool through_x = route[ox > 0 ? 0 : 1], through_y = route[oy > 0 ? 2 : 3];
    if (!(own & WGEN_FLAG_ROUTE) || !route[q] || through_x || through_y) {
      *dx = (float)ox * 0.44f;
      *dz = (float)oy * 0.44f;
      return;
    }
  }
}
