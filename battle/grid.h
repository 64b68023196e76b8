// The 26 x 26 battle map as the rules see it: the byte layers of every cell, the raised
// regions with their ramps, the relief heights, and the queries the battle asks of them:
// bounds and free cells, edges and cover, clear lines and line of sight with leaning out,
// reach with movement costs and the path to a reached cell.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math.h"

struct Unit;

enum {
  BATTLE_GRID = 26,
  BATTLE_CELLS = 676,
  BMAP_CORNERS = 27 * 27,
  BMAP_REGION_SLOTS = 17,         // slot 0 holds no region: ids 1..16
  BMAP_UNREACHED = 999,           // reach cost of a cell the last reach map did not reach
  BMAP_REACH_QUEUE_CAP = 8180,    // cells a reach map may queue in all
  BMAP_PATH_MAX = BATTLE_CELLS,   // steps walked back from a reached cell
};

// The kind layer values and the edge and cover classes.
enum { BMAP_FREE = 0, BMAP_LOW = 1, BMAP_HIGH = 2 };
// Object codes the queries read.
enum {
  BMAP_OBJ_TREE = 10,
  BMAP_OBJ_DEEP_WATER = 41,  // the character ')': open for edges, cover and lines, not for walking
  BMAP_OBJ_WALL_PIECE = 61,
};

// The layers of the map, row-major by cell y * 26 + x. The object layer follows the kind
// layer directly, as the generator writes them as a pair.
struct BattleGrid {
  uint8_t kind[BATTLE_CELLS];    // 0 free floor, 1 low obstacle, 2 high obstacle or wall
  uint8_t object[BATTLE_CELLS];  // object code of what stands on the cell
  uint8_t zone[BATTLE_CELLS];    // ground kind drawn there (1 grass)
  uint8_t level[BATTLE_CELLS];   // 0 ground, else the id 1..16 of the raised region covering it
  uint8_t ramp[BATTLE_CELLS];    // on a ground cell: the id of the region this cell climbs to
};
static_assert(offsetof(BattleGrid, object) == BATTLE_CELLS, "the object layer follows the kind layer");

// A raised region (roof, platform, hill top) with its one ramp. 12 bytes.
struct LevelRegion {
  int8_t x0, y0;          // first corner of the bounding box (inclusive)
  int8_t x1, y1;          // opposite corner (inclusive)
  int8_t ramp_x, ramp_y;  // the ground cell outside the edge whose ramp layer holds the id
  int8_t edge_x, edge_y;  // the region cell next to the ramp cell
  int8_t dx, dy;          // the outward step from the region toward the ramp
  uint8_t rim;            // the outer edges give low cover when looked out of
  uint8_t wall_style;     // 11..13: the building the region was made from
};
static_assert(sizeof(LevelRegion) == 12, "LevelRegion is 12 bytes");

extern BattleGrid battle_grid;
// Wall height class of each cell in tenths of a unit (0: the default 10).
extern uint8_t bmap_wall_height[BATTLE_CELLS];
// 1 where side 0 sees the cell.
extern uint8_t battle_seen[BATTLE_CELLS];
// The fog of war as drawn, eased toward battle_seen each frame.
extern float battle_fog[BATTLE_CELLS];
// Relief heights of the cell corners, row-major by y * 27 + x; read while bmap_relief_on.
extern float bmap_corner_height[BMAP_CORNERS];
extern int32_t bmap_relief_on;
extern uint32_t bmap_relief_seed;
extern LevelRegion bmap_regions[BMAP_REGION_SLOTS];
// Number of raised regions; 0 is a flat map without levels.
extern int32_t bmap_elev_count;
// Cells of vision every unit loses on this map (0 none; vision never falls below 5 by it).
extern int32_t bmap_vision_reduction;

// The direction table: 0..3 straight (+x, -x, +y, -y), 4..7 diagonal.
extern const int8_t bmap_dirs[8][2];

// The scratch of the last reach map: cost per cell (999 unreached), the direction through
// which each cell was last improved, and whose map it is.
extern uint16_t bmap_reach_cost[BATTLE_CELLS];
extern uint8_t bmap_reach_dir[BATTLE_CELLS];
extern const Unit* bmap_reach_unit;
extern int32_t bmap_reach_origin_x, bmap_reach_origin_y;

// ---- bounds and cells ----
// The map as at start-up: every layer empty, no relief, no fog, no reach map.
void bmap_reset();
int32_t bmap_in_bounds(int32_t x, int32_t y);
// The kind layer; 0 outside the grid and on deep water.
int32_t bmap_cell_kind(int32_t x, int32_t y);
void bmap_set_cell(int32_t x, int32_t y, int32_t kind, int32_t code);
// Inside, kind layer 0, and no living unit stands on it, walks to it or covers it.
int32_t bmap_cell_free(int32_t x, int32_t y);
// Inside, kind layer 0, on the ground and not a ramp.
int32_t bmap_cell_open(int32_t x, int32_t y);
int32_t bmap_is_building_wall(int32_t x, int32_t y);
int32_t bmap_is_wall_piece(int32_t x, int32_t y);
int32_t bmap_is_solid_wall(int32_t x, int32_t y);
// A grass cell with at least two trees in the 7 x 7 square around it.
int32_t bmap_in_grove(int32_t x, int32_t y);
int32_t bmap_level(int32_t x, int32_t y);
int32_t bmap_ramp(int32_t x, int32_t y);
int32_t bmap_same_level(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t bmap_adjacent(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- edges and cover ----
// The edge class 0 open, 1 low, 2 wall met going from the first cell to the second; ex, ey
// is a viewer cell that sees over a raised edge from its own level (-1, -1 for none).
int32_t bmap_edge(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t bmap_edge_ex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ex, int32_t ey);
// Cover class of (x, y) against a shooter at (sx, sy).
int32_t bmap_cover_from(int32_t x, int32_t y, int32_t sx, int32_t sy);
// The hit percent (100: no cover) that the best cover of (x, y) leaves a shooter at (sx, sy),
// and the class of that edge into out_class (may be null).
int32_t bmap_cover_percent(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t* out_class);
int32_t bmap_cover_value(int32_t sx, int32_t sy, int32_t x, int32_t y);
// The highest edge class toward the four straight neighbours.
int32_t bmap_cell_best_cover(int32_t x, int32_t y);

// ---- lines and sight ----
// The grid line between the two cells is clear; fire_mode 0 sight (walls block), 1 fire
// (only solid walls block).
int32_t bmap_line_clear(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t fire_mode);
// The viewer's cell and up to two cells it can lean out to toward (tx, ty), as x, y pairs
// into out (room for 3 cells); the count 1..3.
int32_t bmap_lean_cells(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t* out);
int32_t bmap_sight_line(int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t bmap_sight_line_range(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t range);
int32_t bmap_sight_clear(int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t bmap_close_clear(int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t bmap_fire_line_clear(int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t bmap_fire_blocked(int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t bmap_can_fire(int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t unit_vision_range(int32_t x, int32_t y);
int32_t unit_can_see_cell(const Unit* unit, int32_t x, int32_t y);

// ---- what the sight queries read ----
// Everything besides the cells asked about that the lines, lean-outs, vision ranges and a
// unit's sight of a cell read of the map, the rules and the battle: two equal records give the
// same answer to every such query, so a caller may keep its answers while a fresh record
// compares equal to the one they were worked out from. No padding: it compares byte for byte.
struct BmapSightInputs {
  int32_t game_state;           // the ground has no height outside the battle states
  int32_t relief_on, elev_count, vision_reduction, base_range;
  int32_t world_condition, turn;  // machines dazed after landing in a world battle
  int32_t rules_sight[43];      // rules 1061..1103: facing cone, cover reach, relief tolerance
  int32_t rules_level[10];      // rules 1190..1199: the raised regions' heights
  uint8_t kind[BATTLE_CELLS], object[BATTLE_CELLS], level[BATTLE_CELLS], ramp[BATTLE_CELLS];
  LevelRegion regions[BMAP_REGION_SLOTS];
  float corners[BMAP_CORNERS];
};
static_assert(sizeof(BmapSightInputs) == 60 * 4 + 4 * BATTLE_CELLS + 12 * BMAP_REGION_SLOTS + 4 * BMAP_CORNERS,
              "BmapSightInputs has no padding");
void bmap_sight_inputs_take(BmapSightInputs* out);

// ---- sight after a move (they read the last reach map, which must be the unit's own) ----
int32_t unit_sees_from_path(const Unit* u, int32_t x, int32_t y, const Unit* target);
int32_t unit_side_keeps_sight(const Unit* u, int32_t x, int32_t y, const Unit* target);
int32_t unit_target_unseen_from(const Unit* u, int32_t x, int32_t y, const Unit* target);

// ---- reach and paths ----
// Fills the reach scratch from the unit's cell with costs up to budget (half cells: a
// straight step costs 2, a diagonal 3).
void bmap_reach_map(const Unit* unit, int32_t budget);
// The walking cost of the unit from every cell to the cell goal (y * 26 + x), up to budget, into
// out; the reach scratch is left as it was.
void bmap_cost_to_map(const Unit* unit, int32_t goal, int32_t budget, uint16_t* out);
// Extra cost of one step on a map with levels; -1 when the step is not allowed.
int32_t bmap_step_cost(const Unit* unit, int32_t fx, int32_t fy, int32_t tx, int32_t ty, int32_t dir);
// The path from the last reach map's origin to (x, y) as cell indices y * 26 + x, first step
// first, at most n of them (the origin not written); the count.
int32_t bmap_path(int32_t x, int32_t y, int32_t* out, int32_t n);
// 0 unreachable; 1 when the path's end costs at most budget1; 2 beyond.
int32_t bmap_move_zone(int32_t x, int32_t y, int32_t budget1);

// ---- points ----
// The target cell and its two neighbours across the line of fire, as x, y pairs into out.
void bmap_fire_line_cells(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t* out);
// The height of a cell (relief and the platform of its level) and of the ground at a point
// (0 outside battles); both come from the map's relief.
float bmap_cell_height(int32_t x, int32_t y);
float bmap_ground_height(float x, float z);
// The point (x, ground height + h, z).
Vec3 bmap_ground_point(float x, float z, float h);
// The ray parameter where the ray from eye along dir meets the battle ground.
float bmap_pick_ray(Vec3 eye, Vec3 dir);
