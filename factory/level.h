// The factory level: a maze of 5 x 5 rooms and junctions joined by 3-cell corridors on a 61 x 61
// grid of 2.5-unit cells, with its boxes, props, lights, pickups, traps and dormant machines, all
// generated from one 32-bit seed. The same seed gives the same level on every client, so every
// draw comes from the level's own generator in a fixed order. Every factory module reads these
// tables; during play only box hp and top, pickup taken, the explored grid and the woken flags
// change.
#pragma once
#include <cstdint>

#include "battle/unit.h"
#include "factory/factory.h"

enum {
  FAC_GRID = 61,  // cells per side of the walk grid
  FAC_GRID_CELLS = FAC_GRID * FAC_GRID,
  FAC_PLAN = 5,   // plan cells per side: 25 rooms or junctions
  FAC_ROOMS = 25,
  FAC_BOXES_MAX = 320,
  FAC_PROPS_MAX = 600,
  FAC_LEVEL_LIGHTS_MAX = 640,
  FAC_TRAPS_MAX = 60,
  FAC_LINKS_MAX = 80,
  FAC_DORMANT_MAX = 64,
  FAC_KEYS_MAX = 16,
  FAC_BAG_SIZE = 10,
  FAC_WALL_IMAGE_SIZE = 64,
  FAC_DIST_UNREACHED = 255,
};

// Room styles: 0..3 ordinary rooms, then the plan cells that are no room or special.
enum { FAC_STYLE_JUNCTION = 7, FAC_STYLE_EXIT = 8, FAC_STYLE_START = 9 };
// Box types: what a shot can do to it.
enum { FAC_BOX_SOLID = 0, FAC_BOX_CRATE = 1, FAC_BOX_BARREL = 2, FAC_BOX_MACHINE = 3 };
// Trap kinds.
enum { FAC_TRAP_HOT_FLOOR = 0, FAC_TRAP_JETS = 1, FAC_TRAP_GATE = 2 };
// Pickup kinds.
enum { FAC_PICKUP_WEAPON = 0, FAC_PICKUP_KEY = 3 };
// Light kinds: how fac_pick_lights modulates the intensity each frame.
enum {
  FAC_LIGHT_STEADY = 0,
  FAC_LIGHT_FLICKER = 1,
  FAC_LIGHT_BREATHE = 2,
  FAC_LIGHT_FURNACE = 3,
  FAC_LIGHT_PULSE = 4,
  FAC_LIGHT_SPARK = 5,
  FAC_LIGHT_JETS = 6,
};

// A room or junction of the plan; record index = plan index = row x 5 + column.
struct FacRoom {
  int32_t cx, cz;  // centre cell
  int32_t hx, hz;  // half size in cells (the floor spans cx - max(1, hx) .. cx + max(1, hx)); 0 a junction
  int32_t style;   // 0..3 ordinary, 7 junction, 8 exit, 9 start
  float height;    // ceiling height in world units
};
static_assert(sizeof(FacRoom) == 24, "a room record is six words");

// An obstacle of the maze, which may carry a prop: 28 bytes.
struct FacBox {
  float x, z;
  float half_x, half_z;
  float top;  // height of its top above the floor
  float hp;   // crate 45, barrel 18, machine 260, else 1e9; destroyed at 0 or below
  uint8_t type;
  uint8_t spare[3];
};
static_assert(sizeof(FacBox) == 28, "a box record is 28 bytes");

// A decoration the scene draws: 20 bytes.
struct FacProp {
  uint8_t kind, variant;
  int16_t box;  // the box that carries it, -1 none
  float x, z;
  float yaw;    // radians about y
  float scale;
};
static_assert(sizeof(FacProp) == 20, "a prop record is 20 bytes");

// A light of the level, before the per-frame modulation: 36 bytes.
struct FacLevelLight {
  float x, y, z, radius;
  float r, g, b, intensity;
  int32_t kind;  // FAC_LIGHT_*
};
static_assert(sizeof(FacLevelLight) == 36, "a level light record is 36 bytes");

// A trap: 24 bytes.
struct FacTrap {
  float x, z, half_x, half_z;
  float phase;    // offset of its cycle, 0..6
  uint8_t kind;   // FAC_TRAP_*
  uint8_t param;  // jets: blowing direction 0 +x, 1 -x, 2 +z, 3 -z; gate: 1 across a corridor along x; hot floor: 1 in the exit room
  int16_t box;    // a gate's box, -1 otherwise
};
static_assert(sizeof(FacTrap) == 24, "a trap record is 24 bytes");

// A connection between two plan cells, for the scene: 16 bytes.
struct FacLink {
  float x, z;  // midpoint between the two plan-cell centres
  float half_length;
  uint8_t along_x;
  uint8_t spare[3];
};
static_assert(sizeof(FacLink) == 16, "a link record is 16 bytes");

// ---- the grids, 61 x 61 bytes indexed z x 61 + x ----
extern uint8_t fac_walk_grid[FAC_GRID_CELLS];      // 0 solid, 1 corridor or junction, 2 room floor
extern uint8_t fac_room_grid[FAC_GRID_CELLS];      // room record + 1 on a room's floor, else 0
extern uint8_t fac_explored_grid[FAC_GRID_CELLS];  // 1 once the player came within 3 cells
extern uint8_t fac_obstacle_grid[FAC_GRID_CELLS];  // 1 on a walkable cell a box covers (radius 0.45)
extern uint8_t fac_exit_dist[FAC_GRID_CELLS];      // steps from the exit room's centre, 255 unreached
extern uint8_t fac_start_dist[FAC_GRID_CELLS];     // steps from the start room's centre, 255 unreached

// ---- the tables; an add beyond a capacity is dropped ----
extern FacRoom fac_rooms[FAC_ROOMS];
extern int32_t fac_room_count;
extern int32_t fac_start_room, fac_exit_room;
extern FacBox fac_boxes[FAC_BOXES_MAX];
extern int32_t fac_box_count;
extern FacProp fac_props[FAC_PROPS_MAX];
extern int32_t fac_prop_count;
extern FacLevelLight fac_level_lights[FAC_LEVEL_LIGHTS_MAX];
extern int32_t fac_level_light_count;
extern FacTrap fac_traps[FAC_TRAPS_MAX];
extern int32_t fac_trap_count;
extern FacLink fac_links[FAC_LINKS_MAX];
extern int32_t fac_link_count;
// Machines asleep in wall alcoves; only kind, alive, weapon, name index, position, facing and the
// first animation value are set. fac_dormant_woken: 1 once the record became a live enemy.
extern Unit fac_dormant[FAC_DORMANT_MAX];
extern int32_t fac_dormant_count;
extern uint8_t fac_dormant_woken[FAC_DORMANT_MAX];
// The impact marks of shots on the walls (counted here, reset by every level).
extern int32_t fac_impact_count;

extern uint32_t fac_rng_state;  // the level generator's state
extern int32_t fac_key_count;   // keys actually placed
// The weapon bag: ten weapons in shuffled order, how many are left, and the last one handed out.
extern uint8_t fac_weapon_bag[FAC_BAG_SIZE];
extern int32_t fac_weapon_bag_left;
extern int32_t fac_last_bag_item;
// The walls seen from above: 255 solid, 0 on every walkable cell (x, z) at byte (z + 2) x 64 +
// (x + 2). fac_wall_image_changed is set by every generation; the frame uploads the image into
// fac_wall_texture and clears it.
extern uint8_t fac_wall_image[FAC_WALL_IMAGE_SIZE * FAC_WALL_IMAGE_SIZE];
extern int32_t fac_wall_image_changed;

// The weapons of the bag, in the order a refill starts from.
extern const uint8_t FAC_BAG_ITEMS[FAC_BAG_SIZE];

// ---- generation ----
// Builds the whole level from the seed: plan, rooms, corridors, furnishing, wall lights, traps,
// the exit distance field, the keys (with the start distance field), the obstacle grid and the
// wall image. Draws only from fac_rng_state.
void fac_generate_level(uint32_t seed);
// Test seam: the last four levels used are kept whole, and a build of one of their seeds puts it
// back as the generator left it instead of building it again (the fuzz targets start a level
// for every input). The rules values must not change in between. The copies are allocated when
// the seam first keeps one. Levels actually built count in fac_test_level_builds, with the seam
// on or off.
extern int32_t fac_test_keep_level;
extern int32_t fac_test_level_builds;
// The level generator: a linear congruential step; returns (state >> 8) x 2^-24 in [0, 1).
float fac_rand01();
// int(fac_rand01() x n) mod n; 0 for n <= 0.
int32_t fac_rand_below(int32_t n);
// The next weapon of the bag (refilled and shuffled when empty, never the same twice in a row).
int32_t fac_next_bag_item();

// ---- adding records: each returns the new index, or -1 when the table is full ----
int32_t fac_add_box(float x, float z, float half_x, float half_z, float top, int32_t type);
int32_t fac_add_prop(int32_t kind, int32_t variant, float x, float z, float yaw, float scale, int32_t box);
int32_t fac_add_light(float x, float y, float z, float radius, float r, float g, float b, float intensity, int32_t kind);
int32_t fac_add_pickup(float x, float z, int32_t kind, int32_t value);
// Draws the trap's phase; a crusher gate also gets its box.
int32_t fac_add_trap(float x, float z, float half_x, float half_z, int32_t kind, int32_t param);

// ---- queries ----
// The walk cell of a world coordinate, and the world centre of a cell.
int32_t fac_walk_cell(float v);
float fac_cell_to_world(int32_t i);
// 1 when the world point lies outside the grid or on a solid cell.
int32_t fac_cell_blocked(float x, float z);
// 1 when the cell is inside the grid and walkable.
int32_t fac_cell_walkable(int32_t x, int32_t z);
// 1 when a circle of radius r at (x, z), with its bottom h above the floor, is clear of the
// walls and of every box whose top is more than 0.3 above h.
int32_t fac_is_free(float x, float z, float h, float r);
// The player's body: fac_is_free with radius 0.32.
int32_t fac_player_fits(float x, float z, float h);
// The ceiling height over a cell: 0 solid, the room's height on a room floor, else 7.
float fac_ceiling_at(int32_t x, int32_t z);
// 1 when an offset from a room centre keeps off the cross of corridors through it.
int32_t fac_clear_of_aisles(float dx, float dz);
// Breadth-first steps over walkable cells from one cell into dist (255 unreached, at most 254).
void fac_distance_field(uint8_t* dist, int32_t from_x, int32_t from_z);
// The world centre of a room record's centre cell.
float fac_room_x(int32_t room);
float fac_room_z(int32_t room);

// ---- the furnishing, run by fac_generate_level ----
// One room record by its style.
void fac_furnish_room(int32_t room);
// Lights along every wall, after all rooms.
void fac_place_wall_lights();
// Crusher gates next to rooms and flame jets in long corridors, after the wall lights.
void fac_place_corridor_traps();
// The keys, on their own generator (seed xor 0x5EEDF00D); builds fac_start_dist first.
void fac_place_keys(uint32_t seed);
