// The battle map's cells: the dispatcher that draws the small props of a cell itself and hands
// larger objects to the object models, the placement of a model on a cell's ground (tilted to
// the slope for small ground objects), the height of what stands on a cell, rubble that keeps
// the look of the wall that stood there, ramp stairs, grass tufts and the small prop pieces.
#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "scene/anim.h"
#include "scene/map.h"
#include "scene/soldier.h"

static const float k_dark_metal[3] = {0.10f, 0.11f, 0.12f};
static const float k_light_metal[3] = {0.22f, 0.23f, 0.25f};
static const float k_grey[3] = {0.34f, 0.34f, 0.34f};
// Paint colours for crates, tanks and blocks. The row is picked from the cell's coordinates, so a
// prop keeps its colour from frame to frame; cell (4, 2) takes (10 + 12) % 5 = row 2.
static const float k_prop_rows[5][3] = {
    {0.40f, 0.17f, 0.07f}, {0.12f, 0.24f, 0.30f}, {0.17f, 0.25f, 0.13f}, {0.34f, 0.30f, 0.20f}, {0.28f, 0.29f, 0.31f}};

// Row-major like the grid layers. There is no range check, so callers test bmap_in_bounds first.
static int32_t cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }

// The second modulo keeps the result in 0..16 for negative coordinates too: x = -1, y = 0 gives
// -7, then 10.
int32_t scene_cell_variation(int32_t x, int32_t y) { return ((13 * y + 7 * x) % 17 + 17) % 17; }

// The sums are unsigned, so overflow wraps and is harmless. The shifts carry the well mixed high
// bits down, where a small modulo would look. The same map kind and cell give the same value, so
// nothing placed by it jumps between frames.
uint32_t scene_cell_hash(int32_t x, int32_t y) {
  uint32_t h = (uint32_t)battle_bio * 83492791u ^ (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u;
  h ^= h >> 16;
  h *= 2146121005u;
  h ^= h >> 15;
  return h;
}

// Codes 35 to 37 count whatever the cell's kind, the others need kind 2: object 12 is a door with
// kind 2 but not with kind 1. Outside the map the answer is 0.
int32_t scene_cell_is_door(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = cell_index(x, y);
  int32_t a = battle_grid.kind[i], b = battle_grid.object[i];
  return (b >= 35 && b <= 37) || (a == 2 && (b <= 1 || (b >= 11 && b <= 13)));
}

// A cell of kind 0 does not match even with the same code, because free cells carry object codes
// too, such as 62 for grass.
int32_t scene_cell_has_code(int32_t x, int32_t y, int32_t code) {
  if (!bmap_in_bounds(x, y)) return 0;
  int32_t i = cell_index(x, y);
  return battle_grid.kind[i] != 0 && battle_grid.object[i] == code;
}

// ---- placement --------------------------------------------------------------------------------

// Blocked cells with these codes stand upright on a slope (buildings, fences, long vehicles).
static int32_t upright_blocked_code(int32_t c) {
  return (c >= 0 && c <= 8) || (c >= 11 && c <= 14) || c == 17 || c == 18 || c == 23 || c == 35 || c == 36 ||
         c == 37 || c == 43 || c == 44 || c == 47 || c == 56;
}

// The move to the cell's centre happens for any coordinates; the tilt needs a cell on the map. The
// tilt replaces the matrix axes outright, so a rotation or scale set before the call is lost on
// sloping ground. Turn the model after placing it.
void scene_cell_place(int32_t x, int32_t y) {
  float cx = (float)x + 0.5f, cz = (float)y + 0.5f;
  mdl_translate(cx, bmap_ground_height(cx, cz), cz);
  if (!bmap_in_bounds(x, y)) return;
  int32_t i = cell_index(x, y);
  int32_t c = battle_grid.object[i];
  if (c > 62 || c == 10 || c == 48) return;
  if (battle_grid.kind[i] != 0 && upright_blocked_code(c)) return;
  // Heights are sampled 0.05 to either side of the centre, so the difference covers 0.1 and the
  // factor 10 below makes it a slope. A difference of 0.02 is a slope of 0.2.
  float sx = bmap_ground_height((float)x + 0.55f, cz) - bmap_ground_height((float)x + 0.45f, cz);
  float sz = bmap_ground_height(cx, (float)y + 0.55f) - bmap_ground_height(cx, (float)y + 0.45f);
  if (sx == 0.0f && sz == 0.0f) return;
  // The two vectors are perpendicular by construction, since their product is -10 sx + 10 sx = 0.
  // Their cross product is therefore already of unit length and completes the axes.
  Vec3 ax = vec3_normalize(vec3_make(1.0f, 10.0f * sx, 0.0f));
  Vec3 ay = vec3_normalize(vec3_make(-10.0f * sx, 1.0f, -10.0f * sz));
  mdl_matrix.x_axis = ax;
  mdl_matrix.y_axis = ay;
  mdl_matrix.z_axis = vec3_cross(ax, ay);
}

// ---- heights ----------------------------------------------------------------------------------

float scene_cell_wall_top(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0.0f;
  scene_struct_ensure();
  int32_t i = cell_index(x, y);
  if (scene_struct.roof[i] > 0.0f || scene_struct.kind[i] != 0) {
    return scene_struct.roof[i] - bmap_ground_height((float)x + 0.5f, (float)y + 0.5f) - 2.07f;
  }
  return (float)bmap_wall_height[i] * 0.1f;
}

// Doors are settled first because they may have a kind other than 2, which the next test would
// turn into 0. For the rest the height varies with the cell's variation number. Cell (3, 2) has 47
// % 17 = 13, so code 2 gives 0.2 + 0.35 * 1 = 0.55. The models add their own base height to this.
float scene_cell_object_height(int32_t x, int32_t y) {
  if (game_state == BASE || !bmap_in_bounds(x, y)) return 0.0f;
  if (scene_cell_is_door(x, y)) return scene_cell_wall_top(x, y);
  int32_t i = cell_index(x, y);
  if (battle_grid.kind[i] != 2) return 0.0f;
  int32_t q = scene_cell_variation(x, y);
  switch (battle_grid.object[i]) {
    case 2: return 0.2f + 0.35f * (float)(q % 4);
    case 3: return 0.4f + 0.5f * (float)(q % 5);
    case 10: return 0.3f + 0.15f * (float)(q % 7);
    case 17: return 1.0f + 0.7f * (float)(q % 4);
    case 18: return 0.4f + 0.55f * (float)(q % 5);
    case 48: return 0.2f + 0.25f * (float)(q % 5);
    case 60: return 1.2f + 0.5f * (float)(q % 3);
    case 65: return 0.8f;
    case 78: return 2.6f;
    default: return 0.0f;
  }
}

float scene_cell_top_height(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0.0f;
  return scene_cell_object_height(x, y);
}

// ---- rubble and stairs ----------------------------------------------------------------------------

void scene_rubble_piece(int32_t x, int32_t y, float hx, float hy, float hz, float rounding, float grey) {
  int32_t kind = bmap_in_bounds(x, y) ? scene_struct.kind[cell_index(x, y)] : 0;
  if (kind == 12) {
    mdl_box(1.9f * hx, 0.6f * hy, 0.6f * hz, rounding * 0.5f, 0.26f, 0.16f, 0.09f, 10);
  } else if (kind == 11 || kind == 13) {
    mdl_box(hx, hy, hz, rounding * 0.5f, 0.34f, 0.14f, 0.10f, 11);
  } else {
    mdl_box(hx, hy, hz, rounding, grey, grey - 0.01f, grey - 0.02f, 2);
  }
}

// Slot 0 means no ramp, and a region without a direction has no uphill side; both return before
// the matrix is touched. After that the caller's matrix is set aside, since the stairs are placed
// in world coordinates, and restored at the end.
void scene_ramp_stairs(int32_t x, int32_t y) {
  int32_t id = bmap_ramp(x, y);
  if (id <= 0 || id >= BMAP_REGION_SLOTS) return;
  const LevelRegion& reg = bmap_regions[id];
  float dx = -(float)reg.dx, dz = -(float)reg.dy;
  if (dx == 0.0f && dz == 0.0f) return;
  float h = bmap_level_height();
  float cx = (float)x + 0.5f, cz = (float)y + 0.5f;
  // The ramp's own extra height is taken off again, so the stairs start on the ground below and
  // make the climb themselves.
  float g = bmap_ground_height(cx, cz) - scene_ground_offset(cx, cz);
  Mat34 saved = mdl_matrix;
  mdl_identity();
  mdl_translate(cx, g, cz);
  // Local X runs up the stairs toward the platform, Z across them.
  mdl_matrix.x_axis = vec3_make(dx, 0.0f, dz);
  // This is the cross product of the X axis and the upright Y axis, which keeps the frame
  // right-handed for all ramp directions.
  mdl_matrix.z_axis = vec3_make(-dz, 0.0f, dx);
  // Six steps centred in equal sixths of the cell, from u -0.417 to 0.417. The top of step i lies
  // at (i + 1) * h / 6, so the last is flush with the platform. The half depth of 0.0933 exceeds a
  // twelfth, so neighbours overlap and leave no gap.
  for (int32_t i = 0; i < 6; i++) {
    float u = (float)i / 6.0f - 5.0f / 12.0f;
    mdl_box_at(u, (float)(i + 1) * h / 6.0f - 0.03f, 0.0f, 0.0933f, 0.03f, 0.34f, 0.01f, k_light_metal, 4);
  }
  // For each side a stringer, a handrail 0.95 above it and three posts. The rail is shifted
  // straight up from the stringer's ends, so both keep the same slope.
  for (int32_t s = -1; s <= 1; s += 2) {
    float w = 0.37f * (float)s;
    Vec3 hi = vec3_make(0.5f, h, w), lo = vec3_make(-0.5f, 0.0f, w);
    mdl_beam(hi, &lo, 0.025f, 0.0f, k_dark_metal, 4);
    Vec3 rail_hi = vec3_make(0.5f, h + 0.95f, w), rail_lo = vec3_make(-0.5f, 0.95f, w);
    mdl_beam(rail_hi, &rail_lo, 0.018f, 0.0f, k_light_metal, 4);
    mdl_beam(hi, &rail_hi, 0.02f, 0.0f, k_light_metal, 4);
    mdl_beam(lo, &rail_lo, 0.02f, 0.0f, k_light_metal, 4);
    Vec3 mid = vec3_make(0.0f, h * 0.5f, w), mid_top = vec3_make(0.0f, h * 0.5f + 0.95f, w);
    mdl_beam(mid, &mid_top, 0.016f, 0.0f, k_light_metal, 4);
  }
  mdl_matrix = saved;
}

// ---- the small props of the dispatcher ---------------------------------------------------------------

void draw_grass_tuft(int32_t x, int32_t y) {
  int32_t c = scene_cell_variation(x, y);
  float fc = (float)c;
  const float rgb[3] = {0.077f + 0.0021f * fc, 0.18f + 0.003f * fc, 0.072f};
  for (int32_t i = 0; i < 4; i++) {
    float d = 2.1f * (float)i + fc;
    Mat34 saved = mdl_matrix;
    mdl_translate(0.22f * math_sin(d), 0.0f, 0.22f * math_cos(d));
    mdl_rotate_y(1.6f * (float)i + fc);
    mdl_rotate_x(-0.5f - 0.25f * (float)(i & 1));
    mdl_box_at(0.0f, 0.06f, 0.14f, 0.045f, 0.012f, 0.18f, 0.01f, rgb, 6);
    mdl_matrix = saved;
  }
}

// The captive in a cage: a figure of the mission's person kind (the plain crew figure when the
// battle has no mission) from a record of its own, standing off the map so that nothing of
// the battle finds it, facing out of the cage.
static Unit cage_captive;

// The record is wiped and filled anew on each call, so nothing lingers from an earlier battle or
// mission.
static void draw_cage_captive() {
  Unit* u = &cage_captive;
  std::memset(u, 0, sizeof *u);
  u->kind = battle_has_mission() ? battle_mission_type() : 8;
  // The mission type is used as a unit kind; a value outside the known kinds falls back to the
  // crew figure.
  if (u->kind < 0 || u->kind > UNIT_KIND_MAX) u->kind = 8;
  u->cell_x = u->cell_y = 50;
  u->alive = 1;
  u->charges = 1;
  u->weapon = 17;  // a held item that draws nothing
  u->item2 = -1;
  // The current pose belongs to whatever was animated last. It is cleared so that the captive does
  // not take it over, and restored afterwards for the next user.
  UnitPose* saved_pose = anim_pose_current;
  anim_pose_current = nullptr;
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, 0.1f, 0.0f);
  mdl_rotate_y(3.14159265f);
  draw_soldier(u, 0.92f, (u->kind == 7 || u->kind == 16 || u->kind == 24) ? 1 : 0);
  mdl_matrix = saved;
  anim_pose_current = saved_pose;
}

// A ring of rubble pieces around the cell's centre.
static void rubble_ring(int32_t x, int32_t y, int32_t count, float step, float phase, float radius, int32_t low,
                        float grey) {
  for (int32_t i = 0; i < count; i++) {
    float a = step * (float)i + phase;
    Mat34 saved = mdl_matrix;
    // Loose heaps cycle through heights 0.14, 0.30 and 0.46, while the flat ring lies at 0.04. The
    // angle also sets the tumble, so no two neighbouring pieces lie alike.
    float height = low ? 0.14f + 0.16f * (float)(i % 3) : 0.04f;
    mdl_translate(radius * math_sin(a), height, radius * math_cos(a));
    mdl_rotate_y(a);
    if (low) mdl_rotate_z(1.7f * a);
    else mdl_rotate_x(a);
    scene_rubble_piece(x, y, 0.12f, 0.06f, 0.09f, 0.02f, grey);
    mdl_matrix = saved;
  }
}

// Draws cells of kind 1 with codes below 10; larger codes have gone to scene_object_model. n is
// the variation number 0..16. The globals changed here for glow and alpha must be back at their
// defaults before the next part.
static void draw_low_cell(int32_t x, int32_t y, int32_t code, int32_t n) {
  const float* row = k_prop_rows[(5 * y + 3 * x) % 5];
  switch (code) {
    case 0: return;
    case 2:
      mdl_box_at(0.0f, 0.4f, 0.0f, 0.46f, 0.42f, 0.3f, 0.05f, k_grey, 2);
      mdl_box_at(0.0f, 0.72f, 0.0f, 0.3f, 0.03f, 0.3f, 0.02f, row, 3);
      return;
    case 5: {
      static const float screen[3] = {0.1f, 0.5f, 0.55f};
      mdl_box_at(0.0f, 0.35f, 0.0f, 0.3f, 0.35f, 0.22f, 0.03f, k_dark_metal, 4);
      Mat34 saved = mdl_matrix;
      mdl_translate(0.0f, 0.8f, 0.05f);
      mdl_rotate_x(-0.5f);
      // mdl_box takes its glow from this global, so it is set for the screen alone and cleared
      // before the base plate.
      mdl_glow = 2.5f;
      mdl_box(0.26f, 0.2f, 0.03f, 0.015f, screen[0], screen[1], screen[2], 8);
      mdl_glow = 0.0f;
      mdl_matrix = saved;
      mdl_box_at(0.0f, 0.04f, 0.0f, 0.42f, 0.04f, 0.42f, 0.0f, k_light_metal, 4);
      return;
    }
    case 6: {
      mdl_box_at(0.0f, 0.06f, 0.0f, 0.45f, 0.06f, 0.45f, 0.0f, k_light_metal, 4);
      mdl_box_at(0.0f, 1.95f, 0.0f, 0.42f, 0.07f, 0.42f, 0.0f, k_light_metal, 4);
      // The two low bits of i choose the corner: 0 is (-, -), 1 is (+, -), 2 is (-, +) and 3 is
      // (+, +).
      for (int32_t i = 0; i < 4; i++) {
        float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
        mdl_box_at(0.4f * sx, 1.0f, 0.4f * sz, 0.03f, 0.95f, 0.03f, 0.02f, k_dark_metal, 4);
        mdl_glow_box_at(0.435f * sx, 1.0f, 0.435f * sz, 0.008f, 0.85f, 0.008f, 0.3f, 0.9f, 1.0f, 2.0f);
      }
      draw_cage_captive();
      return;
    }
    case 9: rubble_ring(x, y, 6, 2.4f, (float)n, 0.24f, 1, 0.26f); return;
    default: {
      // The variation number splits the crates: 10 to 16 get alpha 1, and 13 to 16 also carry a
      // small box on top.
      mdl_alpha = n > 9 ? 1.0f : 0.0f;
      mdl_box_at(0.0f, 0.42f, 0.0f, 0.45f, 0.41f, 0.45f, 0.04f, row, 18);
      mdl_alpha = 1.0f;
      for (int32_t i = 0; i < 4; i++) {
        float sx = (i & 1) ? 0.42f : -0.42f, sz = (i & 2) ? 0.42f : -0.42f;
        mdl_box_at(sx, 0.43f, sz, 0.06f, 0.43f, 0.06f, 0.0f, k_light_metal, 4);
      }
      mdl_box_at(0.0f, 0.85f, 0.0f, 0.3f, 0.03f, 0.3f, 0.0f, k_light_metal, 4);
      if (n > 12) mdl_box_at(0.1f, 1.0f, -0.1f, 0.16f, 0.12f, 0.2f, 0.03f, k_dark_metal, 3);
      return;
    }
  }
}

// Draws cells of kind 2 with codes below 10; codes 0 and 1 produce nothing here. s is the extra
// height from scene_cell_object_height, so the model and the height reported for the cell stay in
// agreement.
static void draw_high_cell(int32_t x, int32_t y, int32_t code) {
  const float* row = k_prop_rows[(5 * y + 3 * x) % 5];
  float s = scene_cell_object_height(x, y);
  if (code <= 1) return;
  if (code == 2) {
    static const float column[3] = {0.1f, 0.2f, 0.24f};
    mdl_glow = 2.2f;
    // Centre and half height are the same number, so the column stands on the ground and reaches s
    // + 1.96, just under its cap.
    mdl_box_at(0.0f, s * 0.5f + 0.98f, 0.0f, 0.4f, s * 0.5f + 0.98f, 0.4f, 0.04f, column, 8);
    mdl_glow = 0.0f;
    mdl_box_at(0.0f, 0.06f, 0.0f, 0.46f, 0.06f, 0.46f, 0.0f, k_light_metal, 4);
    mdl_box_at(0.0f, s + 1.98f, 0.0f, 0.43f, 0.04f, 0.43f, 0.02f, k_light_metal, 4);
    return;
  }
  if (code == 3) {
    mdl_box_at(0.0f, s * 0.5f + 0.95f, 0.0f, 0.42f, s * 0.5f + 0.95f, 0.42f, 0.4f, row, 18);
    // Bands every 0.5 up to 0.2 below the top: with s = 0.4 they lie at 0.4, 0.9, 1.4 and 1.9.
    for (float h = 0.4f; h <= s + 1.7f; h += 0.5f) mdl_box_at(0.0f, h, 0.0f, 0.44f, 0.04f, 0.44f, 0.0f, k_light_metal, 4);
    mdl_box_at(0.2f, s + 1.9f, 0.1f, 0.06f, 0.06f, 0.06f, 0.05f, k_light_metal, 4);
    return;
  }
  // The other codes become two stacked crates. The lower ends at 1.02 and the upper, slightly
  // turned and in a second colour, starts at 1.04.
  mdl_alpha = 0.0f;
  mdl_box_at(0.0f, 0.52f, 0.0f, 0.48f, 0.5f, 0.48f, 0.03f, row, 18);
  mdl_alpha = 1.0f;
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, 1.5f, 0.0f);
  mdl_rotate_y(0.12f);
  const float* second = k_prop_rows[(x + y) % 5];
  mdl_box(0.46f, 0.46f, 0.46f, 0.03f, second[0], second[1], second[2], 18);
  mdl_matrix = saved;
}

void scene_cell_draw(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return;
  // Platform and ramp cells end here whatever object they hold. scene_ramp_stairs itself returns
  // when the cell has no ramp, so a plain platform cell draws nothing.
  if (bmap_level(x, y) != 0 || bmap_ramp(x, y) != 0) {
    scene_ramp_stairs(x, y);
    return;
  }
  int32_t i = cell_index(x, y);
  int32_t kind = battle_grid.kind[i], code = battle_grid.object[i];
  int32_t n = scene_cell_variation(x, y);
  // A free cell draws something just for codes 81 to 83, 62 and 9.
  if (kind == 0) {
    if (code >= 81 && code <= 83) {
      mdl_identity();
      scene_cell_place(x, y);
      mdl_seed = (float)n;
      scene_letter_prop(x, y, code, (float)n);
      mdl_seed = 0.0f;
      mdl_alpha = 1.0f;
    } else if (code == 62 || code == 9) {
      mdl_identity();
      scene_cell_place(x, y);
      mdl_seed = 1.3f * (float)x + (float)y;
      if (code == 62) draw_grass_tuft(x, y);
      else rubble_ring(x, y, 4, 1.9f, (float)x, 0.3f, 0, 0.2f);
      mdl_seed = 0.0f;
    }
    return;
  }
  // The identity must come first: scene_cell_place moves on from the current matrix, and on flat
  // ground it leaves the axes as it finds them.
  mdl_identity();
  scene_cell_place(x, y);
  mdl_seed = (float)n;
  if (code >= 10) scene_object_model(x, y, code, (float)n);
  else if (kind == 1) draw_low_cell(x, y, code, n);
  else draw_high_cell(x, y, code);
  // The helpers may return with these globals changed, so they are reset here for the next cell
  // and for the structures.
  mdl_seed = 0.0f;
  mdl_alpha = 1.0f;
  mdl_shape = 0.0f;
  mdl_glow = 0.0f;
}

void scene_map_draw() {
  // The reveal list is rebuilt before the cells, so a test against it while they are drawn sees
  // the points of this frame.
  scene_reveal_points();
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) scene_cell_draw(x, y);
  }
  scene_structures_draw();
}

// ---- prop pieces ----------------------------------------------------------------------------------

void draw_drum(float x, float z, float angle, const float rgb[3]) {
  Mat34 saved = mdl_matrix;
  mdl_translate(x, 0.0f, z);
  if (angle != 0.0f) {
    mdl_rotate_y(angle);
    mdl_translate(0.0f, 0.21f, 0.0f);
    mdl_rotate_x(1.5707964f);
    mdl_translate(0.0f, -0.43f, 0.0f);
  }
  mdl_cylinder_at(0.0f, 0.43f, 0.0f, 0.21f, 0.42f, 0.21f, rgb, 18);
  mdl_cylinder_at(0.0f, 0.2f, 0.0f, 0.214f, 0.014f, 0.214f, rgb, 18);
  mdl_cylinder_at(0.0f, 0.66f, 0.0f, 0.214f, 0.014f, 0.214f, rgb, 18);
  mdl_cylinder_at(0.0f, 0.855f, 0.0f, 0.2f, 0.006f, 0.2f, k_light_metal, 4);
  mdl_box_at(0.1f, 0.87f, 0.06f, 0.025f, 0.015f, 0.025f, 0.01f, k_dark_metal, 4);
  mdl_matrix = saved;
}

void draw_pad_rim(float hx, float hz) {
  static const float plate[3] = {0.62f, 0.45f, 0.05f};
  mdl_box_at(0.0f, 0.07f, 0.0f, hx, 0.07f, hz, 0.02f, k_grey, 2);
  // The plate spans 0.133 to 0.157 and is 0.01 wider than the pad, whose top is at 0.14. It
  // overlaps the edge, so the two faces do not coincide and flicker.
  mdl_box_at(0.0f, 0.145f, 0.0f, hx + 0.01f, 0.012f, hz + 0.01f, 0.006f, plate, 18);
}

// The cylinder primitive stands along Y and a quarter turn about Z lays it along X. Its local X
// then points along the vertical, which is why ry goes into the first radius.
void draw_cylinder_x_at(float x, float y, float z, float half_length, float ry, float rz, const float rgb[3],
                        int32_t material) {
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, z);
  mdl_rotate_z(1.5707964f);
  mdl_cylinder_at(0.0f, 0.0f, 0.0f, ry, half_length, rz, rgb, material);
  mdl_matrix = saved;
}

// The quarter turn about X lays the cylinder along Z and brings its local Z to the vertical, so
// here ry goes into the last radius.
void draw_cylinder_z_at(float x, float y, float z, float half_length, float rx, float ry, const float rgb[3],
                        int32_t material) {
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, z);
  mdl_rotate_x(1.5707964f);
  mdl_cylinder_at(0.0f, 0.0f, 0.0f, rx, half_length, ry, rgb, material);
  mdl_matrix = saved;
}
