// The per-frame scene builder: empties the instance stream, lets the map, the units and the
// effects emit their boxes in a fixed order per game state, and leaves the range marks by which
// the frame draws the stream (opaque, foliage, the squad, the other units, the dead, the
// see-through targets, the blended effects).
#include "squad/base.h"
#include "scene/backdrop.h"
#include "scene/base_scene.h"
#include "scene/scene.h"
#include "scene/ship_model.h"

#include "aircombat/aircombat.h"
#include "aircombat/scene.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/operation.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "factory/modes.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/model_kit.h"
#include "ui/item_preview.h"
#include "scene/fx.h"
#include "scene/anim.h"
#include "scene/intro.h"
#include "scene/map.h"
#include "scene/markers.h"
#include "scene/operation.h"
#include "scene/soldier.h"
#include "scene/unit_draw.h"
#include "scene/vegetation.h"
#include "world/world.h"
#include "world/scene/world_scene.h"

// Assembles the frame's instance stream and divides it into ranges by recording the instance count
// at chosen moments. scene_build is the entry: it resets the shared model state, then takes one of
// four paths, for the factory modes, the world, an interior or the battle scene. A range holds
// whatever was emitted between two marks, so the order of calls is part of the result, and
// reordering a call can change how its boxes are drawn. Helpers share the kit's matrix, glow,
// alpha, shape and seed; most put back what they changed, because the next helper starts from it.
uint8_t scene_sight_grid[BATTLE_CELLS];
// Indexed by battle unit slot. charge_glows draws nothing for a level of 0 or less, and the motes
// close in as the level nears 1.
float fx_charge_level[BATTLE_UNIT_SLOTS];
Vec3 fx_charge_colour = {0.72f, 0.32f, 1.0f};

namespace {

// Ring decoration class and weather kind of each map kind.
const uint8_t k_ring_class[21] = {0, 1, 2, 3, 4, 4, 0, 5, 0, 4, 2, 3, 2, 2, 0, 1, 1, 1, 2, 2, 2};
// Both tables need exactly 21 entries, because map_kind and scene_weather_kind wrap their index
// into 0..20.
const uint8_t k_weather_kind[21] = {0, 1, 2, 3, 4, 4, 5, 6, 0, 4, 7, 3, 2, 7, 9, 7, 7, 1, 8, 0, 3};

const float k_slab[3] = {0.25f, 0.245f, 0.235f};

// The double modulo brings negative values into range too: 21 becomes 0 and -1 becomes 20.
int32_t map_kind() { return ((battle_bio % 21) + 21) % 21; }

void swap_instances(int32_t a, int32_t b) {
  Instance t = mdl_instances[a];
  mdl_instances[a] = mdl_instances[b];
  mdl_instances[b] = t;
}

// The material number sits in the fourth colour component. Small whole numbers are exact in a
// float, so the equality test is reliable.
bool is_leaf(const Instance& in) { return in.ic[3] == 23.0f; }

// Moves every leaf of [0, end) to the back by swapping with the last unswapped instance; the
// index of the first leaf.
int32_t leaves_to_back(int32_t end) {
  int32_t back = end;
  int32_t i = 0;
  while (i < back) {
    if (is_leaf(mdl_instances[i])) {
      back--;
      // i stays where it is after a swap, because the instance just brought in from the back has
      // not been looked at yet. For leaf, a, leaf, b the result is b, a, leaf, leaf and the return
      // value 2. The order of instances is not kept, so nothing may hold an index into this range
      // across the call.
      swap_instances(i, back);
    } else {
      i++;
    }
  }
  return back;
}

// Small glowing and tiny see-through parts cast no shadow: material 30, and material 22 with
// every half extent below 0.07.
bool casts_no_shadow(const Instance& in) {
  return in.ic[3] == 30.0f || (in.ic[3] == 22.0f && in.ih[0] < 0.07f && in.ih[1] < 0.07f && in.ih[2] < 0.07f);
}

// Looks at the two horizontal extents and ignores the height, so a tall thin leaf still counts as
// small.
bool is_small_leaf(const Instance& in) { return in.ih[0] < 0.1f && in.ih[2] < 0.12f; }

// Lays the ground under the scene with its top at y = 0, or at -0.7 in WORLD. The state left
// behind is an identity matrix with shape and glow at 0.
void ground_slabs() {
  mdl_identity();
  if ((game_state == PLAY || game_state == WIN || game_state == LOSE) && bmap_relief_on) {
    // With relief on, four slabs surround the square from 0 to 26 in x and z and leave it open, so
    // a flat slab cannot cover ground lying below 0. Together they reach from -47 to 73, the same
    // area as the single slab used otherwise.
    mdl_box_at(-23.5f, -0.5f, 13.0f, 23.5f, 0.5f, 60.0f, 0.01f, k_slab, 1);
    mdl_box_at(49.5f, -0.5f, 13.0f, 23.5f, 0.5f, 60.0f, 0.01f, k_slab, 1);
    mdl_box_at(13.0f, -0.5f, -23.5f, 13.0f, 0.5f, 23.5f, 0.01f, k_slab, 1);
    mdl_box_at(13.0f, -0.5f, 49.5f, 13.0f, 0.5f, 23.5f, 0.01f, k_slab, 1);
  } else if (game_state == WORLD) {
    const float c[3] = {0.03f, 0.034f, 0.043f};
    mdl_shape = 94.0f;
    mdl_glow = 1.0f;
    mdl_box_at(13.0f, -1.2f, 13.0f, 60.0f, 0.5f, 60.0f, 0.01f, c, 5);
    mdl_shape = 0.0f;
    mdl_glow = 0.0f;
  } else {
    mdl_box_at(13.0f, -0.5f, 13.0f, 60.0f, 0.5f, 60.0f, 0.01f, k_slab, 1);
  }
}

// Scatters up to 70 props around the battle field from the slot number alone, so the ring looks
// the same each frame without being stored. Class 4 has no ring.
void arena_ring() {
  int32_t cls = k_ring_class[map_kind()];
  if (cls == 4) return;
  float cy = math_cos(cam_yaw), sy = math_sin(cam_yaw);
  for (int32_t i = 0; i < 70; i++) {
    // 37 and 70 have no common factor, so i runs through all 70 angles once, in a scattered order;
    // 0.08976 is a seventieth of a turn. u picks one of 13 distances.
    float a = (float)((37 * i) % 70) * 0.08976f;
    int32_t u = (29 * i) % 13;
    float r = 23.625f + 1.215f * (float)u;
    float b = 17.5f + 0.9f * (float)u;
    // Clamping the circle to a square of half width b pulls the ring in along its sides. Even at u
    // = 0 and 45 degrees a prop stays about 16.7 from the centre on both axes, outside the field's
    // half width of 13.
    float x = math_clamp(r * math_sin(a), -b, b);
    float z = math_clamp(r * math_cos(a), -b, b);
    // Leaves a gap about 20 wide in the ring on the low z side.
    if (z < -13.0f && math_fabs(x + 0.5f) < 10.0f) continue;
    float s = (float)((17 * i) % 11);
    // d is how far the prop lies along the camera's yaw direction, 0 to 1. The height formulas
    // below take off 55 percent at d = 1: a rock with s = 10 drops from h = 2.3 to 1.035.
    float d = math_clamp((cy * z + sy * x) / b, 0.0f, 1.0f);
    mdl_identity();
    mdl_translate(13.0f + x, 0.0f, 13.0f + z);
    mdl_rotate_y((float)(i % 4) * 0.4f);
    mdl_seed = (float)i;
    int32_t c = cls;
    // Class 2 is a mixture: every third slot becomes a rock and the others trees.
    if (c == 2) c = (i % 3 == 0) ? 0 : 1;
    if (c == 0) {
      float h = 0.2f * s - 0.11f * s * d + 0.3f - 0.165f * d;
      const float rock[3] = {0.2f, 0.2f, 0.21f};
      // h serves as both centre height and half height, so the block rests on the ground however
      // far it is shortened.
      mdl_box_at(0.0f, h, 0.0f, (float)(i % 3) * 0.5f + 0.6f, h, (float)(i % 5) * 0.3f + 0.6f, 0.04f, rock,
                 i % 3 == 0 ? 3 : 2);
    } else if (c == 1) {
      float m = (float)(i % 5);
      // scene_tree_height is a shared factor read by the tree code, so it goes back to 1 right
      // after the call; otherwise trees drawn elsewhere would change size.
      scene_tree_height = 0.25f * m - 0.1375f * m * d + 1.2f - 0.66f * d;
      scene_tree((float)(i % 17), m * 0.12f + 1.1f);
      scene_tree_height = 1.0f;
    } else if (c == 3) {
      float h = 0.3f * s - 0.165f * s * d + 0.6f - 0.33f * d;
      const float brick[3] = {0.28f, 0.14f, 0.12f};
      mdl_box_at(0.0f, h, 0.0f, (float)(i % 3) * 0.4f + 1.0f, h, (float)(i % 4) * 0.3f + 1.0f, 0.03f, brick,
                 i % 4 == 0 ? 8 : 11);
    } else if (c == 5) {
      float h = 0.2f * s - 0.11f * s * d + 0.3f - 0.165f * d;
      const float post[3] = {0.08f, 0.1f, 0.1f};
      mdl_box_at(0.0f, h, 0.0f, 0.3f, h + 0.4f, 0.3f, 0.05f, post, 4);
    }
  }
  mdl_seed = 0.0f;
  mdl_identity();
}

void wall_lamps() {
  for (int32_t i = 0; i < bmap_light_count; i++) {
    const MapLight* l = &bmap_lights[i];
    int32_t cx = math_floor_int(l->x), cz = math_floor_int(l->z);
    // Lights outside the grid are dropped before the cell lookups that follow.
    if (cx < 0 || cz < 0 || cx >= BATTLE_GRID || cz >= BATTLE_GRID) continue;
    int32_t elevated = bmap_level(cx, cz) != 0;
    if (bmap_cell_kind(cx, cz) != 2 && !elevated) continue;  // nothing to hang on: no lamp
    // The housing hangs at ground height plus o plus 2.2. For an elevated cell -1.85 leaves it
    // 0.35 above the ground height; otherwise it goes 2.2 above the value returned for the wall
    // top.
    float o = elevated ? -1.85f : scene_cell_wall_top(cx, cz);
    float g = bmap_ground_height(l->x, l->z);
    float dx = 0.0f, dz = 0.0f;
    scene_wall_light_offset(cx, cz, &dx, &dz);
    mdl_identity();
    mdl_translate(l->x + dx, g, l->z + dz);
    const float housing[3] = {0.1f, 0.11f, 0.12f};
    mdl_box_at(0.0f, o + 2.2f, 0.0f, 0.12f, 0.1f, 0.12f, 0.03f, housing, 4);
    mdl_glow_box_at(0.0f, o + 2.33f, 0.0f, 0.1f, 0.06f, 0.1f, l->r, l->g, l->b, 7.0f);
  }
  mdl_identity();
}

// Bars lying on the ground around a centre, one per grid direction at the given distance:
// long along z for the x directions, long along x for the z directions.
void ground_frame(float cx, float cz, float dist, float up, float thick, float height, float len, const float c[3],
                  float glow) {
  // Relies on the first two entries of bmap_dirs being the x directions. With dist and len both
  // 1.5 the four bars meet at the corners of a square 3 wide.
  for (int32_t d = 0; d < 4; d++) {
    float dx = (float)bmap_dirs[d][0], dz = (float)bmap_dirs[d][1];
    float hx = d < 2 ? thick : len, hz = d < 2 ? len : thick;
    mdl_glow_box_on_ground(cx + dist * dx, up, cz + dist * dz, hx, height, hz, c[0], c[1], c[2], glow);
  }
}

// A line of short glowing dashes across the map at row z, columns j0..j1, pulsing along it.
void dash_line(int32_t j0, int32_t j1, float z, const float c[3]) {
  // Dashes are 0.8 long at a spacing of 1, which leaves gaps of 0.2. Subtracting j from the phase
  // makes the pulse travel toward higher columns.
  for (int32_t j = j0; j <= j1; j++) {
    float x = (float)j + 0.5f;
    mdl_glow_box_on_ground(x, 0.03f, z, 0.4f, 0.012f, 0.03f, c[0], c[1], c[2],
                           1.5f + math_sin(4.0f * game_time - (float)j));
  }
}

// The spinning diamond over a point: raised by up, turned by 2T about Y and a quarter turn on Z.
void diamond(float x, float z, float up, float size, const float c[3], float glow) {
  // Replaces the current matrix and leaves the identity behind, so a caller in the middle of its
  // own transform has to set it up again.
  Vec3 p = bmap_ground_point(x, z, up);
  mdl_identity();
  mdl_translate(p.x, p.y, p.z);
  mdl_rotate_y(2.0f * game_time);
  mdl_rotate_z(0.785f);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, size, size, size, c[0], c[1], c[2], glow);
  mdl_identity();
}

// The objective points: the contested frames of objective 11 and the alarm lights of the taken
// points of objective 8.
void objective_point_markers() {
  float t = game_time;
  for (int32_t i = 0; i < battle_point_count && i < BATTLE_POINTS_MAX; i++) {
    const ObjectivePoint* p = &battle_points[i];
    float x = (float)p->cell_x + 0.5f, z = (float)p->cell_y + 0.5f;
    mdl_identity();
    if (battle_obj == 11) {
      // The holder's sign selects the colour: negative for the enemy, positive for the squad, 0
      // for nobody. The tall beam makes just two cases, so an unheld point has a grey frame under
      // a green beam.
      int32_t h = mission_point_holder(i);
      const float enemy[3] = {1.0f, 0.2f, 0.1f}, squad[3] = {0.2f, 1.0f, 0.7f}, none[3] = {0.8f, 0.8f, 0.8f};
      ground_frame(x, z, 1.5f, 0.04f, 0.035f, 0.015f, 1.5f, h < 0 ? enemy : h > 0 ? squad : none,
                   1.2f + 0.4f * math_sin(3.0f * t));
      if (h < 0) mdl_glow_box_on_ground(x, 3.0f, z, 0.02f, 1.2f, 0.02f, 1.0f, 0.2f, 0.1f, 1.5f);
      else mdl_glow_box_on_ground(x, 3.0f, z, 0.02f, 1.2f, 0.02f, 0.2f, 1.0f, 0.8f, 1.5f);
    } else if (battle_obj == 8 && p->taken) {
      // The sign of the sine switches between two fixed glows, which gives a hard blink instead of
      // a fade.
      mdl_glow_box_on_ground(x, 1.2f, z, 0.1f, 0.06f, 0.1f, 1.0f, 0.1f, 0.05f, math_sin(9.0f * t) > 0.0f ? 7.0f : 0.5f);
    }
  }
  mdl_identity();
}

// The beacons on the objective points not yet taken (objective 12 shows the supply box it is
// about), and the loot the squad has seen.
void point_and_loot_markers() {
  float t = game_time;
  objective_point_markers();
  // The identity is set again between the drawing steps because each of them may leave its own
  // transform behind.
  mdl_identity();
  scene_operation_draw();
  mdl_identity();
  // Objective 11 has its frames instead of beacons, and objective 15 shows none.
  if (battle_obj != 11 && battle_obj != 15) {
    const float beacon[3] = {0.2f, 1.0f, 0.85f};
    for (int32_t i = 0; i < battle_point_count && i < BATTLE_POINTS_MAX; i++) {
      const ObjectivePoint* p = &battle_points[i];
      if (p->taken) continue;
      float x = (float)p->cell_x + 0.5f, z = (float)p->cell_y + 0.5f;
      float g = bmap_ground_height(x, z);
      // The bounds check has to come first, since the grid is indexed directly after it. The box
      // model is added only where the cell is free; the beacon and diamond are drawn in either
      // case.
      if (battle_obj == 12 && bmap_in_bounds(p->cell_x, p->cell_y) &&
          battle_grid.kind[p->cell_y * BATTLE_GRID + p->cell_x] == BMAP_FREE) {
        mdl_identity();
        mdl_translate(x, g, z);
        scene_object_model(p->cell_x, p->cell_y, 40, 0.0f);
      }
      mdl_identity();
      mdl_glow_box_at(x, g + 3.6f, z, 0.02f, 1.3f, 0.02f, beacon[0], beacon[1], beacon[2], 1.6f);
      diamond(x, z, 2.5f + 0.08f * math_sin(3.0f * t), 0.1f, beacon, 2.5f);
    }
  }
  mdl_identity();
  for (int32_t n = 0; n < battle_loot_count && n < BATTLE_LOOT_MAX; n++) {
    const LootDrop* d = &battle_loot[n];
    if (d->cell_x < 0 || d->cell_y < 0 || d->cell_x >= BATTLE_GRID || d->cell_y >= BATTLE_GRID) continue;
    // Loot in a cell the squad has not seen is left out, since its beam would give the place away.
    // The bounds check above protects this lookup.
    if (!battle_seen[d->cell_y * BATTLE_GRID + d->cell_x]) continue;
    // This starting colour remains for kinds other than 0, 1 and 2.
    float c[3] = {1.0f, 0.8f, 1.0f};
    if (d->kind == 0) c[0] = 1.0f, c[1] = 0.25f, c[2] = 0.9f;
    else if (d->kind == 1) c[0] = 1.0f, c[1] = 0.65f, c[2] = 0.15f;
    else if (d->kind == 2) c[0] = 0.2f, c[1] = 0.8f, c[2] = 1.0f;
    float s = math_sin(2.5f * t + (float)n);
    float x = (float)d->cell_x + 0.5f, z = (float)d->cell_y + 0.5f;
    float g = bmap_ground_height(x, z);
    mdl_identity();
    mdl_translate(x, g, z);
    // Kind 0 is an item, marked by a thin steady beam and shown as its own model. Other kinds get
    // a thicker pulsing beam, a circle of ten lights and a banded crate.
    float w = d->kind == 0 ? 0.012f : 0.035f;
    mdl_glow_box_at(0.0f, 1.4f, 0.0f, w, 1.4f, w, c[0], c[1], c[2], d->kind == 0 ? 1.6f : 1.7f + 0.5f * s);
    if (d->kind != 0) {
      for (int32_t k = 0; k < 10; k++) {
        float a = 0.628f * (float)k + t;
        mdl_glow_box_at(0.38f * math_sin(a), 0.03f, 0.38f * math_cos(a), 0.04f, 0.01f, 0.04f, c[0], c[1], c[2],
                        2.0f + s);
      }
    }
    // Comes after the beam and the circle, so the bobbing and turning affect the item or crate
    // alone. Adding n to the phase keeps neighbouring drops from bobbing together.
    mdl_translate(0.0f, 0.32f + 0.05f * math_sin(3.0f * t + (float)n), 0.0f);
    mdl_rotate_y(1.5f * t);
    if (d->kind == 0) {
      mdl_scale(1.4f);
      draw_item(d->value, 0.0f);
    } else {
      const float crate[3] = {0.15f, 0.15f, 0.16f};
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.2f, 0.15f, 0.2f, 0.04f, crate, 4);
      mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.205f, 0.04f, 0.205f, c[0], c[1], c[2], 2.5f);
    }
  }
  mdl_identity();
}

// Checks the range before reading the record, so a slot of -1 simply gives 0 and callers can pass
// an unset unit slot.
int32_t live_unit(int32_t slot) {
  return slot >= 0 && slot < battle_unit_count && slot < BATTLE_UNIT_SLOTS && battle_units[slot].alive;
}

// The duel arena's goal: its frame and beam, and while the score is short of its target two
// flickering lamps with drips at the far edge.
void arena_goal() {
  float t = game_time;
  float gx = (float)battle_score_x, gz = (float)battle_score_y;
  float cx = gx + 0.5f, cz = gz + 0.5f;
  const float gold[3] = {1.0f, 0.7f, 0.2f};
  ground_frame(cx, cz, 1.45f, 0.03f, 0.03f, 0.012f, 1.45f, gold, 2.5f + math_sin(4.0f * t));
  mdl_glow_box_on_ground(cx, 1.7f, cz, 0.03f, 0.7f, 0.03f, gold[0], gold[1], gold[2], 2.0f);
  // Once the score reaches the target the frame and beam remain, but the lamps and drips stop.
  if (battle_score >= battle_score_target) return;
  for (int32_t b = 0; b < 2; b++) {
    float fb = (float)b;
    // Multiplying two sines of unrelated speeds gives an irregular flicker between 0 and 1. The
    // speeds are 31 and 19 for the first lamp and 48 and 30 for the second, so they do not flicker
    // together.
    float f = math_fabs(math_sin((17.0f * fb + 31.0f) * t) * math_sin((11.0f * fb + 19.0f) * t));
    float c = b == 0 ? 1.1f : -0.3f;
    mdl_glow_box_on_ground(gx + c + 0.15f * math_sin(2.3f * t + fb), 0.35f + 0.35f * fb, 26.95f, 0.09f, 0.09f, 0.09f,
                           1.0f, 0.9f, 0.55f, 2.0f + 9.0f * f);
    // A drip appears while the lamp is bright and hangs lower the brighter it is: for the first
    // lamp y goes from 0.1 at f = 0.5 to 0 at f = 1.
    if (f > 0.5f)
      mdl_glow_box_on_ground(gx + c, 0.2f + 0.35f * fb - 0.2f * f, 26.9f, 0.02f, 0.02f, 0.02f, gold[0], gold[1],
                             gold[2], 6.0f);
  }
}

// The lines and marks of the battle's rules: the exits, the VIP's line and diamond, the load
// the escort carries, the shield arc at the start of a shielded landing, the arena goal.
void rule_markers() {
  float t = game_time;
  int32_t play = game_state == PLAY;
  const float green[3] = {0.2f, 1.0f, 0.4f}, red[3] = {1.0f, 0.15f, 0.05f};
  mdl_identity();
  if (play && battle_exit_mode == 2) dash_line(9, 16, 23.0f, green);
  if (play && battle_obj == 9) {
    dash_line(0, 25, 24.0f, red);
    int32_t v = battle_vip_unit;
    if (live_unit(v)) {
      const Unit* u = &battle_units[v];
      // The diamond must not reveal a VIP the player cannot see, and a unit marked as a target is
      // left to its own see-through drawing.
      if (unit_visible_to_player(u) && !scene_is_target(u))
        diamond(u->pos_x, u->pos_z, 2.75f + 0.08f * math_sin(4.0f * t), 0.12f, red, 4.0f);
    }
  }
  // Stands outside the play checks, so the carried load also shows in the other battle states.
  if (live_unit(battle_exit_unit)) {
    const Unit* u = &battle_units[battle_exit_unit];
    mdl_identity();
    mdl_translate_on_ground(u->pos_x, 0.78f, u->pos_z);
    mdl_rotate_y(u->facing);
    // Moved after the turn to the unit's facing, so the offset is in the unit's own frame and the
    // load follows its back as it turns.
    mdl_translate(0.0f, 0.0f, -0.42f);
    mdl_scale(0.55f);
    mdl_seed = 0.0f;
    scene_object_model(u->cell_x, u->cell_y, mission_stage_kind() == 4 ? 103 : 40, 0.0f);
    mdl_identity();
  }
  if (!play) return;
  // The shield shows during the first two turns, once the landing intro is over.
  if (battle_world_condition == 3 && battle_turn <= 2 && battle_intro_timer <= 0.0f) {
    const float blue[3] = {0.3f, 0.7f, 1.0f};
    float w = math_sin(2.5f * t);
    for (int32_t j = 0; j < 26; j++)
      mdl_glow_box_on_ground((float)j + 0.5f, 0.04f, 4.95f, 0.5f, 0.015f, 0.04f, blue[0], blue[1], blue[2],
                             1.32f + 0.88f * w);
    for (int32_t k = 0; k <= 8; k++) {
      // Nine rows of dots trace half an ellipse from z 4.95 to 0.15. The middle row, k = 4, has an
      // angle of 90 degrees and is the highest, at y 2.65 and z 2.55.
      float a = (float)k * 3.14159265f / 8.0f;
      for (int32_t j = 0; j <= 24; j += 2)
        mdl_glow_box_on_ground((float)j + 0.5f, 0.05f + 2.6f * math_sin(a), 4.95f - 2.4f * (1.0f - math_cos(a)), 0.05f,
                               0.05f, 0.05f, blue[0], blue[1], blue[2], 0.54f + 0.36f * w);
    }
  }
  if (battle_exit_mode == 1 && (battle_vip_unit >= 0 || battle_exit_unit >= 0 || battle_obj == 12))
    dash_line(0, 25, 2.0f, green);
  if (battle_score_mode) arena_goal();
  mdl_identity();
}

// Closes the map part of the stream and emits the units in the order the marks expect: squad,
// other living units, dead. Anything drawn after this call no longer counts as map.
void draw_units_ranges() {
  int32_t n = mdl_instance_count;
  // Has to run before the first unit is emitted, so that the sort covers map instances alone. The
  // leaves then fill the range from the foliage mark to the units mark.
  mdl_mark_foliage = leaves_to_back(n);
  mdl_mark_units = mdl_instance_count;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit* u = &battle_units[i];
    if (u->alive && u->side == 0) draw_unit(u);
  }
  mdl_mark_enemies = mdl_instance_count;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit* u = &battle_units[i];
    // Living targets are held back here; scene_build draws them after the overlay mark.
    if (u->alive && u->side != 0 && !scene_is_target(u)) draw_unit(u);
  }
  mdl_mark_enemies_end = mdl_instance_count;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit* u = &battle_units[i];
    if (!u->alive) draw_unit(u);
  }
  mdl_identity();
  if (game_state == PLAY) scene_threat_markers();
  mdl_identity();
}

// First of three passes over one particle pool. This one takes particles with neither a positive
// glow nor negative gravity; negative gravity marks smoke and a positive glow marks sparks, and a
// particle with both is drawn in both of those passes.
void particles_debris() {
  for (int32_t i = 0; i < fx_particle_count; i++) {
    const Particle* p = &fx_particle_pool[i];
    if (p->glow > 0.0f || p->gravity < 0.0f) continue;
    float total = p->life_total > 0.0f ? p->life_total : 1.0f;
    // Full size while life is at least half of life_total, then shrinking in proportion: at a
    // quarter of the total it is drawn at half size. A total of 0 is replaced by 1 above to avoid
    // dividing by zero.
    float k = math_fmin(1.0f, 2.0f * p->life / total) * p->size;
    mdl_identity();
    mdl_translate(p->x, p->y, p->z);
    mdl_rotate_y(p->life * 7.0f);
    mdl_rotate_x(p->life * 9.0f);
    mdl_box(k, k, k, 0.3f * k, p->r, p->g, p->b, 2);
  }
  mdl_identity();
}

void particles_smoke() {
  for (int32_t i = 0; i < fx_particle_count; i++) {
    const Particle* p = &fx_particle_pool[i];
    if (p->gravity >= 0.0f) continue;
    float f = p->life_total > 0.0f ? p->life / p->life_total : 0.0f;
    // The puff grows from 0.8 to 2.2 times its size as f goes from 1 to 0, while the alpha fades
    // out below f = 0.6.
    float h = (2.2f - 1.4f * f) * p->size;
    mdl_identity();
    mdl_translate(p->x, p->y, p->z);
    // The sign of glow chooses the look. From 0 up it is dark smoke that glows hot while f is
    // above 0.8; below 0 it is a haze in the particle's own colour, fainter once glow drops under
    // -2.5.
    if (p->glow >= 0.0f) {
      mdl_glow = 1.0f + 6.0f * math_smoothstep(0.8f, 1.0f, f);
      mdl_alpha = math_smoothstep(0.0f, 0.6f, f) * 0.5f;
      mdl_box(h, h, h, h, 0.05f + 0.03f * f, 0.048f, 0.046f, 5);
    } else {
      mdl_glow = 1.6f;
      mdl_alpha = math_smoothstep(0.0f, 0.6f, f) * (p->glow >= -2.5f ? 0.22f : 0.1f);
      mdl_box(h, h, h, h, p->r, p->g, p->b, 5);
    }
  }
  // Alpha must return to 1 and glow to 0, or the sparks and tracers that follow would start from
  // the smoke's values.
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  mdl_identity();
}

void particles_sparks() {
  for (int32_t i = 0; i < fx_particle_count; i++) {
    const Particle* p = &fx_particle_pool[i];
    if (p->glow <= 0.0f) continue;
    // Shrinks steadily with the remaining share of life; a particle without a total gets size 0.
    float h = p->life_total > 0.0f ? p->size * p->life / p->life_total : 0.0f;
    mdl_identity();
    mdl_translate(p->x, p->y, p->z);
    mdl_glow = p->glow;
    mdl_box(h, h, h, h, p->r, p->g, p->b, 5);
  }
  mdl_glow = 0.0f;
  mdl_identity();
}

// k is not limited here, so callers clamp it to 0..1 when the point must stay between a and b.
Vec3 lerp3(Vec3 a, Vec3 b, float k) { return vec3_make(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k); }

void beam(Vec3 a, Vec3 b, float w, const float c[3]) { mdl_beam(a, &b, w, 0.0f, c, 5); }

// A corner radius equal to the half extent turns the box into a ball. Alpha is put back to 1 but
// mdl_glow keeps the new value, so callers set or clear it themselves.
void glow_ball(Vec3 p, float s, const float c[3], float glow, float alpha) {
  mdl_glow = glow;
  mdl_alpha = alpha;
  mdl_box_at(p.x, p.y, p.z, s, s, s, s, c, 5);
  mdl_alpha = 1.0f;
}

void tracers() {
  mdl_identity();
  for (int32_t n = 0; n < fx_tracer_count; n++) {
    const Tracer* tr = &fx_tracer_pool[n];
    float life = tr->life_total > 0.0f ? tr->life_total : 0.1f;
    // t is the share of life left and runs from 1 to 0; u is the progress. A value above 1 means
    // the shot is still waiting for its turn.
    float t = tr->life / life;
    if (t > 1.0f) continue;  // a later tracer of a burst that has not started yet
    float u = 1.0f - t;
    Vec3 a = vec3_make(tr->x0, tr->y0, tr->z0), b = vec3_make(tr->x1, tr->y1, tr->z1);
    // The extra 0.01 keeps the divisions by len finite when both ends coincide.
    float len = vec3_length(vec3_sub(b, a)) + 0.01f;
    float c[3] = {tr->r, tr->g, tr->b};
    // Set anew for each tracer, because the cases and glow_ball change it.
    mdl_glow = 4.0f;
    switch (tr->kind) {
      case 0:
      case 1:
      case 7: {
        // The head reaches the end after two thirds of the life and the tail follows 0.8 behind,
        // or 0.5 for kind 1. Over a distance of 8, at u = 0.5, the streak runs from about 0.65 to
        // 0.75 of the way. The clamp to 0 keeps the tail from starting behind the shooter.
        float k = math_fmin(1.0f, 1.5f * u);
        float g = tr->kind == 1 ? 0.5f : 0.8f;
        Vec3 head = lerp3(a, b, k), tail = lerp3(a, b, math_fmax(0.0f, k - g / len));
        beam(tail, head, tr->kind == 1 ? 0.007f : 0.011f, c);
        if (tr->kind == 7) glow_ball(head, 0.04f, c, 6.0f, 1.0f);
        break;
      }
      case 2: {
        // The whole line appears at once, then thins from 0.016 to 0.004 and darkens toward grey.
        float k[3] = {c[0] * t + 0.2f, c[1] * t + 0.2f, c[2] * t + 0.2f};
        beam(a, b, 0.004f + 0.012f * t, k);
        break;
      }
      case 3: {
        // Two beams on the same line: a wide dim halo in the shot's colour and a narrow core
        // shifted toward white.
        float halo[3] = {0.6f * c[0], 0.6f * c[1], 0.6f * c[2]};
        float core[3] = {0.7f + 0.3f * c[0], 0.7f + 0.3f * c[1], 0.7f + 0.3f * c[2]};
        mdl_glow = 3.0f;
        beam(a, b, 0.008f + 0.03f * t, halo);
        mdl_glow = 7.0f;
        beam(a, b, 0.0024f + 0.009f * t, core);
        break;
      }
      case 4: {
        float k = math_fmin(1.0f, 1.25f * u);
        Vec3 head = lerp3(a, b, k);
        beam(lerp3(a, b, math_fmax(0.0f, k - 0.6f / len)), head, 0.02f, c);
        glow_ball(head, 0.07f, c, 7.0f, 1.0f);
        break;
      }
      case 6: {
        mdl_glow = 7.0f;
        Vec3 prev = a;
        float gt = game_time;
        for (int32_t j = 1; j <= 6; j++) {
          Vec3 p = lerp3(a, b, (float)j / 6.0f);
          // Only the five inner joints are shaken. The last point stays exactly on b, so the arc
          // always connects its two ends.
          if (j < 6) {
            float fj = (float)j;
            p.x += 0.22f * math_sin(7.3f * fj + 61.0f * gt + (float)n);
            p.y += 0.18f * math_sin(3.1f * fj + 47.0f * gt);
            p.z += 0.22f * math_sin(5.7f * fj + 53.0f * gt);
          }
          beam(prev, p, 0.012f, c);
          prev = p;
        }
        break;
      }
      case 8: {
        float k = math_fmin(1.0f, 1.75f * u);
        // The ball arrives at u of about 0.57 and starts to shrink at 0.62, so it reaches the end
        // at full size and then collapses there.
        float e = 1.0f - math_smoothstep(0.62f, 1.0f, u);
        Vec3 head = lerp3(a, b, k);
        mdl_glow = 5.0f;
        beam(lerp3(a, b, math_fmax(0.0f, k - 0.7f / len)), head, 0.022f * e, c);
        glow_ball(head, 0.22f * e, c, 3.0f, 0.3f);
        glow_ball(head, 0.12f * e, c, 5.0f, 0.55f);
        const float white[3] = {1.3f, 1.15f, 1.4f};
        glow_ball(head, 0.06f * e, white, 9.0f, 1.0f);
        break;
      }
      default: break;  // type 5 and unknown types draw nothing
    }
  }
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}

void charge_glows() {
  float k[3] = {fx_charge_colour.x * 1.6f, fx_charge_colour.y * 1.6f, fx_charge_colour.z * 1.6f};
  const float core[3] = {1.3f, 1.2f, 1.4f};
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    float c = fx_charge_level[i];
    if (!u->alive || c <= 0.0f) continue;
    Vec3 p = fx_unit_anchor(u);
    mdl_identity();
    glow_ball(p, 0.1f * c + 0.04f, k, 3.0f, 0.35f);
    glow_ball(p, 0.035f * c + 0.015f, core, 8.0f, 1.0f);
    for (int32_t j = 0; j < 7; j++) {
      float fj = (float)j;
      float phi = 8.0f * game_time + 0.9f * fj;
      // The radius closes in as the charge rises: between 0.14 and 0.5 near level 0, depending on
      // j, and 0.05 at level 1, where the motes gather on the anchor.
      float rho = (0.18f * math_sin(2.1f * fj) + 0.27f) * (1.0f - c) + 0.05f;
      Vec3 q = vec3_make(p.x + rho * math_sin(phi), p.y + 0.7f * rho * math_cos(1.37f * phi + fj), p.z + rho * math_cos(phi));
      glow_ball(q, 0.014f, k, 7.0f, 1.0f);
    }
  }
  mdl_glow = 0.0f;
}

}  // namespace

// WORLD: the shadow casters are [mdl_mark_world_shadow_begin, mdl_mark_world_shadow_end): the
// instances that cast no shadow move to the front of the opaque part [0, foliage), the small
// leaves to the back of the foliage [foliage, end).
void scene_world_shadow_partition(int32_t foliage, int32_t end) {
  int32_t front = 0;
  for (int32_t i = 0; i < foliage; i++) {
    // i can move on after the swap, because the instance coming back from front has already been
    // found to cast a shadow, or is the same one.
    if (casts_no_shadow(mdl_instances[i])) swap_instances(i, front++);
  }
  mdl_mark_world_shadow_begin = front;
  int32_t back = end;
  int32_t i = foliage;
  // Works like leaves_to_back: the swapped-in instance is examined before i advances. Small leaves
  // stay within the foliage range and are merely left out of the shadow range.
  while (i < back) {
    if (is_small_leaf(mdl_instances[i])) {
      back--;
      swap_instances(i, back);
    } else {
      i++;
    }
  }
  mdl_mark_world_shadow_end = back;
}

void scene_race_effects() {
  race_scene_dynamic();
  // Rain falls in the race's rain weather only, over the field around the player's boat (the
  // race keeps that boat at (60, 60)).
  float wet = gfx_wetness();
  // Kind 3 is rain. The offset of 48 shifts its field to 46..72 in x and z, which takes in the
  // boat's position at 60.
  if (wet > 0.05f) scene_weather_draw(3, wet, 48.0f, -0.5f, 48.0f);
  mdl_identity();
}

int32_t scene_weather_kind(int32_t map_kind) { return k_weather_kind[((map_kind % 21) + 21) % 21]; }

// Rain alone scales with the wetness, so 0.5 gives 210 drops; the other kinds have fixed counts.
// Kind -1 means no weather and yields 0.
int32_t scene_weather_count(int32_t kind, float wetness) {
  switch (kind) {
    case 3: return (int32_t)(wetness * 420.0f);
    case 4: return 70;
    case 7: return 110;
    case 8: return 60;
    case -1: return 0;
    default: return 170;
  }
}

int32_t scene_weather_now() {
  float wet = gfx_wetness();
  // Wetness decides first: above 0.05 it rains whatever the map kind. A rain map that is dry
  // returns -1, which scene_build checks before drawing.
  if (wet > 0.05f) return 3;
  int32_t kind = scene_weather_kind(battle_bio);
  return kind == 3 ? -1 : kind;
}

// Positions come from the index and the time alone, so there are no particles to store or update.
// The multipliers scatter the indices over a 26 by 26 field, and the offset moves that field.
void scene_weather_draw(int32_t kind, float wetness, float ox, float oy, float oz) {
  int32_t count = scene_weather_count(kind, wetness);
  float t = game_time;
  for (int32_t i = 0; i < count; i++) {
    float fi = (float)i;
    float v;
    // v is the falling speed, and a negative one makes kinds 5, 6 and 9 rise. The height wraps
    // over 5 units, so at 0.25 a flake needs 20 units of time to come down.
    if (kind == 3) v = (float)(i % 5) + 9.0f;
    else if (kind == 5 || kind == 6) v = -0.6f - 0.2f * (float)(i % 5);
    else if (kind == 9) v = -0.35f - 0.08f * (float)(i % 5);
    else if (kind == 1 || kind == 8) v = 0.03f;
    else if (kind == 7) v = 0.12f + 0.03f * (float)(i % 5);
    else v = 0.25f + 0.05f * (float)(i % 7);
    float y = 5.0f - 5.0f * anim_frac((v * t + 38.9694f * fi) / 5.0f);
    // Kinds 1 and 8 are kept near the ground, below 2.5 and 1.5.
    if (kind == 1) y *= 0.5f;
    if (kind == 8) y *= 0.3f;
    float x = 26.0f * anim_frac(21.83286f * fi) - 2.0f;
    float z = 26.0f * anim_frac(39.06932f * fi) - 2.0f;
    // Rain falls straight; the other kinds drift sideways, each particle with its own phase.
    if (kind != 3) {
      x += math_sin(0.6f * t + 12.9898f * fi);
      z += 0.6f * math_cos(25.9796f * fi + 0.5f * t);
    }
    mdl_identity();
    mdl_translate(x + ox, y + oy, z + oz);
    switch (kind) {
      case 3:
        mdl_glow = 1.0f;
        mdl_alpha = 0.22f;
        mdl_box(0.006f, 0.2f, 0.006f, 0.005f, 0.45f, 0.55f, 0.7f, 5);
        mdl_alpha = 1.0f;
        break;
      case 2:
        mdl_rotate_y(12.9898f * fi + t);
        mdl_rotate_x(1.3f * t + 12.9898f * fi);
        mdl_glow = 0.35f;
        mdl_box(0.035f, 0.004f, 0.02f, 0.004f, 0.8f, 0.4f, 0.12f, 5);
        break;
      case 7:
        mdl_rotate_y(0.7f * t + 12.9898f * fi);
        mdl_glow = 0.5f;
        mdl_box(0.02f, 0.02f, 0.02f, 0.02f, 0.9f, 0.9f, 0.85f, 5);
        break;
      case 8:
        // The clamp at 0 leaves a speck dark for half of its cycle, and the phase by index makes
        // the specks light up at different times.
        mdl_glow = math_fmax(0.0f, math_sin(0.8f * t + 22.08266f * fi)) * 2.2f;
        mdl_box(0.03f, 0.03f, 0.03f, 0.03f, 0.45f, 1.0f, 0.35f, 5);
        break;
      case 9: {
        float m = (float)(i % 3);
        mdl_rotate_y(12.9898f * fi + t);
        mdl_glow = 0.25f;
        mdl_box(0.05f, 0.05f, 0.05f, 0.05f, 0.12f + 0.04f * m, 0.12f + 0.04f * m, 0.114f + 0.038f * m, 5);
        break;
      }
      case 1:
        mdl_glow = 2.0f * math_fmax(0.0f, math_sin(1.5f * t + 12.9898f * fi));
        mdl_box(0.014f, 0.014f, 0.014f, 0.01f, 0.6f, 1.0f, 0.25f, 5);
        break;
      case 5:
        mdl_glow = 1.6f;
        mdl_box(0.014f, 0.014f, 0.014f, 0.01f, 1.0f, 0.4f, 0.08f, 5);
        break;
      case 6:
        mdl_glow = 1.6f;
        mdl_box(0.014f, 0.014f, 0.014f, 0.01f, 0.2f, 1.0f, 0.85f, 5);
        break;
      default:
        mdl_glow = kind == 4 ? 0.12f : 0.5f;
        if (i % 5 == 0) mdl_box(0.014f, 0.014f, 0.014f, 0.01f, 1.0f, 0.4f, 0.15f, 5);
        else mdl_box(0.014f, 0.014f, 0.014f, 0.01f, 1.0f, 0.75f, 0.6f, 5);
        break;
    }
  }
  mdl_glow = 0.0f;
  mdl_identity();
}

// Must run once from start to end for a frame, since it begins by discarding the previous stream.
// Three of its paths return early after setting their own marks; the battle scene goes on to the
// common tail.
void scene_build() {
  // Clears the recorded flags before anything is drawn, so muzzle positions left from an earlier
  // frame do not count for this one.
  for (int32_t i = 0; i < FX_MUZZLE_SLOTS; i++) fx_muzzle_slots[i].recorded = 0;
  mdl_mark_world_shadow_begin = 0;
  // -1 stands for no foliage range. The hangar and room path sets neither this nor the blend mark,
  // so these starting values remain in force there.
  mdl_mark_foliage = -1;
  mdl_mark_depth_blend = 0;
  mdl_instance_count = 0;
  mdl_identity();
  mdl_seed = 0.0f;
  mdl_shape = 0.0f;
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;

  if (game_state == FAC) {
    // The running sub-mode draws its own scene; the marks close it.
    fac_draw_scene();
    // Equal marks make the ranges between them empty, so everything drawn so far is plain opaque.
    // Effects added after this point fall behind the blend mark.
    mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_instance_count;
    mdl_mark_depth_blend = mdl_instance_count;
    // The race's foam, spray, wakes and haze blend over its water against the depth.
    if (race_active && fac_sub_mode() == FAC_MODE_RACE) scene_race_effects();
    // The air combat's clouds, smoke, flames and flashes blend the same way.
    if (air_combat_active && fac_sub_mode() == FAC_MODE_AIR) air_draw_effects();
    return;
  }
  ground_slabs();
  if (game_state == WORLD) {
    ui_item_preview_count = 0;
    // Vegetation has to be opened before the world draws and collected afterwards. The collection
    // gets split by address, so the steps below use whatever value it leaves there.
    scene_vegetation_begin();
    world_draw_scene();
    // What the world scene drew after its overlay mark stays where it is.
    int32_t split = world_overlay_mark < 0 ? 0 : world_overlay_mark > mdl_instance_count ? mdl_instance_count
                                                                                          : world_overlay_mark;
    scene_vegetation_collect(&split);
    // Sorted up to split only, which leaves the overlay instances behind it in their order. The
    // shadow partition needs this result, as it works on the two sides of the foliage mark.
    mdl_mark_foliage = leaves_to_back(split);
    scene_world_shadow_partition(mdl_mark_foliage, split);
    mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = split;
    return;
  }
  // The hangar interior in WMENU; in BASE a tab with a hangar view shows the hangar (class 1)
  // or one of the airship's rooms (classes 2..5) instead of the battle ground.
  int32_t view = game_state == BASE ? cam_base_view(base_view_tab()) : 0;
  if (game_state == WMENU || view != 0) {
    if (game_state == WMENU || view == 1) scene_backdrop_room();
    else draw_base_room(view);
    mdl_identity();
    if (game_state == BASE) scene_item_previews();
    mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_instance_count;
    return;
  }

  // The battle scene: MENU (the backdrop battle), PLAY, WIN, LOSE, and BASE.
  scene_map_draw();
  mdl_identity();
  if (game_state == PLAY && battle_intro_timer <= 0.0f && battle_ai_allowed()) scene_sight_outline();
  mdl_identity();
  if (game_state == BASE) {
    draw_base_hall();
    mdl_identity();
  } else {
    arena_ring();
    wall_lamps();
    point_and_loot_markers();
    rule_markers();
    // The landing intro's airship (the intro's camera script poses it), else the extraction
    // craft at its parking pose; then the flare airship.
    if (battle_intro_timer > 0.0f && battle_intro_ship) {
      ship_draw_model();
      scene_intro_props();
    } else if (game_state == PLAY && battle_intro_timer <= 0.0f && battle_craft_mode != 0) {
      // The pose has to be set before the model call. During the intro the pose comes from
      // elsewhere, so that branch skips this step.
      scene_craft_pose();
      ship_draw_model();
    }
    scene_flare_ship();
    mdl_identity();
  }
  if (game_state == BASE || game_state == PLAY) scene_item_previews();
  mdl_identity();
  // Needs the complete map in the stream, because it sorts the leaves of everything emitted so
  // far.
  draw_units_ranges();

  // The common tail.
  particles_debris();
  // Debris is drawn before this mark and stays with the solid parts. From here to the blend mark
  // the stream may hold target units alone.
  mdl_mark_overlay = mdl_instance_count;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit* u = &battle_units[i];
    if (u->alive && scene_is_target(u)) draw_unit(u);
  }
  // Overwrites the colour and material of every instance the targets just emitted, so a target
  // becomes one flat orange-red shape. This must happen before the flashes below are added, or
  // they would be recoloured too.
  for (int32_t i = mdl_mark_overlay; i < mdl_instance_count; i++) {
    Instance* in = &mdl_instances[i];
    in->ic[0] = 0.75f, in->ic[1] = 0.22f, in->ic[2] = 0.12f, in->ic[3] = 5.0f;
    in->ie[0] = 1.0f;
    in->ie[2] = 0.42f;
  }
  mdl_mark_depth_blend = mdl_instance_count;
  mdl_identity();
  fx_muzzle_flashes_draw();
  mdl_identity();
  // Effects come after the blend mark, with smoke ahead of sparks and tracers in the stream.
  scene_operation_effects();
  particles_smoke();
  particles_sparks();
  tracers();
  if (game_state == PLAY) charge_glows();
  int32_t weather = scene_weather_now();
  if (weather >= 0) scene_weather_draw(weather, gfx_wetness(), 0.0f, 0.0f, 0.0f);
  mdl_identity();
  draw_crit_sparks();
  // Order markers wait until neither the landing intro nor the critical hit film is running.
  if (game_state == PLAY && battle_intro_timer <= 0.0f && !battle_crit_film_active()) draw_order_markers();
  if (game_state == PLAY && battle_deploy_phase && !battle_hold_state()) draw_deploy_cells();
  mdl_identity();
  // Leaves the shared glow and alpha at their neutral values for code that draws after the
  // builder.
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}
