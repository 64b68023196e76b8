// The air combat arena: a 1280 x 1280 landscape with a ring of mountains, two flattened spawn
// areas and 28 clouds, and in a cave arena a point-symmetric network of chambers and tunnels under
// a rock ceiling with a navigation grid for the bots. Everything here is a pure function of the
// seed and air_caves_on, so that every client of a match builds the same arena bit for bit.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  AIR_GRID = 241,                      // grid points per side, 16/3 units apart
  AIR_GRID_POINTS = AIR_GRID * AIR_GRID,
  AIR_CLOUDS = 28,
  AIR_CAVE_NODES = 37,
  AIR_CAVE_EDGES_MAX = 96,
  AIR_NAV = 120,                       // navigation cells per side, 32/3 units
  AIR_NAV_CELLS = AIR_NAV * AIR_NAV,
  AIR_TERRAIN_INDICES = 240 * 240 * 6,  // 345600
  AIR_CEILING_VERTICES_MAX = 19994,
  AIR_CEILING_INDICES_MAX = 119986,
};

struct AirCloud {
  float x, y, z, size;  // y = -900: hidden
};

struct AirCaveNode {
  float x, z;
  float radius;
  int32_t q, r;    // axial lattice coordinates
  int32_t degree;  // tunnels at the node
  int32_t big;
  int32_t tall;
};

struct AirCaveEdge {
  int32_t a, b;    // node indices
  int32_t used;    // the tunnel exists
  int32_t ca, cb;  // canonical node pair, shared with the mirrored edge
  int32_t tall;
  int32_t crack;   // a narrow side passage instead of a tunnel
  uint32_t weight; // 24-bit random weight
  float width;
};

extern float air_heights[AIR_GRID_POINTS];   // ground height per grid point, row-major by z
extern float air_ceilings[AIR_GRID_POINTS];  // ceiling height; 999 where there is none
extern float air_sky[AIR_GRID_POINTS];       // open-sky factor 0.2..1
extern float air_spawn_x[2], air_spawn_z[2];  // spawn point of each team
extern AirCloud air_clouds[AIR_CLOUDS];
extern AirCaveNode air_cave_nodes[AIR_CAVE_NODES];
extern AirCaveEdge air_cave_edges[AIR_CAVE_EDGES_MAX];
extern int32_t air_cave_edge_count;
extern int32_t air_cave_parent[AIR_CAVE_NODES];  // union-find parents used while building
extern uint8_t air_nav_free[AIR_NAV_CELLS];      // 1 where a ship flies at altitude 86
extern int16_t air_nav_dist[AIR_NAV_CELLS];      // search distances, -1 unvisited
extern int16_t air_nav_queue[AIR_NAV_CELLS];

// The meshes the scene uploads (terrain vertex: unit normal x shade, then x, y, z / 1000).
extern float air_terrain_vertices[AIR_GRID_POINTS * 6];
extern uint16_t air_terrain_indices[AIR_TERRAIN_INDICES];
extern float air_ceiling_vertices[AIR_CEILING_VERTICES_MAX * 6];
extern uint16_t air_ceiling_indices[AIR_CEILING_INDICES_MAX];
extern int32_t air_ceiling_vertex_count, air_ceiling_index_count;
// Counts arena builds, so that the scene knows when to upload the meshes again.
extern uint32_t air_arena_serial;

// ---- building ----
void air_build_world(uint32_t seed);
// Test seam: the last four arenas used (seed and cave choice) are kept, and a build of one of
// them again puts it back instead of building it (the fuzz targets start a match for every
// input). The copies are allocated when the seam first keeps one. Arenas actually built count
// in air_test_arena_builds, with the seam on or off.
extern int32_t air_test_keep_arena;
extern int32_t air_test_arena_builds;
// Empties the arena (flat ground at 0, no caves, ceilings or clouds); the serial is kept so a
// scene never takes a later arena for the one it uploaded.
void air_arena_clear();
void air_build_caves();
void air_place_pickups();
// The cave arena's start positions (used instead of the line across the spawn point).
void air_place_ships_in_caves();

// ---- heights and collisions ----
float air_ground_height(float x, float z);
float air_ceiling_height(float x, float z);
int32_t air_collides(Vec3 p, float margin);
int32_t air_blocked(float x, float y, float z, float margin);

// ---- noise ----
uint32_t air_hash3(int32_t a, int32_t b, int32_t c);
float air_hash01(int32_t a, int32_t b, int32_t c);
float air_value_noise(float x, float z, int32_t salt);
float air_ridge_noise(float x, float z, int32_t salt);
float air_terrain_height(float x, float z);
float air_cave_height(float x, float z, float* ceiling);
float air_cave_bumps(float x, float z, int32_t salt);

// ---- navigation (cave arena) ----
int32_t air_nav_bfs(int32_t goal, int32_t start);
int32_t air_nav_nearest(float x, float z);
