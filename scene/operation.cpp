// What a scripted operation shows in the battle scene: the cart and its path to the exit, the
// frames of the point to hold, the props and beacons on the objective points, the diamonds over
// marked units, the shield dome, the armed devices, the exit line, the advancing fire wall with
// its embers, smoke and lights, and the haze banks of reduced-vision maps. Cosmetic randomness
// comes from the scene's own generator so that the battle's draws replay unchanged.
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/unit.h"
#include "scene/fx.h"
#include "scene/map.h"
#include "scene/map_kit.h"
#include "scene/operation.h"

// Draws the scripted operation in two passes, both idle unless battle_obj is 15 and the state is
// PLAY. scene_operation_draw advances the scene clock, rolls the cart, then draws the props,
// frames and markers that mission_stage_kind calls for; scene_operation_effects adds the
// translucent flames and haze. scene_op carries the frame step, the cached cart path and the
// cosmetic seed between frames. op_fire_rows links the passes: fire_advance eases it towards the
// battle's fire level, and draw_fire_wall reads it.
static const OperationSceneState k_scene_op_start = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, {}, 0, {-1, -1, 0, 0}, 77u};
OperationSceneState scene_op = k_scene_op_start;

// Restoring the start state puts -1 into the cell keys of the path cache, which no cart cell
// matches, so the path is computed afresh. The seed also returns to 77, which makes the cosmetic
// sequence repeat.
void scene_op_reset() { scene_op = k_scene_op_start; }

// The two x directions come first; ground_frame relies on that to pick the long side of each bar.
static const int8_t k_dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
static const float k_dark[3] = {0.1f, 0.11f, 0.12f};
static const float k_steel[3] = {0.22f, 0.23f, 0.25f};
static const float k_gold[3] = {0.62f, 0.43f, 0.04f};

float fx_cosmetic_rand() {
  // A linear congruential step that wraps modulo 2^32. The result comes from bits 8 to 23, since
  // the lowest bits of such a generator repeat quickly, and lies from 0 up to but not including 1.
  scene_op.cosmetic_seed = scene_op.cosmetic_seed * 1664525u + 1013904223u;
  return (float)((scene_op.cosmetic_seed >> 8) & 0xFFFFu) / 65536.0f;
}

void mdl_flame_beam(const Vec3* a, const Vec3* b, float width, float r, float g, float bl, float glow) {
  // The caller's glow is restored rather than zeroed; alpha is left to the caller, and
  // draw_fire_wall sets it before each beam.
  float saved = mdl_glow;
  mdl_glow = glow;
  const float rgb[3] = {r, g, bl};
  mdl_beam(*a, b, width, -0.92f, rgb, 5);
  mdl_glow = saved;
}

// Leaves the matrix moved and turned, so code that goes on in world coordinates has to call
// mdl_identity first.
void draw_marker_diamond(float x, float h, float z, float r, float g, float b, float size) {
  float t = game_time;
  mdl_identity();
  mdl_translate_on_ground(x, h + 0.08f * math_sin(4.0f * t), z);
  mdl_rotate_y(2.0f * t);
  mdl_rotate_z(0.785f);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, size, size, size, r, g, b, 2.5f);
}

// A unit index of the operation that names a living unit, or null.
static const Unit* op_unit(int32_t index) {
  // The unsigned cast turns a negative index, such as -1 for no unit, into a huge number, so one
  // comparison rejects both ends.
  if ((uint32_t)index >= 40u || index >= battle_unit_count) return nullptr;
  const Unit* u = &battle_units[index];
  return u->alive ? u : nullptr;
}

// The square frame of glow boxes around a cell centre: side bars reach 1.5 (or r) out.
static void ground_frame(float cx, float cz, float reach, float y, float thin, float flat, const float rgb[3],
                         float glow) {
  for (int32_t k = 0; k < 4; k++) {
    // The first two bars stand at plus and minus reach in x and run along z, the other two the
    // reverse. A reach of 1.5 frames 3 x 3 cells, 0.42 stays inside one.
    float hx = k < 2 ? thin : reach, hz = k < 2 ? reach : thin;
    mdl_glow_box_on_ground(cx + reach * (float)k_dirs[k][0], y, cz + reach * (float)k_dirs[k][1], hx, flat, hz,
                           rgb[0], rgb[1], rgb[2], glow);
  }
}

// The cart's chassis, load, lid and cab (the wheels between chassis and load when rolling).
static void cart_body(int32_t rolling) {
  // Draws around the current matrix, so the caller places and turns the cart first. The parked
  // form gets fixed wheels and needs no wheel angle.
  static const float load[3] = {0.62f, 0.43f, 0.04f};
  static const float cab[3] = {0.1f, 0.2f, 0.16f};
  mdl_box_at(0.0f, 0.27f, 0.0f, 0.34f, 0.05f, 0.46f, 0.02f, k_dark, 4);
  if (rolling) {
    static const float tyre[3] = {0.09f, 0.09f, 0.1f};
    static const float spoke[3] = {0.35f, 0.36f, 0.38f};
    for (int32_t i = -1; i <= 1; i += 2) {
      for (int32_t j = -1; j <= 1; j += 2) {
        mdl_push();
        mdl_translate(0.36f * (float)i, 0.17f, 0.29f * (float)j);
        // The quarter turn lays the axle along the cart's x axis; the spin that follows is then
        // about the axle. In the other order the wheel would tumble.
        mdl_rotate_y(1.5707964f);
        mdl_rotate_z(scene_op.wheel_angle);
        mdl_box(0.16f, 0.16f, 0.045f, 0.14f, tyre[0], tyre[1], tyre[2], 4);
        mdl_box(0.12f, 0.025f, 0.05f, 0.01f, spoke[0], spoke[1], spoke[2], 4);
        mdl_pop();
      }
    }
  }
  mdl_box_at(0.0f, 0.58f, 0.0f, 0.36f, 0.26f, 0.42f, 0.04f, load, 18);
  mdl_box_at(0.0f, 0.84f, 0.0f, 0.39f, 0.035f, 0.45f, 0.02f, k_steel, 4);
  mdl_box_at(0.0f, 0.9f, -0.02f, 0.28f, 0.1f, 0.34f, 0.03f, cab, 18);
  if (!rolling) {
    for (int32_t i = 0; i < 4; i++) {
      // Bit 0 of i picks the side and bit 1 the end of the cart.
      mdl_box_at((i & 1) ? 0.36f : -0.36f, 0.17f, (i & 2) ? 0.29f : -0.29f, 0.045f, 0.16f, 0.16f, 0.04f, k_dark, 4);
    }
  }
}

void draw_op_cart() {
  float t = game_time;
  int32_t cx = op_cart_cell[0], cy = op_cart_cell[1];
  // e outranks a in the colours below: with both beside the cart the frame is red, with only a it
  // is green, with neither grey.
  int32_t e = unit_side_within(cx, cy, 1, 1), a = unit_side_within(cx, cy, 1, 0);
  mdl_identity();
  mdl_translate_on_ground(op_cart_pos[0], 0.0f, op_cart_pos[1]);
  mdl_rotate_y(scene_op.cart_heading);
  cart_body(1);
  for (int32_t i = -1; i <= 1; i += 2) {
    mdl_box_at(0.0f, 0.93f, 0.2f * (float)i, 0.285f, 0.1f, 0.03f, 0.01f, k_dark, 4);
    mdl_box_at(0.365f * (float)i, 0.58f, 0.0f, 0.015f, 0.22f, 0.06f, 0.01f, k_steel, 4);
  }
  map_beam(0.0f, 0.4f, 0.46f, 0.0f, 0.34f, 0.66f, 0.03f, k_steel, 4);
  mdl_glow_box_at(-0.2f, 0.66f, 0.43f, 0.06f, 0.05f, 0.012f, 1.0f, 0.85f, 0.55f, 4.0f);
  mdl_glow_box_at(0.2f, 0.66f, 0.43f, 0.06f, 0.05f, 0.012f, 1.0f, 0.85f, 0.55f, 4.0f);
  map_beam(-0.3f, 0.86f, -0.38f, -0.3f, 1.3f, -0.38f, 0.016f, k_steel, 4);
  // Burns steadily at 6 while either side is near the cart, otherwise swings between 0.5 and 2.5.
  float beacon_glow = e || a ? 6.0f : 1.5f + math_sin(4.0f * t);
  if (e) mdl_glow_box_at(-0.3f, 1.34f, -0.38f, 0.05f, 0.05f, 0.05f, 1.0f, 0.15f, 0.1f, beacon_glow);
  else mdl_glow_box_at(-0.3f, 1.34f, -0.38f, 0.05f, 0.05f, 0.05f, 0.2f, 1.0f, 0.5f, beacon_glow);
  static const float red[3] = {1.0f, 0.2f, 0.1f}, green[3] = {0.2f, 1.0f, 0.6f}, grey[3] = {0.8f, 0.8f, 0.8f};
  // The frame and the rails use map coordinates, so the cart's own matrix has to go first.
  mdl_identity();
  ground_frame(op_cart_pos[0], op_cart_pos[1], 1.5f, 0.04f, 0.03f, 0.012f, e ? red : a ? green : grey,
               1.6f + 0.4f * math_sin(4.0f * t));
  // The path to the exit, recomputed only when the cart, the turn or the exit rule changes.
  int32_t* keys = scene_op.path_keys;
  // The turn is part of the key, so a path that other changes in the battle have altered is picked
  // up by the next turn at the latest.
  if (keys[0] != cx || keys[1] != cy || keys[2] != battle_turn || keys[3] != battle_exit_mode) {
    int32_t n = mission_objective_path(cx, cy, battle_exit_mode, scene_op.path, SCENE_OP_PATH_MAX);
    // The clamp covers a negative result as well as one longer than the buffer.
    scene_op.path_count = math_imax(0, math_imin(n, SCENE_OP_PATH_MAX));
    keys[0] = cx;
    keys[1] = cy;
    keys[2] = battle_turn;
    keys[3] = battle_exit_mode;
  }
  static const float rail[3] = {0.95f, 0.6f, 0.12f};
  int32_t px = cx, py = cy;
  for (int32_t i = 0; i < scene_op.path_count; i++) {
    int32_t c = scene_op.path[i];
    int32_t nx = c % BATTLE_GRID, ny = c / BATTLE_GRID;
    mdl_identity();
    // Each rail piece lies midway between two cell centres: from column 4 to column 5 its centre
    // is at x = 5.0, the shared border.
    mdl_translate_on_ground((float)(px + nx) * 0.5f + 0.5f, 0.035f, (float)(py + ny) * 0.5f + 0.5f);
    mdl_rotate_y(math_atan2((float)(nx - px), (float)(ny - py)));
    // A diagonal step is about 1.41 long, so its half length is 0.72 against 0.52 for a straight
    // one; both overlap slightly at the joints.
    float l = nx != px && ny != py ? 0.72f : 0.52f;
    // The first op_cart_steps pieces are bright and the rest dim. Subtracting i delays each piece,
    // so the pulse travels towards the exit.
    float g = i < op_cart_steps ? 1.6f + 0.4f * math_sin(4.0f * t - (float)i) : 0.45f;
    mdl_glow_box_at(-0.13f, 0.0f, 0.0f, 0.018f, 0.012f, l, rail[0], rail[1], rail[2], g);
    mdl_glow_box_at(0.13f, 0.0f, 0.0f, 0.018f, 0.012f, l, rail[0], rail[1], rail[2], g);
    px = nx;
    py = ny;
  }
  mdl_identity();
}

// Burning row k: counted from the far edge, or from row 0 under exit rule 2.
static int32_t fire_row(int32_t k) { return battle_exit_mode == 2 ? k : 25 - k; }

static void fire_advance(float dt) {
  float t = game_time;
  float f = math_fmin(1.0f, 1.5f * dt);
  // op_fire_level is in tenths of a row. The drawn front closes a share of the gap each frame, and
  // the cap of 1 on that share keeps it from overshooting.
  op_fire_rows += f * ((float)op_fire_level / 10.0f - op_fire_rows);
  // Rounded to whole rows: 3.4 burns 3 rows, 3.5 burns 4. draw_fire_wall rounds in the same way,
  // so embers and flames cover the same rows.
  int32_t n = math_trunc_int(op_fire_rows + 0.5f);
  // At most one new light per 0.09 seconds, and none while five exist. The last test lets lights
  // resume when the game clock has gone back.
  if (fx_light_count < 5 && (t - scene_op.last_fire_light > 0.09f || t < scene_op.last_fire_light)) {
    scene_op.last_fire_light = t;
    float u = fx_cosmetic_rand();
    float z = (float)(battle_exit_mode == 2 ? n - 1 : 26 - n);
    Vec3 p = bmap_ground_point(1.0f + 24.0f * u, z, 0.9f);
    fx_light_add(&p, 0.5f, 1.0f, 0.4f, 0.08f, 5.0f, 6.0f);
  }
  for (int32_t k = 0; k < n; k++) {
    int32_t row = fire_row(k);
    // The two newest rows form the front, with denser embers, and the smoke.
    int32_t front = k >= n - 2;
    for (int32_t j = 0; j < BATTLE_GRID; j++) {
      if (bmap_in_exit_zone(j, row)) continue;
      float p = front ? 2.2f : 0.25f;
      // p is a rate per second, so a front cell at dt = 0.05 has a chance of 0.11. With the
      // particle count at its limit the test stops early and draws no random number.
      if (fx_particle_count < 560 && fx_cosmetic_rand() < p * dt) {
        // Each draw goes into its own variable because the evaluation order of call arguments is
        // not fixed in C++; this keeps the sequence repeatable.
        float vx = (fx_cosmetic_rand() - 0.5f) * 0.8f;
        float vy = 1.6f + 1.6f * fx_cosmetic_rand();
        float vz = (fx_cosmetic_rand() - 0.5f) * 0.8f;
        float ox = fx_cosmetic_rand();
        float oz = fx_cosmetic_rand();
        Vec3 at = bmap_ground_point((float)j + ox, (float)row + oz, 0.5f);
        float life = 0.6f + 0.6f * fx_cosmetic_rand();
        const float pos[3] = {at.x, at.y, at.z}, vel[3] = {vx, vy, vz};
        fx_particle_add(pos, vel, life, 0.025f, 1.0f, 0.4f, 0.06f, 3.0f, 0.0f);
      }
      // The higher limit of 600 leaves smoke some room after embers have stopped at 560.
      if (front && fx_particle_count < 600 && fx_cosmetic_rand() < 0.9f * dt) {
        float vx = (fx_cosmetic_rand() - 0.5f) * 0.5f;
        float vy = 1.3f + fx_cosmetic_rand();
        float vz = (fx_cosmetic_rand() - 0.5f) * 0.5f;
        float ox = fx_cosmetic_rand();
        float oz = fx_cosmetic_rand();
        Vec3 at = bmap_ground_point((float)j + ox, (float)row + oz, 0.9f);
        const float pos[3] = {at.x, at.y, at.z}, vel[3] = {vx, vy, vz};
        fx_particle_add(pos, vel, 1.6f, 0.26f, 0.03f, 0.03f, 0.035f, 0.0f, -0.4f);
      }
    }
  }
  // The number of rows burning after the next step: level 30 with a step of 10 gives 4. While that
  // exceeds the drawn rows, a pulsing line marks the border the fire will reach.
  int32_t w = op_progress >= 0 ? (op_fire_level + op_fire_step) / 10 : 0;
  if (w > n) {
    float z = (float)(battle_exit_mode == 2 ? w : 26 - w);
    mdl_identity();
    for (int32_t j = 0; j < BATTLE_GRID; j++) {
      mdl_glow_box_on_ground((float)j + 0.5f, 0.05f, z, 0.36f, 0.014f, 0.06f, 1.0f, 0.1f, 0.02f,
                             1.5f + 0.6f * math_sin(6.0f * t - (float)j));
    }
  }
}

static void hold_frames(int32_t kind) {
  (void)kind;
  float t = game_time;
  if (battle_point_count <= 0) return;
  // The sign tells who holds the point: negative enemy, positive player, zero nobody.
  int32_t h = mission_point_holder(0);
  static const float enemy[3] = {1.0f, 0.2f, 0.1f}, own[3] = {0.2f, 1.0f, 0.7f}, none[3] = {0.8f, 0.8f, 0.8f};
  const float* c = h < 0 ? enemy : h > 0 ? own : none;
  float px = (float)battle_points[0].cell_x + 0.5f, pz = (float)battle_points[0].cell_y + 0.5f;
  mdl_identity();
  ground_frame(px, pz, 1.5f, 0.04f, 0.035f, 0.015f, c, 1.2f + 0.4f * math_sin(3.0f * t));
  mdl_glow_box_on_ground(px, 3.0f, pz, 0.02f, 1.2f, 0.02f, c[0], c[1], c[2], 1.5f);
  // The next position is announced once progress is within one of the goal.
  if (op_progress < op_hold_goal - 1) return;
  // The stage index is clamped to 0 to 2 before it selects a cell list.
  int32_t s = math_imin(math_imax(op_stage_index, 0), 2);
  int32_t n = math_imin(op_stage_cell_count[s], OP_STAGE_CELLS);
  if (n <= 0) return;
  int32_t at = -1;
  for (int32_t i = 0; i < n && at < 0; i++) {
    if (op_stage_cells[s][i][0] == battle_points[0].cell_x && op_stage_cells[s][i][1] == battle_points[0].cell_y) at = i;
  }
  // Wraps round: with 3 cells, index 2 leads back to 0. A point that is not in the list leads to
  // the first cell.
  int32_t next = at < 0 ? 0 : (at + 1) % n;
  static const float amber[3] = {1.0f, 0.75f, 0.25f};
  ground_frame((float)op_stage_cells[s][next][0] + 0.5f, (float)op_stage_cells[s][next][1] + 0.5f, 1.5f, 0.04f, 0.02f,
               0.012f, amber, 0.8f + 0.8f * math_sin(6.0f * t));
}

static void point_props(int32_t kind) {
  float t = game_time;
  for (int32_t i = 0; i < battle_point_count && i < BATTLE_POINTS_MAX; i++) {
    const ObjectivePoint& p = battle_points[i];
    if (p.taken || !bmap_in_bounds(p.cell_x, p.cell_y)) continue;
    float cx = (float)p.cell_x + 0.5f, cz = (float)p.cell_y + 0.5f;
    // The prop is drawn just on an empty map cell, while the beam and the diamond below appear for
    // each point still to be taken.
    if (battle_grid.kind[p.cell_y * BATTLE_GRID + p.cell_x] == 0) {
      mdl_identity();
      mdl_translate_on_ground(cx, 0.0f, cz);
      if (kind == 9) {
        scene_object_model(p.cell_x, p.cell_y, 40, 0.0f);
      } else if (kind == 4 && op_stage_flag == 0) {
        draw_op_object(p.cell_x, p.cell_y, 103);
      } else if (kind == 0) {
        mdl_translate(0.0f, 0.5f + 0.05f * math_sin(3.0f * t), 0.0f);
        mdl_rotate_y(1.5f * t);
        mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.13f, 0.015f, 0.02f, k_gold, 18);
        mdl_glow_box_at(-0.08f, 0.03f, 0.017f, 0.05f, 0.04f, 0.004f, 0.25f, 0.9f, 1.0f, 4.0f);
        mdl_glow_box_at(0.08f, -0.04f, 0.017f, 0.07f, 0.015f, 0.004f, 0.25f, 0.9f, 1.0f, 3.0f);
      }
      mdl_alpha = 1.0f;
    }
    // Drops the lift and spin of the prop, which would otherwise carry over to the beam.
    mdl_identity();
    mdl_translate_on_ground(cx, 0.0f, cz);
    mdl_glow_box_at(0.0f, 3.6f, 0.0f, 0.02f, 1.3f, 0.02f, 0.2f, 1.0f, 0.85f, 1.6f);
    draw_marker_diamond(cx, 2.6f, cz, 0.2f, 1.0f, 0.85f, 0.1f);
  }
  const Unit* m = op_unit(op_marked_unit);
  // op_unit gives null for a dead or invalid index, so the mark disappears with its unit.
  if (kind == 0 && op_stage_flag == 0 && m) {
    draw_marker_diamond(m->pos_x, 2.75f, m->pos_z, 1.0f, 0.7f, 0.15f, 0.12f);
    mdl_identity();
    mdl_glow_box_on_ground(m->pos_x, 3.9f, m->pos_z, 0.02f, 1.0f, 0.02f, 1.0f, 0.7f, 0.15f, 1.6f);
  }
}

static void shield(const Unit* u) {
  float t = game_time;
  float ux = u->pos_x, uz = u->pos_z;
  draw_marker_diamond(ux, 3.1f, uz, 1.0f, 0.15f, 0.05f, 0.12f);
  // The diamond stays over the unit even when the shield is down; the dome and its feeding lines
  // need the shield.
  if (!mission_is_shielded_unit(u)) return;
  float ground = bmap_ground_height(ux, uz);
  for (int32_t b = 0; b < 3; b++) {
    // Three rings on a dome: the lowest has radius 1.02 at height 0.8, the top one radius 0.33 at
    // height 2.2, both measured from the unit's ground.
    float a = 0.5f * (float)b + 0.25f, ca = math_cos(a), sa = math_sin(a);
    for (int32_t k = 0; k < 18; k++) {
      // Eighteen pieces of 0.349 radians, about 20 degrees each, close a ring. The middle ring
      // turns against the other two.
      float th = ((b & 1) ? -0.7f : 0.7f) * t + 0.349f * (float)k;
      mdl_identity();
      mdl_translate(ux + 1.05f * ca * math_sin(th), ground + 2.0f * sa + 0.3f, uz + 1.05f * ca * math_cos(th));
      mdl_rotate_y(th);
      mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.126f * ca, 0.035f, 0.012f, 0.1f, 0.4f, 1.0f,
                      1.1f + 0.5f * math_sin(7.0f * t + (float)k + (float)b));
    }
  }
  mdl_identity();
  for (int32_t q = 0; q < battle_point_count && q < BATTLE_POINTS_MAX; q++) {
    const ObjectivePoint& p = battle_points[q];
    if (p.taken) continue;
    for (int32_t i = 1; i <= 13; i++) {
      // Dividing by 14 keeps the 13 beads off both ends of the line from the point to the unit.
      float fi = (float)i, s = fi / 14.0f;
      float x = (float)p.cell_x + 0.5f + (ux - (float)p.cell_x - 0.5f) * s + 0.05f * math_sin(5.0f * fi + 23.0f * t + (float)q);
      float z = (float)p.cell_y + 0.5f + (uz - (float)p.cell_y - 0.5f) * s;
      // 0.2244 is about pi / 14, so the sine lifts the line into an arch: the middle bead, i = 7,
      // sits at 1.9 - 0.3 + 0.5 = 2.1.
      mdl_glow_box_on_ground(x, 1.9f - 0.042857f * fi + 0.5f * math_sin(0.2244f * fi), z, 0.05f, 0.018f, 0.05f, 0.1f,
                             0.4f, 1.0f, 1.3f + math_sin(9.0f * t - fi));
    }
  }
}

void scene_operation_draw() {
  if (battle_obj != 15 || game_state != PLAY) return;
  float t = game_time;
  // The clamp limits the first step after a reset or a long pause to 0.1 seconds, and gives 0 if
  // the clock has gone back.
  float dt = math_clamp(t - scene_op.last_time, 0.0f, 0.1f);
  scene_op.last_time = t;
  scene_op.dt = dt;
  // The cart rolls toward its cell's centre at most 3.2 cells per second.
  float dx = (float)op_cart_cell[0] + 0.5f - op_cart_pos[0], dz = (float)op_cart_cell[1] + 0.5f - op_cart_pos[1];
  float len = math_sqrt(dx * dx + dz * dz);
  // The small dead zone avoids a division by zero and keeps the heading once the cart has arrived.
  if (len > 0.01f) {
    // At dt = 0.05 the step is at most 0.16. A shorter remainder is taken whole, so the cart lands
    // exactly on the centre.
    if (len > 3.2f * dt) {
      dx *= 3.2f * dt / len;
      dz *= 3.2f * dt / len;
    }
    op_cart_pos[0] += dx;
    op_cart_pos[1] += dz;
    scene_op.wheel_angle += 19.2f * dt;
    scene_op.cart_heading = math_atan2(dx, dz);
  }
  int32_t kind = mission_stage_kind();
  int32_t count = math_imin(math_imax(op_stages[1], 0), OP_STAGES_MAX);
  int32_t skip_points = 0;
  if (scene_list_has(op_stages, 7)) {
    // During stage kind 7 the live cart replaces the point props. In other stages a parked cart
    // waits at the first cell of the last stage's list, as long as the stage index is below the
    // count.
    if (kind == 7) {
      draw_op_cart();
      skip_points = 1;
    } else if (op_stage_index < count) {
      int32_t s = math_imin(math_imax(count - 1, 0), 2);
      mdl_identity();
      mdl_translate_on_ground((float)op_stage_cells[s][0][0] + 0.5f, 0.0f, (float)op_stage_cells[s][0][1] + 0.5f);
      cart_body(0);
    }
  }
  if (!skip_points) {
    if (kind == 5) hold_frames(kind);
    else point_props(kind);
  }
  static const float target[3] = {1.0f, 0.1f, 0.03f}, alt[3] = {1.0f, 0.55f, 0.08f};
  const int32_t marks[2] = {op_target_unit, op_alt_target_unit};
  for (int32_t m = 0; m < 2; m++) {
    const Unit* u = op_unit(marks[m]);
    // Marks on the player's own side are left out.
    if (!u || u->side == 0) continue;
    const float* c = m == 0 ? target : alt;
    draw_marker_diamond(u->pos_x, 2.9f, u->pos_z, c[0], c[1], c[2], 0.12f);
    mdl_identity();
    mdl_glow_box_on_ground(u->pos_x, 4.0f, u->pos_z, 0.02f, 1.0f, 0.02f, c[0], c[1], c[2], 1.4f);
  }
  const Unit* shielded = op_unit(op_shielded_unit);
  if (kind == 6 && shielded) shield(shielded);
  for (int32_t i = 0; i < op_device_count && i < OP_DEVICES_MAX; i++) {
    const OpDevice& d = op_devices[i];
    if (d.state != 1) continue;
    float cx = (float)d.x + 0.5f, cz = (float)d.y + 0.5f;
    mdl_identity();
    mdl_translate_on_ground(cx, 0.0f, cz);
    mdl_cylinder_at(0.0f, 0.05f, 0.0f, 0.2f, 0.05f, 0.2f, k_dark, 4);
    mdl_cylinder_at(0.0f, 0.11f, 0.0f, 0.09f, 0.025f, 0.09f, k_gold, 18);
    // The sign of the sine makes a hard blink between 7 and 1, and the index shifts it so that
    // several devices do not flash together.
    mdl_glow_box_at(0.0f, 0.145f, 0.0f, 0.03f, 0.012f, 0.03f, 1.0f, 0.15f, 0.05f,
                    math_sin(6.0f * t + (float)i) > 0.0f ? 7.0f : 1.0f);
    static const float warn[3] = {1.0f, 0.2f, 0.05f};
    mdl_identity();
    ground_frame(cx, cz, 0.42f, 0.03f, 0.015f, 0.01f, warn, 1.6f);
  }
  if (mission_stage_objective_check() && battle_exit_mode == 1) {
    mdl_identity();
    for (int32_t j = 0; j < BATTLE_GRID; j++) {
      mdl_glow_box_on_ground((float)j + 0.5f, 0.03f, 2.0f, 0.4f, 0.012f, 0.03f, 0.2f, 1.0f, 0.4f,
                             1.5f + math_sin(4.0f * t - (float)j));
    }
  }
  // Runs in this pass so that scene_op.dt is already set for the frame; the effects pass then
  // draws the updated rows.
  if (kind == 8 && op_stage_flag) fire_advance(dt);
  mdl_identity();
  mdl_alpha = 1.0f;
}

// Keeps no state per flame: position, height and flicker come from sines of the cell, the flame
// number and the time, so each flame stays at its place between frames.
void draw_fire_wall() {
  float t = game_time;
  int32_t n = math_trunc_int(op_fire_rows + 0.5f);
  for (int32_t k = 0; k < n; k++) {
    int32_t h = fire_row(k);
    int32_t front = k >= n - 2;
    // Front rows burn taller and wider: heights, outer widths, inner heights, inner widths.
    static const float k_height[2][3] = {{0.375f, 0.175f, 0.15f}, {0.9375f, 0.4375f, 0.375f}};
    static const float k_outer[2][2] = {{0.144f, 0.032f}, {0.27f, 0.06f}};
    static const float k_inner[2][3] = {{0.255f, 0.119f, 0.102f}, {0.6375f, 0.2975f, 0.255f}};
    static const float k_inner_w[2][2] = {{0.0864f, 0.0192f}, {0.162f, 0.036f}};
    const float* height = k_height[front];
    const float* outer = k_outer[front];
    const float* inner = k_inner[front];
    const float* inner_w = k_inner_w[front];
    for (int32_t j = 0; j < BATTLE_GRID; j++) {
      if (bmap_in_exit_zone(j, h)) continue;
      // Behind the front about a quarter of the cells get two flames and the others one: cell (0,
      // 0) gives 0 and two flames, (1, 0) gives 3 and one.
      int32_t flames = front ? 4 : ((7 * j + 5 * h) % 4 == 0 ? 2 : 1);
      float fj = (float)j, fh = (float)h;
      // Phases that differ from cell to cell keep neighbouring flames from flickering in step.
      float P = 3.1f * fj + 5.7f * fh, Q = 9.3f * fj + 17.1f * fh, R = 15.5f * fj + 28.5f * fh, U = 21.7f * fj + 39.9f * fh;
      for (int32_t m = 0; m < flames; m++) {
        float fm = (float)m, A = P + 2.4f * fm;
        // The offset of at most 0.4 keeps the foot inside its cell, and starting 0.12 below the
        // ground hides the lower end.
        Vec3 base = bmap_ground_point(fj + 0.5f + 0.4f * math_sin(Q + 7.2f * fm), fh + 0.5f + 0.4f * math_cos(R + 12.0f * fm),
                                      -0.12f);
        float w = math_sin(2.0f * P + 4.8f * fm + 5.3f * t) * math_sin(A + 9.0f * t);
        float s = math_sin(U + 16.8f * fm);
        // With s and w between -1 and 1 the height stays positive: 0.125 to 1.75 in the front
        // rows, 0.05 to 0.7 behind them.
        float H = height[0] + height[1] * s + height[2] * w;
        Vec3 tip = vec3_make(base.x + 0.16f * math_sin(4.0f * t + A), base.y + H, base.z + 0.16f * math_cos(3.3f * t + A));
        mdl_alpha = 0.75f;
        mdl_flame_beam(&base, &tip, outer[0] + outer[1] * w, 1.0f, 0.16f, 0.01f, 1.7f);
        mdl_alpha = 0.95f;
        // The bright core shares foot and sway with the outer flame but reaches 0.68 of its
        // height, so it stays within it.
        Vec3 core = vec3_make(tip.x, base.y + inner[0] + inner[1] * s + inner[2] * w, tip.z);
        mdl_flame_beam(&base, &core, inner_w[0] + inner_w[1] * w, 1.0f, 0.5f, 0.08f, 2.6f);
        mdl_alpha = 1.0f;
      }
    }
  }
}

void scene_operation_effects() {
  if (battle_obj != 15 || game_state != PLAY) return;
  mdl_identity();
  if (mission_stage_kind() == 8 && op_stage_flag) draw_fire_wall();
  if (bmap_vision_reduction == 0) return;
  float t = game_time;
  for (int32_t cy = 0; cy < BATTLE_GRID; cy++) {
    for (int32_t cx = 0; cx < BATTLE_GRID; cx++) {
      // Picks one cell in five, shifted from row to row: columns 0, 5, 10 in row 0 and 2, 7, 12 in
      // row 1.
      if ((11 * cy + 7 * cx) % 5 != 0) continue;
      float f = battle_fog[cy * BATTLE_GRID + cx];
      // Above 0.95 the alpha below would be under 0.014, so the bank is not worth drawing.
      if (f > 0.95f) continue;
      float a = 2.3f * (float)cy + 1.7f * (float)cx, s = math_sin(a);
      mdl_identity();
      // Each bank drifts up to 0.9 around its cell, with slightly different speeds in x and z so
      // that the path does not simply repeat a circle.
      mdl_translate_on_ground((float)cx + 0.5f + 0.9f * math_sin(0.13f * t + a), 0.75f + 0.25f * s,
                              (float)cy + 0.5f + 0.9f * math_cos(0.11f * t + a));
      mdl_rotate_y(a);
      mdl_glow = 1.0f;
      mdl_alpha = 0.27f * (1.0f - f);
      mdl_box(1.9f + 0.5f * s, 0.85f, 1.6f, 0.85f, 0.33f, 0.37f, 0.41f, 5);
      mdl_glow = 0.0f;
      mdl_alpha = 1.0f;
    }
  }
  mdl_identity();
}
