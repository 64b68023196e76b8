// The six props of a scripted operation (object codes 100..105): a lever cabinet, a hatch, a
// dish mast, twin pylons, a terminal with canisters and a beacon tower. Each changes its look
// with the operation's progress: done when the objective point on its cell is taken, open once
// a hatch stage is behind, armed once a charge stage is behind.
#include "app/update.h"
#include "battle/battle.h"
#include "battle/operation.h"
#include "scene/map.h"
#include "scene/map_kit.h"
#include "scene/operation.h"

namespace {

const float kDark[3] = {0.1f, 0.11f, 0.12f};
const float kSteel[3] = {0.22f, 0.23f, 0.25f};
const float kGold[3] = {0.62f, 0.43f, 0.04f};
const float kScreen[3] = {0.1f, 0.2f, 0.16f};
const float kRust[3] = {0.34f, 0.14f, 0.1f};
const float kBrown[3] = {0.42f, 0.2f, 0.07f};
const float kCyan[3] = {0.25f, 0.9f, 1.0f};

// The prop's parts, given by their half extents as the models are written.
void box(float x, float y, float z, float hx, float hy, float hz, float round, const float rgb[3], int32_t mat) {
  mdl_box_at(x, y, z, hx, hy, hz, round, rgb, mat);
}
void cyl(float x, float y, float z, float hx, float hy, float hz, const float rgb[3], int32_t mat) {
  mdl_cylinder_at(x, y, z, hx, hy, hz, rgb, mat);
}
void glow(float x, float y, float z, float hx, float hy, float hz, float r, float g, float b, float gl) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, r, g, b, gl);
}
// The shape stays 0 except for the beacon tower's legs, which pass -0.4.
void beam(float ax, float ay, float az, float bx, float by, float bz, float w, const float rgb[3], int32_t mat,
          float shape = 0.0f) {
  map_beam(ax, ay, az, bx, by, bz, w, rgb, mat, shape);
}

// The flag changes two things here: the angle of the lever and the lamp on top. The cabinet itself
// is the same in both states.
void lever_cabinet(int32_t done, float t) {
  box(0.0f, 0.07f, 0.0f, 0.3f, 0.07f, 0.24f, 0.02f, kDark, 4);
  box(0.0f, 0.72f, 0.0f, 0.26f, 0.62f, 0.14f, 0.03f, kScreen, 18);
  box(0.0f, 1.37f, 0.0f, 0.29f, 0.04f, 0.18f, 0.02f, kSteel, 4);
  for (int32_t i = 0; i < 4; i++) box(-0.16f + 0.107f * (float)i, 1.08f, 0.15f, 0.03f, 0.1f, 0.02f, 0.01f, (i & 1) ? kBrown : kDark, 4);
  mdl_push();
  // The frame moves to the foot of the lever before it turns, so the three beams, written from y =
  // 0 upward, swing about (0, 0.62, 0.16). Done takes the lever from -0.75 to -2.2 radians.
  mdl_translate(0.0f, 0.62f, 0.16f);
  mdl_rotate_x(done ? -2.2f : -0.75f);
  beam(-0.14f, 0.0f, 0.0f, -0.14f, 0.42f, 0.0f, 0.022f, kSteel, 4);
  beam(0.14f, 0.0f, 0.0f, 0.14f, 0.42f, 0.0f, 0.022f, kSteel, 4);
  beam(-0.18f, 0.43f, 0.0f, 0.18f, 0.43f, 0.0f, 0.035f, kRust, 3);
  mdl_pop();
  // A steady green lamp means done. Otherwise the orange one pulses between 0.6 and 3.0 and never
  // goes fully dark.
  if (done) glow(0.0f, 1.46f, 0.0f, 0.05f, 0.05f, 0.05f, 0.2f, 1.0f, 0.4f, 5.0f);
  else glow(0.0f, 1.46f, 0.0f, 0.05f, 0.05f, 0.05f, 1.0f, 0.45f, 0.1f, 1.8f + 1.2f * math_sin(4.0f * t));
}

void hatch(int32_t open, float t) {
  cyl(0.0f, 0.16f, 0.0f, 0.47f, 0.16f, 0.47f, kSteel, 3);
  cyl(0.0f, 0.34f, 0.0f, 0.4f, 0.035f, 0.4f, kDark, 4);
  // One bolt, written at z = 0.34, is repeated six times at 60 degree steps (1.0471976 radians)
  // around the rim.
  for (int32_t k = 0; k < 6; k++) {
    mdl_push();
    mdl_rotate_y(1.0471976f * (float)k);
    box(0.0f, 0.36f, 0.34f, 0.035f, 0.03f, 0.035f, 0.01f, kSteel, 4);
    mdl_pop();
  }
  // The lid turns about its rear rim, not its centre: move to the hinge at z = -0.36, rotate, then
  // move forward again by the lid's radius of 0.36. When closed the angle is 0 and the two z moves
  // cancel, leaving the lid centred on the base.
  mdl_push();
  mdl_translate(0.0f, 0.39f, -0.36f);
  mdl_rotate_x(open ? -1.75f : 0.0f);
  mdl_translate(0.0f, 0.0f, 0.36f);
  cyl(0.0f, 0.04f, 0.0f, 0.36f, 0.045f, 0.36f, kGold, 18);
  // Each bar runs through the centre, so three of them at 60 degree steps look like six spokes.
  for (int32_t k = 0; k < 3; k++) {
    mdl_push();
    mdl_rotate_y(1.0471976f * (float)k);
    box(0.0f, 0.12f, 0.0f, 0.17f, 0.015f, 0.015f, 0.01f, kSteel, 4);
    mdl_pop();
  }
  cyl(0.0f, 0.1f, 0.0f, 0.05f, 0.04f, 0.05f, kDark, 4);
  mdl_pop();
  if (open) {
    static const float ember[3] = {1.0f, 0.45f, 0.1f};
    static const float core[3] = {1.0f, 0.7f, 0.3f};
    // The cylinder helper takes no glow, so the shared mdl_glow is set around the two discs and
    // put back, or the parts drawn after them would glow too.
    float saved = mdl_glow;
    mdl_glow = 1.1f;
    cyl(0.0f, 0.376f, 0.0f, 0.31f, 0.004f, 0.31f, ember, 5);
    mdl_glow = 1.5f;
    // The bright core sits slightly higher than the ember disc so that it shows: its top is at
    // 0.384, the ember's at 0.380 and the dark base's at 0.375.
    cyl(0.0f, 0.38f, 0.0f, 0.2f, 0.004f, 0.2f, core, 5);
    mdl_glow = saved;
  } else {
    glow(0.3f, 0.42f, 0.3f, 0.035f, 0.035f, 0.035f, 1.0f, 0.2f, 0.1f, 2.4f + 1.6f * math_sin(4.0f * t));
  }
}

void dish_mast(int32_t done, float t) {
  for (int32_t i = 0; i < 3; i++) {
    // The three feet stand a third of a turn apart on a circle of 0.36, and the legs meet on the
    // axis at height 1.05.
    float a = 2.094f * (float)i;
    beam(0.36f * math_sin(a), 0.0f, 0.36f * math_cos(a), 0.0f, 1.05f, 0.0f, 0.024f, kSteel, 4);
  }
  beam(0.0f, 0.8f, 0.0f, 0.0f, 2.05f, 0.0f, 0.028f, kSteel, 4);
  box(0.0f, 0.5f, 0.0f, 0.17f, 0.13f, 0.12f, 0.03f, kScreen, 18);
  mdl_push();
  mdl_translate(0.0f, 1.72f, 0.0f);
  // Until done, the head sweeps with the clock; once done the yaw is 0, so it jumps to face front
  // instead of stopping where it was. The yaw comes before the pitch, so the dish keeps its tilt
  // of -0.35 while it sweeps.
  mdl_rotate_y(done ? 0.0f : 0.8f * t);
  mdl_rotate_x(-0.35f);
  cyl(0.0f, 0.0f, 0.0f, 0.05f, 0.05f, 0.05f, kDark, 4);
  // The cylinders stand along y, so this inner frame lays them over to face along z. It is popped
  // before the feed arm, which is already written along z.
  mdl_push();
  mdl_rotate_x(1.5707964f);
  static const float dish[3] = {0.6f, 0.61f, 0.63f};
  cyl(0.0f, 0.12f, 0.0f, 0.3f, 0.025f, 0.3f, dish, 18);
  cyl(0.0f, 0.155f, 0.0f, 0.22f, 0.01f, 0.22f, kDark, 4);
  mdl_pop();
  beam(0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.42f, 0.014f, kSteel, 4);
  if (done) glow(0.0f, 0.0f, 0.43f, 0.03f, 0.03f, 0.03f, 1.0f, 0.2f, 0.1f, 1.5f);
  else glow(0.0f, 0.0f, 0.43f, 0.03f, 0.03f, 0.03f, 0.2f, 0.9f, 1.0f, 3.0f + 2.0f * math_sin(4.0f * t));
  mdl_pop();
  if (done) glow(0.0f, 2.1f, 0.0f, 0.03f, 0.03f, 0.03f, 1.0f, 0.2f, 0.1f, 1.0f);
  else glow(0.0f, 2.1f, 0.0f, 0.03f, 0.03f, 0.03f, 0.2f, 1.0f, 0.85f, 3.0f + 2.0f * math_sin(4.0f * t));
}

// This prop takes no flag: only its bands pulse, whatever stage the operation is in.
void twin_pylons(float t) {
  box(0.0f, 0.05f, 0.0f, 0.3f, 0.05f, 0.2f, 0.02f, kDark, 4);
  for (int32_t s = -1; s <= 1; s += 2) {
    float x = 0.15f * (float)s;
    cyl(x, 0.42f, 0.0f, 0.125f, 0.32f, 0.125f, kGold, 18);
    cyl(x, 0.76f, 0.0f, 0.09f, 0.03f, 0.09f, kDark, 4);
    // The band is 0.128 wide against the pylon's 0.125, so it stands just clear of the surface
    // instead of being hidden inside it.
    glow(x, 0.42f, 0.0f, 0.128f, 0.04f, 0.128f, kCyan[0], kCyan[1], kCyan[2], 2.6f + 0.4f * math_sin(4.0f * t));
    cyl(x, 0.82f, 0.0f, 0.035f, 0.04f, 0.035f, kBrown, 4);
  }
  beam(-0.15f, 0.95f, 0.0f, 0.15f, 0.95f, 0.0f, 0.025f, kSteel, 4);
  beam(-0.24f, 0.1f, 0.0f, -0.15f, 0.95f, 0.0f, 0.016f, kSteel, 4);
  beam(0.24f, 0.1f, 0.0f, 0.15f, 0.95f, 0.0f, 0.016f, kSteel, 4);
}

void terminal(int32_t armed, float t) {
  box(0.0f, 0.06f, 0.0f, 0.42f, 0.06f, 0.3f, 0.02f, kDark, 4);
  box(0.0f, 0.75f, -0.12f, 0.38f, 0.68f, 0.15f, 0.03f, kSteel, 3);
  box(-0.17f, 0.98f, 0.04f, 0.14f, 0.25f, 0.02f, 0.01f, kScreen, 18);
  // The three lamps sit at x = -0.25, -0.17 and -0.09 and change together: steady green when
  // armed, a weak orange pulse from 0.3 to 1.5 when not.
  for (int32_t i = 0; i < 3; i++) {
    float x = -0.25f + 0.08f * (float)i;
    if (armed) glow(x, 1.12f, 0.065f, 0.022f, 0.022f, 0.01f, 0.2f, 1.0f, 0.4f, 4.0f);
    else glow(x, 1.12f, 0.065f, 0.022f, 0.022f, 0.01f, 1.0f, 0.3f, 0.1f, 0.9f + 0.6f * math_sin(4.0f * t));
  }
  box(0.18f, 0.5f, 0.06f, 0.16f, 0.4f, 0.04f, 0.05f, kDark, 4);
  // Arming puts two canisters with steady bands at x = 0.105 and 0.255, in place of the pulsing
  // bar that marks the empty panel.
  if (armed) {
    for (int32_t s = 1; s >= -1; s -= 2) {
      float x = 0.18f - 0.075f * (float)s;
      cyl(x, 0.42f, 0.14f, 0.065f, 0.26f, 0.065f, kGold, 18);
      glow(x, 0.42f, 0.14f, 0.068f, 0.03f, 0.068f, kCyan[0], kCyan[1], kCyan[2], 3.0f);
    }
  } else {
    glow(0.18f, 0.9f, 0.1f, 0.12f, 0.02f, 0.01f, kCyan[0], kCyan[1], kCyan[2], 1.5f + math_sin(4.0f * t));
  }
  beam(-0.3f, 1.4f, -0.12f, -0.42f, 0.05f, -0.3f, 0.03f, kDark, 6);
  beam(-0.18f, 1.4f, -0.12f, -0.3f, 0.05f, -0.36f, 0.03f, kRust, 6);
}

void beacon_tower(int32_t done, float t) {
  cyl(0.0f, 0.1f, 0.0f, 0.4f, 0.1f, 0.4f, kDark, 4);
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    // One sloping leg is repeated by quarter turns. The starting 0.785 is an eighth of a turn,
    // which puts the legs on the diagonals.
    mdl_rotate_y(0.785f + 1.5707964f * (float)k);
    beam(0.0f, 0.15f, 0.34f, 0.0f, 1.7f, 0.12f, 0.05f, kSteel, 3, -0.4f);
    mdl_pop();
  }
  for (int32_t i = 0; i < 3; i++) {
    // The rings shrink as they rise: y = 0.55, 0.97, 1.39 with radii 0.22, 0.19, 0.16.
    float fi = (float)i, y = 0.55f + 0.42f * fi, r = 0.22f - 0.03f * fi;
    cyl(0.0f, y, 0.0f, r, 0.05f, r, kBrown, 4);
    // The phase lags by one radian per ring, so the pulse seems to climb the tower. It swings from
    // 0 to 4, and the light strips are left out once done.
    if (!done) glow(0.0f, y, 0.0f, r + 0.01f, 0.015f, r + 0.01f, 0.25f, 0.6f, 1.0f, 2.0f + 2.0f * math_sin(6.0f * t - fi));
  }
  mdl_push();
  mdl_translate(0.0f, 1.92f, 0.0f);
  // The head keeps turning in both states; done swaps the glowing block and its crossed bars for a
  // plain dark one.
  mdl_rotate_y(2.0f * t);
  if (done) {
    mdl_box(0.13f, 0.13f, 0.13f, 0.12f, 0.08f, 0.09f, 0.1f, 4);
  } else {
    glow(0.0f, 0.0f, 0.0f, 0.14f, 0.14f, 0.14f, 0.12f, 0.42f, 1.0f, 2.2f + 0.4f * math_sin(4.0f * t));
    for (int32_t k = 0; k < 2; k++) {
      mdl_push();
      mdl_rotate_z(0.785f + 1.57f * (float)k);
      mdl_box(0.24f, 0.012f, 0.05f, 0.01f, 0.5f, 0.55f, 0.6f, 4);
      mdl_pop();
    }
  }
  mdl_pop();
}

}  // namespace

// The count is clamped to 0..8 before use, so a bad one cannot lead past the ten-word array: a
// count of 12 still reads words 2 to 9. A null list holds nothing.
int32_t scene_list_has(const int32_t* list, int32_t value) {
  if (!list) return 0;
  int32_t n = list[1];
  if (n < 0) n = 0;
  if (n > OP_STAGE_LIST_MAX) n = OP_STAGE_LIST_MAX;
  for (int32_t i = 0; i < n; i++) {
    if (list[2 + i] == value) return 1;
  }
  return 0;
}

// With two points on one cell the lower index wins.
int32_t scene_op_point_at(const OpPropView* view, int32_t x, int32_t y) {
  for (int32_t i = 0; i < view->point_count && i < OP_POINTS_MAX; i++) {
    if (view->point_x[i] == x && view->point_y[i] == y) return i;
  }
  return -1;
}

// An inactive view gives all flags 0, so the props keep their starting look.
OpPropFlags scene_op_flags(const OpPropView* view, int32_t x, int32_t y) {
  OpPropFlags f = {0, 0, 0};
  if (!view->active) return f;
  int32_t p = scene_op_point_at(view, x, y);
  // The index is tested first because -1, no point on the cell, must not reach the array.
  f.done = p >= 0 && view->point_taken[p];
  const int32_t* stages = view->stages;
  int32_t n = math_imin(math_imax(stages[1], 0), OP_STAGE_LIST_MAX);
  int32_t index = view->stage_index;
  int32_t current = index >= 0 && index < n ? stages[2 + index] : -1;
  // The test is on index - 1, so when the index has moved just past the last stage, the last one
  // still counts as previous.
  int32_t previous = index > 0 && index - 1 < n ? stages[2 + index - 1] : -1;
  // With kinds 1, 3 the hatch is shut at index 0. At index 1 the previous kind is 1 and it opens;
  // at index 2 the second test keeps it open.
  f.open = previous == 1 || (scene_list_has(stages, 1) && index > 1);
  int32_t first_is_charge = n > 0 && stages[2] == 4;
  // A current charge stage keeps the flag off. With kinds 4, 2 it is set from index 1, since the
  // first stage is the charge; with kinds 2, 4, 3 it is off at index 1 and set at index 2.
  f.armed = scene_list_has(stages, 4) && current != 4 && index > (first_is_charge ? 0 : 1);
  return f;
}

void draw_op_prop(int32_t code, OpPropFlags flags) {
  float t = game_time;
  // The matrix, glow and shape are shared by all model drawing, so they are saved here and put
  // back after the switch, whichever prop was drawn.
  Mat34 saved = mdl_matrix;
  float glow_saved = mdl_glow, shape_saved = mdl_shape;
  switch (code) {
    case 100: lever_cabinet(flags.done, t); break;
    case 101: hatch(flags.open, t); break;
    case 102: dish_mast(flags.done, t); break;
    case 103: twin_pylons(t); break;
    case 104: terminal(flags.armed, t); break;
    case 105: beacon_tower(flags.done, t); break;
    default: break;
  }
  mdl_matrix = saved;
  mdl_glow = glow_saved;
  mdl_shape = shape_saved;
}

// The view is filled anew for each object drawn, so a taken point or a new stage shows at the next
// draw.
void draw_op_object(int32_t x, int32_t y, int32_t code) {
  OpPropView view;
  scene_op_view(&view);
  draw_op_prop(code, scene_op_flags(&view, x, y));
}

void scene_op_view(OpPropView* view) {
  *view = OpPropView{};
  view->active = battle_obj == 15;
  if (!view->active) return;
  // The copy stops at the shorter of the two stage lists; words beyond it keep the zeros set
  // above.
  for (int32_t i = 0; i < 2 + OP_STAGE_LIST_MAX && i < 2 + OP_STAGES_MAX; i++) view->stages[i] = op_stages[i];
  view->stage_index = op_stage_index;
  // The count is clamped before the loop, which keeps the writes inside the view's four-point
  // arrays.
  view->point_count = math_imin(math_imax(battle_point_count, 0), OP_POINTS_MAX);
  for (int32_t i = 0; i < view->point_count; i++) {
    view->point_x[i] = battle_points[i].cell_x;
    view->point_y[i] = battle_points[i].cell_y;
    view->point_taken[i] = battle_points[i].taken;
  }
}

// Outside objective type 15 the view has no points, so the answer is -1 for every cell.
int32_t mission_point_at_cell(int32_t x, int32_t y) {
  OpPropView view;
  scene_op_view(&view);
  return scene_op_point_at(&view, x, y);
}
