// The 21 battle map layouts, one short procedure per map kind over the generator's building
// blocks, and the site buildings of world site battles with their fixed interiors (drawn
// mirrored half of the time). Each draw is taken in its own statement, in the order the
// layout needs it, so that the same generator state gives the same map.
#include <cstring>

#include "battle/grid.h"
#include "battle/mapgen.h"
#include "core/math.h"
#include "core/rng.h"

// Fills the battle grid for one map. mapgen_layout picks a procedure by map kind; a typical one
// lays ground zones, then water, buildings and single pieces, then scatter that depends on what
// already stands there. mapgen_site_building puts a site hall over the existing cells, or for
// kinds 1, 6 and 7 hands over to mapgen_site_interior, which clears a rectangle and draws a fixed
// plan through the site_ helpers, all reading s_mirror. The procedures share one random generator,
// so adding, dropping or reordering a draw changes everything drawn after it.
static int32_t map_layouts_cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }

static void put(int32_t x, int32_t y, int32_t kind, int32_t code) { bmap_set_cell(x, y, kind, code); }

static void ground(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zone) {
  mapgen_ground_rect(x0, y0, x1, y1, zone);
}

// Off the grid this gives -1, which matches no zone number, so callers can compare the neighbours
// of an edge cell without a bounds check of their own.
static int32_t zone_at(int32_t x, int32_t y) { return bmap_in_bounds(x, y) ? battle_grid.zone[map_layouts_cell_index(x, y)] : -1; }

// Turns a cell, water included, into free ground of the given zone; fords, jetties and walkways
// are made this way. Cells off the grid are skipped, so a caller may run past the edge.
static void free_with_ground(int32_t x, int32_t y, int32_t zone) {
  if (!bmap_in_bounds(x, y)) return;
  mapgen_free_cell(x, y);
  mapgen_set_zone(x, y, zone);
}

// A winding band two cells wide, one row at a time: from row move_from on, the column moves
// by -1, 0 or +1 with the given chance (clamped to lo..hi) before the row is laid. cols
// receives the band's column on each row.
static void winding_band(int32_t col, int32_t move_from, float chance, int32_t lo, int32_t hi, int32_t zone,
                         int32_t freed, int32_t* cols) {
  for (int32_t row = 0; row < BATTLE_GRID; row++) {
    if (row >= move_from) {
      float r = rng_next();
      // The step is drawn only when the move happens, so a row uses one or two draws. A step of 1
      // leaves the column where it is, which makes the real chance of a shift two thirds of
      // chance. The clamp acts only on a move: a start column outside lo..hi would stay there
      // until then.
      if (r < chance) {
        int32_t step = rng_int(3);
        col = math_imax(lo, math_imin(hi, col + step - 1));
      }
    }
    for (int32_t x = col; x <= col + 1; x++) {
      if (freed) free_with_ground(x, row, zone);
      else mapgen_set_zone(x, row, zone);
    }
    if (cols) cols[row] = col;
  }
}

// ---- map kind 0: walled yards ----
static void layout_walled_yards() {
  for (int32_t i = 0; i < 4; i++) {
    int32_t c = rng_int(3);
    int32_t g = rng_int(3);
    int32_t d = rng_int(9 - c);
    int32_t h = rng_int(4);
    // The four yards sit in a two by two pattern: odd i goes to the right half, and i / 2 picks
    // the upper or lower band. They cannot overlap. The left yards end at column 12 at the latest
    // and the right ones start at 13 at the earliest; the upper ones end by row 12 and the lower
    // ones start from row 13.
    int32_t e = (i & 1) ? 12 : 0;
    int32_t m = 9 * (i / 2) + h;
    int32_t x0 = d + e + 1, x1 = math_imin(d + e + c + 4, 24);
    int32_t y0 = m + 4, y1 = math_imin(m + g + 7, 24);
    for (int32_t y = y0; y <= y1; y++) {
      for (int32_t x = x0; x <= x1; x++) {
        // Only the outline is drawn, and inner cells are skipped before the draw so they use none.
        // Of the outline cells 45 percent become kind 2, 25 percent kind 1, and the remaining 30
        // percent are left as gaps.
        if (x != x0 && x != x1 && y != y0 && y != y1) continue;
        float r = rng_next();
        if (r < 0.45f) put(x, y, 2, 0);
        else if (r < 0.7f) put(x, y, 1, 0);
      }
    }
    float r = rng_next();
    // Aims at the middle of the yard. e is 0 or 12, so e | 1 equals e + 1, the same offset that x0
    // uses.
    if (r < 0.8f) put(d + (c + 4) / 2 + (e | 1), (g + 4) / 2 + m + 4, 2, 2);
  }
  for (int32_t t = 0; t < 61; t++) {
    int32_t x = rng_int(26);
    int32_t y = 1 + rng_int(24);
    if (!bmap_cell_empty(x, y)) continue;
    float rb = rng_next();
    // big selects both the kind and the code range: kind 1 takes codes 1 to 3, kind 2 takes codes
    // 1 to 4. Only the kind 1 pieces may get a twin to their right, and that twin repeats the same
    // code.
    int32_t big = rb < 0.27f ? 1 : 0;
    int32_t code = 1 + rng_int(3 + big);
    put(x, y, 1 + big, code);
    if (!big) {
      float r = rng_next();
      if (r < 0.55f && bmap_cell_empty(x + 1, y)) put(x + 1, y, 1, code);
    }
  }
}

// ---- map kind 1: farmland ----
static void fenced_plot(int32_t px, int32_t py) {
  ground(px, py, px + 7, py + 7, 4);
  mapgen_row(px, py, 1, 0, 8, 2, 52, 0.25f);
  mapgen_row(px, py + 1, 0, 1, 7, 2, 52, 0.2f);
  mapgen_row(px + 7, py + 2, 0, 1, 5, 1, 35, 0.25f);
  put(px + 3, py + 3, 1, 29);
  put(px + 5, py + 5, 1, 29);
}

static void layout_farmland() {
  int32_t v = rng_int(6);
  ground(0, 0, 25, 25, 1);
  // This variant brings its own building, band, scatter and forest and returns, so the common
  // scatter and forest at the end serve only variants 1 to 5.
  if (v == 0) {
    int32_t e = rng_int(3);
    int32_t f = rng_int(3);
    int32_t bx = 3 + rng_int(14);
    mapgen_building(bx, 15 + f, 5, 5, 12, 5, 20);
    winding_band(11 + e, 0, 0.55f, 2, 21, 2, 0, nullptr);
    mapgen_scatter_on(6, 2, 15, 1);
    mapgen_scatter_on(5, 1, 20, 1);
    mapgen_forest();
    return;
  }
  if (v == 1) {
    mapgen_meadows();
  } else if (v == 2) {
    // A stream with three fords.
    for (int32_t i = 0; i < BATTLE_GRID; i++) {
      // The stream shifts by one row every five columns: columns 0 to 4 have water on rows 12 to
      // 14, columns 5 to 9 on rows 13 to 15, and so on. The fords below run from row 10 to 17 so
      // that they cross it at either offset.
      int32_t b = (i / 5) & 1;
      for (int32_t y = 12 + b; y <= 14 + b; y++) mapgen_set_water(i, y);
    }
    for (int32_t y = 10; y <= 17; y++) {
      static const int32_t k_fords[6] = {3, 4, 12, 13, 22, 23};
      for (int32_t x : k_fords) free_with_ground(x, y, 19);
    }
    mapgen_wet_banks(16);
    mapgen_reed_edges(0.35f);
  } else if (v == 3) {
    ground(7, 4, 18, 23, 2);
    mapgen_building(16, 18, 6, 5, 12, 5, 29);
    for (int32_t row = 6; row <= 14; row += 4) {
      mapgen_row(5, row, 1, 0, 5, 1, 20, 0.0f);
      mapgen_row(15, row + 1, 1, 0, 4, 1, 20, 0.0f);
    }
    mapgen_pair(13, 6, 1);
    mapgen_scatter_on(6, 1, 20, 2);
  } else if (v == 4) {
    for (int32_t row = 6; row <= 22; row += 4) {
      ground(1, row - 1, 24, row + 1, 2);
      // The start column alternates because the rows go up by four and bit 2 flips each time: rows
      // 6, 14 and 22 start at column 3, rows 10 and 18 at column 15.
      mapgen_row((row & 4) ? 3 : 15, row, 1, 0, 9, 1, 20, 0.08f);
    }
    mapgen_scatter_on(6, 2, 48, 1);
  } else {
    fenced_plot(3, 7);
    fenced_plot(16, 13);
  }
  mapgen_scatter_on(4, 1, 22, 1);
  mapgen_forest();
}

// ---- map kind 2: crossroads ----
static void layout_crossroads() {
  ground(0, 0, 25, 25, 1);
  ground(11, 0, 14, 25, 2);
  int32_t c = rng_int(2);
  ground(0, 12 + c, 25, 13 + c, 2);
  int32_t x = 1 + rng_int(2);
  mapgen_building(x, 4, 8, 7, 12, 5, 28);
  int32_t y = 3 + rng_int(2);
  x = 16 + rng_int(2);
  mapgen_building(x, y, 8, 7, 12, 5, 30);
  y = 16 + rng_int(2);
  x = 1 + rng_int(3);
  mapgen_building(x, y, 7, 7, 12, 5, 24);
  y = 16 + rng_int(2);
  x = 16 + rng_int(2);
  mapgen_building(x, y, 8, 7, 12, 5, 28);
  for (int32_t t = 0; t < 3; t++) {
    int32_t col = rng_int(2) ? 15 : 9;
    int32_t row = 3 + rng_int(19);
    for (int32_t k = 0; k < 4; k++) {
      // Each of the four cells is tested by itself, so a line that meets a building or an earlier
      // line is laid in part and not dropped as a whole.
      if (bmap_cell_empty(col, row + k)) put(col, row + k, 1, 23);
    }
  }
  mapgen_scatter(18, 1, 24, 22, 29);
  mapgen_scatter(12, 2, 10, 10, 15);
  mapgen_scatter(5, 1, 21, 20, 23);
}

// ---- map kind 3: city blocks ----
static void layout_city_blocks() {
  ground(0, 0, 25, 25, 4);
  ground(11, 0, 14, 25, 3);
  ground(0, 12, 25, 14, 3);
  int32_t y = 3 + rng_int(2);
  mapgen_building(1, y, 9, 8, 11, 6, 28);
  y = 3 + rng_int(2);
  mapgen_building(16, y, 9, 8, 11, 5, 30);
  int32_t h = 6 + rng_int(2);
  mapgen_building(1, 16, 9, h, 11, 5, 28);
  h = 6 + rng_int(2);
  mapgen_building(16, 16, 9, h, 11, 6, 29);
  // Each try puts a pair on one of the two roads: lengthwise within columns 11 to 14, or crosswise
  // within rows 12 to 14. A crosswise pair also covers x + 1, so its column is drawn from 0 to 23
  // to stay on the grid.
  for (int32_t i = 0; i < 12; i++) {
    if (rng_int(2) == 1) {
      int32_t px = 11 + rng_int(4);
      int32_t py = 3 + rng_int(21);
      mapgen_pair(px, py, 1);
    } else {
      int32_t px = rng_int(24);
      int32_t py = 12 + rng_int(3);
      mapgen_pair(px, py, 0);
    }
  }
  for (int32_t t = 0; t < 22; t++) {
    int32_t col = rng_int(2) ? 15 : 10;
    int32_t row = 2 + rng_int(23);
    // Columns 10 and 15 flank the long road, but on rows 12 to 14 they belong to the cross road,
    // whose ground is zone 3. The zone test keeps these pieces out of that crossing.
    if (bmap_cell_empty(col, row) && zone_at(col, row) == 4) put(col, row, 1, 34);
  }
  mapgen_scatter(6, 1, 34, 29, 9);
  mapgen_scatter(4, 2, 2, 3, 2);
}

// ---- map kind 4: rows of stacks ----
static void layout_stacks() {
  ground(0, 0, 25, 25, 10);
  mapgen_edge_walls(0);
  for (int32_t col = 2; col <= 23; col += 3) {
    int32_t row = 4 + rng_int(2);
    // The inner loop advances row itself, so after a run it already stands on the next free row
    // and only the gap of one or two is added. Both loops stop after row 22. Stack columns are
    // three apart, which leaves two columns between neighbours.
    while (row <= 22) {
      int32_t run = 3 + rng_int(2);
      for (int32_t k = 0; k < run && row <= 22; k++, row++) {
        float r = rng_next();
        if (r >= 0.78f) put(col, row, 1, 29);
        else put(col, row, 2, 14);
      }
      row += 1 + rng_int(2);
    }
  }
  mapgen_scatter(30, 1, 29, 1, 29);
  mapgen_scatter(6, 2, 4, 4, 3);
  mapgen_building(18, 19, 6, 5, 13, 6, 28);
}

// ---- map kind 5: compound ----
static void layout_compound() {
  ground(0, 0, 25, 25, 6);
  mapgen_edge_walls(13);
  for (int32_t i = 0; i <= 1; i++) {
    for (int32_t j = 1; j <= 24; j++) {
      // The column walls at 8 and 16 begin at row 4, so the strip above the first cross wall stays
      // undivided. About 30 percent of their cells are drawn as kind 1; the cross walls on rows 4,
      // 11 and 18 are laid as kind 2.
      if (j > 3) {
        float r = rng_next();
        put(8 + 8 * i, j, r < 0.3f ? 1 : 2, 0);
      }
      put(j, 4 + 7 * i, 2, 0);
      put(j, 18, 2, 0);
    }
  }
  // Walls become the compound's style; some high parts become windows.
  for (int32_t y = 1; y <= 24; y++) {
    for (int32_t x = 1; x <= 24; x++) {
      int32_t i = map_layouts_cell_index(x, y);
      if (battle_grid.kind[i] == 1) {
        // This pass restyles every kind 1 and kind 2 cell inside the edge, whatever put it there.
        // It therefore has to run before the scatter at the end, whose pieces would otherwise lose
        // their own codes.
        battle_grid.object[i] = 37;
      } else if (battle_grid.kind[i] == 2) {
        battle_grid.object[i] = 13;
        float r1 = rng_next();
        bool line = x == 8 || x == 16 || y == 4 || y == 11 || y == 18;
        bool window;
        // A kind 2 cell on one of the wall lines becomes a window with a chance of 20 percent.
        // Elsewhere the first draw gives 28 percent and the second adds 20 percent of the rest,
        // about 42 percent together. The second draw is taken only when the first did not decide.
        if (r1 >= 0.28f || line) {
          float r2 = rng_next();
          window = r2 < 0.2f;
        } else {
          window = true;
        }
        if (window) put(x, y, 1, 37);
      }
    }
  }
  for (int32_t i = 0; i <= 2; i++) {
    for (int32_t off = 0; off <= 14; off += 7) {
      int32_t d = rng_int(5);
      // Two-cell doorways go into every stretch of wall, so each room connects to its neighbours.
      // The offsets keep them off the wall crossings: with i = 0 the opening in a cross wall
      // covers columns 2 and 3 up to 6 and 7, short of the wall at 8. For off = 0 the opening in a
      // column wall lies between rows 6 and 10, between the walls on 4 and 11.
      mapgen_free_cell(8 * i + d + 2, off + 4);
      mapgen_free_cell(8 * i + d + 3, off + 4);
      if (i < 2) {
        int32_t e = rng_int(4);
        mapgen_free_cell(8 * i + 8, off + 6 + e);
        mapgen_free_cell(8 * i + 8, off + 7 + e);
      }
    }
  }
  mapgen_scatter(36, 1, 28, 28, 30);
  mapgen_scatter(9, 2, 2, 2, 13);
  mapgen_scatter(8, 1, 21, 34, 28);
}

// ---- map kind 6: industrial yard ----
static void layout_industrial() {
  ground(0, 0, 25, 25, 7);
  mapgen_edge_walls(1);
  for (int32_t k = 0; k < 6; k++) {
    int32_t c = rng_int(20);
    int32_t d = rng_int(17);
    int32_t e = rng_int(3);
    int32_t f = rng_int(3);
    ground(c + 1, d + 4, c + 3 + f, d + 6 + e, 8);
  }
  for (int32_t n = 0; n < 6; n++) {
    int32_t row = 5 + 6 * (n / 2) + rng_int(2);
    int32_t c = rng_int(4);
    // The six two-cell blocks form three rows of two: n / 2 picks the row band and n & 1 moves the
    // block 16 columns to the right. With c from 0 to 3 the left blocks start at columns 3 to 6,
    // the right ones at 19 to 22.
    int32_t x = c + 3 + 16 * (n & 1);
    put(x, row, 2, 17);
    put(x + 1, row, 2, 17);
  }
  for (int32_t k = 0; k < 7; k++) {
    int32_t c = rng_int(17);
    int32_t d = rng_int(19);
    for (int32_t step = 0;; step++) {
      // The limit is drawn again on every step, which favours the middle length. Four cells are
      // certain; step 4 ends the run if the limit is 4, step 5 if it is 4 or 5, and step 6 in any
      // case. Lengths 4, 5 and 6 so come up with chances of 3/9, 4/9 and 2/9. Steps beyond column
      // 23 place nothing but still draw.
      int32_t limit = rng_int(3) + 4;
      if (step >= limit) break;
      int32_t x = c + 2 + step;
      if (x < 24 && bmap_cell_empty(x, d + 4)) put(x, d + 4, 1, 32);
    }
  }
  mapgen_scatter(22, 1, 31, 31, 1);
  mapgen_scatter(16, 2, 3, 4, 1);
}

// ---- map kind 7 and any other value: crater field ----
static void layout_crater_field() {
  ground(0, 0, 25, 25, 9);
  for (int32_t y = 2; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      float fy = (float)y - 14.5f, fx = (float)x - 12.5f;
      // q is the distance from the point (12.5, 14.5), scaled by about 11/13, so the rings at 8.0
      // and 4.6 lie roughly 9.5 and 5.4 cells out. The angle is scaled by 8 / pi, which makes a
      // full turn 16 units long, and t is the position inside one unit. Testing t thus cuts each
      // ring into sixteen arcs with gaps between them.
      float q = math_sqrt(fy * fy + fx * fx) * 0.84615f;
      float a = math_atan2(fx, fy) * 2.546479f;
      float t = a - (float)math_floor_int(a);
      if (math_fabs(q - 8.0f) < 0.55f && t < 0.55f) {
        // The filled part of an outer arc is split in two: t below 0.28 gives kind 2, and from
        // there up to 0.55 kind 1.
        if (t >= 0.28f) put(x, y, 1, 33);
        else put(x, y, 2, 18);
      } else if (math_fabs(q - 4.6f) < 0.5f && t > 0.35f && t < 0.8f) {
        put(x, y, 1, 33);
      } else if (q > 9.0f) {
        float r = rng_next();
        if (r < 0.07f) {
          float r2 = rng_next();
          put(x, y, r2 >= 0.5f ? 2 : 1, 18);
        }
      }
    }
  }
  // The loose pieces beyond the rings are placed with code 18 in either kind. This pass gives kind
  // 1 cells from row 2 on the code 33, the same one the arcs use.
  for (int32_t i = 2 * BATTLE_GRID; i < BATTLE_CELLS; i++) {
    if (battle_grid.kind[i] == 1) battle_grid.object[i] = 33;
  }
  mapgen_scatter(11, 1, 33, 33, 33);
  mapgen_scatter(5, 2, 18, 18, 2);
}

// ---- map kind 8: container rows ----
static void layout_container_rows() {
  ground(0, 0, 25, 25, 6);
  static const int32_t k_track_rows[5] = {5, 6, 10, 11, 15};
  for (int32_t row : k_track_rows) {
    ground(0, row, 25, row, 12);
    // Each track row is a chain of slots of 3 to 6 cells, filled as a whole with a chance of 60
    // percent, followed by a gap of 5 to 10 cells. An empty slot still moves x on, so it joins its
    // gap to make a longer opening.
    int32_t x = rng_int(3);
    while (x < BATTLE_GRID) {
      int32_t run = 3 + rng_int(4);
      float r = rng_next();
      if (r < 0.6f) {
        for (int32_t k = 0; k < run; k++) put(x + k, row, 2, 43);
      }
      x += run;
      int32_t a = rng_int(4);
      int32_t b = rng_int(3);
      x += a + b + 5;
    }
  }
  static const int32_t k_post_rows[2] = {8, 13};
  for (int32_t row : k_post_rows) {
    for (int32_t x = 2 + rng_int(2); x < BATTLE_GRID; x += 4) {
      put(x, row, 2, 59);
      float r = rng_next();
      if (r < 0.6f) put(x + 2, row, 1, 46);
    }
  }
  int32_t bx = 1 + rng_int(3);
  mapgen_building(bx, 18, 11, 5, 11, 6, 46);
  mapgen_scatter_on(11, 1, 54, 6);
  mapgen_scatter_on(6, 1, 29, 6);
  mapgen_scatter_on(4, 1, 34, 6);
}

// ---- map kind 9: river port ----
static void layout_river_port() {
  ground(0, 0, 25, 25, 4);
  ground(0, 9, 25, 15, 13);
  ground(0, 12, 25, 12, 20);
  int32_t c = rng_int(14);
  // The quay lies one row above or below the centre line.
  int32_t d = rng_int(2) ? 13 : 11;
  for (int32_t k = 0; k < 7; k++) put(c + 2 + k, d, 2, 44);
  for (int32_t i = 1; i <= 2; i++) {
    // The side towards d - i gets its two by two block in full. On the other side the first column
    // is kept with a chance of 75 percent per row and the second with 50 percent, so that side
    // comes out ragged.
    put(c + 5, d - i, 1, 45);
    put(c + 6, d - i, 1, 45);
    float r1 = rng_next();
    if (!(r1 >= 0.75f)) put(c + 5, d + i, 1, 45);
    float r2 = rng_next();
    if (r2 < 0.5f) put(c + 6, d + i, 1, 45);
  }
  int32_t row = 18 + rng_int(2);
  int32_t e = rng_int(17);
  for (int32_t k = 0; k < 4; k++) put(e + 2 + k, row, 2, 44);
  put(e + 4, row - 1, 1, 45);
  float r = rng_next();
  if (r < 0.6f) put(e + 4, row + 1, 1, 45);
  int32_t bx = 14 + rng_int(2);
  mapgen_building(bx, 20, 10, 5, 13, 6, 46);
  int32_t hx = 1 + rng_int(3);
  put(hx, 22, 2, 60);
  for (int32_t k = 0; k < 2; k++) {
    int32_t px = 1 + rng_int(23);
    int32_t py = 3 + rng_int(5);
    mapgen_pair(px, py, 0);
  }
  mapgen_scatter_on(12, 1, 54, 4);
  mapgen_scatter_on(6, 1, 29, 4);
  mapgen_scatter_on(5, 1, 47, 4);
  mapgen_scatter_on(4, 1, 47, 13);
}

// ---- map kind 10: park with a pond ----
static void layout_park() {
  ground(0, 0, 25, 25, 14);
  ground(12, 3, 13, 25, 2);
  ground(0, 13, 25, 14, 2);
  ground(11, 12, 14, 15, 6);
  put(12, 13, 2, 57);
  int32_t px = 5 + rng_int(2);
  mapgen_pond((float)px, 20.0f, 3.2f, 2.3f);
  mapgen_wet_banks(16);
  mapgen_reed_edges(0.35f);
  for (int32_t y = 3; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      // The pond and its banks are already laid, so the zone test keeps these plants off the banks
      // as well as off the paths and the square. One draw serves both choices: below 0.067 gives
      // kind 2, from there up to 0.127 kind 1.
      if (!bmap_cell_empty(x, y) || zone_at(x, y) != 14) continue;
      float r = rng_next();
      if (r < 0.067f) put(x, y, 2, 10);
      else if (r < 0.127f) put(x, y, 1, 21);
    }
  }
  // Benches beside the paths: beside the long path (columns 11 and 14) or the cross path
  // (rows 12 and 15).
  for (int32_t t = 0; t < 16; t++) {
    int32_t x, y;
    if (rng_int(2) == 0) {
      x = rng_int(2) ? 14 : 11;
      y = 3 + rng_int(23);
    } else {
      y = rng_int(2) ? 15 : 12;
      x = rng_int(26);
    }
    if (bmap_cell_empty(x, y) && zone_at(x, y) == 14) put(x, y, 1, 46);
  }
  int32_t c = rng_int(2);
  int32_t d = rng_int(2);
  ground(18 + c, 3 + d, 23 + c, 7 + d, 16);
  put(19 + c, 4 + d, 1, 55);
  put(22 + c, 4 + d, 1, 55);
  put(20 + c, 6 + d, 1, 55);
  mapgen_scatter_on(2, 1, 34, 6);
  mapgen_scatter_on(4, 1, 34, 14);
}

// ---- map kind 11: warehouses ----
static void layout_warehouses() {
  ground(0, 0, 25, 25, 4);
  ground(0, 3, 25, 5, 3);
  mapgen_building(1, 7, 11, 5, 13, 6, 28);
  mapgen_building(15, 7, 11, 5, 13, 6, 30);
  int32_t bx = 3 + rng_int(3);
  mapgen_building(bx, 17, 15, 5, 13, 6, 28);
  for (int32_t k = 0; k < 6; k++) {
    int32_t x = rng_int(24);
    float r = rng_next();
    // One draw picks the outer row of the road, 3 or 5, so the middle row 4 stays free of these
    // pairs.
    mapgen_pair(x, r >= 0.5f ? 5 : 3, 0);
  }
  int32_t c = rng_int(16);
  int32_t d = rng_int(2);
  put(c + 3, d + 13, 1, 55);
  put(c + 6, d + 13, 1, 55);
  put(c + 4, d + 15, 1, 55);
  int32_t x1 = 1 + rng_int(3);
  mapgen_row(x1, 24, 1, 0, 7, 2, 61, 0.12f);
  int32_t x2 = 18 - rng_int(2);
  mapgen_row(x2, 24, 1, 0, 6, 2, 61, 0.12f);
  mapgen_scatter_on(8, 2, 10, 4);
  mapgen_scatter_on(8, 1, 21, 4);
  mapgen_scatter_on(8, 1, 46, 4);
  mapgen_scatter_on(5, 1, 34, 4);
  mapgen_scatter_on(4, 1, 29, 4);
  for (int32_t k = 0; k < 4; k++) {
    int32_t x = rng_int(24);
    int32_t y = 13 + rng_int(10);
    int32_t along_y = rng_int(2) == 1;
    mapgen_pair(x, y, along_y);
  }
}

// ---- map kind 12: riverside village ----
static void layout_village() {
  ground(0, 0, 25, 25, 1);
  int32_t river[BATTLE_GRID];
  int32_t start = 11 + rng_int(2);
  // The band may wander over columns 7 to 18, counting its second cell. Houses on the left cover
  // at most columns 1 to 6 and those on the right columns 19 to 23, so the band never runs under a
  // house.
  winding_band(start, 3, 0.4f, 7, 17, 2, 0, river);
  for (int32_t band = 0; band <= 12; band += 6) {
    for (int32_t i = 0; i <= 1; i++) {
      float skip = rng_next();
      // A skipped plot uses no further draws. On the right side e is fixed at 18 and draws nothing
      // either, so left and right plots take different numbers of draws.
      if (skip < 0.15f) continue;
      int32_t d = rng_int(2);
      int32_t e = i == 1 ? 18 : rng_int(2);
      float r = rng_next();
      mapgen_building(e + 1, band + 4 + d, 5, 4, 12, 5, r >= 0.5f ? 30 : 28);
      mapgen_row(e, band + 8 + d, 1, 0, 7, 1, 23, 0.3f);
      float rp = rng_next();
      if (rp < 0.7f) {
        // The path runs along the side of the house that faces the river: the column after the
        // house on the left, the column before it on the right.
        int32_t col = i == 0 ? e + 6 : e;
        ground(col, band + 5 + d, col, band + 7 + d, 2);
      }
    }
  }
  // Compares with the recorded columns because the zone alone cannot tell: the paths beside the
  // houses are laid with zone 2 as well, the same one the river band uses.
  auto in_river = [&river](int32_t x, int32_t y) {
    return y >= 0 && y < BATTLE_GRID && (x == river[y] || x == river[y] + 1);
  };
  for (int32_t k = 0; k < 2; k++) {
    // Each of the two pieces gets up to 40 tries for a free cell of zone 1 that touches the river
    // band on one of its four sides. If none is found, the piece is left out.
    for (int32_t t = 0; t < 40; t++) {
      int32_t x = rng_int(26);
      int32_t y = 5 + rng_int(18);
      if (!bmap_cell_empty(x, y) || zone_at(x, y) != 1) continue;
      if (!in_river(x - 1, y) && !in_river(x + 1, y) && !in_river(x, y - 1) && !in_river(x, y + 1)) continue;
      put(x, y, 1, 49);
      break;
    }
  }
  mapgen_vegetation(3, 0.04f, 0.04f);
  mapgen_scatter_on(8, 1, 24, 1);
  mapgen_scatter_on(5, 1, 20, 1);
  mapgen_scatter_on(2, 1, 46, 1);
}

// ---- map kind 13: allotments ----
static void layout_allotments() {
  ground(0, 0, 25, 25, 14);
  ground(12, 0, 13, 25, 2);
  for (int32_t off = 4; off <= 18; off += 7) {
    for (int32_t i = 0; i <= 1; i++) {
      // The plots on the right mirror those on the left about the central path, columns 1 to 10
      // against 15 to 24. The gate at column 10 or 15 is therefore always on the side of the path.
      int32_t x0 = i == 0 ? 1 : 15, x1 = i == 0 ? 10 : 24;
      for (int32_t y = off; y <= off + 5; y++) {
        for (int32_t x = x0; x <= x1; x++) {
          if (y != off && y != off + 5 && x != x0 && x != x1) continue;
          float r = rng_next();
          if (r > 0.1f) put(x, y, 1, 23);
        }
      }
      int32_t gate = i == 0 ? 10 : 15;
      mapgen_free_cell(gate, off + 2);
      mapgen_free_cell(gate, off + 3);
      // Opens a second gap in the top or bottom fence, at column 3 to 8 on the left and, 14
      // columns further on, 17 to 22 on the right. Both ranges avoid the plot's corners.
      int32_t ox = 17 + rng_int(6) - (i == 0 ? 14 : 0);
      float ro = rng_next();
      mapgen_free_cell(ox, ro >= 0.5f ? off + 5 : off);
      float rw = rng_next();
      mapgen_building(i == 1 ? 20 : 2, off + 1, 4, 4, rw >= 0.6f ? 13 : 12, 5, 30);
      put(i == 1 ? 17 : 7, off + 2, 1, 51);
      put(i == 1 ? 18 : 8, off + 2, 1, 51);
      ground(i == 1 ? 17 : 7, off + 3, i == 1 ? 18 : 8, off + 4, 2);
      float rt = rng_next();
      if (rt < 0.47f) put(i == 1 ? 16 : 9, off + 4, 2, 10);
      float rb = rng_next();
      if (rb < 0.6f) put(i == 1 ? 18 : 7, off + 1, 1, 21);
    }
  }
  mapgen_scatter_on(5, 2, 10, 14);
  mapgen_scatter_on(5, 1, 21, 14);
  for (int32_t k = 0; k < 2; k++) {
    int32_t x = 12 + rng_int(2);
    int32_t y = 3 + rng_int(20);
    mapgen_pair(x, y, 1);
  }
}

// ---- map kind 14: large hall ----
static void layout_large_hall() {
  ground(0, 0, 25, 25, 4);
  int32_t c = rng_int(2);
  int32_t d = rng_int(2);
  int32_t e = rng_int(2);
  int32_t h = rng_int(2);
  // c and e move the left and right walls independently: the last column is bx + bw - 1 = 23 - e,
  // whatever c is. In the same way the last row is d + h + 18.
  int32_t bx = c + 1, by = d + 5, bw = 23 - c - e, bh = h + 14;
  mapgen_building(bx, by, bw, bh, 11, 7, 53);
  // The hall is half in ruins: walls broken down, clutter cleared away.
  for (int32_t y = by; y < by + bh; y++) {
    for (int32_t x = bx; x < bx + bw; x++) {
      // Cells that are already free are passed over without a draw, so the number of draws here
      // depends on what mapgen_building has placed.
      if (!bmap_in_bounds(x, y) || battle_grid.kind[map_layouts_cell_index(x, y)] == 0) continue;
      float r = rng_next();
      bool border = x == bx || x == bx + bw - 1 || y == by || y == by + bh - 1;
      if (border) {
        // Of the outer wall about 22 percent stays as built, 16 percent drops to kind 1, 12
        // percent becomes kind 2 with code 52, and the other half is cleared. Inside, each
        // remaining piece is cleared with a chance of 55 percent.
        if (r < 0.22f) continue;
        if (r < 0.38f) put(x, y, 1, 9);
        else if (r < 0.5f) put(x, y, 2, 52);
        else put(x, y, 0, 9);
      } else if (r < 0.55f) {
        put(x, y, 0, 9);
      }
    }
  }
  // The pillars come after the ruin pass, which would otherwise clear about half of them. They
  // stand five columns and four rows apart; with c = 0 and e = 0 that gives columns 4, 9, 14 and
  // 19.
  for (int32_t x = c + 4; x < 22 - e; x += 5) {
    for (int32_t y = d + 8; y < d + h + 17; y += 4) {
      float r = rng_next();
      put(x, y, 2, r >= 0.7f ? 52 : 59);
    }
  }
  int32_t rx = c + 3 + rng_int(3);
  mapgen_row(rx, d + 5 + (h + 14) / 2, 1, 0, 6, 1, 32, 0.2f);
  for (int32_t k = 0; k < 2; k++) {
    int32_t r = rng_int(22);
    int32_t u = rng_int(19);
    int32_t w = rng_int(2);
    int32_t v = rng_int(2);
    ground(r, u + 4, r + 1 + w, u + 5 + v, 15);
  }
  mapgen_scatter(5, 2, 3, 3, 52);
  mapgen_scatter(16, 1, 9, 53, 22);
  mapgen_scatter(13, 0, 9, 9, 9);
  mapgen_scatter(4, 1, 29, 29, 9);
}

// ---- map kind 15: river with bridges ----
static void layout_river_bridges() {
  ground(0, 0, 25, 25, 1);
  int32_t r0 = rng_int(2);
  int32_t c = rng_int(2);
  int32_t t = rng_int(5);
  int32_t u = rng_int(4);
  int32_t v = rng_int(3);
  int32_t w = rng_int(18);
  int32_t first[BATTLE_GRID];
  int32_t g = 11 + r0;
  for (int32_t col = 0; col < BATTLE_GRID; col++) {
    float r = rng_next();
    if (r < 0.4f) {
      int32_t step = rng_int(3);
      // The river is 3 + c rows deep and the upper limit shrinks by the same c, so its last row is
      // at most 13 - c + 2 + c = 15 for either width. first keeps the top row of each column for
      // the fords and the jetty.
      g = math_imax(9, math_imin(13 - c, g + step - 1));
    }
    first[col] = g;
    for (int32_t y = g; y <= g + 2 + c; y++) mapgen_set_water(col, y);
  }
  auto ford = [&](int32_t col) {
    if (col < 0 || col >= BATTLE_GRID) return;
    for (int32_t y = first[col]; y <= first[col] + 2 + c; y++) free_with_ground(col, y, 19);
  };
  // Two crossings of two columns each are certain: one within columns 2 to 7, the other within 16
  // to 20. The single-column ford in the middle, at 11 to 13, comes with a chance of 60 percent.
  ford(t + 2);
  ford(t + 3);
  ford(19 - u);
  ford(20 - u);
  float rf = rng_next();
  if (rf < 0.6f) ford(11 + v);
  int32_t bx = w + 3, gb = first[bx];
  // Still water here means that no ford uses this column. The planks cover the bank row and the
  // first two water rows; as the river is at least three deep, they end in the water and give no
  // crossing.
  if (bmap_is_water(bx, gb)) {
    for (int32_t y = gb - 1; y <= gb + 1; y++) free_with_ground(bx, y, 5);
    if (bmap_is_water(w + 4, gb + 1)) put(w + 4, gb + 1, 1, 50);
  }
  mapgen_wet_banks(16);
  mapgen_reed_edges(0.3f);
  mapgen_vegetation(3, 0.067f, 0.05f);
  mapgen_scatter_on(4, 1, 50, 16);
  mapgen_scatter_on(2, 1, 22, 19);
  mapgen_scatter_on(4, 1, 22, 16);
  float rb = rng_next();
  if (!(rb >= 0.7f)) mapgen_building(19, 20, 5, 4, 12, 5, 24);
}

// ---- map kind 16: lake ----
static void layout_lake() {
  ground(0, 0, 25, 25, 1);
  float rs = rng_next();
  bool side = rs >= 0.5f;
  mapgen_pond(side ? 2.5f : 23.5f, 16.0f, 10.5f, 8.0f);
  // A jetty along row 16 from the shore into the lake.
  int32_t dir = side ? -1 : 1;
  // Walks in from the dry side and stops at the first water cell, which is the shore on row 16.
  // The jetty starts one cell back on land, at j = -1, and its last cell is three further into the
  // lake. The two pieces go beside that end cell, and only where there is still water.
  for (int32_t k = 0; k < BATTLE_GRID; k++) {
    int32_t x = side ? 25 - k : k;
    if (!bmap_is_water(x, 16)) continue;
    for (int32_t j = -1; j <= 3; j++) free_with_ground(x + j * dir, 16, 5);
    int32_t fourth = x + 3 * dir;
    if (bmap_is_water(fourth, 15)) put(fourth, 15, 1, 50);
    if (bmap_is_water(fourth, 17)) put(fourth, 17, 1, 50);
    break;
  }
  mapgen_wet_banks(16);
  for (int32_t y = 3; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      // Widens the bank sideways into the grass with an even chance per cell. The zones change
      // while the row is read from left to right, so a cell that has just turned can pass the bank
      // on to the cell at its right, while to the left it grows by one column at most.
      if (zone_at(x, y) != 1 || (zone_at(x - 1, y) != 16 && zone_at(x + 1, y) != 16)) continue;
      float r = rng_next();
      if (r < 0.5f) mapgen_set_zone(x, y, 16);
    }
  }
  mapgen_reed_edges(0.3f);
  mapgen_building(side ? 19 : 2, 20, 5, 4, 12, 5, 29);
  mapgen_vegetation(3, 0.073f, 0.05f);
  mapgen_scatter_on(4, 1, 46, 16);
  mapgen_scatter_on(2, 1, 50, 16);
  mapgen_scatter_on(2, 1, 22, 16);
}

// ---- map kind 17: meadow clearings ----
static void layout_meadow_clearings() {
  ground(0, 0, 25, 25, 1);
  int32_t first_x = 0, first_y = 0;
  for (int32_t i = 0; i < 3; i++) {
    int32_t e = rng_int(20);
    int32_t f = rng_int(16);
    int32_t g = rng_int(2);
    for (int32_t y = f - g + 4; y <= f + g + 8; y++) {
      for (int32_t x = e - g + 1; x <= e + g + 5; x++) {
        int32_t dy = y - f - 6, dx = x - e - 3;
        // Rounds the square to a disc around (e + 3, f + 6). For g = 0 the limit is 5, so the
        // corners at 2, 2 (sum 8) drop out; for g = 1 it is 10, which keeps 3, 1 and drops 3, 2.
        // The first disc's position is remembered for the building.
        if ((g + 2) * (g + 2) + 1 >= dy * dy + dx * dx) mapgen_set_zone(x, y, 14);
      }
    }
    if (i == 0) {
      first_x = e + 1;
      first_y = f + 4;
    }
  }
  float r = rng_next();
  if (r < 0.7f) mapgen_building(first_x, first_y, 4, 4, 12, 5, 24);
  mapgen_vegetation(3, 0.147f, 0.06f);
  mapgen_scatter_on(8, 1, 20, 1);
  mapgen_scatter_on(4, 2, 15, 1);
  for (int32_t y = 2; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (!bmap_cell_empty(x, y) || zone_at(x, y) != 1) continue;
      float rt = rng_next();
      // Kind 0 keeps the cell free and only gives it an object code. This comes last because it
      // uses the cells that building, vegetation and scatter have left empty.
      if (rt < 0.35f) put(x, y, 0, 62);
    }
  }
}

// ---- map kind 18: marsh ----
static void layout_marsh() {
  ground(0, 0, 25, 25, 15);
  for (int32_t i = 0;; i++) {
    // The limit of 7 to 9 is drawn again on each turn, so seven ponds are certain and eight is the
    // likeliest number, with a chance of 4/9.
    int32_t limit = rng_int(3) + 7;
    if (i >= limit) break;
    float r1 = rng_next();
    float r2 = rng_next();
    int32_t e = rng_int(17);
    int32_t x = rng_int(24);
    mapgen_pond((float)(x + 1), (float)(e + 6), 1.3f + 1.8f * r2, 1.1f + 1.4f * r1);
  }
  int32_t start = 11 + rng_int(4);
  // Laid after the ponds with freed set, so it cuts through them and leaves an unbroken way two
  // cells wide from the top row to the bottom one. Its zone 5 also keeps it out of the planting
  // below, which takes only zone 15.
  winding_band(start, 3, 0.45f, 1, 23, 5, 1, nullptr);
  mapgen_reed_edges(0.4f);
  for (int32_t y = 3; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (!bmap_cell_empty(x, y) || zone_at(x, y) != 15) continue;
      float r = rng_next();
      if (r < 0.07f) put(x, y, 1, 58);
      else if (r < 0.12f) put(x, y, 2, 10);
      else if (r < 0.137f) put(x, y, 2, 48);
      else if (r < 0.18f) put(x, y, 1, 21);
      else if (r < 0.45f) battle_grid.object[map_layouts_cell_index(x, y)] = 62;
    }
  }
}

// ---- map kind 19: rail yard ----
static void layout_rail_yard() {
  ground(0, 0, 25, 25, 1);
  ground(4, 0, 21, 25, 17);
  ground(12, 0, 13, 25, 4);
  for (int32_t row = 3; row < BATTLE_GRID; row++) {
    int32_t m = row % 6;
    // The pattern repeats every six rows: four rows with a piece in column 12, one row that may
    // hold a piece in column 13, and one row left open as a way across.
    if (m < 4) {
      put(12, row, 1, 47);
    } else if (m == 4) {
      float r = rng_next();
      if (r < 0.4f) put(13, row, 1, 21);
    }
  }
  for (int32_t t = 0; t < 22; t++) {
    int32_t c = rng_int(18);
    if (c == 9 || c == 10) continue;
    int32_t y = 3 + rng_int(20);
    mapgen_pair(c + 4, y, 1);
  }
  for (int32_t t = 0; t < 4; t++) {
    int32_t c = rng_int(17);
    // A crosswise pair at c = 7, 8 or 9 would cover column 12 or 13, the strip in the middle. The
    // try is given up before the row is drawn, so it uses a single draw.
    if (c >= 7 && c <= 9) continue;
    int32_t y = 4 + rng_int(19);
    mapgen_pair(c + 4, y, 0);
  }
  int32_t ry = 14 + rng_int(4);
  mapgen_row(4, ry, 1, 0, 8, 1, 47, 0.45f);
  mapgen_row(3, 3, 0, 1, 23, 1, 56, 0.35f);
  mapgen_row(22, 3, 0, 1, 23, 1, 56, 0.35f);
  mapgen_vegetation(3, 0.093f, 0.07f);
}

// ---- map kind 20: island fort ----
static void layout_island_fort() {
  ground(0, 0, 25, 25, 1);
  float first_draw = 0.0f;
  for (int32_t i = 0; i < BATTLE_GRID; i++) {
    float ra = rng_next();
    if (i == 0) first_draw = ra;
    // Each bank recedes by one row only for draws from 0.2 up to 0.3, thus in one column out of
    // ten on average. Then a is 1 or b is -1, and the water covers rows 10 to 16 or 9 to 15 in
    // place of 9 to 16.
    int32_t a = (ra >= 0.2f ? 1 : 0) - (ra >= 0.3f ? 1 : 0);
    float rb = rng_next();
    int32_t b = (rb >= 0.3f ? 1 : 0) - (rb >= 0.2f ? 1 : 0);
    for (int32_t y = 9 + a; y <= 16 + b; y++) mapgen_set_water(i, y);
  }
  // The island reaches two rows beyond the water on both banks, so it always joins the land. Its
  // side walls run only from row 8 to 17, which leaves the rows at both ends open.
  for (int32_t y = 7; y <= 18; y++) {
    for (int32_t x = 10; x <= 15; x++) free_with_ground(x, y, 18);
  }
  for (int32_t y = 8; y <= 17; y++) {
    put(10, y, 1, 56);
    put(15, y, 1, 56);
  }
  for (int32_t k = 0; k < 3; k++) {
    int32_t x = 11 + rng_int(4);
    int32_t y = 9 + rng_int(6);
    mapgen_pair(x, y, 1);
  }
  int32_t lx = 11 + rng_int(4);
  int32_t ly = 9 + rng_int(7);
  put(lx, ly, 1, 47);
  // Takes its side from the very first draw of the river loop and uses no new one. Removing
  // first_draw in favour of a fresh draw would shift all that is drawn later.
  int32_t fx0 = first_draw < 0.5f ? 1 : 23;
  for (int32_t y = 8; y <= 17; y++) {
    for (int32_t x = fx0; x <= fx0 + 1; x++) {
      if (bmap_is_water(x, y)) free_with_ground(x, y, 19);
    }
  }
  mapgen_wet_banks(16);
  mapgen_reed_edges(0.25f);
  mapgen_vegetation(3, 0.073f, 0.05f);
  mapgen_scatter_on(2, 1, 50, 16);
  mapgen_scatter_on(5, 1, 29, 1);
}

void mapgen_layout(int32_t bio) {
  switch (bio) {
    case 0: layout_walled_yards(); break;
    case 1: layout_farmland(); break;
    case 2: layout_crossroads(); break;
    case 3: layout_city_blocks(); break;
    case 4: layout_stacks(); break;
    case 5: layout_compound(); break;
    case 6: layout_industrial(); break;
    case 8: layout_container_rows(); break;
    case 9: layout_river_port(); break;
    case 10: layout_park(); break;
    case 11: layout_warehouses(); break;
    case 12: layout_village(); break;
    case 13: layout_allotments(); break;
    case 14: layout_large_hall(); break;
    case 15: layout_river_bridges(); break;
    case 16: layout_lake(); break;
    case 17: layout_meadow_clearings(); break;
    case 18: layout_marsh(); break;
    case 19: layout_rail_yard(); break;
    case 20: layout_island_fort(); break;
    default: layout_crater_field(); break;
  }
  // The deployment and exit cells are never water.
  static const int32_t k_end_rows[6] = {0, 1, 2, 23, 24, 25};
  for (int32_t y : k_end_rows) {
    for (int32_t x = 9; x <= 16; x++) {
      // Runs after whichever layout was chosen, so a new layout with water near the top or bottom
      // edge needs no handling of its own. It touches water cells only.
      if (bmap_is_water(x, y)) free_with_ground(x, y, 19);
    }
  }
}

// ---- site buildings -----------------------------------------------------------------------

// While set, the fixed interiors are drawn mirrored: column x becomes 25 - x.
static int32_t s_mirror = 0;

static int32_t site_x(int32_t x) { return s_mirror ? 25 - x : x; }
static void site_put(int32_t x, int32_t y, int32_t kind, int32_t code) { put(site_x(x), y, kind, code); }
static int32_t site_empty(int32_t x, int32_t y) { return bmap_cell_empty(site_x(x), y); }

static void site_ground(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zone) {
  // The two ends change places in the mirror, so the rectangle is still passed with its smaller
  // column first: columns 2 to 11 become 14 to 23.
  if (s_mirror) ground(25 - x1, y0, 25 - x0, y1, zone);
  else ground(x0, y0, x1, y1, zone);
}

static void site_building(int32_t x, int32_t y, int32_t w, int32_t h, int32_t wall, int32_t floor, int32_t clutter) {
  mapgen_building_drawn(x, y, w, h, wall, floor, clutter, s_mirror);
}

static void site_pair(int32_t x, int32_t y, int32_t along_y) {
  // A crosswise pair covers x and x + 1, whose mirror images are 25 - x and 24 - x. The smaller
  // one is the new start: a pair on 13 and 14 starts at 11.
  if (s_mirror) x = along_y ? 25 - x : 24 - x;
  mapgen_pair(x, y, along_y);
}

static void site_lamp(int32_t x, int32_t y, float r, float g, float b, float range) {
  MapLight* l = bmap_light_add(site_x(x), y, r, g, b);
  // bmap_light_add may return null, and then the lamp is simply left out.
  if (l) l->range = range;
}

// The multi-cell props: anchor code on the top-left cell, body code on the others.
static const struct {
  uint8_t anchor, body, w, h;
} k_stamp_rows[5] = {{'B', 'C', 2, 1}, {'D', 'E', 2, 2}, {'H', 'I', 3, 1}, {'V', 'W', 2, 2}, {'X', 'Y', 2, 1}};

static void site_stamp(int32_t x, int32_t y, int32_t row, int32_t k1, int32_t k2) {
  int32_t w = k_stamp_rows[row].w, h = k_stamp_rows[row].h;
  // A mirrored prop keeps its anchor on the top-left: the block as a whole moves.
  int32_t sx = s_mirror ? 26 - w - x : x;
  for (int32_t l = 0; l < h; l++) {
    for (int32_t m = 0; m < w; m++) {
      if (l == 0 && m == 0) put(sx, y, k1, k_stamp_rows[row].anchor);
      else put(sx + m, y + l, k2, k_stamp_rows[row].body);
    }
  }
}

static int32_t free_or_tree(int32_t x, int32_t y) {
  // Cells off the grid count as free, which lets trees stand in the outermost columns.
  if (!bmap_in_bounds(x, y)) return 1;
  int32_t i = map_layouts_cell_index(x, y);
  return battle_grid.kind[i] == 0 || (battle_grid.kind[i] == 2 && battle_grid.object[i] == BMAP_OBJ_TREE);
}

static void mapgen_edge_trees(int32_t n) {
  int32_t planted = 0;
  for (int32_t t = 0; t < 200 && planted < n; t++) {
    int32_t x = rng_int(26);
    int32_t y = 5 + rng_int(20);
    // x is a column of the unmirrored plan and goes through site_x for the test, while the
    // neighbours below are read straight from the grid around mx. Trees go only to the two outer
    // columns on either side or to row 24. The cap of 200 tries means that fewer than n may be
    // planted on a crowded map.
    if (!site_empty(x, y) || !(x < 2 || x > 23 || y == 24)) continue;
    int32_t mx = site_x(x);
    bool open = true;
    // All eight neighbours have to be free or trees, so a new tree does not close a narrow gap
    // beside a wall or another object.
    for (int32_t d = 0; d < 8 && open; d++) open = free_or_tree(mx + bmap_dirs[d][0], y + bmap_dirs[d][1]);
    if (!open) continue;
    put(mx, y, 2, BMAP_OBJ_TREE);
    planted++;
  }
}

// Clears the interior's rectangle: walkable, paved and built ground back to grass or earth,
// and the buildings that stood there forgotten.
static void site_clear() {
  for (int32_t y = 4; y <= 24; y++) {
    for (int32_t x = 1; x <= 24; x++) {
      mapgen_free_cell(x, y);
      uint8_t* z = &battle_grid.zone[map_layouts_cell_index(x, y)];
      // The order of the tests matters for zone 19: it becomes 2 here, whereas the range above 17
      // in the next test would make it 1. Zones not named in either test keep their value.
      if (*z == 11 || *z == 15 || *z == 19) *z = 2;
      else if ((*z >= 5 && *z <= 9) || *z == 12 || *z == 13 || *z > 17) *z = 1;
    }
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < bmap_building_count; i++) {
    // The list is packed in place. kept never runs ahead of i, so no entry is overwritten before
    // it has been read, and the order of the survivors is kept.
    const MapBuilding& b = bmap_buildings[i];
    bool overlaps = b.x <= 24 && b.x + b.w - 1 >= 1 && b.y <= 24 && b.y + b.h - 1 >= 4;
    if (!overlaps) bmap_buildings[kept++] = b;
  }
  bmap_building_count = kept;
}

// ---- site kind 7: farm ----
static void site_farm() {
  site_ground(2, 13, 11, 23, 29);
  site_ground(15, 5, 21, 10, 2);
  // Three beds of three rows each, in kind 0, so they can be walked on. Rows 16 and 20 between
  // them get no object and stay as lanes.
  for (int32_t x = 2; x <= 11; x++) {
    for (int32_t y = 13; y <= 15; y++) site_put(x, y, 0, 'Q');
    for (int32_t y = 17; y <= 19; y++) site_put(x, y, 0, 'S');
    for (int32_t y = 21; y <= 23; y++) site_put(x, y, 0, 'R');
  }
  for (int32_t k = 0; k < 5; k++) {
    int32_t x = 2 + rng_int(10);
    int32_t y = 13 + rng_int(10);
    site_put(x, y, 1, 24);
  }
  for (int32_t row = 5; row <= 8; row += 3) {
    int32_t a = rng_int(2);
    int32_t len = 5 + rng_int(3);
    for (int32_t x = 2 + a; x < 2 + a + len; x++) {
      site_put(x, row, 2, 'U');
      site_put(x, row + 1, 2, 'U');
    }
  }
  site_building(15, 13, 7, 6, 12, 5, 24);
  int32_t sy = 15 + rng_int(2);
  site_stamp(22, sy, 3, 2, 2);
  int32_t ty = 22 - rng_int(2);
  site_put(13, ty, 2, ']');
  for (int32_t x = 15; x <= 21; x++) {
    // Column 18 is left out of the top fence as the way into the pen. Below, a = 2 stands for the
    // same column and is skipped, so the way in from the gap is not blocked.
    if (x != 18) site_put(x, 5, 1, 23);
    site_put(x, 10, 1, 23);
  }
  for (int32_t y = 6; y <= 9; y++) {
    site_put(15, y, 1, 23);
    site_put(21, y, 1, 23);
  }
  for (int32_t t = 0; t < 4; t++) {
    int32_t a = rng_int(5);
    int32_t b = rng_int(4);
    if (a == 2 && b <= 7) continue;
    if (site_empty(16 + a, 6 + b)) site_put(16 + a, 6 + b, 1, '[');
  }
  site_put(20, 9, 1, '\\');
  if (site_empty(16, 9)) site_put(16, 9, 1, '\\');
  int32_t xx = 10 + rng_int(2);
  site_stamp(xx, 11, 4, 2, 1);
  int32_t zy = 9 + rng_int(2);
  site_put(13, zy, 1, 'Z');
  site_put(13, 4, 1, 49);
  for (int32_t y = 5; y <= 23; y += 2) {
    if (site_empty(1, y)) site_put(1, y, 2, BMAP_OBJ_TREE);
  }
  for (int32_t x = 15; x < BATTLE_GRID;) {
    if (site_empty(x, 24)) site_put(x, 24, 2, BMAP_OBJ_TREE);
    x += 2 + rng_int(2);
  }
  for (int32_t i = 0; i < 4; i++) {
    int32_t b = rng_int(11);
    int32_t c = rng_int(13);
    // The piece needs its own cell, both side neighbours and the cell below free. Unlike the edge
    // trees, it does not look at the cell above or at the diagonals.
    if (site_empty(b + 13, c + 11) && site_empty(b + 14, c + 11) && site_empty(b + 13, c + 12) &&
        site_empty(b + 12, c + 11)) {
      site_put(b + 13, c + 11, 1, (i & 1) ? 29 : 24);
    }
  }
}

// ---- site kind 6: depot ----
static void site_depot() {
  site_ground(2, 4, 15, 12, 27);
  site_ground(1, 13, 24, 24, 28);
  int32_t c = rng_int(2);
  static const uint8_t rack[6] = {64, 65, 64, 64, 65, 64};
  for (int32_t off = 0; off <= 3; off += 3) {
    for (int32_t k = 0; k < 6; k++) site_put(c + 3 + k, 6 + off, 2, rack[k]);
    site_lamp(c + 4 + off, 6 + off, 1.0f, 0.92f, 0.8f, 7.0f);
  }
  int32_t by = 4 + rng_int(2);
  site_building(16, by, 5, 5, 13, 6, 28);
  int32_t hx = 3 + rng_int(3);
  site_stamp(hx, 11, 2, 1, 2);
  // Places one pair, either crosswise at the bottom of the hall or lengthwise near its top. Only
  // one of the two spots is used on each map.
  if (rng_int(2) == 1) site_pair(12, 11, 0);
  else site_pair(13, 5, 1);
  for (int32_t t = 0; t < 4; t++) {
    int32_t d = rng_int(6);
    int32_t e = rng_int(8);
    int32_t x = 9 + d, y = 4 + e;
    if (site_empty(x, y) && site_empty(x - 1, y) && site_empty(x + 1, y)) site_put(x, y, 1, '?');
  }
  int32_t n = 13 + rng_int(2);
  for (int32_t x = 2; x <= n; x++) {
    // Every fourth cell is an opening: columns 5, 9 and 13. The line on row 13 further down leaves
    // out x % 4 == 1, the same columns, so the openings of the two lines meet and form passages.
    if ((x - 2 + 1) % 4 != 0) site_put(x, 14, 1, 47);
  }
  for (int32_t y = 14; y <= 23; y++) {
    // The left side opens at rows 18 and 23, the right side at rows 17 and 21, so the two sides do
    // not open opposite each other.
    if ((y - 14 + 1) % 5 != 0) site_put(2, y, 1, 47);
    if ((y - 14 + 1) % 4 != 0) site_put(n, y, 1, 47);
  }
  site_stamp(4, 16, 1, 2, 2);
  int32_t sx = 8 + rng_int(2);
  site_stamp(sx, 16, 1, 2, 2);
  sx = 4 + rng_int(2);
  site_stamp(sx, 20, 1, 2, 2);
  // The fourth block fits only in the wider yard. The test of n comes first, so with n = 13 the
  // second draw is not taken at all.
  if (n == 14 && rng_int(2) == 1) site_stamp(10, 20, 1, 2, 2);
  for (int32_t x = 3; x <= n - 1; x++) {
    if (!site_empty(x, 18)) continue;
    if (rng_int(4) != 0) site_put(x, 18, 1, 'F');
  }
  int32_t gy = 21 - rng_int(2);
  site_put(7, gy, 1, 'G');
  for (int32_t x = 3; x <= 15; x++) {
    if (x % 4 != 1 && site_empty(x, 13)) site_put(x, 13, 1, 'F');
  }
  site_put(16, 13, 1, 'G');
  int32_t d = rng_int(2);
  for (int32_t y = 15; y <= 21; y += 3) site_stamp(19 + d, y, 0, 2, 2);
  for (int32_t y = 15; y <= 21; y += 3) {
    if (site_empty(21 + d, y)) site_put(21 + d, y, 1, y == 18 ? 'G' : 'F');
  }
  for (int32_t j = 0; j < 6; j++) {
    int32_t e = rng_int(8);
    int32_t f = rng_int(9);
    // Asks for the cells above and below to be free as well, which keeps at least one free row
    // between these pieces and whatever already stands in the same column.
    if (site_empty(16 + e, 13 + f) && site_empty(16 + e, 14 + f) && site_empty(16 + e, 15 + f)) {
      site_put(16 + e, 14 + f, 1, j < 4 ? '?' : 29);
    }
  }
  for (int32_t x = 15; x <= 24; x++) {
    if ((x - 15 + 1) % 5 != 0) site_put(x, 24, 1, 'J');
  }
  int32_t trees = rng_int(3) + 3;
  mapgen_edge_trees(trees);
}

// ---- site kind 1: plant ----
static void site_plant() {
  for (int32_t i = 0; i <= 2; i++) {
    int32_t kx = 7 * i + rng_int(2) + 4;
    site_put(kx, (i & 1) ? 20 : 22, 2, 'K');
  }
  site_ground(2, 7, 13, 16, 28);
  for (int32_t x = 2; x <= 13; x++) {
    // The fence has openings at columns 7 and 8 on the top, column 10 on the bottom and row 12 on
    // the right; the left side is closed. Moving pieces into these cells would shut the yard off.
    if (x != 7 && x != 8) site_put(x, 7, 1, 'J');
    if (x != 10) site_put(x, 16, 1, 'J');
  }
  for (int32_t y = 8; y <= 15; y++) {
    if (y != 12) site_put(13, y, 1, 'J');
    site_put(2, y, 1, 'J');
  }
  site_put(4, 9, 2, 'L');
  site_put(4, 13, 2, 'L');
  if (rng_int(2) == 1) site_put(4, 11, 1, 'P');
  site_put(7, 10, 2, 'N');
  site_lamp(7, 10, 0.75f, 0.85f, 1.0f, 8.0f);
  site_put(11, 10, 2, 'N');
  site_lamp(11, 10, 0.75f, 0.85f, 1.0f, 8.0f);
  site_put(7, 12, 1, 'M');
  site_put(9, 12, 1, 'M');
  site_put(11, 12, 1, 'M');
  site_put(8, 14, 1, 'M');
  site_put(10, 14, 1, 'M');
  int32_t by = 5 + rng_int(2);
  site_building(16, by, 5, 5, 11, 6, 28);
  site_put(23, 4, 2, 'O');
  site_put(23, 11, 2, 'O');
  site_put(23, 18, 2, 'O');
  site_put(16, 13, 1, 'P');
  int32_t py = 14 + rng_int(2);
  site_put(18, py, 1, 'P');
  site_put(15, 17, 2, 'L');
  for (int32_t i = 0; i <= 4; i++) {
    int32_t a = rng_int(9);
    int32_t b = rng_int(11);
    // The right and the lower neighbour are tested along with the cell, and the test goes through
    // site_empty, so it gives the same result in the mirrored plan.
    if (site_empty(14 + a, 12 + b) && site_empty(15 + a, 12 + b) && site_empty(14 + a, 13 + b)) {
      site_put(14 + a, 12 + b, 1, (i & 1) ? 29 : 47);
    }
  }
  for (int32_t i = 0; i <= 2; i++) {
    int32_t a = rng_int(11);
    int32_t b = 18 + rng_int(3);
    if (site_empty(2 + a, b) && site_empty(3 + a, b)) site_put(2 + a, b, 1, i > 0 ? 47 : 'P');
  }
  int32_t trees = rng_int(3) + 4;
  mapgen_edge_trees(trees);
}

void mapgen_site_interior(int32_t site_kind, int32_t mirror) {
  // Any nonzero value counts as mirrored. The flag is put back to 0 at the end because the site
  // helpers read it as shared state. site_clear works without it: its columns 1 to 24 mirror onto
  // themselves.
  s_mirror = mirror ? 1 : 0;
  site_clear();
  if (site_kind == 7) site_farm();
  else if (site_kind == 6) site_depot();
  else site_plant();
  s_mirror = 0;
}

// Wall code, floor ground and clutter code of the site hall by site kind.
static const uint8_t k_site_wall[8] = {11, 13, 13, 13, 12, 13, 11, 12};
static const uint8_t k_site_floor[8] = {7, 7, 10, 6, 5, 10, 7, 5};
static const uint8_t k_site_clutter[8] = {32, 33, 29, 28, 24, 28, 31, 24};

void mapgen_site_building(int32_t k) {
  // Site kinds come from the world's building kinds 0..7; any other value has no site.
  if (k < 0 || k > 7) return;
  if (k == 1 || k == 6 || k == 7) {
    int32_t mirror = rng_int(2);
    mapgen_site_interior(k, mirror);
    return;
  }
  int32_t a = rng_int(2);
  int32_t b = rng_int(2);
  int32_t c = rng_int(2);
  for (int32_t y = b + 8; y <= b + 19; y++) {
    // Clears a yard that reaches two cells beyond the hall on all four sides. For a = b = c = 0
    // the yard covers columns 6 to 18 and rows 8 to 19, and the hall columns 8 to 16 and rows 10
    // to 17.
    for (int32_t x = a + 6; x <= a + c + 18; x++) free_with_ground(x, y, 4);
  }
  mapgen_building(a + 8, b + 10, c + 9, 8, k_site_wall[k], k_site_floor[k], k_site_clutter[k]);
  int32_t m = a + (c + 9) / 2;
  // Opens the hall on three sides: two cells near the middle of the top wall and one cell each in
  // the left and right walls, on rows b + 14 and b + 13. With a = 0 and c = 0, m is 4 and the top
  // doorway covers columns 12 and 13.
  mapgen_free_cell(m + 8, b + 10);
  mapgen_free_cell(m + 9, b + 10);
  mapgen_free_cell(a + 8, b + 14);
  mapgen_free_cell(a + c + 16, b + 13);
  switch (k) {
    case 0:
      put(m + 6, b + 14, 2, 17);
      put(m + 7, b + 14, 2, 17);
      put(m + 10, b + 15, 2, 17);
      break;
    case 2:
      put(m + 6, b + 14, 2, 14);
      put(m + 10, b + 14, 2, 14);
      put(m + 8, b + 15, 2, 4);
      break;
    case 3:
      put(m + 8, b + 14, 2, 2);
      put(m + 6, b + 15, 2, 2);
      put(m + 10, b + 13, 2, 2);
      break;
    case 4:
      for (int32_t x = m + 5; x <= m + 11; x += 2) put(x, b + 14, 1, 23);
      break;
    default: break;
  }
  for (int32_t t = 0; t < 9; t++) {
    int32_t side = rng_int(4);
    int32_t x, y;
    // The clutter lies on the outermost line of the yard, two cells from the walls. The line next
    // to the hall stays clear, so no doorway is blocked. A try that hits an occupied cell is
    // dropped without a replacement, and nine is therefore the upper limit.
    if (side > 1) {
      y = side == 2 ? b + 8 : b + 19;
      x = a + 8 + rng_int(c + 9);
    } else {
      x = side == 0 ? a + 6 : a + c + 18;
      y = b + 10 + rng_int(8);
    }
    if (!bmap_cell_empty(x, y)) continue;
    int32_t code;
    if (k == 0 || k == 6) code = 31;
    else if (k == 2) code = 29;
    else if (k == 4) code = 24;
    else code = 1 + rng_int(2);
    put(x, y, 1, code);
  }
}
