// The battle map generator: the 26 x 26 map of every battle is drawn anew from the game
// generator at set-up (nothing of it is stored), so a retried battle gets the same map. This
// header holds the generator's records and tables, the building blocks the 21 layouts draw
// with, the relief and raised platforms, and the repair of objects spanning several cells.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  MAPGEN_KIND_COUNT = 21,
  MAPGEN_CRATER_KIND = 7,        // the layout of every map kind outside 0..20 too
  MAPGEN_LAYOUT_ATTEMPTS = 200,
  MAPGEN_REACH_BUDGET = 900,     // reach budget of the generator's reachability tests
  BMAP_LIGHTS_MAX = 8,
  BMAP_BUILDINGS_MAX = 24,
};

// A lamp of the map, read by the renderer and the scene (lamp posts).
struct MapLight {
  float x;          // cell x + 0.5
  float height;     // 2.35
  float z;          // cell y + 0.5
  float r, g, b;
  float intensity;  // 2.6
  float range;      // 7.5 unless the map kind or the layout says otherwise
};
static_assert(sizeof(MapLight) == 32, "MapLight is eight floats");

// A building that mapgen_building made: its rectangle and wall code (11..13 for the
// building styles). The platform pass turns some of them into raised platforms.
struct MapBuilding {
  uint8_t x, y, w, h, wall;
};
static_assert(sizeof(MapBuilding) == 5, "a building record is 5 bytes");

// One row per map kind: its name (language block), the sun, fog and ambient colours, the two
// favourite machine kinds of the enemy force, and the filler code that closes unreachable
// pockets and stands on the three obstacles of the deployment row.
struct MapKindRow {
  const char16_t* name;
  float sun[3];
  float fog[3];
  float ambient[3];
  int32_t machine_kinds[2];
  uint32_t filler;
};

extern MapLight bmap_lights[BMAP_LIGHTS_MAX];
extern int32_t bmap_light_count;
extern MapBuilding bmap_buildings[BMAP_BUILDINGS_MAX];
extern int32_t bmap_building_count;
extern const MapKindRow mapgen_kind_table[MAPGEN_KIND_COUNT];
// Per map kind two lamp colours: red, green, blue of the first, then of the second.
extern const float mapgen_lamp_colours[MAPGEN_KIND_COUNT][6];
// Per map kind the three wall height classes (tenths of a unit) of its structures.
extern const uint8_t mapgen_wall_height_table[MAPGEN_KIND_COUNT][3];
// Language-block position of the name of map kind 19 in its world variant (the forest road).
enum { MAPGEN_ROAD_NAME_TEXT = 12135 };

// ---- what the generator reads of the battle start ----
// The kind of the world site whose fixed layout the generator builds; -1 none.
extern int32_t battle_site_kind;
// The world cell of the battle.
extern int32_t battle_cell_x, battle_cell_y;

// ---- the generator ----
// Fills the map for battle_bio from the game generator state (the relief seed is that state at
// entry); a pure function of that state, battle_bio, battle_site_kind, wmode, the world battle
// cell and the rules table. Leaves a probe unit (slot 0, not alive, on (12, 0)) as the only unit.
void mapgen_generate();
// The table row of a map kind: the kind itself for 0..20, the crater field's row otherwise.
int32_t mapgen_kind_index(int32_t bio);
// Map kind 19 in a world battle on a road cell: the forest road replaces the layout.
int32_t mapgen_road_wanted();
// The relief is wanted on world battles without a site on hill terrain showing this map kind.
int32_t mapgen_relief_wanted();
// The forest road layout with its relief from seed s (the road variant of map kind 19).
void mapgen_road_layout(uint32_t s);
// Draws the layout of a map kind on cleared layers (any kind outside 0..20 is the crater
// field), and the site building of a site kind on top of it.
void mapgen_layout(int32_t bio);
void mapgen_site_building(int32_t site_kind);
// The fixed interior of site kind 1 (plant), 6 (depot) or 7 (farm), mirrored (column x drawn
// as 25 - x) when mirror is set; the site building draws the mirror flag first.
void mapgen_site_interior(int32_t site_kind, int32_t mirror);

// ---- building blocks (all clip to the grid; "empty" is inside with kind 0) ----
int32_t bmap_cell_empty(int32_t x, int32_t y);
void mapgen_ground_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zone);
void mapgen_set_zone(int32_t x, int32_t y, int32_t zone);
// Kind 0 and code 0: the cell is walkable and nothing stands on it.
void mapgen_free_cell(int32_t x, int32_t y);
void mapgen_set_water(int32_t x, int32_t y);
void mapgen_pair(int32_t x, int32_t y, int32_t along_y);
void mapgen_pond(float cx, float cy, float rx, float ry);
void mapgen_building(int32_t x, int32_t y, int32_t w, int32_t h, int32_t wall, int32_t floor, int32_t clutter);
// The same building drawn as the mirror image (column x as 25 - x) of the one at x when
// mirror is set; its record holds the mirrored rectangle.
void mapgen_building_drawn(int32_t x, int32_t y, int32_t w, int32_t h, int32_t wall, int32_t floor, int32_t clutter,
                           int32_t mirror);
void mapgen_scatter(int32_t n, int32_t kind, int32_t c1, int32_t c2, int32_t c3);
void mapgen_scatter_on(int32_t n, int32_t kind, int32_t code, int32_t zone);
void mapgen_edge_walls(int32_t code);
void mapgen_row(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n, int32_t kind, int32_t code, float skip);
void mapgen_wet_banks(int32_t zone);
void mapgen_reed_edges(float p);
void mapgen_vegetation(int32_t row, float p_tree, float p_bush);
void mapgen_forest();
void mapgen_meadows();
// Deep water: object code ')'.
int32_t bmap_is_water(int32_t x, int32_t y);
// One of the four straight neighbours is deep water.
int32_t bmap_next_to_water(int32_t x, int32_t y);
// A lamp on cell (x, y) of range 7.5; the new light, or null when eight exist.
MapLight* bmap_light_add(int32_t x, int32_t y, float r, float g, float b);

// ---- the passes after a layout ----
struct Unit;
// The probe of the generator's reach tests: slot 0 on (12, 0), not alive, the only unit.
const Unit* mapgen_place_probe();
// A 25 without its 27 to the right, a 26 without its 27 below and a 27 without either
// partner become code 9.
void mapgen_check_pairs();
void mapgen_clear_crossings();
// Fills the wall height classes per building and counts the map as a new one
// (mapgen_map_serial), which tells the scene that its wall analysis is stale.
void mapgen_wall_heights();
// The maps set up so far (generated, retried or received from a duel host).
extern uint32_t mapgen_map_serial;

// ---- relief, platforms and ramps ----
// Clears the corner heights and keeps seed and flag; with the flag builds the relief.
void relief_build(uint32_t seed, int32_t on);
// The relief with up to 17 tries: a platform the relief overtops turns back into its building.
void relief_generate(uint32_t seed, int32_t on);
// Finds the platforms, then (relief on) flattens the built ground.
void relief_flatten();
// 0 when every platform stands clear of the relief, else the first platform's number that
// does not.
int32_t relief_platform_check();
// Turns some buildings into raised platforms (each with one ramp).
void mapgen_platforms();
// Rebuilds the platform records and the level and ramp layers from the zone layer.
void bmap_find_platforms();
// A ramp may lie on (x, y): inside, past the deployment rows, free, dry and not a platform.
int32_t bmap_ramp_ok(int32_t x, int32_t y);
// Ground 5, 6, 7, 10 or a platform, or a building wall.
int32_t bmap_is_built(int32_t x, int32_t y);
// World height of the relief at a map point (0 without relief).
float bmap_relief_height(float x, float z);
// World height that platforms and ramps add at a map point (0 on a flat map and in FAC).
float bmap_platform_offset(float x, float z);
// Relief height plus the platform and ramp offset.
float bmap_terrain_height(float x, float z);

// ---- multi-cell object integrity ----
// The two-cell check, then the table check of the letter props: a broken object becomes rubble.
void bmap_fix_multi_cell();
void bmap_fix_multi_cell_props();
