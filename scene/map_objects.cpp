// The battle map's object models by code (10..61): racks, rocks, towers, vehicles, furniture,
// machines, playground pieces and the rest, in the current model space of a cell (x and z
// across the cell, y up from the ground). Objects that span several cells are drawn once, from
// the first cell of their run. Codes 100 and up are the operation's props; codes this table
// does not know go on to the letter props.
#include "app/game_state.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "scene/map.h"
#include "scene/map_kit.h"

namespace {

// Turns a cell's object code into boxes, beams, cylinders and glowing parts drawn under the shared
// mdl_matrix. scene_object_model is the way in: it saves the matrix, picks one model function by
// code and puts the matrix back, so a model may turn and shift the frame freely. The float v
// varies a model's angle, colour or parts, and game_time drives movement, so the models keep no
// state of their own between draws. Models that join over several cells ask
// scene_object_run_length, which compares neighbouring cells through scene_object_continues and
// answers 0 for a cell that is not the first of its run. mdl_alpha and mdl_glow are shared too,
// but scene_object_model restores only the matrix.
const float kMapObjectsTimber[3] = {0.26f, 0.16f, 0.09f};
const float kMapObjectsDarkMetal[3] = {0.1f, 0.11f, 0.12f};
const float kMapObjectsGreyMetal[3] = {0.22f, 0.23f, 0.25f};
const float kMapObjectsStone[3] = {0.34f, 0.34f, 0.34f};
const float kBrick[3] = {0.34f, 0.14f, 0.10f};
const float kFoliage[3] = {0.07f, 0.15f, 0.06f};
const float kSilver[3] = {0.6f, 0.61f, 0.63f};
const float kBlue[3] = {0.08f, 0.18f, 0.42f};
const float kRock[3] = {0.27f, 0.28f, 0.27f};
const float kMapObjectsGlass[3] = {0.05f, 0.07f, 0.08f};
const float kRed[3] = {0.5f, 0.08f, 0.06f};
const float kMapObjectsStraw[3] = {0.5f, 0.36f, 0.12f};
const float kCyan[3] = {0.2f, 1.0f, 0.85f};

// Rows are picked with n & 3, so the table must keep four rows unless the mask in car changes with
// it.
const float kCarPaint[4][3] = {{0.35f, 0.05f, 0.04f}, {0.06f, 0.14f, 0.28f}, {0.4f, 0.4f, 0.42f}, {0.3f, 0.26f, 0.08f}};
// Indexed with & 3 in container, which needs exactly these four rows.
const float kContainerPaint[4][3] = {
    {0.3f, 0.12f, 0.07f}, {0.11f, 0.2f, 0.12f}, {0.1f, 0.15f, 0.25f}, {0.28f, 0.28f, 0.26f}};
// Indexed by a remainder of 3 in boat, as kBlockPanel is in building_block.
const float kBoatPaint[3][3] = {{0.07f, 0.14f, 0.24f}, {0.3f, 0.35f, 0.33f}, {0.3f, 0.0f, 0.42f}};
// hand_cart reads row c - 1 for c from 1 to 3; its c of 0 means an empty slot and never reaches
// the table.
const float kCartBoxes[3][3] = {{0.1f, 0.2f, 0.35f}, {0.12f, 0.12f, 0.12f}, {0.45f, 0.35f, 0.1f}};
const float kBlockPanel[3][3] = {{0.18f, 0.24f, 0.17f}, {0.3f, 0.17f, 0.1f}, {0.16f, 0.2f, 0.3f}};

// A quarter turn in radians, half of pi.
const float kMapObjectsQuarter = 1.5707964f;

// A wheel lying along z: a rounded disc.
void wheel_z(float cx, float cy, float cz, float across, float thick, const float rgb[3], int32_t mat) {
  // The across and thick arguments are full sizes, while the cylinder call gets halves: 0.4 across
  // and 0.06 thick become radius 0.2 and half thickness 0.03.
  draw_cylinder_z_at(cx, cy, cz, thick * 0.5f, across * 0.5f, across * 0.5f, rgb, mat);
}


int32_t iv(float v) { return math_trunc_int(v); }
// Remainder that stays in 0..m-1 for a negative a, so it can index a table: a = -1, m = 3 gives
// -1, then 2, then 2. m must be above zero.
int32_t map_objects_mod(int32_t a, int32_t m) { return ((a % m) + m) % m; }

// The cells of a run that continue one after another from (x, y) forward along the axis.
int32_t forward_length(int32_t x, int32_t y, int32_t axis) {
  // The starting cell counts itself, so the result is at least 1. The walk must end, because
  // scene_object_continues answers 0 as soon as the next cell is off the map.
  int32_t n = 1;
  int32_t cx = x, cy = y;
  for (;;) {
    int32_t nx = axis == 0 ? cx + 1 : cx, ny = axis == 0 ? cy : cy + 1;
    if (!scene_object_continues(cx, cy, nx, ny)) break;
    n++;
    cx = nx;
    cy = ny;
  }
  return n;
}

// The first cell of the run through (x, y) along the axis, as an offset back from it.
int32_t back_offset(int32_t x, int32_t y, int32_t axis) {
  // Walks towards smaller x (axis 0) or smaller y (axis 1) and counts the steps; 0 means (x, y) is
  // itself the first cell.
  int32_t k = 0, cx = x, cy = y;
  for (;;) {
    int32_t px = axis == 0 ? cx - 1 : cx, py = axis == 0 ? cy : cy - 1;
    if (!scene_object_continues(cx, cy, px, py)) break;
    k++;
    cx = px;
    cy = py;
  }
  return k;
}

int32_t is_layer2_code(int32_t x, int32_t y, int32_t code) {
  // The bounds test has to come first: it guards the two array reads, so callers may pass
  // neighbours that lie off the map.
  return bmap_in_bounds(x, y) && battle_grid.kind[y * BATTLE_GRID + x] == 2 && battle_grid.object[y * BATTLE_GRID + x] == code;
}

// Runs along z when the cell above or below holds the same code.
int32_t runs_along_z(int32_t x, int32_t y, int32_t code) {
  // One neighbour with the code is enough, so a cell that has such neighbours on both axes is
  // treated as running along z.
  return scene_cell_has_code(x, y - 1, code) || scene_cell_has_code(x, y + 1, code);
}

// Masking with 3 keeps whole turns out and also works for a negative n: 5 gives one quarter, -1
// gives three.
void turn_quarters(int32_t n) { mdl_rotate_y(kMapObjectsQuarter * (float)(n & 3)); }
// Turns the frame so that local +x runs along world +z.
void turn_to_z() { mdl_rotate_y(-kMapObjectsQuarter); }

// ---- the models ---------------------------------------------------------------------------

void storage_rack(float v) {
  int32_t n = iv(v);
  for (int32_t i = 0; i < 4; i++) {
    // Bit 0 of i chooses the side in x and bit 1 the side in z, so 0..3 visits the four corners.
    // The same trick places legs, wheels and crates in other models here.
    map_box((i & 1) ? 0.46f : -0.46f, 1.05f, (i & 2) ? 0.46f : -0.46f, 0.07f, 2.1f, 0.07f, 0.01f, kBrick, 4);
  }
  const float heights[3] = {0.12f, 0.84f, 1.56f};
  for (int32_t i = 0; i < 3; i++) {
    map_box(0.0f, heights[i], 0.0f, 0.96f, 0.07f, 0.96f, 0.01f, kMapObjectsGreyMetal, 4);
    // Leaves a shelf empty when n + i is a multiple of 4: n = 3 empties the middle shelf, n = 1
    // fills all three. No rack has more than one empty shelf, since i covers only three values in
    // a row.
    if (((n + i) & 3) == 0) continue;
    const float crate[3] = {0.252f + 0.072f * (float)i, 0.25f, 0.14f + 0.042f * (float)i};
    // The frame opened in each pass limits the shift and turn to this crate; without it each crate
    // would also inherit the moves of the one below.
    MapFrame f;
    // Sets the crate on its shelf: for i = 0 the centre is 0.43 and half the height 0.27, so its
    // underside is at 0.16, just above the shelf's top at 0.155. The x shift is -0.05, 0 or 0.05.
    mdl_translate(0.05f * (float)map_objects_mod(n + i, 3) - 0.05f, 0.72f * (float)i + 0.43f, 0.0f);
    mdl_rotate_y((float)(i + n) * 0.13f);
    map_box(0.0f, 0.0f, 0.0f, 0.72f, 0.54f, 0.72f, 0.03f, crate, 10);
  }
}

void rock_stack(float v) {
  for (int32_t i = 0; i < 4; i++) {
    // Each rock goes 2 radians further round a circle of radius 0.14, which staggers the pile.
    // Centres rise by 0.33 while the rocks are 0.84 high, so they sink into one another and leave
    // no gaps as they shrink.
    float fi = (float)i, a = 2.0f * fi + v;
    MapFrame f;
    mdl_translate(0.14f * math_sin(a), 0.45f + 0.33f * fi, 0.14f * math_cos(a));
    mdl_rotate_y(1.3f * fi + v);
    mdl_rotate_x(0.3f * fi);
    map_box(0.0f, 0.0f, 0.0f, 0.92f - 0.12f * fi, 0.84f, 0.84f - 0.1f * fi, 0.16f, kRock, 2);
  }
}

void beacon_tower(int32_t x, int32_t y, float v) {
  // Height of what the cell already holds; the mast and its lamp are measured from it, while the
  // base below keeps a fixed size.
  float top = scene_cell_top_height(x, y);
  float t = game_time;
  static const float orange[3] = {1.0f, 0.32f, 0.05f};
  map_box(0.0f, 0.95f, 0.0f, 1.0f, 1.9f, 1.0f, 0.02f, kMapObjectsDarkMetal, 4);
  map_box(0.0f, 1.9f, 0.0f, 1.04f, 0.12f, 1.04f, 0.02f, kBrick, 3);
  for (int32_t side = 0; side < 4; side++) {
    MapFrame f;
    mdl_rotate_y(kMapObjectsQuarter * (float)side);
    // Adding the side number to the phase makes the four panels pulse one after another, between
    // 2.4 and 4.0.
    map_glow_box(0.0f, 0.6f, 0.51f, 0.56f, 0.52f, 0.02f, orange, 3.2f + 0.8f * math_sin(5.0f * t + v + (float)side));
    for (int32_t b = -1; b <= 1; b++) map_box(0.14f * (float)b, 0.6f, 0.53f, 0.04f, 0.56f, 0.04f, 0.01f, kMapObjectsGreyMetal, 4);
  }
  // The mast starts at 1.75, inside the 1.9 high base, and ends at mast_top, so its centre is the
  // mean of the two and its height their difference. With top = 1 it runs from 1.75 to 3.45.
  float mast_top = top + 2.45f;
  map_box(0.0f, (1.75f + mast_top) * 0.5f, 0.0f, 0.4f, mast_top - 1.75f, 0.4f, 0.02f, kMapObjectsGreyMetal, 4);
  // Rings every 0.8 from 2.6 up, stopping short of the lamp: top = 1 gives a single ring, and top
  // = 0 gives none because 2.6 is already past 2.3.
  for (float h = 2.6f; h < top + 2.3f; h += 0.8f) map_box(0.0f, h, 0.0f, 0.46f, 0.08f, 0.46f, 0.01f, kMapObjectsDarkMetal, 4);
  static const float light[3] = {1.0f, 0.35f, 0.05f};
  map_glow_box(0.0f, top + 2.46f, 0.0f, 0.28f, 0.03f, 0.28f, light, 2.5f);
}

void signal_pylon(int32_t x, int32_t y, float v) {
  // All sizes along the pylon derive from h, so it stretches with the cell's own height instead of
  // being moved up.
  float h = scene_cell_top_height(x, y) + 2.2f;
  map_shaped(-0.25f, 0.0f, h * 0.5f, 0.0f, 0.84f, h, 0.84f, 0.02f, kMapObjectsDarkMetal, 4);
  float g = 1.6f + 0.5f * math_sin(2.0f * game_time + v);
  for (int32_t side = 0; side < 4; side++) {
    MapFrame f;
    mdl_rotate_y(kMapObjectsQuarter * (float)side);
    mdl_translate(0.0f, h * 0.5f, 0.38f);
    // The lean shrinks as the pylon grows. The strip is 0.7727 * h long, so its sideways drift
    // from end to end stays near 0.7727 * 0.198 = 0.153 whatever h is, following the tapered body.
    mdl_rotate_x(0.198f / h);
    map_glow_box(0.0f, 0.0f, 0.0f, 0.06f, 0.7727f * h, 0.02f, kCyan, g);
  }
  map_glow_box(0.0f, h + 0.08f, 0.0f, 0.24f, 0.16f, 0.24f, kCyan, 3.0f);
}

void log_pile(float v) {
  // Turns the shared matrix without a frame of its own; the copy saved in scene_object_model
  // undoes it. The same holds for other models that rotate at their top level.
  mdl_rotate_y(0.37f * v);
  map_beam(-0.42f, 0.3f, 0.0f, 0.42f, 0.3f, 0.0f, 0.28f, kMapObjectsTimber, 10);
  map_beam(-0.3f, 0.68f, 0.06f, 0.35f, 0.66f, -0.05f, 0.19f, kMapObjectsTimber, 10);
}

void bush(float v) {
  for (int32_t i = 0; i < 4; i++) {
    float a = 1.6f * (float)i + v;
    map_box(0.2f * math_sin(a), 0.36f + 0.2f * (float)i, 0.2f * math_cos(a), 0.6f, 0.64f, 0.6f, 0.28f, kFoliage, 9);
  }
}

void boulders(float v) {
  MapFrame f;
  mdl_translate(0.0f, 0.34f, 0.0f);
  mdl_rotate_y(v);
  mdl_rotate_x(0.2f);
  map_box(0.0f, 0.0f, 0.0f, 0.88f, 0.68f, 0.8f, 0.15f, kRock, 2);
  // These moves add to the ones above, so the second rock is placed in the first rock's turned and
  // tilted frame and the two lean together.
  mdl_translate(0.16f, 0.22f, 0.1f);
  mdl_rotate_y(1.0f);
  map_box(0.0f, 0.0f, 0.0f, 0.64f, 0.68f, 0.6f, 0.15f, kRock, 2);
}

void fence(int32_t x, int32_t y) {
  if (scene_cell_has_code(x, y - 1, 23) || scene_cell_has_code(x, y + 1, 23)) mdl_rotate_y(kMapObjectsQuarter);
  // The rails are 1.04 long in a cell of 1, so they overlap the next fence cell by a little and
  // leave no seam.
  map_box(0.0f, 0.4f, 0.0f, 1.04f, 0.12f, 0.06f, 0.02f, kMapObjectsTimber, 10);
  map_box(0.0f, 0.75f, 0.0f, 1.04f, 0.12f, 0.06f, 0.02f, kMapObjectsTimber, 10);
  for (int32_t i = -1; i <= 1; i++) map_box(0.4f * (float)i, 0.48f, 0.0f, 0.12f, 0.96f, 0.12f, 0.02f, kMapObjectsTimber, 10);
}

void haystack(float v) {
  mdl_rotate_y(v);
  map_box(0.0f, 0.42f, 0.0f, 0.92f, 0.84f, 0.92f, 0.3f, kMapObjectsStraw, 10);
  map_box(0.0f, 0.75f, 0.0f, 0.56f, 0.36f, 0.56f, 0.17f, kMapObjectsStraw, 10);
}

// Draws a whole two-cell car on each call, with no run check of its own. v, cut to an integer,
// carries two choices: the low two bits pick the paint and the next bit the headlights, so 5 means
// paint 1 with bright lamps.
void car(int32_t code, float v) {
  int32_t n = iv(v);
  if (code == 26) turn_to_z();
  // Moves the origin from the cell's centre to the border with the next cell, so the 1.9 long body
  // covers -0.45 to 1.45. It has to follow turn_to_z, so that the shift goes along the car.
  mdl_translate(0.5f, 0.0f, 0.0f);
  mdl_alpha = 0.0f;
  const float* paint = kCarPaint[n & 3];
  map_box(0.0f, 0.62f, 0.0f, 1.9f, 0.68f, 0.9f, 0.12f, paint, 18);
  map_shaped(-0.25f, -0.08f, 1.2f, 0.0f, 1.12f, 0.56f, 0.8f, 0.0f, kMapObjectsGlass, 19);
  map_box(-0.08f, 1.5f, 0.0f, 0.88f, 0.08f, 0.64f, 0.03f, paint, 18);
  for (int32_t s = -1; s <= 1; s += 2) {
    map_box(0.97f * (float)s, 0.5f, 0.0f, 0.06f, 0.16f, 0.86f, 0.02f, kMapObjectsDarkMetal, 4);
    map_box(-0.12f, 0.66f, 0.455f * (float)s, 0.012f, 0.44f, 0.01f, 0.0f, kMapObjectsDarkMetal, 4);
    map_box(0.3f, 0.66f, 0.455f * (float)s, 0.012f, 0.44f, 0.01f, 0.0f, kMapObjectsDarkMetal, 4);
  }
  static const float tyre[3] = {0.03f, 0.03f, 0.03f};
  for (int32_t i = 0; i < 4; i++) {
    float wx = (i & 1) ? 0.6f : -0.6f, wz = (i & 2) ? 0.42f : -0.42f;
    map_box(wx, 0.28f, wz, 0.56f, 0.56f, 0.2f, 0.27f, tyre, 6);
    // The factor 1.26 puts the hub disc at 0.529, just outside the tyre's outer face at 0.52, so
    // it isn't buried in the tyre.
    wheel_z(wx, 0.28f, wz * 1.26f, 0.26f, 0.02f, kMapObjectsGreyMetal, 16);
  }
  static const float lamp[3] = {1.0f, 0.9f, 0.7f};
  float head = (n & 4) ? 2.5f : 0.2f;
  map_glow_box(0.95f, 0.68f, 0.28f, 0.04f, 0.2f, 0.14f, lamp, head);
  map_glow_box(0.95f, 0.68f, -0.28f, 0.04f, 0.2f, 0.14f, lamp, head);
  static const float tail[3] = {1.0f, 0.05f, 0.03f};
  map_glow_box(-0.95f, 0.68f, 0.28f, 0.04f, 0.12f, 0.14f, tail, 1.2f);
}

void desk(float v) {
  map_box(0.0f, 0.74f, 0.0f, 0.92f, 0.07f, 0.72f, 0.02f, kMapObjectsTimber, 10);
  map_box(-0.4f, 0.36f, 0.0f, 0.08f, 0.72f, 0.64f, 0.01f, kMapObjectsGreyMetal, 4);
  map_box(0.4f, 0.36f, 0.0f, 0.08f, 0.72f, 0.64f, 0.01f, kMapObjectsGreyMetal, 4);
  map_box(0.0f, 0.4f, -0.2f, 0.8f, 0.6f, 0.04f, 0.01f, kMapObjectsGreyMetal, 4);
  map_box(0.0f, 0.95f, -0.1f, 0.5f, 0.32f, 0.04f, 0.01f, kMapObjectsDarkMetal, 4);
  static const float screen[3] = {0.2f, 0.55f, 0.7f};
  // One value in three shows a nearly dark screen. The glowing sheet starts at the front face of
  // the panel behind it, z = -0.08.
  map_glow_box(0.0f, 0.95f, -0.075f, 0.44f, 0.26f, 0.01f, screen, map_objects_mod(iv(v), 3) == 0 ? 0.05f : 0.9f);
}

void pallet(float v) {
  static const float crate[3] = {0.36f, 0.25f, 0.14f};
  static const float top[3] = {0.288f, 0.2f, 0.112f};
  map_box(0.0f, 0.06f, 0.0f, 0.92f, 0.12f, 0.92f, 0.02f, kMapObjectsTimber, 10);
  for (int32_t i = 0; i < 4; i++) {
    // Crates 0.4 wide at 0.21 either side of the middle leave a gap of 0.02 between them. Their
    // tops are at 0.52, where the turned crate above begins.
    map_box((i & 1) ? 0.21f : -0.21f, 0.32f, (i & 2) ? 0.21f : -0.21f, 0.4f, 0.4f, 0.4f, 0.02f, crate, 10);
  }
  MapFrame f;
  mdl_translate(0.05f, 0.68f, 0.0f);
  mdl_rotate_y(v);
  map_box(0.0f, 0.0f, 0.0f, 0.52f, 0.32f, 0.48f, 0.02f, top, 10);
}

void armchair(float v) {
  static const float cloth[3] = {0.16f, 0.1f, 0.14f};
  turn_quarters(iv(v));
  map_box(0.0f, 0.28f, 0.0f, 0.92f, 0.4f, 0.72f, 0.05f, cloth, 6);
  map_box(0.0f, 0.6f, -0.25f, 0.92f, 0.56f, 0.22f, 0.05f, cloth, 6);
  map_box(-0.37f, 0.5f, 0.0f, 0.18f, 0.44f, 0.68f, 0.05f, cloth, 6);
  map_box(0.37f, 0.5f, 0.0f, 0.18f, 0.44f, 0.68f, 0.05f, cloth, 6);
}

void bar_stack() {
  static const float rust[3] = {0.3f, 0.2f, 0.14f};
  for (int32_t i = 0; i < 6; i++) {
    // i % 3 is the column and i / 3 the row, so i = 4 lands in the middle of the second row at x =
    // 0, y = 0.44.
    map_box(0.28f * (float)(i % 3) - 0.28f, 0.14f + 0.3f * (float)(i / 3), 0.0f, 0.24f, 0.24f, 0.84f, 0.02f, rust, 4);
  }
  static const float hot[3] = {1.0f, 0.3f, 0.05f};
  map_glow_box(0.0f, 0.74f, 0.0f, 0.26f, 0.16f, 0.8f, hot, 1.6f);
}

void conveyor(int32_t x, int32_t y) {
  // Belts run only along x. The body is drawn for the whole run by its first cell, while the load
  // below is drawn by each cell for itself.
  int32_t len = scene_object_run_length(x, y, 0);
  if (len > 0) {
    // The origin is the centre of the first cell, so the middle of the run lies (len - 1) / 2
    // further on: for 3 cells it is 1, and the body spans -0.5 to 2.5. The other run models use
    // the same sum.
    float mid = (float)(len - 1) * 0.5f, l = (float)len;
    map_box(mid, 0.4f, 0.0f, l, 0.68f, 0.72f, 0.02f, kMapObjectsDarkMetal, 4);
    map_box(mid, 0.78f, 0.0f, l, 0.06f, 0.6f, 0.01f, kMapObjectsGreyMetal, 6);
    map_box(mid, 0.82f, 0.36f, l, 0.1f, 0.04f, 0.01f, kRed, 3);
    map_box(mid, 0.82f, -0.36f, l, 0.1f, 0.04f, 0.01f, kRed, 3);
  }
  float p = 0.3f * (float)x + 0.35f * game_time;
  // Keeps only the fraction of p, shifted to -0.5..0.5, so the load slides across its cell towards
  // +x and starts again at the near edge. At time 0 cell x = 2 has p = 0.6 and u = 0.1.
  float u = p - (float)math_floor_int(p) - 0.5f;
  map_box(u, 0.88f, 0.0f, 0.24f, 0.18f, 0.32f, 0.02f, kMapObjectsGreyMetal, 4);
}

void generator(float v) {
  float t = game_time;
  map_box(0.0f, 0.3f, 0.0f, 0.88f, 0.6f, 0.88f, 0.12f, kMapObjectsDarkMetal, 4);
  map_box(0.0f, 0.62f, 0.0f, 0.6f, 0.4f, 0.6f, 0.2f, kMapObjectsGreyMetal, 4);
  {
    // The block ends the frame before the glowing core is drawn, so only the plate turns.
    MapFrame f;
    mdl_translate(0.0f, 0.78f, 0.0f);
    mdl_rotate_y(t + v);
    static const float plate[3] = {0.1f, 0.12f, 0.12f};
    map_box(0.0f, 0.0f, 0.0f, 0.72f, 0.03f, 0.72f, 0.01f, plate, 4);
  }
  map_glow_box(0.0f, 0.86f, 0.0f, 0.2f, 0.18f, 0.2f, kCyan, 2.0f + math_sin(3.0f * t + v));
}

void planter(float v) {
  // Two values in three give a planted tub, the third a metal bin with a small box beside it.
  if (map_objects_mod(iv(v), 3) != 0) {
    map_box(0.0f, 0.35f, 0.0f, 0.84f, 0.7f, 0.84f, 0.04f, kMapObjectsStone, 2);
    map_box(0.0f, 0.78f, 0.0f, 0.68f, 0.4f, 0.68f, 0.2f, kFoliage, 9);
  } else {
    map_box(0.0f, 0.42f, 0.0f, 0.48f, 0.84f, 0.48f, 0.02f, kMapObjectsGreyMetal, 18);
    map_box(0.0f, 0.86f, 0.0f, 0.54f, 0.1f, 0.54f, 0.02f, kMapObjectsDarkMetal, 4);
    map_box(0.4f, 0.25f, 0.2f, 0.2f, 0.5f, 0.2f, 0.02f, kBrick, 18);
  }
}

void charge_box() {
  static const float red[3] = {1.0f, 0.15f, 0.05f};
  map_box(0.0f, 0.3f, 0.0f, 0.6f, 0.6f, 0.48f, 0.02f, kMapObjectsDarkMetal, 4);
  map_beam(-0.18f, 0.62f, -0.2f, -0.18f, 0.62f, 0.2f, 0.09f, kRed, 3);
  map_beam(0.18f, 0.62f, -0.2f, 0.18f, 0.62f, 0.2f, 0.09f, kRed, 3);
  // The sign of the sine switches the lamp hard between 5.0 and 0.4, lit for half of each cycle,
  // unlike the smooth pulses of other models.
  map_glow_box(0.0f, 0.42f, 0.25f, 0.32f, 0.14f, 0.02f, red, math_sin(7.0f * game_time) > 0.0f ? 5.0f : 0.4f);
  map_beam(-0.22f, 0.6f, 0.1f, -0.1f, 0.42f, 0.26f, 0.015f, kCyan, 6);
  map_beam(0.22f, 0.6f, 0.1f, 0.1f, 0.42f, 0.26f, 0.015f, kMapObjectsStraw, 6);
}

void machine_block() {
  float t = game_time;
  static const float strip[3] = {1.0f, 0.55f, 0.15f};
  static const float bar[3] = {0.2f, 0.2f, 0.22f};
  map_box(0.0f, 0.5f, 0.0f, 0.84f, 1.0f, 0.84f, 0.02f, kMapObjectsGreyMetal, 3);
  map_box(0.0f, 1.05f, 0.0f, 0.6f, 0.2f, 0.6f, 0.02f, kMapObjectsDarkMetal, 4);
  for (int32_t side = 0; side < 4; side++) {
    MapFrame f;
    mdl_rotate_y(kMapObjectsQuarter * (float)side);
    map_glow_box(0.0f, 0.55f, 0.43f, 0.4f, 0.08f, 0.02f, strip, 1.5f + math_sin(4.0f * t + (float)side));
  }
  // Stays open until the function returns, so anything added after the bar would spin with it.
  MapFrame f;
  mdl_translate(0.0f, 1.15f, 0.0f);
  mdl_rotate_y(3.0f * t);
  map_box(0.0f, 0.0f, 0.0f, 0.6f, 0.06f, 0.1f, 0.01f, bar, 4);
}

void supply_box() {
  static const float yellow[3] = {0.5f, 0.38f, 0.05f};
  static const float light[3] = {0.3f, 0.9f, 1.0f};
  map_box(0.0f, 0.32f, 0.0f, 0.8f, 0.64f, 0.56f, 0.03f, yellow, 18);
  map_box(-0.34f, 0.32f, 0.0f, 0.1f, 0.66f, 0.58f, 0.01f, kMapObjectsDarkMetal, 4);
  map_box(0.34f, 0.32f, 0.0f, 0.1f, 0.66f, 0.58f, 0.01f, kMapObjectsDarkMetal, 4);
  map_glow_box(0.0f, 0.5f, 0.29f, 0.32f, 0.1f, 0.02f, light, 2.5f);
}

void reeds(float v) {
  static const float stalk[3] = {0.2f, 0.27f, 0.08f};
  static const float head[3] = {0.2f, 0.11f, 0.05f};
  int32_t n = iv(v);
  for (int32_t i = 0; i < 7; i++) {
    // Three rings of radius 0.1, 0.21 and 0.32, with 2.4 radians between stalks so that they don't
    // line up.
    float r = 0.1f + 0.11f * (float)(i % 3), a = 2.4f * (float)i + 1.7f * v;
    float h = 0.75f + 0.14f * (float)((n + i) & 3);
    float s = math_sin(1.3f * game_time + (float)i + v);
    float bx = r * math_sin(a), bz = r * math_cos(a);
    // Only the upper end moves with the sway; the foot at bx, bz stays fixed, so the stalk bends
    // over instead of sliding.
    float tx = bx + 0.05f * s, tz = bz + 0.025f * s;
    map_beam(bx, 0.0f, bz, tx, h, tz, 0.016f, stalk, 6, -0.6f);
    // The head uses the swayed tip, so it stays on its stalk. The stalks 0, 3 and 6 that get one
    // are also those of the inner ring.
    if (i % 3 == 0) map_box(tx, h - 0.1f, tz, 0.056f, 0.16f, 0.056f, 0.02f, head, 6);
  }
}

void container(int32_t x, int32_t y) {
  int32_t back = 0;
  // Counts how far this cell is from the start of its container. Cells must hold 43 on kind 2 and
  // also pass scene_object_continues, so a step in the ground starts a new container.
  for (int32_t cx = x - 1; is_layer2_code(cx, y, 43) && scene_object_continues(cx + 1, y, cx, y); cx--) back++;
  int32_t fx = x - back;
  // The first cell draws the long body once; wheels, side panels and ends below are worked out by
  // each cell for itself.
  if (back == 0) {
    int32_t len = 1;
    while (is_layer2_code(x + len, y, 43) && scene_object_continues(x + len - 1, y, x + len, y)) len++;
    mdl_alpha = 0.0f;
    // Taking 0.04 off the length leaves 0.02 free at each end, so separate containers in a row
    // don't touch.
    float mid = (float)(len - 1) * 0.5f, l = (float)len - 0.04f;
    // The paint depends only on the position of the first cell, so it stays the same from frame to
    // frame: cell (2, 1) gives 14 + 13 = 27, and 27 & 3 is paint 3.
    const float* paint = kContainerPaint[(7 * fx + 13 * y) & 3];
    map_box(mid, 1.42f, 0.0f, l, 1.88f, 0.88f, 0.02f, paint, 18);
    map_box(mid, 2.39f, 0.0f, l, 0.1f, 0.9f, 0.01f, kMapObjectsGreyMetal, 4);
    map_box(mid, 0.4f, 0.0f, l, 0.2f, 0.8f, 0.01f, kMapObjectsDarkMetal, 4);
  }
  // Set again because cells after the first skip the block above.
  mdl_alpha = 0.0f;
  static const float wheel[3] = {0.06f, 0.06f, 0.06f};
  for (int32_t i = 0; i < 4; i++) {
    wheel_z((i & 1) ? 0.27f : -0.27f, 0.22f, (i & 2) ? 0.34f : -0.34f, 0.4f, 0.06f, wheel, 4);
  }
  // Dark panels go on both long sides of the cells at offset 1, 4, 7 and so on; a container of one
  // cell has none.
  if (back % 3 == 1) {
    map_box(0.0f, 1.42f, 0.45f, 0.52f, 1.56f, 0.02f, 0.01f, kMapObjectsDarkMetal, 4);
    map_box(0.0f, 1.42f, -0.45f, 0.52f, 1.56f, 0.02f, 0.01f, kMapObjectsDarkMetal, 4);
  }
  // Puts an end frame and coupling only on a side where no 43 follows. At the map's edge
  // is_layer2_code answers 0, so the end is drawn there as well.
  for (int32_t s = -1; s <= 1; s += 2) {
    if (is_layer2_code(x + s, y, 43)) continue;
    map_box(0.48f * (float)s, 1.42f, 0.0f, 0.06f, 1.92f, 0.92f, 0.01f, kMapObjectsDarkMetal, 4);
    map_box(0.55f * (float)s, 0.5f, 0.0f, 0.12f, 0.12f, 0.12f, 0.01f, kMapObjectsGreyMetal, 4);
  }
}

void airliner(int32_t x, int32_t y) {
  // Cells after the first draw nothing at all, unlike in container, where each adds its own
  // wheels.
  if (is_layer2_code(x - 1, y, 44) && scene_object_continues(x, y, x - 1, y)) return;
  int32_t n = 1;
  while (is_layer2_code(x + n, y, 44) && scene_object_continues(x + n - 1, y, x + n, y)) n++;
  float fn = (float)n;
  mdl_alpha = 0.0f;
  // The fuselage and wing sizes follow the run length, with the tail near the first cell and the
  // nose towards +x.
  map_beam(-0.2f, 1.55f, 0.0f, fn - 0.45f, 1.55f, 0.0f, 0.72f, kSilver, 18);
  map_box((fn - 1.0f) * 0.5f, 1.38f, 0.0f, fn - 0.2f, 0.1f, 1.42f, 0.01f, kBlue, 18);
  // Windows every 0.33, about three a cell: a run of 4 gets 11 on each side, the last at 3.3,
  // short of the cockpit glass.
  for (int32_t i = 0; i < 3 * n - 1; i++) {
    map_box(0.33f * (float)i, 1.78f, 0.68f, 0.14f, 0.16f, 0.02f, 0.01f, kMapObjectsGlass, 19);
    map_box(0.33f * (float)i, 1.78f, -0.68f, 0.14f, 0.16f, 0.02f, 0.01f, kMapObjectsGlass, 19);
  }
  map_box(fn - 0.62f, 1.95f, 0.0f, 0.2f, 0.18f, 0.84f, 0.02f, kMapObjectsGlass, 19);
  map_box(-0.1f, 2.85f, 0.0f, 0.9f, 1.64f, 0.1f, 0.03f, kSilver, 18);
  map_box(-0.1f, 3.4f, 0.0f, 0.6f, 0.28f, 0.12f, 0.01f, kBlue, 18);
  map_box(-0.15f, 2.05f, 0.0f, 0.64f, 0.06f, 2.3f, 0.02f, kSilver, 18);
  static const float tyre[3] = {0.04f, 0.04f, 0.04f};
  const float legs[3] = {fn * 0.5f - 0.2f, 0.4f, fn - 0.9f};
  for (int32_t l = 0; l < 3; l++) {
    for (int32_t s = -1; s <= 1; s += 2) {
      // The third leg, near the nose, stands alone on the centre line; the break below stops it
      // from being drawn twice.
      float z = l == 2 ? 0.0f : 0.3f * (float)s;
      map_beam(legs[l], 0.25f, z, legs[l], 0.95f, z, 0.05f, kMapObjectsGreyMetal, 4);
      wheel_z(legs[l], 0.22f, z, 0.44f, 0.2f, tyre, 6);
      if (l == 2) break;
    }
  }
}

// Merges neighbouring columns of equal length into one top slab, drawn by the corner cell with the
// smallest x and y. A block 2 wide and 3 deep gives one slab of 2 by 3 centred at 0.5, 1.0.
void counter(int32_t x, int32_t y, float v) {
  // Holds the length of the run along z, or 0 when this cell is not its first, so the test below
  // lets only the first row draw a slab.
  int32_t back = scene_object_run_length(x, y, 1);
  if (back > 0) {
    int32_t len = forward_length(x, y, 1);
    // True when the column to the left already owns the slab. It must be as long and also begin in
    // this row; without the last test, a column that began further up but had the same length left
    // would wrongly count as the owner.
    int32_t left_same = scene_object_continues(x, y, x - 1, y) && forward_length(x - 1, y, 1) == len &&
                        scene_object_run_length(x - 1, y, 1) > 0;
    if (!left_same) {
      int32_t w = 1;
      while (scene_object_continues(x + w - 1, y, x + w, y) && forward_length(x + w, y, 1) == len) w++;
      mdl_alpha = 0.0f;
      float fl = (float)len, fw = (float)w;
      map_box((fw - 1.0f) * 0.5f, 1.12f, (fl - 1.0f) * 0.5f, fw, 0.14f, fl, 0.02f, kSilver, 18);
      map_box(-0.36f, 1.18f, (fl - 1.0f) * 0.5f, 0.2f, 0.03f, fl - 0.04f, 0.01f, kMapObjectsGreyMetal, 4);
    }
  }
  // Outside the slab test, so any cell of the counter can carry this fitting, whichever cell drew
  // the top.
  if (map_objects_mod(iv(v), 3) == 0) {
    mdl_alpha = 0.0f;
    map_beam(-0.35f, 0.7f, 0.0f, 0.45f, 0.7f, 0.0f, 0.3f, kMapObjectsGreyMetal, 4);
    map_box(0.05f, 0.95f, 0.0f, 0.24f, 0.24f, 0.06f, 0.01f, kSilver, 18);
  }
}

void bench(float v) {
  turn_quarters(iv(v));
  map_box(0.0f, 0.42f, 0.0f, 0.88f, 0.06f, 0.34f, 0.02f, kMapObjectsTimber, 10);
  map_box(0.0f, 0.68f, -0.15f, 0.88f, 0.22f, 0.04f, 0.02f, kMapObjectsTimber, 10);
  for (int32_t s = -1; s <= 1; s += 2) {
    map_box(0.36f * (float)s, 0.2f, 0.0f, 0.05f, 0.4f, 0.3f, 0.01f, kMapObjectsDarkMetal, 4);
    map_box(0.36f * (float)s, 0.6f, -0.15f, 0.05f, 0.36f, 0.05f, 0.01f, kMapObjectsDarkMetal, 4);
  }
}

void road_barrier(int32_t x, int32_t y) {
  if (scene_cell_has_code(x, y - 1, 47) || scene_cell_has_code(x, y + 1, 47)) mdl_rotate_y(kMapObjectsQuarter);
  static const float light_grey[3] = {0.6f, 0.6f, 0.58f};
  map_shaped(-0.4f, 0.0f, 0.38f, 0.0f, 1.0f, 0.76f, 0.4f, 0.02f, kMapObjectsStone, 2);
  map_box(-0.25f, 0.78f, 0.0f, 0.5f, 0.04f, 0.24f, 0.01f, kRed, 18);
  map_box(0.25f, 0.78f, 0.0f, 0.5f, 0.04f, 0.24f, 0.01f, light_grey, 18);
}

void bare_tree(int32_t x, int32_t y, float v) {
  // During play the tree is left to draw_plant as kind 4, the same kind scene_tree_kind returns
  // for its last tenth; the beams below serve the other game states.
  if (game_state == PLAY) {
    draw_plant(x, y, 4);
    return;
  }
  static const float bark[3] = {0.19f, 0.17f, 0.15f};
  float h = scene_cell_top_height(x, y) + 1.9f;
  map_beam(0.0f, 0.0f, 0.0f, 0.0f, h, 0.0f, 0.1f, bark, 10);
  for (int32_t i = 0; i < 4; i++) {
    // Branches start higher one by one and each turns a quarter further round the trunk. With h =
    // 1.9 the lowest starts at 0.42 * 1.9 + 0.35, about 1.15.
    float y0 = (0.42f + 0.13f * (float)i) * h + 0.35f, a = v + kMapObjectsQuarter * (float)i;
    map_beam(0.0f, y0, 0.0f, 0.55f * math_sin(a), y0 + 0.35f, 0.55f * math_cos(a), 0.035f, bark, 10);
  }
}

void well() {
  static const float water[3] = {0.02f, 0.04f, 0.05f};
  map_box(0.0f, 0.3f, 0.0f, 0.72f, 0.6f, 0.72f, 0.12f, kRock, 2);
  map_box(0.0f, 0.605f, 0.0f, 0.5f, 0.02f, 0.5f, 0.0f, water, 16);
  for (int32_t s = -1; s <= 1; s += 2) map_box(0.3f * (float)s, 1.0f, 0.0f, 0.06f, 0.84f, 0.06f, 0.01f, kMapObjectsTimber, 10);
  map_beam(-0.3f, 1.05f, 0.0f, 0.3f, 1.05f, 0.0f, 0.03f, kMapObjectsTimber, 10);
  // The two halves of the roof get opposite shifts and opposite tilts from the same sign s, so
  // they mirror each other.
  for (int32_t s = -1; s <= 1; s += 2) {
    MapFrame f;
    mdl_translate(0.0f, 1.45f, 0.14f * (float)s);
    mdl_rotate_x(0.6f * (float)s);
    map_box(0.0f, 0.0f, 0.0f, 0.84f, 0.04f, 0.38f, 0.01f, kBrick, 10);
  }
}

void boat(float v) {
  mdl_rotate_y(0.8f * v);
  // The hull colour uses v cut to an integer, while the angle above uses all of it, so boats of
  // one colour can still lie differently.
  map_shaped(0.3f, 0.0f, 0.18f, 0.0f, 1.0f, 0.32f, 0.44f, 0.13f, kBoatPaint[map_objects_mod(iv(v), 3)], 10);
  map_box(0.0f, 0.3f, 0.0f, 0.16f, 0.03f, 0.4f, 0.01f, kMapObjectsTimber, 10);
  map_box(-0.16f, 0.28f, 0.0f, 0.06f, 0.03f, 0.4f, 0.01f, kMapObjectsTimber, 10);
  map_box(0.16f, 0.28f, 0.0f, 0.06f, 0.03f, 0.4f, 0.01f, kMapObjectsTimber, 10);
  map_beam(-0.4f, 0.34f, 0.12f, 0.35f, 0.36f, 0.18f, 0.015f, kMapObjectsTimber, 10);
}

void booth(int32_t x, int32_t y) {
  static const float glass[3] = {0.42f, 0.52f, 0.55f};
  int32_t axis = runs_along_z(x, y, 51) ? 1 : 0;
  int32_t len = scene_object_run_length(x, y, axis);
  // The first cell draws the complete booth, so the others have nothing to add. The lookups use
  // map cells and are not affected by the turn that follows.
  if (len == 0) return;
  if (axis == 1) turn_to_z();
  float l = (float)len, mid = (l - 1.0f) * 0.5f;
  map_box(mid, 0.05f, 0.0f, l, 0.1f, 0.84f, 0.01f, kMapObjectsStone, 2);
  map_box(mid, 0.7f, 0.0f, l, 1.4f, 0.8f, 0.01f, glass, 16);
  for (int32_t s = -1; s <= 1; s += 2) {
    MapFrame f;
    mdl_translate(mid, 1.58f, 0.2f * (float)s);
    mdl_rotate_x(0.55f * (float)s);
    map_box(0.0f, 0.0f, 0.0f, l, 0.02f, 0.5f, 0.0f, glass, 16);
  }
  // The <= is meant: len cells have len + 1 borders, so a run of 2 gets posts at -0.5, 0.5 and
  // 1.5.
  for (int32_t i = 0; i <= len; i++) map_box((float)i - 0.5f, 0.75f, 0.41f, 0.02f, 1.3f, 0.02f, 0.0f, kMapObjectsGreyMetal, 4);
  map_box(mid, 1.72f, 0.0f, l, 0.04f, 0.04f, 0.01f, kMapObjectsGreyMetal, 4);
  for (int32_t i = 0; i < 4; i++) {
    float px = (i & 1) ? l - 0.5f : -0.5f, pz = (i & 2) ? 0.4f : -0.4f;
    map_beam(px, 0.0f, pz, px, 1.45f, pz, 0.018f, kMapObjectsGreyMetal, 4);
  }
}

void brick_blocks(float v) {
  int32_t n = iv(v);
  if (n & 1) mdl_rotate_y(kMapObjectsQuarter);
  // Different divisors keep the three heights from changing in step: n = 4 gives 1.4, 1.5 and 1.5.
  const float h[3] = {1.1f + 0.3f * (float)map_objects_mod(n, 3), 0.7f + 0.2f * (float)map_objects_mod(n, 5), 1.5f + 0.15f * (float)(n & 3)};
  for (int32_t i = 0; i < 3; i++) {
    float bx = 0.33f * (float)(i - 1);
    map_box(bx, h[i] * 0.5f, 0.0f, 0.34f, h[i], 0.9f, 0.02f, kBrick, 11);
    // The rod starts 0.05 inside the block's top, so it seems to grow out of it.
    map_beam(bx, h[i] - 0.05f, 0.0f, bx - 0.04f, h[i] + 0.3f, 0.12f, 0.012f, kMapObjectsDarkMetal, 4);
  }
}

void engine(float v) {
  static const float brown[3] = {0.3f, 0.15f, 0.07f};
  turn_quarters(iv(v));
  map_box(0.0f, 0.12f, 0.0f, 0.9f, 0.24f, 0.8f, 0.02f, kMapObjectsDarkMetal, 4);
  map_box(-0.1f, 0.45f, 0.0f, 0.6f, 0.44f, 0.6f, 0.03f, brown, 14);
  map_box(0.28f, 0.55f, 0.0f, 0.4f, 0.4f, 0.1f, 0.19f, brown, 4);
  map_beam(-0.32f, 0.7f, -0.2f, 0.25f, 0.78f, 0.28f, 0.04f, brown, 4);
}

void hand_cart(float v) {
  int32_t n = iv(v);
  if (n & 1) mdl_rotate_y(kMapObjectsQuarter);
  static const float tyre[3] = {0.04f, 0.04f, 0.04f};
  map_box(0.0f, 0.25f, 0.0f, 0.9f, 0.08f, 0.6f, 0.01f, kMapObjectsGreyMetal, 4);
  for (int32_t i = 0; i < 4; i++) {
    wheel_z((i & 1) ? 0.35f : -0.35f, 0.1f, (i & 2) ? 0.28f : -0.28f, 0.16f, 0.04f, tyre, 6);
  }
  for (int32_t i = 0; i < 3; i++) {
    // Each slot takes the next value of a cycle of four, where 0 leaves it empty: n = 2 gives 2,
    // 3, 0, so two boxes with colours 1 and 2 and a free third slot.
    int32_t c = (n + i) & 3;
    if (c == 0) continue;
    map_box(0.27f * (float)i - 0.27f, 0.45f, 0.0f, 0.22f, 0.32f, 0.4f, 0.02f, kCartBoxes[c - 1], 6);
  }
  map_beam(-0.45f, 0.3f, -0.25f, -0.6f, 0.75f, -0.25f, 0.015f, kMapObjectsGreyMetal, 4);
}

void playground(float v) {
  static const float pole[3] = {0.1f, 0.2f, 0.42f};
  static const float red[3] = {0.55f, 0.12f, 0.08f};
  int32_t n = iv(v);
  // An odd n gives a swing, an even one a slide with a ladder.
  if (n & 1) {
    // One offset moves both ropes' lower ends and the seat, so they stay joined while swinging;
    // the ropes end at 0.48, the top of the seat.
    float s = 0.25f * math_sin(1.3f * game_time + v);
    for (int32_t side = -1; side <= 1; side += 2) {
      float px = 0.45f * (float)side;
      map_beam(px, 0.0f, -0.3f, px, 1.45f, 0.0f, 0.03f, pole, 18);
      map_beam(px, 0.0f, 0.3f, px, 1.45f, 0.0f, 0.03f, pole, 18);
      map_beam(0.12f * (float)side, 1.45f, 0.0f, 0.12f * (float)side, 0.48f, s, 0.008f, kMapObjectsGreyMetal, 4);
    }
    map_beam(-0.45f, 1.45f, 0.0f, 0.45f, 1.45f, 0.0f, 0.03f, pole, 18);
    map_box(0.0f, 0.46f, s, 0.32f, 0.04f, 0.2f, 0.01f, red, 18);
    return;
  }
  mdl_rotate_y(v);
  for (int32_t s = -1; s <= 1; s += 2) map_beam(-0.4f, 0.0f, 0.18f * (float)s, -0.4f, 1.1f, 0.18f * (float)s, 0.03f, pole, 18);
  for (int32_t i = 1; i <= 4; i++) map_beam(-0.4f, 0.22f * (float)i, -0.18f, -0.4f, 0.22f * (float)i, 0.18f, 0.015f, kMapObjectsGreyMetal, 4);
  MapFrame f;
  mdl_translate(0.05f, 0.62f, 0.0f);
  // Tips the 1.24 long board down towards +x. Its upper end comes to about x = -0.42, y = 1.03, by
  // the top of the ladder at x = -0.4.
  mdl_rotate_z(-0.72f);
  map_box(0.0f, 0.0f, 0.0f, 1.24f, 0.04f, 0.36f, 0.01f, red, 18);
}

void guard_rail(int32_t x, int32_t y) {
  int32_t axis = runs_along_z(x, y, 56) ? 1 : 0;
  int32_t len = scene_object_run_length(x, y, axis);
  // Needed even when len is 0, because each cell still draws its own two posts below and they must
  // line up with the rail.
  if (axis == 1) turn_to_z();
  if (len > 0) {
    float l = (float)len, mid = (l - 1.0f) * 0.5f;
    map_box(mid, 0.12f, 0.0f, l, 0.24f, 0.3f, 0.02f, kMapObjectsStone, 2);
    map_box(mid, 0.64f, 0.0f, l, 0.1f, 0.06f, 0.01f, kMapObjectsGreyMetal, 16);
  }
  map_box(-0.35f, 0.42f, 0.0f, 0.06f, 0.6f, 0.06f, 0.01f, kMapObjectsGreyMetal, 4);
  map_box(0.35f, 0.42f, 0.0f, 0.06f, 0.6f, 0.06f, 0.01f, kMapObjectsGreyMetal, 4);
}

void fountain() {
  float t = game_time;
  static const float water[3] = {0.08f, 0.16f, 0.2f};
  static const float jet[3] = {0.5f, 0.75f, 1.0f};
  static const float spout[3] = {0.6f, 0.8f, 1.0f};
  map_box(0.0f, 0.2f, 0.0f, 0.96f, 0.4f, 0.96f, 0.19f, kMapObjectsStone, 2);
  map_box(0.0f, 0.41f, 0.0f, 0.8f, 0.02f, 0.8f, 0.0f, water, 16);
  map_box(0.0f, 0.8f, 0.0f, 0.16f, 0.9f, 0.16f, 0.02f, kMapObjectsStone, 2);
  map_box(0.0f, 1.25f, 0.0f, 0.48f, 0.1f, 0.48f, 0.04f, kMapObjectsStone, 2);
  for (int32_t i = 0; i < 6; i++) {
    // 1.047 is close to a sixth of a turn, so the six jets are evenly spaced, and the time term
    // carries the whole ring slowly round.
    float a = 0.3f * t + 1.047f * (float)i;
    map_glow_box(0.3f * math_sin(a), 0.9f + 0.05f * math_sin(5.0f * t + (float)i), 0.3f * math_cos(a), 0.03f, 0.6f, 0.03f,
             jet, 0.9f);
  }
  float h = 0.4f + 0.06f * math_sin(4.0f * t);
  map_glow_box(0.0f, 1.5f, 0.0f, 0.04f, h, 0.04f, spout, 1.3f);
}

void mound(float v) {
  static const float olive[3] = {0.09f, 0.1f, 0.05f};
  static const float stalk[3] = {0.12f, 0.16f, 0.05f};
  map_box(0.0f, 0.14f, 0.0f, 0.84f, 0.44f, 0.8f, 0.21f, olive, 6);
  for (int32_t i = 0; i < 6; i++) {
    // Six stalks about a sixth of a turn apart, leaning outwards from radius 0.2 to 0.35, with odd
    // ones taller.
    float a = 1.05f * (float)i + v, s = math_sin(a), c = math_cos(a);
    map_beam(0.2f * s, 0.3f, 0.2f * c, 0.35f * s, (i & 1) ? 0.77f : 0.62f, 0.35f * c, 0.015f, stalk, 6, -0.6f);
  }
}

void lamp_post() {
  static const float green[3] = {0.13f, 0.2f, 0.15f};
  static const float light[3] = {0.95f, 0.85f, 0.5f};
  mdl_alpha = 0.0f;
  map_box(0.0f, 0.08f, 0.0f, 0.44f, 0.16f, 0.44f, 0.02f, kMapObjectsStone, 2);
  map_box(0.0f, 1.15f, 0.0f, 0.26f, 2.1f, 0.26f, 0.03f, green, 18);
  map_box(0.0f, 2.2f, 0.0f, 0.48f, 0.12f, 0.48f, 0.03f, green, 18);
  map_box(0.0f, 1.72f, 0.16f, 0.6f, 0.2f, 0.04f, 0.01f, kMapObjectsDarkMetal, 4);
  map_glow_box(0.0f, 1.72f, 0.185f, 0.54f, 0.14f, 0.01f, light, 0.9f);
}

void lookout(int32_t x, int32_t y) {
  // The shaft is lengthened by the cell's own height and the cabin, roof and aerial are placed
  // from h, so the lookout stands clear of whatever fills the cell.
  float h = scene_cell_top_height(x, y);
  static const float cabin[3] = {0.05f, 0.08f, 0.1f};
  static const float red[3] = {1.0f, 0.15f, 0.1f};
  map_box(0.0f, (h + 2.4f) * 0.5f, 0.0f, 0.52f, h + 2.4f, 0.52f, 0.02f, kMapObjectsStone, 2);
  // mdl_glow is shared, so it is set for the cabin alone and cleared right after; otherwise the
  // roof and later models would be drawn with it.
  mdl_glow = 1.2f;
  map_box(0.0f, h + 2.62f, 0.0f, 0.96f, 0.44f, 0.96f, 0.02f, cabin, 8);
  mdl_glow = 0.0f;
  map_box(0.0f, h + 2.88f, 0.0f, 1.04f, 0.08f, 1.04f, 0.02f, kMapObjectsGreyMetal, 4);
  map_beam(0.2f, h + 2.9f, 0.2f, 0.2f, h + 3.5f, 0.2f, 0.012f, kMapObjectsGreyMetal, 4);
  map_glow_box(0.2f, h + 3.5f, 0.2f, 0.08f, 0.08f, 0.08f, red, math_sin(3.0f * game_time) > 0.0f ? 6.0f : 0.3f);
}

void building_block(int32_t x, int32_t y, float v) {
  int32_t len = scene_object_run_length(x, y, 0);
  mdl_alpha = 0.0f;
  if (len > 0) {
    float l = (float)len, mid = (l - 1.0f) * 0.5f;
    map_box(mid, 1.12f, 0.0f, l, 2.24f, 0.96f, 0.02f, kMapObjectsStone, 2);
    map_box(mid, 2.29f, 0.0f, l + 0.04f, 0.06f, 1.0f, 0.01f, kMapObjectsDarkMetal, 4);
  }
  // Drawn by each cell, not just the first, so a long block gets a mix of panels. The panel is
  // centred at -0.485, straddling the wall's face at -0.48, and so stands out slightly.
  map_box(0.0f, 0.95f, -0.485f, 0.84f, 1.9f, 0.02f, 0.01f, kBlockPanel[map_objects_mod(iv(v), 3)], 18);
}

}  // namespace

// Tells whether two cells belong to the same run: both on the map, with equal object and kind, and
// nearly level ground. It does not check that the cells are neighbours; that is up to the caller.
int32_t scene_object_continues(int32_t x, int32_t y, int32_t nx, int32_t ny) {
  if (!bmap_in_bounds(x, y) || !bmap_in_bounds(nx, ny)) return 0;
  int32_t a = y * BATTLE_GRID + x, b = ny * BATTLE_GRID + nx;
  if (battle_grid.object[a] != battle_grid.object[b] || battle_grid.kind[a] != battle_grid.kind[b]) return 0;
  // Ground is sampled at the cell centres. A difference of 0.01 still joins them, 0.03 splits the
  // run, so no long model is laid across a step.
  float ga = bmap_ground_height((float)x + 0.5f, (float)y + 0.5f);
  float gb = bmap_ground_height((float)nx + 0.5f, (float)ny + 0.5f);
  return math_fabs(ga - gb) < 0.02f;
}

// Returns 0 for any cell but the first of its run, else the run's length, at least 1. Callers use
// the zero as the sign to leave the shared parts to the first cell.
int32_t scene_object_run_length(int32_t x, int32_t y, int32_t axis) {
  if (back_offset(x, y, axis) > 0) return 0;
  return forward_length(x, y, axis);
}

// Picks the plant kind from the cell's hash, so a tree keeps its kind between frames. Below t it
// is kind 0 or 1, from there to 89 kind 2 or 3, and from 90 kind 4. With h = 45, t = 20 gives 3
// and t = 70 gives 1.
int32_t scene_tree_kind(int32_t x, int32_t y) {
  int32_t h = (int32_t)(scene_cell_hash(x, y) % 100u);
  int32_t t = 20;
  if (battle_bio == 17) {
    t = 70;
  } else if (battle_bio == 1) {
    // Counts the trees of code 10 among the 24 cells around this one, itself left out. Three or
    // more raise t, so kinds 0 and 1 dominate inside groups and become rare for lone trees. Cells
    // off the map count as no tree.
    int32_t trees = 0;
    for (int32_t dy = -2; dy <= 2; dy++) {
      for (int32_t dx = -2; dx <= 2; dx++) {
        if ((dx || dy) && is_layer2_code(x + dx, y + dy, 10)) trees++;
      }
    }
    if (trees >= 3) t = 70;
  }
  if (h < t) return h & 1;
  if (h < 90) return 2 + (h & 1);
  return 4;
}

int32_t scene_unknown_code_count = 0;

void scene_unknown_code(int32_t code) {
  static uint8_t logged[256];
  // Counts every call, even those whose message is held back below.
  scene_unknown_code_count++;
  // The mask keeps the index inside the table for any code, but codes 256 apart share an entry, so
  // only the first of them is logged.
  int32_t c = code & 255;
  if (logged[c]) return;
  logged[c] = 1;
  log_printf("SCENE unknown object code %d drawn as nothing\n", code);
}

void scene_object_model(int32_t x, int32_t y, int32_t code, float v) {
  // Leaves before the matrix is saved, so this function restores nothing after draw_op_object.
  if (code >= 100) {
    draw_op_object(x, y, code);
    return;
  }
  Mat34 saved = mdl_matrix;
  switch (code) {
    // These codes are known and draw nothing here; listing them keeps them from falling through to
    // scene_letter_prop.
    case 11: case 12: case 13: case 27: case 35: case 36: case 37: case 41: break;
    case 10: draw_plant(x, y, scene_tree_kind(x, y)); break;
    case 14: storage_rack(v); break;
    case 15: rock_stack(v); break;
    case 17: beacon_tower(x, y, v); break;
    case 18: signal_pylon(x, y, v); break;
    case 20: log_pile(v); break;
    case 21: bush(v); break;
    case 22: boulders(v); break;
    case 23: fence(x, y); break;
    case 24: haystack(v); break;
    case 25: case 26: car(code, v); break;
    case 28: desk(v); break;
    case 29: pallet(v); break;
    case 30: armchair(v); break;
    case 31: bar_stack(); break;
    case 32: conveyor(x, y); break;
    case 33: generator(v); break;
    case 34: planter(v); break;
    case 38: charge_box(); break;
    case 39: machine_block(); break;
    case 40: supply_box(); break;
    case 42: reeds(v); break;
    case 43: container(x, y); break;
    case 44: airliner(x, y); break;
    case 45: counter(x, y, v); break;
    case 46: bench(v); break;
    case 47: road_barrier(x, y); break;
    case 48: bare_tree(x, y, v); break;
    case 49: well(); break;
    case 50: boat(v); break;
    case 51: booth(x, y); break;
    case 52: brick_blocks(v); break;
    case 53: engine(v); break;
    case 54: hand_cart(v); break;
    case 55: playground(v); break;
    case 56: guard_rail(x, y); break;
    case 57: fountain(); break;
    case 58: mound(v); break;
    case 59: lamp_post(); break;
    case 60: lookout(x, y); break;
    case 61: building_block(x, y, v); break;
    default: scene_letter_prop(x, y, code, v); break;
  }
  // Every case must reach this line by break. A return inside the switch would leave the model's
  // turns and shifts in place for whatever is drawn next.
  mdl_matrix = saved;
}
