// The battle map generator's flow: the layout pass with its reachability acceptance, the
// filler, the wall lamps and wall heights, the forest road of map kind 19, and the building
// blocks the layouts draw with. Every draw comes from the game generator in a fixed order, so
// the same generator state always gives the same map.
#include "battle/mapgen.h"

#include <cstring>

#include "app/app_main.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "world/world.h"

// These lists and the battle_grid layers are the state that the building blocks and passes share.
// Entries count only below their counters, and clear_layers zeroes both counters before each
// layout attempt, so a rejected attempt leaves nothing behind. mapgen_generate starts the work:
// the layout pass draws and tests, then lamps and wall heights are derived from the accepted grid,
// which is why they come after the last edit to the walls.
MapLight bmap_lights[BMAP_LIGHTS_MAX];
int32_t bmap_light_count = 0;
MapBuilding bmap_buildings[BMAP_BUILDINGS_MAX];
int32_t bmap_building_count = 0;

// The map kind names sit in the language block from position 6600, twenty units apart.
#define MAPGEN_NAME(k) (data_text + 6600 + 20 * (k))

// Rows are indexed by mapgen_kind_index. The last column is the object code the layout pass puts
// into free cells the squad cannot reach and into the three props of the deployment rows.
const MapKindRow mapgen_kind_table[MAPGEN_KIND_COUNT] = {
    // name, sun, fog, ambient, favourite machine kinds, filler code
    {MAPGEN_NAME(0), {2.9f, 2.15f, 1.5f}, {0.035f, 0.045f, 0.06f}, {1.0f, 1.0f, 1.0f}, {5, 5}, 2},
    {MAPGEN_NAME(1), {1.9f, 2.35f, 2.1f}, {0.05f, 0.075f, 0.07f}, {0.95f, 1.2f, 1.05f}, {13, 20}, 20},
    {MAPGEN_NAME(2), {3.7f, 2.0f, 0.95f}, {0.095f, 0.06f, 0.045f}, {1.15f, 0.95f, 0.9f}, {11, 24}, 24},
    {MAPGEN_NAME(3), {1.0f, 1.25f, 2.0f}, {0.03f, 0.035f, 0.07f}, {0.85f, 0.95f, 1.35f}, {15, 34}, 34},
    {MAPGEN_NAME(4), {1.7f, 1.75f, 1.8f}, {0.02f, 0.022f, 0.026f}, {1.15f, 1.15f, 1.15f}, {13, 29}, 29},
    {MAPGEN_NAME(5), {1.7f, 1.9f, 2.2f}, {0.02f, 0.03f, 0.036f}, {1.2f, 1.3f, 1.4f}, {14, 28}, 28},
    {MAPGEN_NAME(6), {1.7f, 0.9f, 0.5f}, {0.065f, 0.022f, 0.012f}, {1.0f, 0.72f, 0.62f}, {12, 31}, 31},
    {MAPGEN_NAME(7), {1.0f, 1.7f, 1.7f}, {0.01f, 0.035f, 0.04f}, {0.7f, 1.1f, 1.1f}, {14, 33}, 33},
    {MAPGEN_NAME(8), {2.0f, 1.9f, 1.7f}, {0.045f, 0.048f, 0.055f}, {1.05f, 1.05f, 1.1f}, {15, 54}, 54},
    {MAPGEN_NAME(9), {3.0f, 2.4f, 1.7f}, {0.06f, 0.06f, 0.07f}, {1.1f, 1.05f, 1.0f}, {12, 54}, 54},
    {MAPGEN_NAME(10), {2.6f, 2.4f, 1.8f}, {0.05f, 0.07f, 0.06f}, {1.0f, 1.15f, 1.0f}, {15, 46}, 46},
    {MAPGEN_NAME(11), {2.4f, 1.6f, 1.1f}, {0.04f, 0.04f, 0.06f}, {0.9f, 0.95f, 1.2f}, {11, 34}, 34},
    {MAPGEN_NAME(12), {3.4f, 2.2f, 1.2f}, {0.08f, 0.06f, 0.045f}, {1.1f, 1.0f, 0.9f}, {11, 24}, 24},
    {MAPGEN_NAME(13), {2.8f, 2.6f, 2.0f}, {0.06f, 0.07f, 0.075f}, {1.05f, 1.1f, 1.05f}, {13, 46}, 46},
    {MAPGEN_NAME(14), {2.2f, 1.6f, 1.1f}, {0.07f, 0.055f, 0.045f}, {1.0f, 0.9f, 0.85f}, {12, 53}, 53},
    {MAPGEN_NAME(15), {2.2f, 2.3f, 2.3f}, {0.06f, 0.075f, 0.085f}, {0.95f, 1.1f, 1.2f}, {13, 22}, 22},
    {MAPGEN_NAME(16), {3.2f, 2.5f, 1.6f}, {0.07f, 0.07f, 0.08f}, {1.05f, 1.05f, 1.1f}, {13, 50}, 50},
    {MAPGEN_NAME(17), {1.4f, 1.8f, 1.4f}, {0.03f, 0.05f, 0.04f}, {0.85f, 1.1f, 0.9f}, {14, 20}, 20},
    {MAPGEN_NAME(18), {1.6f, 1.7f, 1.1f}, {0.06f, 0.07f, 0.045f}, {0.95f, 1.05f, 0.8f}, {14, 58}, 58},
    {MAPGEN_NAME(19), {3.0f, 2.8f, 2.4f}, {0.07f, 0.07f, 0.07f}, {1.1f, 1.1f, 1.1f}, {12, 47}, 47},
    {MAPGEN_NAME(20), {1.8f, 1.9f, 2.1f}, {0.05f, 0.06f, 0.075f}, {1.0f, 1.08f, 1.2f}, {15, 47}, 47},
};

// Two RGB triples per map kind. A wall lamp takes the second triple when its draw is below 0.4,
// otherwise the first.
const float mapgen_lamp_colours[MAPGEN_KIND_COUNT][6] = {
    {1.0f, 0.62f, 0.3f, 0.3f, 0.75f, 1.0f},   // 0
    {1.0f, 0.75f, 0.4f, 1.0f, 0.75f, 0.4f},   // 1
    {1.0f, 0.6f, 0.25f, 1.0f, 0.7f, 0.35f},   // 2
    {1.0f, 0.15f, 0.6f, 0.1f, 0.8f, 1.0f},    // 3
    {1.0f, 0.85f, 0.6f, 0.8f, 0.9f, 1.0f},    // 4
    {0.75f, 0.9f, 1.0f, 0.4f, 0.85f, 1.0f},   // 5
    {1.0f, 0.4f, 0.08f, 1.0f, 0.25f, 0.05f},  // 6
    {0.15f, 1.0f, 0.85f, 0.15f, 0.7f, 1.0f},  // 7
    {1.0f, 0.7f, 0.35f, 0.85f, 0.9f, 1.0f},   // 8
    {1.0f, 0.9f, 0.7f, 0.3f, 0.6f, 1.0f},     // 9
    {1.0f, 0.85f, 0.55f, 0.6f, 1.0f, 0.5f},   // 10
    {1.0f, 0.65f, 0.3f, 0.7f, 0.8f, 1.0f},    // 11
    {1.0f, 0.7f, 0.3f, 1.0f, 0.55f, 0.2f},    // 12
    {1.0f, 0.8f, 0.5f, 0.8f, 1.0f, 0.6f},     // 13
    {1.0f, 0.45f, 0.15f, 0.9f, 0.75f, 0.5f},  // 14
    {0.8f, 0.9f, 1.0f, 1.0f, 0.75f, 0.4f},    // 15
    {1.0f, 0.75f, 0.45f, 0.5f, 0.8f, 1.0f},   // 16
    {0.6f, 1.0f, 0.5f, 1.0f, 0.7f, 0.3f},     // 17
    {0.5f, 1.0f, 0.4f, 0.3f, 0.8f, 0.5f},     // 18
    {1.0f, 0.6f, 0.2f, 0.9f, 0.9f, 1.0f},     // 19
    {1.0f, 0.7f, 0.3f, 0.6f, 0.8f, 1.0f},     // 20
};

// Three candidate heights per kind. mapgen_wall_heights picks one from a group's position, without
// a draw, so changing these numbers does not shift the generator.
const uint8_t mapgen_wall_height_table[MAPGEN_KIND_COUNT][3] = {
    {5, 10, 17}, {4, 9, 15}, {4, 10, 17}, {9, 18, 27}, {4, 7, 11}, {4, 8, 13}, {6, 13, 21},
    {6, 12, 20}, {5, 9, 14}, {4, 8, 12}, {3, 6, 9},   {14, 22, 30}, {2, 4, 6}, {2, 3, 5},
    {4, 8, 12},  {2, 4, 6},  {2, 4, 6},  {2, 4, 6},   {2, 4, 6},   {4, 8, 12}, {4, 8, 12},
};

// Cells are stored row by row: with 26 columns, x = 3 and y = 2 give 2 * 26 + 3 = 55. There is no
// bounds test, so callers must have made one.
static int32_t cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }

// Any value outside the table falls back to the crater kind, which keeps lookups in the kind
// tables within bounds.
int32_t mapgen_kind_index(int32_t bio) { return bio >= 0 && bio < MAPGEN_KIND_COUNT ? bio : MAPGEN_CRATER_KIND; }

// ---- cells -------------------------------------------------------------------------------

int32_t bmap_cell_empty(int32_t x, int32_t y) {
  // The bounds test comes first and guards the array read. A cell off the map counts as not empty,
  // so callers may pass neighbours beyond the edge.
  return bmap_in_bounds(x, y) && battle_grid.kind[cell_index(x, y)] == 0;
}

// Changes the ground only; kind and object stay. Positions off the map are ignored.
void mapgen_set_zone(int32_t x, int32_t y, int32_t zone) {
  if (bmap_in_bounds(x, y)) battle_grid.zone[cell_index(x, y)] = (uint8_t)zone;
}

// Both corners are inclusive, so a width w ends at x0 + w - 1. The rectangle is clipped to the
// map.
void mapgen_ground_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zone) {
  for (int32_t y = math_imax(y0, 0); y <= math_imin(y1, BATTLE_GRID - 1); y++) {
    for (int32_t x = math_imax(x0, 0); x <= math_imin(x1, BATTLE_GRID - 1); x++) mapgen_set_zone(x, y, zone);
  }
}

// The zone is kept, so a freed cell still shows the ground it was painted with.
void mapgen_free_cell(int32_t x, int32_t y) { bmap_set_cell(x, y, 0, 0); }

// Water is recorded twice, as zone 11 and as an object of kind 1. bmap_is_water reads only the
// object, while mapgen_clear_crossings uses the zone to restore water that something was drawn
// over.
void mapgen_set_water(int32_t x, int32_t y) {
  mapgen_set_zone(x, y, 11);
  bmap_set_cell(x, y, 1, BMAP_OBJ_DEEP_WATER);
}

int32_t bmap_is_water(int32_t x, int32_t y) {
  return bmap_in_bounds(x, y) && battle_grid.object[cell_index(x, y)] == BMAP_OBJ_DEEP_WATER;
}

// Looks at the four side neighbours only; water touching at a corner does not count.
int32_t bmap_next_to_water(int32_t x, int32_t y) {
  for (int32_t d = 0; d < 4; d++) {
    if (bmap_is_water(x + bmap_dirs[d][0], y + bmap_dirs[d][1])) return 1;
  }
  return 0;
}

MapLight* bmap_light_add(int32_t x, int32_t y, float r, float g, float b) {
  // A full list gives null, so callers must test the result before changing the light.
  if (bmap_light_count >= BMAP_LIGHTS_MAX) return nullptr;
  MapLight* l = &bmap_lights[bmap_light_count++];
  // Lights stand at the cell's centre: cell (4, 7) gives x 4.5 and z 7.5. The spacing test in
  // mapgen_wall_lamps relies on this half-cell offset.
  l->x = (float)x + 0.5f;
  l->height = 2.35f;
  l->z = (float)y + 0.5f;
  l->r = r;
  l->g = g;
  l->b = b;
  l->intensity = 2.6f;
  l->range = 7.5f;
  return l;
}

// ---- building blocks ---------------------------------------------------------------------

void mapgen_pair(int32_t x, int32_t y, int32_t along_y) {
  int32_t x2 = along_y ? x : x + 1, y2 = along_y ? y + 1 : y;
  // Both halves must fit or nothing is drawn, because mapgen_check_pairs turns a lone half into
  // code 9. The second half may fall off the map, which also counts as not empty.
  if (!bmap_cell_empty(x, y) || !bmap_cell_empty(x2, y2)) return;
  bmap_set_cell(x, y, 1, along_y ? 26 : 25);
  bmap_set_cell(x2, y2, 1, 27);
}

// Fills an ellipse with a ragged rim. The noise moves the sum by at most 0.175, so cells below
// 0.825 are always water, those above 1.175 never, and one at 0.9 is water when r is below about
// 0.786. The radii must not be zero. Rows 0 to 2 stay dry for the deployment cells.
void mapgen_pond(float cx, float cy, float rx, float ry) {
  for (int32_t y = 3; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      // Drawn for every cell, even far from the pond, so the number of draws does not depend on
      // the pond's size or place.
      float r = rng_next();
      float v = ((float)y + 0.5f - cy) / ry;
      float u = ((float)x + 0.5f - cx) / rx;
      if ((r - 0.5f) * 0.35f + v * v + u * u < 1.0f) mapgen_set_water(x, y);
    }
  }
}

// Works in layers: floor zone, footprint record, emptied cells, wall ring, doors, then clutter.
// Later layers overwrite earlier ones, so the doors must follow the walls. Width and height must
// be at least 3, since the doors are drawn from w - 2 and h - 2 inner positions.
void mapgen_building_drawn(int32_t x, int32_t y, int32_t w, int32_t h, int32_t wall, int32_t floor, int32_t clutter,
                           int32_t mirror) {
  // Every cell is worked out in the unmirrored building and written to column 25 - x when
  // mirrored, so a mirrored building takes the same draws for the mirror image of each cell.
  auto col = [mirror](int32_t cx) { return mirror ? 25 - cx : cx; };
  auto set = [&col](int32_t cx, int32_t cy, int32_t kind, int32_t code) { bmap_set_cell(col(cx), cy, kind, code); };
  // The left column of the mirrored footprint: x = 2 with w = 8 covers columns 2 to 9, which
  // mirror to 23 down to 16, and 26 - 2 - 8 = 16.
  int32_t rx = mirror ? 26 - x - w : x;
  mapgen_ground_rect(rx, y, rx + w - 1, y + h - 1, floor);
  // The record holds bytes, so a negative corner is not stored. With the list full or the corner
  // negative, the building is still drawn but not listed.
  if (bmap_building_count < BMAP_BUILDINGS_MAX && rx >= 0 && y >= 0) {
    MapBuilding* b = &bmap_buildings[bmap_building_count++];
    b->x = (uint8_t)rx;
    b->y = (uint8_t)y;
    b->w = (uint8_t)w;
    b->h = (uint8_t)h;
    b->wall = (uint8_t)wall;
  }
  // Empties the whole footprint first, so nothing drawn earlier stays inside the rooms or under
  // the doors.
  for (int32_t cy = y; cy < y + h; cy++) {
    for (int32_t cx = x; cx < x + w; cx++) set(cx, cy, 0, 0);
  }
  // The walls, row by row: corners and every second cell stand high, the others high or low
  // (a low part is a window the squad can fire over).
  for (int32_t cy = y; cy < y + h; cy++) {
    for (int32_t cx = x; cx < x + w; cx++) {
      bool left_right = cx == x || cx == x + w - 1;
      bool top_bottom = cy == y || cy == y + h - 1;
      if (!left_right && !top_bottom) continue;
      // Fixed cells take no draw; only the odd non-corner cells do. The parity uses unmirrored
      // coordinates, which keeps the pattern and draws equal for both forms.
      if ((left_right && top_bottom) || ((cx + cy) & 1) == 0) {
        set(cx, cy, 2, wall);
      } else {
        float r = rng_next();
        // Roughly 62 in 100 of these cells become low parts. Their code is the wall's plus 24, so
        // walls 11 to 13 give 35 to 37, the codes structure_cell joins to the high walls.
        if (r >= 0.62f) set(cx, cy, 2, wall);
        else set(cx, cy, 1, wall + 24);
      }
    }
  }
  // Offsets of the top door, bottom door and side door row, counted from the first inner cell.
  // Adding 1 keeps the doors off the corners. The clutter loop needs the same three offsets to
  // keep those lines open.
  int32_t p = rng_int(w - 2);
  int32_t q = rng_int(w - 2);
  int32_t s = rng_int(h - 2);
  set(x + 1 + p, y, 0, 0);
  set(x + 1 + q, y + h - 1, 0, 0);
  float side = rng_next();
  set(side >= 0.5f ? x + w - 1 : x, y + 1 + s, 0, 0);
  // Wide buildings get a top door of two cells. The gap grows to the right, or to the left when
  // the door is already at the last inner cell: with w = 8, p = 5 opens x + 6 and then x + 5.
  if (w > 5) {
    if (x + 1 + p < x + w - 2) set(x + p + 2, y, 0, 0);
    else set(x + p, y, 0, 0);
  }
  // Clutter inside, kept off the lines through the doors.
  int32_t tries = (h - 2) * (w - 2) / 5;
  // A try that hits a door line is lost, not repeated, so the number of draws depends only on the
  // size: w = 8 and h = 7 give 6 * 5 / 5 = 6 tries.
  for (int32_t t = 0; t < tries; t++) {
    int32_t a = rng_int(w - 2);
    int32_t b = rng_int(h - 2);
    if (a == p || a == q || b == s) continue;
    set(x + 1 + a, y + 1 + b, 1, clutter);
  }
}

void mapgen_building(int32_t x, int32_t y, int32_t w, int32_t h, int32_t wall, int32_t floor, int32_t clutter) {
  mapgen_building_drawn(x, y, w, h, wall, floor, clutter, 0);
}

// Each piece gets 30 tries for an empty cell in rows 3 to 25 and is dropped after that, so a
// crowded map ends with fewer pieces instead of looping on. Passing one code twice gives it two
// chances in three.
void mapgen_scatter(int32_t n, int32_t kind, int32_t c1, int32_t c2, int32_t c3) {
  for (int32_t i = 0; i < n; i++) {
    for (int32_t t = 0; t < 30; t++) {
      int32_t x = rng_int(26);
      int32_t y = 3 + rng_int(23);
      if (!bmap_cell_empty(x, y)) continue;
      // Drawn only once a cell is found, so the number of draws depends on what is already on the
      // map.
      int32_t k = rng_int(3);
      bmap_set_cell(x, y, kind, k == 0 ? c1 : (k == 1 ? c2 : c3));
      break;
    }
  }
}

void mapgen_scatter_on(int32_t n, int32_t kind, int32_t code, int32_t zone) {
  for (int32_t i = 0; i < n; i++) {
    for (int32_t t = 0; t < 40; t++) {
      int32_t x = rng_int(26);
      int32_t y = 3 + rng_int(23);
      // The emptiness test also checks the bounds, so it must stand before the zone lookup.
      if (!bmap_cell_empty(x, y) || battle_grid.zone[cell_index(x, y)] != zone) continue;
      bmap_set_cell(x, y, kind, code);
      break;
    }
  }
}

// Closes the left, right and far edges and overwrites whatever stood there. Row 0, on the squad's
// side, is walled only at its two corners.
void mapgen_edge_walls(int32_t code) {
  for (int32_t i = 0; i < BATTLE_GRID; i++) {
    bmap_set_cell(0, i, 2, code);
    bmap_set_cell(25, i, 2, code);
    bmap_set_cell(i, 25, 2, code);
  }
}

void mapgen_row(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n, int32_t kind, int32_t code, float skip) {
  for (int32_t i = 0; i < n; i++) {
    // The draw is taken before the cell is looked at, so occupied cells do not change the
    // sequence. A skip of 0.3 leaves out about three cells in ten.
    float r = rng_next();
    int32_t cx = x + i * dx, cy = y + i * dy;
    if (r >= skip && bmap_cell_empty(cx, cy)) bmap_set_cell(cx, cy, kind, code);
  }
}

// Paints each dry cell that touches water, corners included. Water is read from the objects and
// only zones are painted, so a new bank cell never makes its own neighbour wet.
void mapgen_wet_banks(int32_t zone) {
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (bmap_is_water(x, y)) continue;
      int32_t i = cell_index(x, y);
      int32_t z = battle_grid.zone[i];
      // Zones 5, 18 and 19 keep their ground because crossing_ground recognises crossings by them;
      // zone 11 is water ground already.
      if (z == 5 || z == 11 || z == 18 || z == 19) continue;
      bool wet = false;
      for (int32_t d = 0; d < 8 && !wet; d++) wet = bmap_is_water(x + bmap_dirs[d][0], y + bmap_dirs[d][1]);
      if (!wet) continue;
      battle_grid.zone[i] = (uint8_t)zone;
      // Only trees are removed from the bank; other objects stay on the new ground.
      if (battle_grid.object[i] == BMAP_OBJ_TREE) mapgen_free_cell(x, y);
    }
  }
}

void mapgen_reed_edges(float p) {
  for (int32_t y = 3; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (!bmap_is_water(x, y)) continue;
      // One draw per water cell, taken before the search for a bank, so it is used up even in the
      // middle of a pond.
      float r = rng_next();
      if (r >= p) continue;
      for (int32_t d = 0; d < 4; d++) {
        int32_t nx = x + bmap_dirs[d][0], ny = y + bmap_dirs[d][1];
        // A cell that became reeds no longer counts as deep water. Without the test for 42 it
        // would pass for a bank, and the reeds would creep inward from cell to cell. The map's
        // edge is no bank either.
        if (!bmap_in_bounds(nx, ny) || bmap_is_water(nx, ny) || battle_grid.object[cell_index(nx, ny)] == 42) continue;
        bmap_set_cell(x, y, 1, 42);
        break;
      }
    }
  }
}

void mapgen_vegetation(int32_t row, float p_tree, float p_bush) {
  for (int32_t y = math_imax(row, 0); y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (!bmap_cell_empty(x, y) || battle_grid.zone[cell_index(x, y)] != 1) continue;
      // One draw is split into consecutive ranges. With p_tree 0.1 and p_bush 0.2, a tree comes
      // below 0.1, code 21 below 0.3, code 20 below 0.315 and code 22 below 0.325; the rest stays
      // empty.
      float r = rng_next();
      if (r < p_tree) bmap_set_cell(x, y, 2, BMAP_OBJ_TREE);
      else if (r < p_tree + p_bush) bmap_set_cell(x, y, 1, 21);
      else if (r < p_tree + p_bush + 0.015f) bmap_set_cell(x, y, 1, 20);
      else if (r < p_tree + p_bush + 0.025f) bmap_set_cell(x, y, 1, 22);
    }
  }
}

// The forest and meadow numbers of the rules table (chances per mille, counts and radii; any
// value beyond 10000 means no more than 10000 does).
static int32_t mapgen_param(int32_t i) { return math_imax(-10000, math_imin(data_rules[1108 + i], 10000)); }

// Radii and spacings come from the server: anything wider than the map changes nothing, and
// keeping them small keeps the squares and the loops over them bounded.
static int32_t map_span(int32_t v) { return math_imax(0, math_imin(v, 2 * BATTLE_GRID)); }

// Paints one or more round patches of zone 14 on empty cells. Vegetation and forest grow only on
// zone 1, so a meadow drawn before them stays open.
void mapgen_meadows() {
  int32_t count = rng_int(math_imax(1, map_span(mapgen_param(8)))) + 1;
  for (int32_t k = 0; k < count; k++) {
    int32_t a = rng_int(20);
    int32_t b = rng_int(16);
    int32_t spread = rng_int(math_imax(1, mapgen_param(7)));
    // The smallest radius plus a drawn spread: 2 in parameter 6 and 3 in parameter 7 give 2 to 4.
    // The comparison below is strict, so radius 1 paints just the centre cell.
    int32_t radius = map_span(math_imax(1, spread + mapgen_param(6)));
    int32_t cx = 3 + a, cy = 6 + b;
    for (int32_t y = 3; y < BATTLE_GRID; y++) {
      for (int32_t x = 0; x < BATTLE_GRID; x++) {
        int32_t dx = x - cx, dy = y - cy;
        if (bmap_cell_empty(x, y) && dx * dx + dy * dy < radius * radius) mapgen_set_zone(x, y, 14);
      }
    }
  }
}

// Gives exactly 0 or 1, because trees_around adds the results up. Cells off the map count as no
// tree.
static int32_t is_tree(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = cell_index(x, y);
  return battle_grid.kind[i] == 2 && battle_grid.object[i] == BMAP_OBJ_TREE;
}

static int32_t empty_grass(int32_t x, int32_t y) {
  return bmap_cell_empty(x, y) && battle_grid.zone[cell_index(x, y)] == 1;
}

// An empty grass cell of rows 3..25 with nothing blocking around it: a tree may grow there.
static int32_t forest_spot(int32_t x, int32_t y) {
  if (y < 3 || !empty_grass(x, y)) return 0;
  // Any blocking neighbour, even at a corner, rules the cell out. Trees planted through this test
  // therefore never touch each other, and there is a way round each of them.
  for (int32_t d = 0; d < 8; d++) {
    if (bmap_cell_kind(x + bmap_dirs[d][0], y + bmap_dirs[d][1]) != 0) return 0;
  }
  return 1;
}

// Counts in a square of side 2 * half + 1 that includes the cell itself: half 3 covers 7 by 7
// cells.
static int32_t trees_around(int32_t x, int32_t y, int32_t half) {
  int32_t n = 0;
  for (int32_t cy = y - half; cy <= y + half; cy++) {
    for (int32_t cx = x - half; cx <= x + half; cx++) n += is_tree(cx, cy);
  }
  return n;
}

void mapgen_forest() {
  // (1) Clearings, one per band of rows, where trees are rare.
  int32_t n = math_imax(1, math_imin(mapgen_param(3), 8));
  // The arrays hold eight entries, matching the upper limit on n above; raise both together.
  int32_t clear_x[8], clear_y[8], clear_r[8];
  int32_t clearings = 0;
  for (int32_t i = 0; i < n; i++) {
    // With n = 4 the bands start at rows 3, 8, 14 and 20 and are 5 rows high. The division rounds
    // down, so rows 13, 19 and 25 never hold a centre there.
    int32_t band0 = 3 + 23 * i / n;
    int32_t band_h = math_imax(1, 23 / n);
    // A band where 40 tries find no empty grass gets no clearing, so clearings can end below n,
    // and only that many entries are filled.
    for (int32_t t = 0; t < 40; t++) {
      int32_t x = rng_int(26);
      int32_t y = band0 + rng_int(band_h);
      if (!empty_grass(x, y)) continue;
      int32_t spread = rng_int(math_imax(1, mapgen_param(5)));
      clear_x[clearings] = x;
      clear_y[clearings] = y;
      clear_r[clearings] = map_span(math_imax(1, mapgen_param(4) + spread));
      clearings++;
      break;
    }
  }
  // (2) Trees and bushes, visiting the cells in a scattered order.
  int32_t start = rng_int(BATTLE_CELLS);
  for (int32_t k = 0; k < BATTLE_CELLS; k++) {
    // 137 shares no factor with the 676 cells (2 * 2 * 13 * 13), so the steps visit each cell
    // exactly once. Each planted cell blocks its neighbours, and the jumps keep that from
    // favouring the first rows.
    int32_t c = (start + 137 * k) % BATTLE_CELLS;
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    if (!forest_spot(x, y)) continue;
    int32_t chance = mapgen_param(0);
    for (int32_t j = 0; j < clearings; j++) {
      int32_t dx = x - clear_x[j], dy = y - clear_y[j];
      if (dx * dx + dy * dy < clear_r[j] * clear_r[j]) {
        chance = mapgen_param(1);
        break;
      }
    }
    // Chances are per mille on a single draw: with a tree chance of 150 and a bush chance of 80,
    // values 0 to 149 plant a tree and 150 to 229 a bush. Cells that fail forest_spot take no
    // draw.
    int32_t v = rng_int(1000);
    if (v < chance) bmap_set_cell(x, y, 2, BMAP_OBJ_TREE);
    else if (v < chance + mapgen_param(2)) bmap_set_cell(x, y, 1, 21);
  }
  // (3) Lone trees, so that no open stretch is wider than the spacing.
  int32_t f = map_span(data_rules[1130]);
  // A spacing of zero turns this step off. With 5, a tree is planted wherever the 11 by 11 square
  // around the cell holds none. The step takes no draws.
  if (f >= 1) {
    for (int32_t k = 0; k < BATTLE_CELLS; k++) {
      int32_t c = (start + 137 * k) % BATTLE_CELLS;
      int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
      if (forest_spot(x, y) && trees_around(x, y, f) == 0) bmap_set_cell(x, y, 2, BMAP_OBJ_TREE);
    }
  }
  // (4) A grove in the far half, where the machines find cover among the trees.
  for (int32_t y = 15; y <= 24; y++) {
    for (int32_t x = 2; x <= 23; x++) {
      // One empty cell with two trees within three cells already serves as a grove, so nothing
      // more is planted and no draws are taken.
      if (bmap_cell_empty(x, y) && trees_around(x, y, 3) >= 2) return;
    }
  }
  for (int32_t t = 0; t < 200; t++) {
    int32_t x = 2 + rng_int(22);
    int32_t y = 15 + rng_int(10);
    if (!empty_grass(x, y)) continue;
    int32_t planted = 0;
    for (int32_t d = 0; d < 8 && planted < 3; d++) {
      // Trees go two cells out from the centre, so this step leaves the ring between open. That is
      // still inside the distance of 3 used by the test above.
      int32_t tx = x + 2 * bmap_dirs[d][0], ty = y + 2 * bmap_dirs[d][1];
      if (!forest_spot(tx, ty)) continue;
      bmap_set_cell(tx, ty, 2, BMAP_OBJ_TREE);
      planted++;
    }
    // One tree is not enough, so the search goes on elsewhere, but the tree stays. After 200 tries
    // the forest is left as it is.
    if (planted >= 2) return;
  }
}

// ---- passes ------------------------------------------------------------------------------

void mapgen_check_pairs() {
  // Code 25 needs a 27 on its right, 26 needs a 27 below, and a 27 needs either partner. A half
  // left alone becomes code 9; its kind is kept, so it blocks as before.
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      uint8_t* code = &battle_grid.object[cell_index(x, y)];
      auto holds = [](int32_t cx, int32_t cy, int32_t c) {
        return bmap_in_bounds(cx, cy) && battle_grid.object[cell_index(cx, cy)] == c;
      };
      if (*code == 25 && !holds(x + 1, y, 27)) *code = 9;
      else if (*code == 26 && !holds(x, y + 1, 27)) *code = 9;
      else if (*code == 27 && !holds(x - 1, y, 25) && !holds(x, y - 1, 26)) *code = 9;
    }
  }
}

static int32_t crossing_ground(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t z = battle_grid.zone[cell_index(x, y)];
  // Zone 5 counts as a crossing only where water lies at its side; zones 18 and 19 count anywhere.
  return z == 18 || z == 19 || (z == 5 && bmap_next_to_water(x, y));
}

// Frees blocked cells that lie on a crossing or at its side, so props cannot close the way over
// the water. The codes listed first are left standing even there.
void mapgen_clear_crossings() {
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      int32_t i = cell_index(x, y);
      if (battle_grid.kind[i] == 0) continue;
      int32_t code = battle_grid.object[i];
      if ((code >= 11 && code <= 13) || (code >= 25 && code <= 27) || code == 41 || code == 42 || code == 47 ||
          code == 56) {
        continue;
      }
      // Must come before the crossing test: water ground beside a crossing goes back to deep water
      // here instead of being freed into walkable ground.
      if (battle_grid.zone[i] == 11) {
        mapgen_set_water(x, y);
        continue;
      }
      bool crossing = crossing_ground(x, y);
      for (int32_t d = 0; d < 4 && !crossing; d++) crossing = crossing_ground(x + bmap_dirs[d][0], y + bmap_dirs[d][1]);
      if (crossing) mapgen_free_cell(x, y);
    }
  }
}

static int32_t structure_cell(int32_t i) {
  int32_t code = battle_grid.object[i];
  // These low wall parts count whatever their kind, so a wall with windows stays one group and
  // gets a common height.
  if (code >= 35 && code <= 37) return 1;
  return battle_grid.kind[i] == 2 && (code == 0 || code == 1 || (code >= 11 && code <= 13));
}

// Goes up with each run of mapgen_wall_heights. One generation can raise it twice, when the forest
// road replaces an accepted layout, so compare it for change rather than counting maps.
uint32_t mapgen_map_serial = 0;

void mapgen_wall_heights() {
  mapgen_map_serial++;
  const uint8_t* table = mapgen_wall_height_table[mapgen_kind_index(battle_bio)];
  uint8_t seen[BATTLE_CELLS] = {};
  int32_t group[BATTLE_CELLS];
  for (int32_t g = 0; g < BATTLE_CELLS; g++) {
    if (seen[g] || !structure_cell(g)) continue;
    // Gather the 4-connected group that starts at g.
    int32_t n = 0;
    group[n++] = g;
    seen[g] = 1;
    int32_t x0 = 25, y0 = 25, x1 = 0, y1 = 0;
    // The group array doubles as the queue: n grows while the loop runs. Cells are marked in seen
    // when they are added, so none enters twice and n cannot pass BATTLE_CELLS.
    for (int32_t k = 0; k < n; k++) {
      int32_t cx = group[k] % BATTLE_GRID, cy = group[k] / BATTLE_GRID;
      x0 = math_imin(x0, cx);
      x1 = math_imax(x1, cx);
      y0 = math_imin(y0, cy);
      y1 = math_imax(y1, cy);
      for (int32_t d = 0; d < 4; d++) {
        int32_t nx = cx + bmap_dirs[d][0], ny = cy + bmap_dirs[d][1];
        if (!bmap_in_bounds(nx, ny)) continue;
        int32_t j = cell_index(nx, ny);
        if (seen[j] || !structure_cell(j)) continue;
        seen[j] = 1;
        group[n++] = j;
      }
    }
    // Large means at least 8 columns by 7 rows and clear of columns 0 and 25, so a group joined to
    // the side walls is never treated as a large building.
    bool large = x1 - x0 >= 7 && y1 - y0 >= 6 && x0 >= 1 && x1 < 25;
    // The group's top left corner picks the height: y0 = 4 and x0 = 3 give 65 % 3 = 2, the third
    // entry, which is 17 for kind 0.
    int32_t h = table[(11 * y0 + 7 * x0) % 3];
    for (int32_t k = 0; k < n; k++) {
      int32_t i = group[k];
      int32_t x = i % BATTLE_GRID, y = i / BATTLE_GRID;
      int32_t v = h;
      if (large) v = math_imax(h, 16);
      else if (n >= 41) v = table[(g + 3 * (i / 64) + 5 * (x / 5)) % 3];
      // The outer edge overrides the choices above and always stands at 10.
      if (x == 0 || x == 25 || y == 25) v = 10;
      bmap_wall_height[i] = (uint8_t)v;
    }
  }
}

// Overwrites battle_units[0] and sets the unit count to 1, so map generation must run before the
// real units are placed. The probe stands at (12, 0), inside the deployment cells, and reach is
// measured from there.
const Unit* mapgen_place_probe() {
  Unit* u = &battle_units[0];
  std::memset(u, 0, sizeof *u);
  u->cell_x = u->dest_x = 12;
  u->cell_y = u->dest_y = 0;
  u->item2 = -1;
  battle_unit_count = 1;
  return u;
}

static void clear_elevation() {
  std::memset(battle_grid.level, 0, sizeof battle_grid.level);
  std::memset(battle_grid.ramp, 0, sizeof battle_grid.ramp);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 0;
}

// Starts every attempt from an empty grid, so walls, lights and buildings of a rejected layout
// cannot leak into the next one.
static void clear_layers() {
  std::memset(battle_grid.kind, 0, sizeof battle_grid.kind);
  std::memset(battle_grid.object, 0, sizeof battle_grid.object);
  std::memset(battle_grid.zone, 0, sizeof battle_grid.zone);
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  bmap_light_count = 0;
  bmap_building_count = 0;
  // Raised levels of an earlier map would steer this map's reach tests; they are found anew
  // from this map's ground at the end.
  clear_elevation();
}

// Tests the code alone. The caller asks for kind 2 first, which keeps lamps off the low window
// parts of kind 1.
static int32_t lamp_wall_code(int32_t code) {
  return code == 0 || code == 1 || (code >= 11 && code <= 13) || (code >= 16 && code <= 40) ||
         (code >= 59 && code <= 61);
}

static void mapgen_wall_lamps(int32_t kind) {
  for (int32_t t = 0; t < 600 && bmap_light_count < BMAP_LIGHTS_MAX; t++) {
    int32_t x = rng_int(26);
    int32_t y = 2 + rng_int(23);
    int32_t i = cell_index(x, y);
    if (battle_grid.kind[i] != 2 || !lamp_wall_code(battle_grid.object[i])) continue;
    bool spaced = true;
    // Centre to centre: every light stands at its cell's centre, so the new cell's centre is
    // compared, not its corner (which let two lamps stand 5 apart).
    for (int32_t k = 0; k < bmap_light_count && spaced; k++) {
      // The distance is the sum of both axes, and lights placed by the layout count too. Lamps at
      // (4, 4) and (8, 6) are 6 apart and pass; (8, 5) would be 5 and fails.
      spaced = math_fabs(bmap_lights[k].x - ((float)x + 0.5f)) + math_fabs(bmap_lights[k].z - ((float)y + 0.5f)) >= 6.0f;
    }
    if (!spaced) continue;
    float r = rng_next();
    const float* c = mapgen_lamp_colours[kind] + (r < 0.4f ? 3 : 0);
    MapLight* l = bmap_light_add(x, y, c[0], c[1], c[2]);
    bool bright = kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 9 ||
                  kind == 11 || kind == 14 || kind == 19 || kind == 20;
    // Replaces the default range of 7.5 that bmap_light_add sets.
    if (l && bright) l->range = 9.0f;
  }
}

static void mapgen_layout_pass() {
  int32_t kind = mapgen_kind_index(battle_bio);
  int32_t filler = (int32_t)mapgen_kind_table[kind].filler;
  bool accepted = false;
  // The generator is not set back between attempts, so a retry continues the sequence and draws a
  // different layout.
  for (int32_t attempt = 0; attempt < MAPGEN_LAYOUT_ATTEMPTS && !accepted; attempt++) {
    clear_layers();
    mapgen_layout(battle_bio);
    // Drawn over the finished layout; a negative site kind means there is no site building.
    if (battle_site_kind >= 0) mapgen_site_building(battle_site_kind);
    // The squad's deployment cells are walkable whatever stood there.
    for (int32_t y = 0; y <= 2; y++) {
      // Only the kind is cleared here; the object code stays until something else is written to
      // the cell.
      for (int32_t x = 9; x <= 16; x++) battle_grid.kind[cell_index(x, y)] = 0;
    }
    // Three props in row 2 of the deployment area. They go in before the reach test, so it already
    // walks around them.
    bmap_set_cell(10, 2, 1, filler);
    bmap_set_cell(13, 2, 1, filler);
    bmap_set_cell(15, 2, 1, filler);
    mapgen_check_pairs();
    mapgen_clear_crossings();
    // Freed deployment cells and crossings may have cut a crate or a prop in two: its
    // remaining pieces become rubble before the reach test sees them.
    bmap_fix_multi_cell();
    bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
    int32_t free_cells = 0, reached = 0;
    for (int32_t i = 0; i < BATTLE_CELLS; i++) {
      if (battle_grid.kind[i] != 0) continue;
      free_cells++;
      if (bmap_reach_cost[i] < MAPGEN_REACH_BUDGET) reached++;
    }
    // The first 100 attempts must reach 95 percent of the free cells, later ones 80: with 400 free
    // cells that is 380, then 320.
    int32_t percent = attempt < 100 ? 95 : 80;
    accepted = reached * 100 >= free_cells * percent;
  }
  // A layout that never passed stays as it is.
  if (!accepted) return;
  for (int32_t i = 0; i < BATTLE_CELLS; i++) {
    // Closes the pockets that the percentage let through, using the costs of the accepted attempt.
    // Afterwards each free cell can be reached within the budget.
    if (battle_grid.kind[i] == 0 && bmap_reach_cost[i] >= MAPGEN_REACH_BUDGET) {
      battle_grid.kind[i] = 1;
      battle_grid.object[i] = (uint8_t)filler;
    }
  }
  // Only the accepted layout gets here, so rejected attempts spend no draws on lamps. The filler
  // has kind 1 and takes no lamp.
  mapgen_wall_lamps(kind);
  mapgen_wall_heights();
  mapgen_platforms();
}

// ---- world conditions --------------------------------------------------------------------

int32_t battle_map_kind19_world() {
  // A world battle without a site layout on an open terrain (roads included) whose cell flags
  // mark the forest road.
  if (!wmode || battle_site_kind >= 0) return 0;
  int32_t t = world_cell_terrain_roads(battle_cell_x, battle_cell_y);
  if (t != 7 && t != 8 && t != 9 && t != 19) return 0;
  // Looks at the low three bits only: flags of 10 give 2 and pass, flags of 3 do not.
  return (world_cell_flags_roads(battle_cell_x, battle_cell_y) & 7u) == 2u;
}

int32_t mapgen_road_wanted() { return battle_bio == 19 && battle_map_kind19_world(); }

int32_t mapgen_relief_wanted() {
  if (!wmode || battle_site_kind >= 0) return 0;
  int32_t t = world_cell_terrain_roads(battle_cell_x, battle_cell_y);
  if (t != 6 && t != 10 && t != 11) return 0;
  // Relief is wanted only when the battle's map kind is the one the world shows for that cell.
  return world_cell_visual_type(battle_cell_x, battle_cell_y) == battle_bio;
}

void mapgen_road_layout(uint32_t s) {
  std::memset(battle_grid.kind, 0, sizeof battle_grid.kind);
  std::memset(battle_grid.object, 0, sizeof battle_grid.object);
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  bmap_light_count = 0;
  // Paints the whole map, which is why the zones need no clearing above. The forest grows only on
  // this zone 1, so the strip of zone 2 in columns 10 to 16 must be laid before mapgen_forest to
  // stay open.
  mapgen_ground_rect(0, 0, 25, 25, 1);
  mapgen_ground_rect(10, 0, 16, 25, 2);
  // Runs for rows 5, 11 and 17, with a pair on each side of the road; the right one stands two
  // rows further on.
  for (int32_t y = 5; y <= 17; y += 6) {
    mapgen_pair(10, y, 1);
    mapgen_pair(15, y + 2, 1);
    bmap_set_cell(17, y, 1, 21);
  }
  for (int32_t y = 5; y <= 17; y += 6) {
    MapLight* l = bmap_light_add(10, y, 0.8f, 0.72f, 0.5f);
    if (l) l->range = 8.0f;
  }
  mapgen_forest();
  mapgen_wall_heights();
  relief_build(s, 1);
  relief_flatten();
  bmap_set_cell(11, 2, 1, 21);
  bmap_set_cell(15, 2, 1, 21);
  mapgen_check_pairs();
  bmap_fix_multi_cell();
  // The result is not judged here and no retry follows. The call leaves the reach costs of this
  // road map in bmap_reach_cost, replacing those of the layout pass.
  bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
}

void mapgen_generate() {
  // Taken before the layout pass draws anything, so the relief gets the same seed however many
  // attempts the layout needs.
  uint32_t s = rng_state;
  relief_build(s, 0);
  mapgen_layout_pass();
  // The layout pass has run by now even for a road map, and its grid is then replaced. The early
  // return is needed because mapgen_road_layout builds its own relief.
  if (mapgen_road_wanted()) {
    mapgen_road_layout(s);
    return;
  }
  // Kinds 1 and 17 get relief whenever there is no site, other kinds only when the world cell asks
  // for it. relief_generate is called in either case and receives the choice as a flag.
  int32_t on = battle_site_kind < 0 && (battle_bio == 1 || battle_bio == 17 || mapgen_relief_wanted());
  relief_generate(s, on);
}
