// The battle map's structures derived from the grid: which cells are walls of which kind,
// which are joined, where doorways and rooms are, on which side the outside lies and how high
// each building's roof stands; then the walls walked as straight runs and emitted through the
// structure models. The emitted boxes are cached and replayed while the grid stays the same.
#include <cstring>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "core/rng.h"
#include "scene/map.h"

// Turns the live grid into per-cell layers, then into wall models. scene_structures_draw refreshes
// the analysis and either replays cached instances or walks the live walls as runs, pillars and
// platforms. The passes share scene_struct and must run in order: links and openings need the
// stored kinds, regions need the openings, and sides and roofs need the door spans that the
// regions have pruned. Stored layers remember walls as analysed, while live reads show what still
// stands; comparing the two tells a broken end from a built one.
StructLayers scene_struct;
// The count of -1 means nothing is cached. Zero would be a valid cache of a map that emits no
// instances.
StructCache scene_struct_cache = {{}, -1, {}, {}};
// Needed beside the key: the stored key starts at 0, which is also the key outside a battle, so an
// equal key alone doesn't prove that an analysis was made.
int32_t scene_struct_valid = 0;
uint32_t scene_struct_key_stored = 0;
int32_t scene_struct_rebuilds = 0;
// The map the analysis was made for: the generator counts the maps it sets up, and a new map
// makes the analysis stale without the battle reaching into the scene.
static uint32_t s_map_serial = 0;

static int32_t map_struct_cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }

// The next cell along the axis, and the plus-side neighbour across it.
static void step_along(int32_t axis, int32_t x, int32_t y, int32_t d, int32_t* nx, int32_t* ny) {
  *nx = axis == 0 ? x + d : x;
  *ny = axis == 0 ? y : y + d;
}
// Stepping across axis 0 moves in y, across axis 1 in x. A positive s is the plus side that the
// side layer refers to.
static void step_across(int32_t axis, int32_t x, int32_t y, int32_t s, int32_t* nx, int32_t* ny) {
  *nx = axis == 0 ? x : x + s;
  *ny = axis == 0 ? y + s : y;
}

uint32_t scene_struct_key() {
  if (game_state != PLAY && game_state != WIN && game_state != LOSE) return 0u;
  if (!bmap_relief_on) return 1u;
  // Setting the low bit makes an even seed and the next odd one share a key: 6 and 7 both give 9.
  // The key therefore doesn't identify a map by itself, and the map serial is compared along with
  // it.
  return (bmap_relief_seed | 1u) + 2u;
}

// Reads the live grid, so the result drops to 0 as soon as a wall is gone, unlike stored_kind.
// Cells on a raised level count as no wall. Objects 35 to 37 fold onto kinds 11 to 13, so 36 and
// 12 both give 12 and can share a run.
int32_t scene_struct_kind(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = map_struct_cell_index(x, y);
  int32_t a = battle_grid.kind[i], b = battle_grid.object[i];
  if (a == 0 || bmap_level(x, y) != 0) return 0;
  if (b >= 11 && b <= 13) return b;
  if (b >= 35 && b <= 37) return b - 24;
  if ((a == 2 && b <= 1) || (a == 1 && b == 0)) return 1;
  return 0;
}

float scene_wall_half_thickness(int32_t side) { return side == 2 ? 0.5f : 0.21f; }
// An offset of 0.29 plus the half thickness of 0.21 makes 0.5, so a wall with side 1 or -1 has its
// outer face exactly on the cell edge. Side 2 fills the whole cell and side 0 stays thin in the
// middle, so neither is shifted.
float scene_wall_offset(int32_t side) { return side == 2 ? 0.0f : (float)side * 0.29f; }

uint32_t scene_struct_hash(int32_t a, int32_t b, int32_t c) {
  // The sum is made in unsigned arithmetic so that negative inputs and large products wrap in a
  // defined way. The mask on the result clears the top bit, which keeps it non-negative when used
  // as int32_t.
  uint32_t v = (uint32_t)a * 7349u + (uint32_t)b * 9151u + (uint32_t)c * 6133u + 17u;
  return hash_u32(v) & 0x7fffffffu;
}

// ---- the stored layers, read with the bounds checked ---------------------------------------

static int32_t stored_kind(int32_t x, int32_t y) {
  return bmap_in_bounds(x, y) ? scene_struct.kind[map_struct_cell_index(x, y)] : 0;
}
static int32_t stored_wall(int32_t x, int32_t y) { return stored_kind(x, y) != 0; }
static int32_t live_wall(int32_t x, int32_t y) { return scene_struct_kind(x, y) != 0; }
static int32_t span_at(int32_t axis, int32_t x, int32_t y) {
  return bmap_in_bounds(x, y) ? scene_struct.span[axis][map_struct_cell_index(x, y)] : 0;
}
static int32_t link_at(int32_t axis, int32_t x, int32_t y) {
  return bmap_in_bounds(x, y) ? scene_struct.link[axis][map_struct_cell_index(x, y)] : 0;
}
static int32_t region_at(int32_t x, int32_t y) {
  // Beyond the map counts as outside (1), whereas the other layers read 0 there. Inside the map 1
  // is outside, 2 is a room, and 0 is left on walls and openings.
  return bmap_in_bounds(x, y) ? scene_struct.region[map_struct_cell_index(x, y)] : 1;
}

// Counts adjacent stored walls in both directions, the cell itself included, whatever their kind
// and whether or not they are linked. analyse_links relies on this, since the links are still
// being written when it asks.
int32_t scene_struct_run_len(int32_t x, int32_t y, int32_t axis) {
  if (!stored_wall(x, y)) return 0;
  int32_t n = 1;
  for (int32_t d = -1; d <= 1; d += 2) {
    int32_t cx = x, cy = y;
    for (;;) {
      step_along(axis, cx, cy, d, &cx, &cy);
      if (!stored_wall(cx, cy)) break;
      n++;
    }
  }
  return n;
}

// The two cells are flanked on one side across the axis by walls on both.
static int32_t flanked(int32_t axis, int32_t x, int32_t y, int32_t ex, int32_t ey) {
  for (int32_t s = -1; s <= 1; s += 2) {
    int32_t ax, ay, bx, by;
    step_across(axis, x, y, s, &ax, &ay);
    step_across(axis, ex, ey, s, &bx, &by);
    if (stored_wall(ax, ay) && stored_wall(bx, by)) return 1;
  }
  return 0;
}

// A fill of one region value over cells that are no wall and no opening, from a queue that the
// caller seeded; the number of cells it marked (the seeds included).
static int32_t region_fill(int32_t* queue, int32_t head, int32_t tail, uint8_t value) {
  static const int8_t order[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  int32_t start = head;
  while (head < tail) {
    int32_t c = queue[head++];
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    for (int32_t d = 0; d < 4; d++) {
      int32_t nx = x + order[d][0], ny = y + order[d][1];
      if (!bmap_in_bounds(nx, ny)) continue;
      int32_t n = map_struct_cell_index(nx, ny);
      // A cell is marked before it is queued and marked cells are skipped, so none enters the
      // queue twice. The caller must mark its seeds too, or they would be queued again by their
      // neighbours.
      if (scene_struct.kind[n] || scene_struct.opening[n] || scene_struct.region[n]) continue;
      scene_struct.region[n] = value;
      queue[tail++] = n;
    }
  }
  return tail - start;
}

// A link is stored on the minus-side cell of a pair, so the join towards the minus side is read
// from the neighbour. Walls two or more cells deep could be joined both ways; the shorter
// direction is refused and its cells are marked thick. A block 2 wide in x and 5 long in y has r =
// 2 and m = 5 along x, so it is refused there and becomes two runs along y.
static void analyse_links() {
  for (int32_t axis = 0; axis < 2; axis++) {
    for (int32_t y = 0; y < BATTLE_GRID; y++) {
      for (int32_t x = 0; x < BATTLE_GRID; x++) {
        int32_t nx, ny;
        step_along(axis, x, y, 1, &nx, &ny);
        if (!stored_wall(x, y) || !stored_wall(nx, ny)) continue;
        int32_t c = map_struct_cell_index(x, y), n = map_struct_cell_index(nx, ny);
        if (flanked(axis, x, y, nx, ny)) {
          int32_t r = scene_struct_run_len(x, y, axis);
          int32_t m = math_imin(scene_struct_run_len(x, y, 1 - axis), scene_struct_run_len(nx, ny, 1 - axis));
          // Ties favour the joins along x.
          int32_t refused = axis == 0 ? r < m : r <= m;
          if (refused) {
            scene_struct.thick[axis][c] = scene_struct.thick[axis][n] = 1;
            continue;
          }
        }
        scene_struct.link[axis][c] = 1;
      }
    }
  }
}

// Looks from each wall towards plus for a gap of one or two free, level cells with a wall behind
// it. Each gap cell becomes an opening, which later stops the region fill from leaking indoors. It
// becomes a door span only if both end walls are of the same kind.
static void analyse_openings() {
  for (int32_t axis = 0; axis < 2; axis++) {
    for (int32_t y = 0; y < BATTLE_GRID; y++) {
      for (int32_t x = 0; x < BATTLE_GRID; x++) {
        int32_t k = stored_kind(x, y);
        if (k == 0) continue;
        for (int32_t g = 1; g <= 2; g++) {
          int32_t ok = 1, cx = x, cy = y;
          int32_t gap[2];
          for (int32_t i = 0; i < g && ok; i++) {
            step_along(axis, cx, cy, 1, &cx, &cy);
            ok = bmap_in_bounds(cx, cy) && !stored_wall(cx, cy) && battle_grid.kind[map_struct_cell_index(cx, cy)] == 0 &&
                 bmap_level(cx, cy) == 0;
            if (ok) gap[i] = map_struct_cell_index(cx, cy);
          }
          if (!ok) continue;
          int32_t ex, ey;
          step_along(axis, cx, cy, 1, &ex, &ey);
          if (!stored_wall(ex, ey) || flanked(axis, x, y, ex, ey)) continue;
          for (int32_t i = 0; i < g; i++) {
            scene_struct.opening[gap[i]] = 1;
            // The code holds the gap width and the position in it: a one-cell gap stores 2, a
            // two-cell gap 4 and then 5. All are nonzero, so a plain truth test finds a span.
            if (stored_kind(ex, ey) == k) scene_struct.span[axis][gap[i]] = (uint8_t)(2 * g + i);
          }
        }
      }
    }
  }
}

static void analyse_regions() {
  int32_t queue[BATTLE_CELLS];
  int32_t tail = 0;
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (x != 0 && y != 0 && x != 25 && y != 25) continue;
      // All free border cells are seeded before the fill, so open ground that walls divide into
      // separate parts still counts as outside wherever it touches the map edge.
      int32_t c = map_struct_cell_index(x, y);
      if (scene_struct.kind[c] || scene_struct.opening[c] || scene_struct.region[c]) continue;
      scene_struct.region[c] = 1;
      queue[tail++] = c;
    }
  }
  region_fill(queue, 0, tail, 1);
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    if (scene_struct.kind[c] || scene_struct.opening[c] || scene_struct.region[c]) continue;
    scene_struct.region[c] = 2;
    queue[0] = c;
    int32_t n = region_fill(queue, 0, 1, 2);
    // The queue still lists the cells just marked, so a pocket of up to three cells can be turned
    // back into outside without a second search. Four cells are the smallest room.
    if (n < 4) {
      for (int32_t i = 0; i < n; i++) scene_struct.region[queue[i]] = 1;
    }
  }
  // Door spans that lead into no room are no doors.
  for (int32_t axis = 0; axis < 2; axis++) {
    for (int32_t c = 0; c < BATTLE_CELLS; c++) {
      if (!scene_struct.span[axis][c]) continue;
      int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID, px, py, mx, my;
      step_across(axis, x, y, 1, &px, &py);
      step_across(axis, x, y, -1, &mx, &my);
      int32_t plus_room = bmap_in_bounds(px, py) && region_at(px, py) == 2;
      int32_t minus_room = bmap_in_bounds(mx, my) && region_at(mx, my) == 2;
      // Only the span is cleared. The opening mark stays, and with it the cell's region of 0, so
      // such a gap counts neither as outside nor as a room when the sides are scored.
      if (!plus_room && !minus_room) scene_struct.span[axis][c] = 0;
    }
  }
}

static int32_t is_outside(int32_t x, int32_t y) { return !bmap_in_bounds(x, y) || region_at(x, y) == 1; }
static int32_t is_room(int32_t x, int32_t y) { return bmap_in_bounds(x, y) && region_at(x, y) == 2; }

// Splits each grid line into stretches joined by links or door spans and gives a whole stretch one
// side, so that a wall doesn't jump sideways along its length. Each wall cell votes +1 if the plus
// side is outside and the minus side a room, -1 for the reverse. Ties and walls without a room get
// 0.
static void analyse_sides() {
  for (int32_t axis = 0; axis < 2; axis++) {
    for (int32_t line = 0; line < BATTLE_GRID; line++) {
      int32_t p = 0;
      while (p < BATTLE_GRID) {
        int32_t q = p;
        for (;;) {
          if (q + 1 >= BATTLE_GRID) break;
          int32_t x = axis == 0 ? q : line, y = axis == 0 ? line : q;
          int32_t nx = axis == 0 ? q + 1 : line, ny = axis == 0 ? line : q + 1;
          int32_t cur_linked = stored_wall(x, y) && link_at(axis, x, y);
          // A span has to be tested on the current and on the next cell: the first carries the
          // stretch off the door onto the far wall, the second carries it from the wall onto the
          // door.
          if (!(cur_linked || span_at(axis, x, y) || span_at(axis, nx, ny))) break;
          q++;
        }
        int32_t thick = 0, score = 0;
        for (int32_t i = p; i <= q; i++) {
          int32_t x = axis == 0 ? i : line, y = axis == 0 ? line : i;
          if (!stored_wall(x, y)) continue;
          if (scene_struct.thick[1 - axis][map_struct_cell_index(x, y)]) thick++;
          int32_t px, py, mx, my;
          step_across(axis, x, y, 1, &px, &py);
          step_across(axis, x, y, -1, &mx, &my);
          if (is_outside(px, py) && is_room(mx, my)) score++;
          else if (is_outside(mx, my) && is_room(px, py)) score--;
        }
        int32_t len = q - p + 1;
        int8_t side = (int8_t)(score > 0 ? 1 : score < 0 ? -1 : 0);
        // The thick marks come from joins refused along the other axis. When they cover more than
        // half of the stretch, it fills its cells and this overrides the vote: with a length of 5,
        // three marks give 5 < 6 and side 2, two marks don't.
        if (len < 2 * thick) side = 2;
        for (int32_t i = p; i <= q; i++) {
          int32_t x = axis == 0 ? i : line, y = axis == 0 ? line : i;
          scene_struct.side[axis][map_struct_cell_index(x, y)] = side;
        }
        p = q + 1;
      }
    }
  }
}

static float cell_ground(int32_t x, int32_t y) {
  return bmap_ground_height((float)x + 0.5f, (float)y + 0.5f);
}

// Gathers the walls that touch, or face each other over door spans, into one building, then sets
// the roof height of each of its cells. Touching is enough here even where the link was refused,
// so both layers of a thick wall share a building.
static void analyse_roofs() {
  static const int8_t dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  uint8_t seen[BATTLE_CELLS] = {};
  int32_t group[BATTLE_CELLS];
  for (int32_t s = 0; s < BATTLE_CELLS; s++) {
    if (seen[s] || !scene_struct.kind[s]) continue;
    int32_t n = 0;
    group[n++] = s;
    seen[s] = 1;
    for (int32_t k = 0; k < n; k++) {
      int32_t x = group[k] % BATTLE_GRID, y = group[k] / BATTLE_GRID;
      for (int32_t d = 0; d < 4; d++) {
        int32_t axis = dirs[d][0] != 0 ? 0 : 1;
        // Straight on to a wall, or over one or two door-span cells to a wall beyond.
        int32_t cx = x, cy = y;
        for (int32_t step = 0; step < 3; step++) {
          cx += dirs[d][0];
          cy += dirs[d][1];
          if (!bmap_in_bounds(cx, cy)) break;
          int32_t c = map_struct_cell_index(cx, cy);
          if (scene_struct.kind[c]) {
            if (!seen[c]) {
              seen[c] = 1;
              group[n++] = c;
            }
            break;
          }
          if (!scene_struct.span[axis][c]) break;
        }
      }
    }
    float gmin = 0.0f, gmax = 0.0f;
    int32_t bins[32] = {};
    for (int32_t k = 0; k < n; k++) {
      int32_t x = group[k] % BATTLE_GRID, y = group[k] / BATTLE_GRID;
      float g = cell_ground(x, y);
      if (k == 0 || g < gmin) gmin = g;
      if (k == 0 || g > gmax) gmax = g;
      if (scene_cell_is_door(x, y) && x >= 1 && x <= 24 && y <= 24) {
        bins[math_imin(31, bmap_wall_height[group[k]])]++;
      }
    }
    int32_t h = 0;
    for (int32_t b = 1; b < 32; b++) {
      // The strict comparison lets the lowest height win a tie, and height 0 never takes part.
      // When no door cell gives a height, h stays 0 and each cell falls back to its own height, or
      // to 10.
      if (bins[b] > (h ? bins[h] : 0)) h = b;
    }
    for (int32_t k = 0; k < n; k++) {
      int32_t c = group[k];
      int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
      int32_t cls = h;
      if (x == 0 || x == 25 || y == 25 || h == 0) cls = bmap_wall_height[c] ? bmap_wall_height[c] : 10;
      float base = gmax;
      // With less than 0.6 of ground difference the whole building stands level with its highest
      // ground. On steeper ground the base climbs in whole units from gmin, with 0.05 of tolerance
      // and gmax as the cap: a cell 1.04 above gmin gets gmin + 1, one 1.2 above gets gmin + 2 if
      // gmax allows it.
      if (gmax - gmin >= 0.6f) {
        float g = cell_ground(x, y);
        base = math_fmin(gmax, gmin - (float)math_floor_int(0.05f - (g - gmin)));
      }
      scene_struct.roof[c] = (float)cls * 0.1f + base + 2.07f;
    }
  }
}

void scene_struct_analyse() {
  uint32_t key = scene_struct_key();
  if (scene_struct_valid && key == scene_struct_key_stored && s_map_serial == mapgen_map_serial) {
    // Cells that stop being walls keep the analysis; a new wall makes it stale.
    int32_t stale = 0;
    for (int32_t y = 0; y < BATTLE_GRID && !stale; y++) {
      for (int32_t x = 0; x < BATTLE_GRID && !stale; x++) {
        // Only a wall where none was stored counts. A vanished wall must not trigger a new
        // analysis, because the sides, roofs and links of its neighbours would shift and the
        // broken ends could no longer be recognised.
        stale = scene_struct.kind[map_struct_cell_index(x, y)] == 0 && scene_struct_kind(x, y) != 0;
      }
    }
    if (!stale) return;
  }
  scene_struct_valid = 1;
  scene_struct_key_stored = key;
  s_map_serial = mapgen_map_serial;
  std::memset(&scene_struct, 0, sizeof scene_struct);
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) scene_struct.kind[map_struct_cell_index(x, y)] = (uint8_t)scene_struct_kind(x, y);
  }
  analyse_links();
  analyse_openings();
  analyse_regions();
  analyse_sides();
  analyse_roofs();
}

static int32_t analysis_current() {
  return scene_struct_valid && scene_struct_key() == scene_struct_key_stored && s_map_serial == mapgen_map_serial;
}

// Cheaper than calling the analysis directly: it compares the key and the serial and doesn't scan
// the grid for new walls.
void scene_struct_ensure() {
  if (!analysis_current()) scene_struct_analyse();
}

// ---- runs ------------------------------------------------------------------------------------

int32_t scene_struct_linked(int32_t axis, int32_t x, int32_t y) { return link_at(axis, x, y); }

// A door-span cell a wall may be drawn across: nothing stands in it and no rubble lies there.
static int32_t span_passable(int32_t axis, int32_t x, int32_t y) {
  if (!span_at(axis, x, y)) return 0;
  int32_t i = map_struct_cell_index(x, y);
  // The span was stored at analysis time, so the live grid is read again in case something has
  // come to stand in the doorway since.
  return battle_grid.kind[i] == 0 && battle_grid.object[i] != 9;
}

// Walks from (x, y) over one or two passable span cells in direction d to a wall cell; its
// position, or 0 when there is none.
static int32_t across_span(int32_t axis, int32_t x, int32_t y, int32_t d, int32_t* ox, int32_t* oy) {
  int32_t cx = x, cy = y;
  for (int32_t i = 0; i < 2; i++) {
    step_along(axis, cx, cy, d, &cx, &cy);
    if (!bmap_in_bounds(cx, cy) || !span_passable(axis, cx, cy)) return 0;
    int32_t nx, ny;
    step_along(axis, cx, cy, d, &nx, &ny);
    // The far wall must still stand, otherwise the doorway is not bridged. On failure the output
    // position is left untouched.
    if (live_wall(nx, ny)) {
      *ox = nx;
      *oy = ny;
      return 1;
    }
  }
  return 0;
}

int32_t scene_struct_door_follows(int32_t axis, int32_t x, int32_t y, int32_t d) {
  int32_t ox, oy;
  return across_span(axis, x, y, d, &ox, &oy);
}

int32_t scene_struct_in_run(int32_t axis, int32_t x, int32_t y) {
  int32_t px, py, ox, oy;
  step_along(axis, x, y, -1, &px, &py);
  step_along(1 - axis, x, y, -1, &ox, &oy);
  if (link_at(axis, x, y) || link_at(axis, px, py)) return 1;
  if (scene_struct_door_follows(axis, x, y, 1) || scene_struct_door_follows(axis, x, y, -1)) return 1;
  // A cell that has no join or bridged door on this axis but is linked on the other belongs to
  // that one. Without such a link, a span beside it still makes it a run here, even if the doorway
  // can't be crossed, so it isn't drawn as a pillar.
  if (link_at(1 - axis, x, y) || link_at(1 - axis, ox, oy)) return 0;
  int32_t nx, ny;
  step_along(axis, x, y, 1, &nx, &ny);
  return span_at(axis, nx, ny) || span_at(axis, px, py);
}

static float roof_at(int32_t x, int32_t y) { return scene_struct.roof[map_struct_cell_index(x, y)]; }

// Returns how many cells the run may advance, or 0 where it must end. A link gives 1 and a door
// gives the distance to the far wall: a wall at 4, spans at 5 and 6 and a wall at 7 give 3.
int32_t scene_struct_run_step(int32_t axis, int32_t line, int32_t pos) {
  int32_t x = axis == 0 ? pos : line, y = axis == 0 ? line : pos;
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t rx, ry, step;
  if (link_at(axis, x, y)) {
    step_along(axis, x, y, 1, &rx, &ry);
    step = 1;
    // The link outlives the wall it leads to, so the neighbour is checked in the live grid.
    if (!live_wall(rx, ry)) return 0;
  } else {
    if (!across_span(axis, x, y, 1, &rx, &ry)) return 0;
    step = axis == 0 ? rx - x : ry - y;
  }
  if (scene_struct_kind(rx, ry) != scene_struct_kind(x, y)) return 0;
  // One height class is 0.1, so the tolerance of 0.02 absorbs float error but still splits the run
  // at any real step of the roof.
  if (math_fabs(roof_at(rx, ry) - roof_at(x, y)) > 0.02f) return 0;
  if (scene_struct.side[axis][map_struct_cell_index(rx, ry)] != scene_struct.side[axis][map_struct_cell_index(x, y)]) return 0;
  return step;
}

// Tells the wall model how a run ends: 0 is a free end or a door jamb, 1 meets a run of the other
// axis, 2 continues into a standing wall that a separate run draws, and 3 is a break where a
// linked wall has gone. The door test comes first, so a jamb stays 0 even at a corner.
int32_t scene_struct_end_code(int32_t axis, int32_t x, int32_t y, int32_t d) {
  int32_t nx, ny;
  step_along(axis, x, y, d, &nx, &ny);
  if (span_at(axis, nx, ny)) return 0;
  int32_t linked = d > 0 ? link_at(axis, x, y) : link_at(axis, nx, ny);
  if (stored_wall(nx, ny) && linked) return live_wall(nx, ny) ? 2 : 3;
  return scene_struct_in_run(1 - axis, x, y) ? 1 : 0;
}

void scene_wall_light_offset(int32_t x, int32_t y, float* dx, float* dz) {
  scene_struct_ensure();
  *dx = *dz = 0.0f;
  if (!live_wall(x, y)) return;
  int32_t c = map_struct_cell_index(x, y);
  // A wall along y is shifted in x and a wall along x in z. A corner cell lies in runs of both
  // axes and receives both shifts.
  if (scene_struct_in_run(1, x, y)) *dx = scene_wall_offset(scene_struct.side[1][c]);
  if (scene_struct_in_run(0, x, y)) *dz = scene_wall_offset(scene_struct.side[0][c]);
}

// ---- rebuild and replay ----------------------------------------------------------------------

static void structures_rebuild() {
  scene_struct_rebuilds++;
  // The snapshot records the grid that these models are made from; grid_same compares against it
  // before each replay.
  std::memcpy(scene_struct_cache.kind, battle_grid.kind, sizeof scene_struct_cache.kind);
  std::memcpy(scene_struct_cache.object, battle_grid.object, sizeof scene_struct_cache.object);
  mdl_shape = 0.0f;
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  for (int32_t axis = 0; axis < 2; axis++) {
    for (int32_t line = 0; line < BATTLE_GRID; line++) {
      int32_t p = 0;
      while (p < BATTLE_GRID) {
        int32_t x = axis == 0 ? p : line, y = axis == 0 ? line : p;
        // A corner cell passes this test on both axes and so is part of two runs. Walls that pass
        // on neither axis are left for the pillar loop below.
        if (!live_wall(x, y) || !scene_struct_in_run(axis, x, y)) {
          p++;
          continue;
        }
        int32_t q = p;
        for (;;) {
          int32_t s = scene_struct_run_step(axis, line, q);
          if (s <= 0 || q + s >= BATTLE_GRID) break;
          q += s;
        }
        int32_t qx = axis == 0 ? q : line, qy = axis == 0 ? line : q;
        int32_t finish = scene_struct_end_code(axis, qx, qy, 1);
        int32_t start = scene_struct_end_code(axis, x, y, -1);
        scene_wall_run(axis, line, p, q, start, finish);
        // Continues behind the last wall of the run, which also skips the doorways it has bridged.
        p = q + 1;
      }
    }
  }
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      if (live_wall(x, y) && !scene_struct_in_run(0, x, y) && !scene_struct_in_run(1, x, y)) scene_wall_pillar(x, y);
    }
  }
  for (int32_t r = 1; r <= bmap_elev_count && r < BMAP_REGION_SLOTS; r++) scene_platform(r);
  mdl_seed = 0.0f;
  mdl_identity();
}

static int32_t grid_same() {
  return std::memcmp(scene_struct_cache.kind, battle_grid.kind, sizeof scene_struct_cache.kind) == 0 &&
         std::memcmp(scene_struct_cache.object, battle_grid.object, sizeof scene_struct_cache.object) == 0;
}

void scene_structures_draw() {
  if (analysis_current()) {
    scene_struct_analyse();
  } else {
    scene_struct_analyse();
    // A new map could have the same grid bytes on different ground, which grid_same can't see, so
    // the cache is dropped explicitly.
    scene_struct_cache.count = -1;
  }
  if (scene_struct_cache.count >= 0 && grid_same()) {
    int32_t room = MDL_MAX_INSTANCES - mdl_instance_count;
    // The replay is cut to the space left in the shared instance list, so the copy can't run past
    // its end.
    int32_t n = math_imin(scene_struct_cache.count, room);
    if (n > 0) {
      std::memcpy(&mdl_instances[mdl_instance_count], scene_struct_cache.items, (size_t)n * sizeof(Instance));
      mdl_instance_count += n;
    }
    return;
  }
  int32_t first = mdl_instance_count;
  structures_rebuild();
  int32_t made = mdl_instance_count - first;
  if (made <= SCENE_STRUCT_CACHE_MAX) {
    if (made > 0) std::memcpy(scene_struct_cache.items, &mdl_instances[first], (size_t)made * sizeof(Instance));
    scene_struct_cache.count = made;
  } else {
    // Too many instances for the cache: this frame's are already in the list and get drawn, but
    // the next call has to rebuild them.
    scene_struct_cache.count = -1;
  }
}
