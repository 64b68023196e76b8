// The factory's 3D picture, rebuilt every frame from the level tables and the live state as box
// instances through the model kit: the colour code and palette, the compact models, the level
// shell (rooms, corridors, walls and their dressing, lamps) and the props, carts, monorails,
// route markers and traps. Everything is drawn only near the player, within the limits below.
#pragma once
#include <cstdint>

// ---- the colour code and the compact models ----
// A factory box is often given as one code: palette index = code & 31, material = code >> 5.
enum { FAC_PALETTE_COLOURS = 25, FAC_MODEL_COUNT = 15 };
extern const float FAC_PALETTE[FAC_PALETTE_COLOURS][3];
// The compact models: lists of 8-byte parts ended by a zero byte. Byte 0 is class x 16 +
// material (class 1 box, 2 beam, 3 glowing box), byte 1 the palette index (bits 0-4) and an
// extra (bits 5-6), bytes 2..7 six signed values A..F scaled by size / 32.
extern const uint8_t* const FAC_MODELS[FAC_MODEL_COUNT];
// The number of parts of a compact model (up to its zero byte).
int32_t fac_model_part_count(const uint8_t* parts);
// A box at (x, y, z) in the current model frame with half sizes (hx, hy, hz), rounding 0.02, in
// the code's palette colour and material.
void fac_emit_coded_box(float x, float y, float z, float hx, float hy, float hz, int32_t code);
// Draws a compact model in the current model frame at the given size.
void fac_draw_compact_model(const uint8_t* parts, float size);

// ---- how far around the player each kind of object is drawn ----
// Rooms by their centre on both axes, the wall grid and the route markers in cells around the
// player's cell on both axes, the rest by |dx| + |dz|.
constexpr float FAC_ROOM_RANGE = 40.0f;
constexpr int32_t FAC_WALL_RANGE_CELLS = 17;
constexpr int32_t FAC_MARKER_RANGE_CELLS = 14;
constexpr float FAC_LAMP_RANGE = 40.0f;  // lamp fixtures, traps and dormant machines
constexpr float FAC_PROP_RANGE = 42.0f;
constexpr float FAC_CART_RANGE = 50.0f;      // from the link's midpoint
constexpr float FAC_MONORAIL_RANGE = 60.0f;  // from the link's midpoint

// ---- the level shell ----
// 1 when the cell is walkable and in no room.
int32_t fac_corridor_cell(int32_t x, int32_t z);
// 1 when every cell x0..x1 of row z is a corridor cell and the cells x0 - 1 and x1 + 1 are not.
int32_t fac_corridor_row(int32_t x0, int32_t x1, int32_t z);
// The key of the wall on side d (0 +x, 1 -x, 2 +z, 3 -z) of cell (x, z): 0 where no wall stands
// (a blocked cell, or a neighbour whose ceiling is at least as high), else a value made of the
// room and both ceiling heights. Cells along a wall with equal keys share one panel.
int32_t fac_wall_key(int32_t x, int32_t z, int32_t d);

// The factory scene of the frame, in its order: the room shells, the wall grid, the lamp
// fixtures, the props, the links (carts, dormant machines, monorails, route markers), the traps,
// then the actors and the weapon view.
void fac_level_draw_scene();
void fac_draw_room_shells();
void fac_draw_wall_grid();
void fac_draw_lamp_fixtures();
void fac_draw_props();
void fac_draw_links();
void fac_draw_traps();
// The impact marks, dents, units, co-operation bodies, boss armour, aiming beams, pickups and
// the first-person weapon.
void fac_draw_actors();

// ---- the moving parts, as the scene places them ----
// Where a cargo cart of link i (half length h) is at time t: its place along the link 0..2h and
// 1 while it comes back (turned around).
void fac_cart_place(int32_t link, float half_length, float t, float* s, int32_t* back);
// A crusher gate at u seconds into its 7-second cycle: how far it is closed (0..1), how far its
// teeth dropped from the ceiling and how deep its head reaches.
void fac_crusher_state(float u, float* closed, float* drop, float* depth);
// The route marker of a cell: the direction (0 +x, 1 -x, 2 +z, 3 -z) toward the exit, -1 when the
// cell carries none. Set *room_centre to 1 at a room's centre cell.
int32_t fac_route_marker_dir(int32_t x, int32_t z, int32_t* room_centre);
