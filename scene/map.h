// The battle map drawn: the cells with their small props, the structures (walls, doorways,
// windows, pillars, raised platforms) derived from the grid and kept in a cache while the grid
// stays the same, the object models by code and the larger props by letter code.
#pragma once
#include <cstdint>

#include "render/model_kit.h"

enum {
  SCENE_STRUCT_CACHE_MAX = 6000,  // instances the structure cache holds
  SCENE_REVEAL_MAX = 40 + 64 + 1,  // a point per unit, per path cell and the hovered cell
};

// ---- the structure analysis -----------------------------------------------------------------
// The layers derived from the grid, row-major by y * 26 + x; one global instance, rebuilt by the
// analysis.
struct StructLayers {
  uint8_t kind[676];     // the wall kind of each cell as taken at the analysis (0, 1, 11, 12, 13)
  uint8_t link[2][676];  // the cell and its next cell along the axis are one wall
  uint8_t thick[2][676];  // the cell is in a 2 x 2 block whose join along the axis was refused
  uint8_t opening[676];  // a free cell inside a gap of one or two cells between wall cells
  uint8_t span[2][676];  // door span: 2 gap of one, 4 and 5 first and second cell of a gap of two
  uint8_t region[676];   // 1 outside (joined to the map border), 2 an enclosed room of 4+ cells
  int8_t side[2][676];   // where the outside lies: +1 plus side, -1 minus side, 0 undecided, 2 thick
  float roof[676];       // roof height of a wall cell in world units, 0 elsewhere
};

// The replayed structures: whole instance records in world coordinates, the count (-1 nothing
// cached) and the copies of the kind and object layers the cache was built from.
struct StructCache {
  Instance items[SCENE_STRUCT_CACHE_MAX];
  int32_t count;
  uint8_t kind[676];
  uint8_t object[676];
};

extern StructLayers scene_struct;
extern StructCache scene_struct_cache;
extern int32_t scene_struct_valid;       // the analysis is current (see scene_struct_ensure)
extern uint32_t scene_struct_key_stored;  // the structure key of the last analysis
extern int32_t scene_struct_rebuilds;    // times the structures were emitted anew (for the tests)

// The structure key of the state: 0 outside PLAY, WIN and LOSE; 1 without relief; else
// (relief seed | 1) + 2.
uint32_t scene_struct_key();
// The wall kind of a cell from the live grid: 0 none, 1 plain, 11..13 the building styles.
int32_t scene_struct_kind(int32_t x, int32_t y);
// Runs the analysis unless it is current and the key is unchanged.
void scene_struct_ensure();
// The analysis pass; returns at once while it is current.
void scene_struct_analyse();
// Counts the consecutive wall cells through (x, y) along the axis (the cell once).
int32_t scene_struct_run_len(int32_t x, int32_t y, int32_t axis);
int32_t scene_struct_linked(int32_t axis, int32_t x, int32_t y);
int32_t scene_struct_door_follows(int32_t axis, int32_t x, int32_t y, int32_t d);
int32_t scene_struct_in_run(int32_t axis, int32_t x, int32_t y);
// The distance from position pos of the line to the next cell of its run; 0 where it ends.
int32_t scene_struct_run_step(int32_t axis, int32_t line, int32_t pos);
// Looking one step past an end cell in direction d: 0 a doorway or nothing, 1 a crossing
// wall, 2 the wall goes on as another run, 3 a broken end.
int32_t scene_struct_end_code(int32_t axis, int32_t x, int32_t y, int32_t d);
// Emits every structure of the map (replayed from the cache or rebuilt); once per battle frame.
void scene_structures_draw();
// The offsets that put a map light onto the centre line of the wall of its cell.
void scene_wall_light_offset(int32_t x, int32_t y, float* dx, float* dz);
float scene_wall_half_thickness(int32_t side);
float scene_wall_offset(int32_t side);
uint32_t scene_struct_hash(int32_t a, int32_t b, int32_t c);

// ---- the structure models ---------------------------------------------------------------------
void scene_wall_colour(int32_t kind, float out[3]);
int32_t scene_wall_material(int32_t kind);
// 2 window, 3 low wall, 1 full wall.
int32_t scene_struct_cell_class(int32_t x, int32_t y);
void scene_wall_run(int32_t axis, int32_t line, int32_t first, int32_t last, int32_t start_code,
                    int32_t finish_code);
void scene_wall_pillar(int32_t x, int32_t y);
void scene_platform(int32_t region);
void scene_platform_window(float u, float y, float v, int32_t facing, float half_width, float half_height,
                           int32_t lit);
void scene_opening_frame(float u0, float u1, float y0, float y1, int32_t timber, int32_t sill);
void scene_wall_broken_end(float u, int32_t d, float y0, float y1, float w, int32_t kind);
void scene_run_box(float u0, float u1, float y0, float y1, float v, float half_thickness, float rounding,
                   const float rgb[3], int32_t material);

// ---- cells ------------------------------------------------------------------------------------
// The cell variation number (13y + 7x) mod 17.
int32_t scene_cell_variation(int32_t x, int32_t y);
// The reveal points, every cell of the map (rows outer), then the structures.
void scene_map_draw();
// The per-cell dispatcher.
void scene_cell_draw(int32_t x, int32_t y);
void draw_grass_tuft(int32_t x, int32_t y);
// Moves the matrix (after the caller's identity) to the cell's ground centre, tilted to the
// slope for small ground objects.
void scene_cell_place(int32_t x, int32_t y);
float scene_cell_top_height(int32_t x, int32_t y);
float scene_cell_object_height(int32_t x, int32_t y);
float scene_cell_wall_top(int32_t x, int32_t y);
int32_t scene_cell_has_code(int32_t x, int32_t y, int32_t code);
// Layer B in 35..37, or layer A 2 with layer B 0, 1 or 11..13.
int32_t scene_cell_is_door(int32_t x, int32_t y);
void scene_rubble_piece(int32_t x, int32_t y, float hx, float hy, float hz, float rounding, float grey);
void scene_ramp_stairs(int32_t x, int32_t y);
// The placement hash of a cell, seeded by the map kind: trees take their kind, turn and size
// from it.
uint32_t scene_cell_hash(int32_t x, int32_t y);
// ---- the relief mesh --------------------------------------------------------------------------
// Two layers of 27 x 27 corners (the surface and the skirt 0.6 below it), six floats a vertex:
// the surface normal, then x / 1000, height / 1000, y / 1000; the surface's two triangles a
// cell, then the skirt's two a border edge.
enum { SCENE_RELIEF_VERTICES = 2 * 729, SCENE_RELIEF_INDICES = 26 * 26 * 6 + 4 * 26 * 6 };
extern float scene_relief_vertices[SCENE_RELIEF_VERTICES * 6];
extern uint16_t scene_relief_indices[SCENE_RELIEF_INDICES];
extern int32_t scene_relief_current;       // the uploaded mesh matches the map's heights
// A corner's world height, x and y clamped to 0..26.
float bmap_corner_height_at(int32_t x, int32_t y);
// Fills the vertex and index arrays from the corner heights; the build also uploads them.
void bmap_relief_mesh_fill();
void bmap_relief_build();
// The height of one elevation level and the extra ground height of platforms and ramps.
float bmap_level_height();
float scene_ground_offset(float x, float z);

// ---- the points trees must not hide ----------------------------------------------------------
extern Vec3 scene_reveal[SCENE_REVEAL_MAX];
extern int32_t scene_reveal_count;
// Rebuilds the list (PLAY only): the units the player sees, the hovered cell, the planned path.
void scene_reveal_points();
// 1 when a tree on the cell would hide a reveal point from the camera.
int32_t scene_plant_hides_point(int32_t x, int32_t y);

// ---- object models and letter props ------------------------------------------------------------
void scene_object_model(int32_t x, int32_t y, int32_t code, float v);
int32_t scene_object_continues(int32_t x, int32_t y, int32_t nx, int32_t ny);
int32_t scene_object_run_length(int32_t x, int32_t y, int32_t axis);
int32_t scene_tree_kind(int32_t x, int32_t y);
void scene_letter_prop(int32_t x, int32_t y, int32_t code, float v);
void scene_insulator(float x, float y, float z, float r, int32_t n);
void scene_cable(Vec3 a, Vec3 b, float sag, int32_t n);
// An object code no model knows: logged once per code, drawn as nothing.
void scene_unknown_code(int32_t code);
// Times an unknown code was met (for the tests).
extern int32_t scene_unknown_code_count;

// ---- prop pieces --------------------------------------------------------------------------------
// An oil drum 0.42 across and 0.84 long, standing at (x, z) or, with a non-zero angle, lying
// turned by it.
void draw_drum(float x, float z, float angle, const float rgb[3]);
// A grey pad 2hx x 0.14 x 2hz under a safety-yellow plate.
void draw_pad_rim(float hx, float hz);
void draw_cylinder_x_at(float x, float y, float z, float half_length, float ry, float rz, const float rgb[3],
                        int32_t material);
void draw_cylinder_z_at(float x, float y, float z, float half_length, float rx, float ry, const float rgb[3],
                        int32_t material);

// ---- trees and operation props (other parts of the scene) --------------------------------------
void draw_plant(int32_t x, int32_t z, int32_t kind);
void draw_op_object(int32_t x, int32_t y, int32_t code);
