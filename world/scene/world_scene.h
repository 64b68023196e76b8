// The WORLD scene: every frame the world around the airship is emitted into the instance stream
// from the world model alone: one terrain tile per cell of five rings around the camera focus,
// what stands on each cell (relief, roads and rivers, props, sites, buildings, pickups, guardians),
// the fog of war, the beacons, the rain, the own airship and the fog boundary; and the small
// world-map texture the ground shader reads.
//
// Scene space: x and z horizontal, y up; one cell is 1.5 units; the airship's cell is drawn at
// (11, 11) (world_cell_to_scene); cell x maps to scene x and cell y to scene z.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  WORLD_RINGS = 5,
  WORLD_WINDOW_REACH = 24,       // the square scanned per ring: centre +- 24 cells
  WORLD_MAP_SIDE = 17,           // texels of each half of the world-map texture
  WORLD_RING_BUDGET = 13500,     // beyond ring 0 no cell starts above this many instances
  WORLD_SHIP_SEEN_SLOTS = 16,
  WORLD_SUBTYPES = 19,           // visual subtypes 0..18 with a ground colour
  WORLD_TERRAINS = 21,
};

// Squared distances from the window centre that bound the rings: ring r holds
// bounds[r] < d2 <= bounds[r + 1] (ring 0 from d2 = 0).
extern const int32_t WORLD_RING_BOUNDS[WORLD_RINGS + 1];
// The instances in the stream once the cell rings are drawn (the rings of the last WORLD scene),
// the instances in it when the cell pass began, and when its last cell beyond ring 0 was started
// (never above the budget: a cell is started below it and may end above it).
extern int32_t world_ring_instances;
extern int32_t world_ring_first;
extern int32_t world_ring_last_start;
// The eight neighbour directions (dx, dy): +x, -x, +y, -y, then the diagonals (1, 1), (1, -1),
// (-1, 1), (-1, -1). For k < 4 the opposite direction is k ^ 1.
extern const int32_t WORLD_DIRS[8][2];
// Ground colour by terrain kind (r + g = 0: the kind has no colour of its own) and by visual
// subtype.
extern const float WORLD_TERRAIN_COLOURS[WORLD_TERRAINS][3];
extern const float WORLD_SUBTYPE_COLOURS[WORLD_SUBTYPES][3];
// The guardian machine of a site by min(8, level / 2).
extern const int32_t WORLD_GUARDIAN_TYPES[9];
// The eight group colours (the emblems and flags of the groups' outposts).
extern const float WORLD_GROUP_COLOURS[8][3];
// Foundation half sizes (x, z) of the building kinds 0..7 (kinds above 7 use row 5).
extern const float WORLD_BUILDING_FOOTPRINTS[8][2];
// The neighbour cell (dx, dz) of each outpost module 1..8 (row 0 unused).
extern const int32_t WORLD_OUTPOST_RING[9][2];
extern const float WORLD_RAIN_COLOUR[3];
// The size the props' single trees are planted at: the tree ring's scale (about 0.16) through
// the world trees' 0.48.
constexpr float WORLD_PROP_TREE_SIZE = 0.33f;

// The drawing context of the cell whose models are being emitted; valid only during that cell.
struct WorldCellDraw {
  uint32_t hash;       // hash_cell(x, y, 9): every model takes its variation from it
  float peace;         // 1 unless the cell is uncleared site ground; props grow with it
  int32_t hostile;     // uncleared site ground or a server-marked cell: props keep off the centre
  int32_t site_cell;   // the site cell of its 24- or 48-block: no trees are planted there
  float decor_x, decor_z;  // the river cell's decoration offset (cells), 0 without one
  uint32_t road_mask;  // bit k: the road goes on toward WORLD_DIRS[k]
  uint32_t river_mask; // bit k < 4: a river flows in from direction k, plus the outflow's bit
};
extern WorldCellDraw world_cell_draw;

// The instance count after the own airship: what follows is overlay, which the scene builder
// keeps out of its partitions and the vegetation lists.
extern int32_t world_overlay_mark;
// The scene position of the window centre's cell (the renderer's fog fade centre). The
// world-map texture and its origin are declared in world/world.h.
extern float world_fog_puff_x, world_fog_puff_z;

// ---- assembly ----
void world_draw_scene();
// The cell is drawn revealed: explored, or near the film camera's focus while a film runs.
bool world_cell_shown(int32_t x, int32_t y);
// Either of (sx, 0, sz) and (sx, 0.8, sz) projects into the window widened by a tenth per side.
bool world_cell_on_screen(float sx, float sz);
bool world_terrain_has_colour(int32_t t);
// Fills road_mask and river_mask of world_cell_draw for the cell (x, y).
void world_cell_links(int32_t x, int32_t y);
// Defender figures to show on a cell (online only).
int32_t world_cell_garrison(int32_t x, int32_t y);
// Seconds since the other airship id was first seen, counting 0..15 and starting again.
float world_ship_seen_seconds(uint32_t id);
// Emptied at the start of each frame's scene (tests start from here too).
void world_ship_seen_reset();

// ---- beacons, rain and the own airship (after the cell pass) ----
void world_draw_beacons_and_ship();
// The rain drops for a rain weight (nothing at 0.05 or less).
void world_draw_rain(float weight);

// ---- relief ----
void world_draw_massifs(int32_t cx, int32_t cy);
void world_draw_lump(float x, float z, float sx, float h, float sz, uint32_t seed);
float world_lump_clip_height(float x, float z, float r);
uint32_t world_mask_component(uint32_t mask, uint32_t bit);
void world_draw_hill_cell(float sx, float sz, uint32_t hash, int32_t peak, int32_t small);

// ---- route and ground props ----
void world_draw_route_props(uint32_t f, float sx, float sz, uint32_t h);
void world_draw_road_arm(int32_t k, float y, float w, const float colour[3], int32_t material);
void world_draw_octagon(float x, float y, float r, const float colour[3], int32_t material);
void world_draw_ground_props(int32_t kind, float sx, float sz, uint32_t h);
void world_draw_tree_ring(float sx, float sz, uint32_t h, int32_t n);
// The set pieces of the visual subtypes 8 and above (from world_draw_ground_props).
void world_draw_set_piece(int32_t kind, float sx, float sz, uint32_t h);
void world_draw_terrain_props(int32_t t, int32_t x, int32_t y, float sx, float sz, uint32_t h);

// ---- sites ----
void world_draw_enemy_site(float sx, float sz);
void world_draw_region_site(float sx, float sz);
void world_draw_block_site(int32_t x, int32_t y, float sx, float sz);

// ---- buildings, factory sites and pickups ----
void world_draw_building(int32_t kind, float sx, float sz, uint32_t owner, int32_t own);
// The factory site of point of interest i of the server's list.
void world_draw_poi(int32_t i, float sx, float sz, int32_t targeted);
void world_poi_colour(int32_t i, float rgb[3]);
void world_draw_supply(float sx, float sz, int32_t n);
void world_draw_fuel_cache(float sx, float sz);
void world_draw_point_cache(float sx, float sz);
void world_draw_find(float sx, float sz);
