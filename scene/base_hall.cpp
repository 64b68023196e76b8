// The offline base hall: the hangar's bays, roof and end wall, the yard outside (or the
// airship's deck in the world), the landing circle, carts, the rings under the selected and
// hovered members, and the furniture whose amount shows the five upgrade levels.
#include "app/app_main.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/base_local.h"
#include "scene/base_scene.h"
#include "scene/intro.h"
#include "scene/ship_model.h"
#include "scene/soldier.h"
#include "squad/squad.h"
#include "world/world.h"

// Draws the whole base hall in one pass from draw_base_hall, which resets the model matrix and
// then places the shell, ground, docked airship, carts, rings, furniture, buildings, fixtures and
// crew in world coordinates. wmode chooses between an open deck with drifting clouds and a walled
// hangar with a yard. base_upgrade_levels decides what furniture stands, and the fixtures fill
// corners whose levels are still zero. Motion is computed from game_time, so the drawing code here
// keeps no animation state of its own. Helpers that set mdl_seed, mdl_glow or mdl_shape put them
// back to zero, and every push has its pop, because later parts share that state.
int32_t base_hover_member = -1;

using namespace base_palette;

namespace {

// Five frames stand 3.0 apart from z 0.6 to 12.6, and the four bays between them are centred at
// 2.1, 5.1, 8.1 and 11.1. The sign s mirrors each part about kAxis, so one expression serves both
// sides.
void draw_bays(float t) {
  for (int32_t i = 0; i < 5; i++) {
    float g = 3.0f * i + 0.6f;
    for (int32_t s = -1; s <= 1; s += 2) {
      float x = kAxis + 6.4f * s;
      mdl_box_at(x, 3.6f, g, 0.22f, 3.6f, 0.26f, 0.0f, kSteel, 4);
      mdl_box_at(x, 0.35f, g, 0.3f, 0.35f, 0.34f, 0.0f, kHazard, 3);
      // The column is 0.22 in half width, so an offset of 0.23 toward the axis leaves the light
      // strip just proud of its inner face.
      mdl_glow_box_at(x - 0.23f * s, 2.2f, g, 0.012f, 1.0f, 0.05f, 0.55f, 0.85f, 1.0f, 1.4f);
    }
  }
  for (int32_t i = 0; i < 4; i++) {
    float zc = 3.0f * i + 2.1f;
    for (int32_t s = -1; s <= 1; s += 2) {
      // In the world the bays stay open with only a deck railing; otherwise they get wall panels
      // and a raised walkway. Rails run 1.5 either way from the bay centre, so those of
      // neighbouring bays meet at the frames.
      if (wmode) {
        float x = kAxis + 6.45f * s;
        for (int32_t p = 0; p < 3; p++) mdl_box_at(x, 0.55f, zc - 1.0f + p, 0.03f, 0.55f, 0.03f, 0.0f, kHazard, 4);
        beam(x, 0.6f, zc - 1.5f, x, 0.6f, zc + 1.5f, 0.03f, kHazard);
        beam(x, 1.1f, zc - 1.5f, x, 1.1f, zc + 1.5f, 0.03f, kHazard);
      } else {
        float x = kAxis + 6.65f * s;
        // Lower and upper edge of each wall panel. The slot from 2.5 to 2.8 is left open at the
        // height of the walkway, whose slab is centred at 2.62.
        const float spans[3][2] = {{0.0f, 2.5f}, {2.8f, 5.0f}, {5.0f, 7.2f}};
        for (int32_t k = 0; k < 3; k++) {
          // One seed per bay and side, shared by its three panels: bay 2 gives 6 on the left and 7
          // on the right. It goes back to zero before the walkway is drawn.
          mdl_seed = (float)((s + 1) / 2 + 3 * i);
          mdl_box_at(x, 0.5f * (spans[k][0] + spans[k][1]), zc, 0.1f, 0.5f * (spans[k][1] - spans[k][0]), 1.28f,
                     0.0f, kBlueSteel, k == 1 ? 12 : 3);
        }
        mdl_seed = 0.0f;
        // The walkway's centre is 5.2 from the axis and its half width 0.75, so the railing at rx
        // stands on the inner edge, 4.45 from the axis.
        float gx = kAxis + (6.4f - 0.45f - 0.75f) * s;
        mdl_box_at(gx, 2.62f, zc, 0.75f, 0.05f, 1.5f, 0.0f, kDark, 4);
        float rx = gx - 0.75f * s;
        for (int32_t p = 0; p < 3; p++) mdl_box_at(rx, 2.99f, zc - 1.0f + p, 0.03f, 0.37f, 0.03f, 0.0f, kHazard, 4);
        beam(rx, 3.05f, zc - 1.5f, rx, 3.05f, zc + 1.5f, 0.03f, kHazard);
        beam(rx, 3.36f, zc - 1.5f, rx, 3.36f, zc + 1.5f, 0.03f, kHazard);
      }
      float px = kAxis + 6.3f * s;
      beam(px, 6.5f, zc - 1.5f, px, 6.5f, zc + 1.5f, 0.07f, kSteel);
      beam(px, 6.7f, zc - 1.5f, px, 6.7f, zc + 1.5f, 0.07f, kRed);
    }
  }
  for (int32_t i = 0; i < 5; i++) {
    float g = 3.0f * i + 0.6f;
    mdl_box_at(kAxis, 7.35f, g, 6.5f, 0.09f, 0.1f, 0.0f, kSteel, 4);
    mdl_box_at(kAxis, 6.75f, g, 6.4f, 0.06f, 0.08f, 0.0f, kSteel, 4);
    // Twelve diagonals zigzag between the lower chord at 6.75 and the upper one at 7.35. Even ones
    // rise and odd ones fall, so each starts where the one before ended; the run goes from x 4.9
    // to 17.62.
    for (int32_t k = 0; k < 12; k++) {
      float x0 = 4.9f + 1.06f * k, x1 = x0 + 1.06f;
      float y0 = k % 2 ? 7.35f : 6.75f, y1 = k % 2 ? 6.75f : 7.35f;
      beam(x0, y0, g, x1, y1, g, 0.035f, kSteel);
    }
    // The first frame carries no lamps; the header over the end opening is drawn close to it
    // instead.
    if (i == 0) continue;
    for (int32_t k = -1; k <= 1; k++) {
      float x = kAxis + 3.6f * k;
      mdl_box_at(x, 6.6f, g, 0.75f, 0.07f, 0.16f, 0.0f, kDark, 4);
      float glow = 3.2f;
      // A single lamp flickers: the product of two sines at unrelated rates passes 0.72 only in
      // short, uneven bursts, and the lamp dims during them.
      if (i == 2 && k == 1 && math_sin(31.0f * t) * math_sin(7.3f * t) > 0.72f) glow = 0.4f;
      mdl_glow_box_at(x, 6.52f, g, 0.7f, 0.02f, 0.08f, 1.0f, 0.93f, 0.8f, glow);
    }
  }
  mdl_box_at(kAxis, 6.95f, 0.25f, 6.6f, 0.42f, 0.2f, 0.0f, kBlueSteel, 4);
  for (int32_t s = -1; s <= 1; s += 2) {
    // Three door leaves per side, each 0.72 wide and set 0.16 further back than the last. They
    // join edge to edge across the wall and leave an opening of 4.19 on either side of the axis.
    for (int32_t k = 0; k < 3; k++) {
      mdl_box_at(kAxis + (4.55f + 0.72f * k) * s, 3.25f, 0.1f - 0.16f * k, 0.36f, 3.25f, 0.12f, 0.0f,
                 k == 1 ? kSteel : kBlueSteel, 3);
    }
    // Adding s shifts the two warning lamps by two radians against each other, so they overlap for
    // part of the cycle and do not strictly alternate.
    float lit = math_sin(4.0f * t + (float)s) > 0.0f ? 5.0f : 0.4f;
    mdl_glow_box_at(kAxis + 3.95f * s, 4.2f, 0.5f, 0.08f, 0.08f, 0.08f, 1.0f, 0.55f, 0.1f, lit);
  }
}

// The outdoor scenery, all at negative z beyond the end wall; it is drawn only when the hall is
// not in the world, where the deck takes its place.
void draw_yard(float t) {
  int32_t run = math_floor_int(5.0f * t);
  for (int32_t s = -1; s <= 1; s += 2) {
    for (int32_t j = 0; j < 9; j++) {
      // Two neighbouring lights of nine are bright. At run 3 they are j 6 and 7, at run 4 j 5 and
      // 6, so the pair travels toward the hall. The doubled remainder keeps the index in 0 to 8
      // even if run were negative.
      float glow = (((j + run) % 9) + 9) % 9 < 2 ? 6.0f : 1.2f;
      mdl_glow_box_at(kAxis + 3.2f * s, 0.08f, -1.5f - 2.2f * j, 0.07f, 0.05f, 0.07f, 0.3f, 0.75f, 1.0f, glow);
    }
  }
  // The control tower, scaled 0.72, with two searchlights turning half a turn apart.
  mdl_push();
  mdl_translate(8.3f, 0.0f, -14.0f);
  mdl_scale(0.72f);
  mdl_shape = -0.3f;
  mdl_box_at(0.0f, 3.4f, 0.0f, 0.9f, 3.4f, 0.9f, 0.0f, kLightSteel, 4);
  mdl_shape = 0.0f;
  for (int32_t k = 0; k < 3; k++) {
    float half = 0.85f - 0.05f * k;
    mdl_box_at(0.0f, 1.5f + 1.6f * k, 0.0f, half, 0.12f, half, 0.0f, kRed, 4);
  }
  mdl_box_at(0.0f, 6.95f, 0.0f, 1.3f, 0.1f, 1.3f, 0.0f, kSteel, 4);
  mdl_glow_box_at(0.0f, 7.5f, 0.0f, 0.9f, 0.45f, 0.9f, 1.0f, 0.9f, 0.6f, 7.0f);
  mdl_box_at(0.0f, 8.05f, 0.0f, 1.1f, 0.1f, 1.1f, 0.0f, kRed, 4);
  const float beam_colour[3] = {0.5f, 0.45f, 0.3f};
  for (int32_t k = 0; k < 2; k++) {
    mdl_push();
    mdl_translate(0.0f, 7.5f, 0.0f);
    mdl_rotate_y(0.7f * t + kPi * k);
    // The beam's half length is also 7.6, so this shift puts its near end on the lamp. It has to
    // follow the rotation; in the other order the beam would spin about its own middle.
    mdl_translate(7.6f, 0.0f, 0.0f);
    mdl_glow = 0.35f;
    mdl_shape = 0.85f;
    mdl_box(7.6f, 0.3f, 0.12f, 0.0f, beam_colour[0], beam_colour[1], beam_colour[2], 5);
    mdl_glow = 0.0f;
    mdl_shape = 0.0f;
    mdl_pop();
  }
  mdl_pop();
  // The radar mast with its blinking beacon and turning dish.
  for (int32_t l = 0; l < 4; l++) {
    float sx = l % 2 ? 1.0f : -1.0f, sz = l / 2 ? 1.0f : -1.0f;
    beam(17.5f + 0.6f * sx, 0.0f, -13.0f + 0.6f * sz, 17.5f + 0.12f * sx, 5.2f, -13.0f + 0.12f * sz, 0.07f, kSteel);
  }
  float beacon = math_sin(2.5f * t) > 0.0f ? 7.0f : 0.3f;
  mdl_glow_box_at(17.5f, 5.5f, -13.0f, 0.08f, 0.08f, 0.08f, 1.0f, 0.15f, 0.1f, beacon);
  mdl_push();
  mdl_translate(17.5f, 4.4f, -13.0f);
  mdl_rotate_y(0.8f * t);
  mdl_rotate_x(-0.5f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.7f, 0.45f, 0.05f, 0.05f, kLightSteel, 4);
  mdl_pop();
  // The remainders scatter heights and depths without a random source, so the rocks are the same
  // in each frame.
  for (int32_t j = 0; j < 16; j++) {
    int32_t m = (11 * j) % 7;
    mdl_push();
    // The centre height is 0.7 of the half height, which sinks every rock a little into the
    // ground. For j 5, m is 6: half height 2.4, centre 1.68, bottom at -0.72.
    mdl_translate(3.4f * j - 14.0f, 0.42f + 0.21f * m, -24.0f - 1.6f * (float)((7 * j) % 5));
    mdl_rotate_y(0.7f * j);
    mdl_shape = -0.55f;
    mdl_seed = (float)j;
    mdl_box(2.2f, 0.6f + 0.3f * m, 2.0f, 0.5f, kRock[0], kRock[1], kRock[2], 2);
    mdl_shape = 0.0f;
    mdl_seed = 0.0f;
    mdl_pop();
  }
  for (int32_t k = 0; k < 3; k++) {
    mdl_push();
    mdl_translate(14.6f + 1.5f * k, 0.6f, -5.5f - 2.0f * k);
    mdl_rotate_y(0.3f * k);
    const float* c = k % 2 ? kNavy : kOlive;
    mdl_box(0.65f, 0.6f, 1.1f, 0.0f, c[0], c[1], c[2], 3);
    mdl_pop();
  }
}

// Eight dashes at radius 0.42 circle the member's feet at one radian per second. The index goes
// into battle_units, so -1 for no member, or an index past the unit count, draws nothing.
void draw_ring(int32_t member, float r, float g, float b, float t) {
  if (member < 0 || member >= battle_unit_count) return;
  const Unit* u = &battle_units[member];
  for (int32_t k = 0; k < 8; k++) {
    float a = t + k * (kPi / 4.0f);
    mdl_push();
    mdl_translate(u->pos_x + 0.42f * math_sin(a), 0.02f, u->pos_z + 0.42f * math_cos(a));
    mdl_rotate_y(a + kPi / 2.0f);
    mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.01f, 0.02f, r, g, b, 1.4f);
    mdl_pop();
  }
}

// The five entries of u drive, in order, the bunks, the equipment rack, the glowing cabinets with
// the turntable, the pods and the workbench. The loose crates and the banners at the end appear at
// any level.
void draw_furniture(float t) {
  const int32_t* u = base_upgrade_levels;
  for (int32_t k = 0; k < u[0]; k++) {
    float z = 6.2f + 1.9f * k;
    for (int32_t tier = 0; tier < 2; tier++) {
      float y = tier ? 1.25f : 0.4f;
      mdl_box_at(5.7f, y, z, 0.4f, 0.06f, 0.85f, 0.0f, kSteel, 4);
      mdl_box_at(5.7f, y + 0.1f, z + 0.05f, 0.36f, 0.05f, 0.75f, 0.03f, kOlive, 6);
      mdl_box_at(5.7f, y + 0.18f, z - 0.65f, 0.24f, 0.05f, 0.12f, 0.03f, kLightSteel, 6);
    }
    for (int32_t p = 0; p < 4; p++)
      mdl_box_at(5.7f + (p % 2 ? 0.38f : -0.38f), 0.85f, z + (p / 2 ? 0.83f : -0.83f), 0.03f, 0.85f, 0.03f, 0.0f,
                 kSteel, 4);
  }
  // Items in the stash are enough to bring up the rack, even at level zero.
  if (u[1] > 0 || squad_stash_len > 0) {
    mdl_push();
    mdl_translate(7.35f, 0.0f, 6.5f);
    mdl_rotate_y(0.5f);
    mdl_box_at(0.0f, 1.05f, -0.2f, 1.15f, 1.05f, 0.04f, 0.0f, kDark, 4);
    mdl_box_at(0.0f, 2.12f, 0.0f, 1.15f, 0.04f, 0.25f, 0.0f, kDark, 4);
    mdl_glow_box_at(0.0f, 2.08f, 0.2f, 1.1f, 0.01f, 0.02f, 1.0f, 0.8f, 0.5f, 2.0f);
    mdl_box_at(0.0f, 0.3f, 0.0f, 1.15f, 0.3f, 0.22f, 0.0f, kOlive, 3);
    int32_t n = squad_stash_len + 2 * u[1];
    if (n > 8) n = 8;
    for (int32_t k = 0; k < n; k++) {
      mdl_push();
      mdl_translate((k % 2) * 1.1f - 0.65f, 0.78f + 0.36f * (k / 2), 0.04f);
      mdl_rotate_y(kPi / 2.0f);
      mdl_scale(1.25f);
      draw_item(k < squad_stash_len ? squad_stash[k] : (3 * k) % 4, 0.0f);
      mdl_pop();
    }
    for (int32_t k = 0; k < u[1]; k++) mdl_box_at(0.8f * k - 0.8f, 0.66f, 0.0f, 0.3f, 0.03f, 0.2f, 0.0f, kHazard, 4);
    mdl_pop();
  }
  for (int32_t k = 0; k < u[2]; k++) {
    mdl_push();
    mdl_translate(15.5f + 0.8f * k, 0.0f, 6.0f - 0.2f * k);
    mdl_rotate_y(-0.4f);
    // Glow and seed apply to the cabinet's body alone and are cleared before the steel cap is
    // drawn.
    mdl_glow = 2.2f;
    mdl_seed = (float)(3 * k);
    mdl_box_at(0.0f, 1.0f, 0.0f, 0.36f, 1.0f, 0.36f, 0.0f, kTeal, 8);
    mdl_glow = 0.0f;
    mdl_seed = 0.0f;
    mdl_box_at(0.0f, 2.05f, 0.0f, 0.4f, 0.05f, 0.4f, 0.0f, kSteel, 4);
    mdl_pop();
  }
  if (u[2] > 0) {
    mdl_push();
    mdl_translate(14.75f, 0.0f, 7.3f);
    mdl_box_at(0.0f, 0.2f, 0.0f, 0.45f, 0.2f, 0.45f, 0.0f, kDark, 4);
    mdl_glow_box_at(0.0f, 0.41f, 0.0f, 0.4f, 0.01f, 0.4f, 0.2f, 1.0f, 0.85f, 2.0f);
    mdl_push();
    mdl_translate(0.0f, 1.25f, 0.0f);
    mdl_rotate_y(0.6f * t);
    mdl_rotate_x(0.3f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.25f, 0.2f, 0.3f, 0.05f, kSteel, 4);
    mdl_glow_box_at(0.0f, 0.05f, 0.3f, 0.05f, 0.05f, 0.02f, 1.0f, 0.15f, 0.1f, 3.0f);
    mdl_pop();
    for (int32_t k = 0; k < 3; k++) {
      // 2.0944 is a third of a turn, which spaces the three light rods evenly; they orbit twice as
      // fast as the piece in the middle turns.
      float a = 1.2f * t + k * 2.0944f;
      mdl_glow_box_at(0.3f * math_sin(a), 1.25f, 0.3f * math_cos(a), 0.01f, 0.3f, 0.01f, 0.2f, 1.0f, 0.85f, 1.2f);
    }
    mdl_pop();
  }
  for (int32_t k = 0; k < u[3]; k++) {
    mdl_push();
    mdl_translate(16.2f, 0.0f, 8.2f + 1.3f * k);
    mdl_rotate_y(-kPi / 2.0f);
    mdl_box_at(0.0f, 0.15f, 0.0f, 0.5f, 0.15f, 0.4f, 0.05f, kLightSteel, 12);
    mdl_box_at(0.0f, 1.1f, -0.35f, 0.5f, 0.95f, 0.05f, 0.05f, kLightSteel, 12);
    mdl_box_at(0.0f, 2.1f, 0.0f, 0.5f, 0.08f, 0.4f, 0.05f, kLightSteel, 12);
    for (int32_t s = -1; s <= 1; s += 2)
      mdl_glow_box_at(0.4f * s, 1.1f, 0.38f, 0.02f, 0.8f, 0.02f, 0.2f, 1.0f, 0.55f, 2.0f);
    mdl_glow_cross_at(0.0f, 2.0f, 0.42f, 0.07f, 1.0f, 0.1f, 0.08f);
    // Four lights climb from 0.35 to 1.85 and start again at the bottom. The offsets by l and k
    // keep them out of step within a pod and between pods.
    for (int32_t l = 0; l < 4; l++)
      mdl_glow_box_at(0.1f * (l - 1.5f), 0.35f + 1.5f * anim_frac(0.3f * t + 0.37f * l + 0.2f * k), 0.1f, 0.025f, 0.025f,
                      0.025f, 0.2f, 1.0f, 0.6f, 1.5f);
    mdl_pop();
  }
  if (u[4] > 0) {
    mdl_push();
    mdl_translate(8.1f, 0.0f, 4.9f);
    mdl_rotate_y(0.2f);
    mdl_box_at(0.0f, 0.82f, 0.0f, 0.85f, 0.04f, 0.35f, 0.0f, kWood, 10);
    mdl_box_at(-0.75f, 0.4f, 0.0f, 0.04f, 0.4f, 0.3f, 0.0f, kSteel, 4);
    mdl_box_at(0.75f, 0.4f, 0.0f, 0.04f, 0.4f, 0.3f, 0.0f, kSteel, 4);
    mdl_box_at(-0.4f, 1.0f, 0.0f, 0.2f, 0.14f, 0.18f, 0.0f, kDark, 4);
    // A two-part arm whose angles are measured from straight up, the second relative to the first.
    // The elbow is 0.5 from the base and the tip 0.4 from the elbow; with both angles zero they
    // stand at heights 1.36 and 1.76.
    float a1 = 0.6f * math_sin(1.3f * t), a2 = 0.8f * math_sin(0.9f * t);
    float ex = 0.3f + 0.5f * math_sin(a1), ey = 0.86f + 0.5f * math_cos(a1);
    float tx = ex + 0.4f * math_sin(a1 + a2), ty = ey + 0.4f * math_cos(a1 + a2);
    beam(0.3f, 0.86f, 0.0f, ex, ey, 0.0f, 0.05f, kHazard);
    beam(ex, ey, 0.0f, tx, ty, 0.0f, 0.04f, kHazard);
    // Sparks fly from the moving tip only during part of the cycle. Each goes outward evenly with
    // ph and drops with its square, which gives a falling arc, then restarts at the tip.
    if (math_sin(2.1f * t) > 0.1f) {
      mdl_glow_box_at(tx, ty, 0.0f, 0.03f, 0.03f, 0.03f, 0.6f, 0.85f, 1.0f, 9.0f);
      for (int32_t j = 0; j < 8; j++) {
        float ph = anim_frac(2.3f * t + 0.37f * j);
        float a = 0.785f * j;
        mdl_glow_box_at(tx + 0.25f * ph * math_cos(a), ty - 0.3f * ph * ph, 0.25f * ph * math_sin(a), 0.008f, 0.008f,
                        0.008f, 0.6f, 0.85f, 1.0f, 3.0f);
      }
    }
    // The first level brings the bench alone and each further level one crate beside it.
    for (int32_t k = 0; k < u[4] - 1; k++) mdl_box_at(1.2f + 0.6f * k, 0.25f, 0.0f, 0.25f, 0.25f, 0.25f, 0.03f, kCrate, 3);
    mdl_pop();
  }
  // Four pieces form a two by two block on the left and three a staggered row on the right. Pieces
  // 2 and 5 are drums; each centre height equals the half height, so they stand on the floor.
  for (int32_t k = 0; k < 7; k++) {
    float x = k < 4 ? 5.6f + 0.7f * (k % 2) : 16.2f + 0.6f * (k % 2);
    float z = k < 4 ? 2.0f + 0.9f * (k / 2) : 3.0f + 0.8f * (k - 4);
    mdl_push();
    mdl_seed = (float)k;
    if (k % 3 == 2) {
      mdl_translate(x, 0.42f, z);
      mdl_rotate_y(0.4f * k);
      mdl_box(0.27f, 0.42f, 0.27f, 0.24f, kRed[0], kRed[1], kRed[2], 3);
    } else {
      mdl_translate(x, 0.36f, z);
      mdl_rotate_y(0.4f * k);
      const float* c = k % 2 ? kOlive : kCrate;
      mdl_box(0.36f, 0.36f, 0.36f, 0.03f, c[0], c[1], c[2], 3);
    }
    mdl_seed = 0.0f;
    mdl_pop();
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    float x = kAxis + 5.0f * s;
    mdl_box_at(x, 3.65f, 0.75f, 0.55f, 0.8f, 0.02f, 0.0f, kNavy, 6);
    mdl_glow_box_at(x, 3.75f, 0.78f, 0.05f, 0.28f, 0.006f, 0.9f, 0.8f, 0.5f, 0.9f);
    for (int32_t r = -1; r <= 1; r++) {
      mdl_push();
      mdl_translate(x, 3.65f + 0.42f, 0.78f);
      mdl_rotate_z(-0.9f * r);
      mdl_glow_box_at(0.0f, 0.2f, 0.0f, 0.02f, 0.1f, 0.006f, 0.9f, 0.75f, 0.35f, 0.9f);
      mdl_pop();
    }
  }
}

// The control corner that fills the bunk area while there are no bunks.
void draw_control_corner() {
  for (int32_t i = 0; i < 5; i++) {
    mdl_push();
    mdl_translate(5.3f, 0.0f, 8.1f + 0.62f * i);
    mdl_rotate_y(kPi / 2.0f);
    mdl_seed = (float)i;
    mdl_box_at(0.0f, 0.95f, 0.0f, 0.28f, 0.95f, 0.22f, 0.0f, i % 2 ? kNavy : kSteel, 4);
    mdl_seed = 0.0f;
    mdl_box_at(0.0f, 0.9f, 0.225f, 0.005f, 0.8f, 0.005f, 0.0f, kDark, 4);
    for (int32_t v = 0; v < 3; v++) mdl_box_at(0.0f, 1.55f + 0.07f * v, 0.225f, 0.18f, 0.012f, 0.005f, 0.0f, kDark, 4);
    if (i == 2) {
      mdl_glow_box_at(0.18f, 1.75f, 0.226f, 0.02f, 0.02f, 0.004f, 1.0f, 0.3f, 0.4f, 2.0f);
    } else {
      mdl_glow_box_at(0.18f, 1.75f, 0.226f, 0.02f, 0.02f, 0.004f, 0.3f, 1.0f, 0.4f, 2.0f);
    }
    mdl_pop();
  }
  const float copper[3] = {0.45f, 0.25f, 0.12f};
  const float heights[3] = {0.5f, 0.82f, 1.14f};
  // Three pipes run along the wall; only the middle one, at 0.82, is copper, and the valves below
  // sit at that same height.
  for (int32_t k = 0; k < 3; k++) beam(4.95f, heights[k], 7.2f, 4.95f, heights[k], 14.6f, 0.045f, k == 1 ? copper : kSteel);
  for (int32_t k = 0; k < 3; k++) {
    mdl_box_at(5.02f, 0.82f, 7.6f + 2.6f * k, 0.05f, 0.09f, 0.09f, 0.0f, kRed, 4);
    mdl_glow_box_at(5.08f, 0.85f, 7.6f + 2.6f * k, 0.01f, 0.02f, 0.02f, 1.0f, 0.3f, 0.2f, 1.5f);
  }
  mdl_push();
  mdl_translate(5.45f, 0.0f, 12.2f);
  mdl_rotate_y(kPi / 2.0f);
  for (int32_t k = 0; k < 4; k++) mdl_box_at(0.0f, 0.05f + 0.55f * k, 0.0f, 0.7f, 0.03f, 0.3f, 0.0f, kSteel, 4);
  for (int32_t p = 0; p < 4; p++)
    mdl_box_at(p % 2 ? 0.68f : -0.68f, 0.85f, p / 2 ? 0.28f : -0.28f, 0.02f, 0.85f, 0.02f, 0.0f, kSteel, 4);
  // Crates fill only the two lower boards. Their undersides at 0.08 and 0.63 match the tops of
  // those boards.
  for (int32_t k = 0; k < 2; k++)
    for (int32_t b = 0; b < 3; b++)
      mdl_box_at(-0.45f + 0.45f * b, 0.25f + 0.55f * k, 0.0f, 0.18f, 0.17f, 0.22f, 0.0f, b == 1 ? kOlive : kCrate, 3);
  mdl_pop();
  mdl_push();
  mdl_translate(5.9f, 0.0f, 14.1f);
  mdl_rotate_y(0.1f);
  mdl_box_at(0.0f, 0.82f, 0.0f, 0.55f, 0.05f, 0.3f, 0.0f, kWood, 10);
  for (int32_t s = -1; s <= 1; s += 2) mdl_box_at(0.45f * s, 0.39f, 0.0f, 0.03f, 0.39f, 0.28f, 0.0f, kSteel, 4);
  mdl_box_at(-0.25f, 0.95f, 0.0f, 0.12f, 0.08f, 0.1f, 0.0f, kHazard, 4);
  beam(0.3f, 0.87f, 0.0f, 0.35f, 1.25f, -0.1f, 0.02f, kSteel);
  beam(0.35f, 1.25f, -0.1f, 0.2f, 1.3f, 0.05f, 0.02f, kSteel);
  mdl_glow_box_at(0.2f, 1.25f, 0.05f, 0.06f, 0.04f, 0.06f, 1.0f, 0.85f, 0.6f, 3.0f);
  mdl_pop();
}

// The store that fills the workshop and medical corner while it holds neither machines nor pods.
void draw_store() {
  const float tank[3] = {0.32f, 0.1f, 0.07f};
  const float gunmetal[3] = {0.22f, 0.23f, 0.25f};
  for (int32_t i = 0; i < 2; i++) {
    float z = 12.6f + 1.15f * i;
    mdl_box_at(16.75f, 0.95f, z, 0.42f, 0.95f, 0.42f, 0.4f, tank, 4);
    mdl_box_at(16.75f, 2.0f, z, 0.3f, 0.08f, 0.3f, 0.05f, kSteel, 4);
    mdl_box_at(16.75f, 0.6f, z - 0.43f, 0.3f, 0.025f, 0.01f, 0.0f, kHazard, 4);
    mdl_box_at(16.75f, 0.66f, z - 0.43f, 0.3f, 0.02f, 0.01f, 0.0f, kDark, 4);
    beam(16.75f, 2.05f, z, 16.15f, 2.4f, z, 0.05f, kSteel);
  }
  // This pipe joins the outlets of both tanks, so its ends must stay at their z values, 12.6 and
  // 13.75.
  beam(16.15f, 2.4f, 12.6f, 16.15f, 2.4f, 13.75f, 0.05f, kSteel);
  mdl_glow_box_at(16.15f, 1.3f, 13.2f, 0.03f, 0.03f, 0.03f, 0.3f, 1.0f, 0.5f, 1.2f);
  mdl_push();
  mdl_translate(16.2f, 0.0f, 9.6f);
  mdl_rotate_y(-0.3f);
  mdl_box_at(0.0f, 0.32f, 0.0f, 0.45f, 0.04f, 0.7f, 0.0f, kHazard, 4);
  for (int32_t w = 0; w < 4; w++)
    mdl_box_at(w % 2 ? 0.42f : -0.42f, 0.14f, w / 2 ? 0.5f : -0.5f, 0.05f, 0.14f, 0.14f, 0.05f, kBlack, 6);
  mdl_box_at(0.0f, 0.62f, 0.0f, 0.3f, 0.26f, 0.3f, 0.03f, gunmetal, 4);
  mdl_box_at(0.0f, 0.9f, 0.0f, 0.26f, 0.02f, 0.26f, 0.0f, kDark, 4);
  mdl_push();
  mdl_translate(0.0f, 0.62f, 0.34f);
  mdl_rotate_x(0.3f);
  for (int32_t b = 0; b < 3; b++) {
    mdl_push();
    mdl_rotate_z(b * 2.0944f);
    mdl_box_at(0.0f, 0.28f, 0.0f, 0.05f, 0.28f, 0.015f, 0.01f, kWood, 10);
    mdl_pop();
  }
  mdl_pop();
  mdl_pop();
  for (int32_t k = 0; k < 2; k++) {
    mdl_push();
    mdl_translate(16.6f - 0.2f * k, 0.0f, 7.3f - 1.3f * k);
    mdl_rotate_y(0.4f * k);
    mdl_box_at(0.0f, 0.05f, 0.0f, 0.5f, 0.05f, 0.5f, 0.0f, kWood, 10);
    // Four crates form a layer on the pallet and the fifth sits centred on top: the layer reaches
    // 0.54, which is the underside of a crate centred at 0.76.
    for (int32_t c = 0; c < 5; c++) {
      float x = c < 4 ? (c % 2 ? 0.24f : -0.24f) : 0.0f;
      float z = c < 4 ? (c / 2 ? 0.24f : -0.24f) : 0.0f;
      float y = c < 4 ? 0.32f : 0.76f;
      mdl_seed = (float)(4 * k + c);
      mdl_box_at(x, y, z, 0.22f, 0.22f, 0.22f, 0.02f, c == 2 ? kOlive : kCrate, 3);
    }
    mdl_seed = 0.0f;
    mdl_pop();
  }
}

}  // namespace

// The slab's top lies at -0.03, just under floor level, so parts standing at height zero do not
// share a surface with it.
void draw_base_deck() {
  float t = game_time;
  const float deck[3] = {0.2f, 0.21f, 0.23f};
  mdl_box_at(kAxis, -0.4f, 6.9f, 6.58f, 0.37f, 8.95f, 0.0f, deck, 4);
  for (int32_t s = -1; s <= 1; s += 2) mdl_box_at(kAxis + 6.5f * s, 0.0f, 6.9f, 0.08f, 0.02f, 8.95f, 0.0f, kHazard, 4);
  const float cloud[3] = {0.92f, 0.93f, 0.96f};
  mdl_glow = 0.9f;
  for (int32_t i = 0; i < 26; i++) {
    float w = 13.7f * i + (1.4f + 0.35f * (i % 4)) * t;
    // Wraps the drift into the range from -50 up to 50, so a cloud leaving one end comes back at
    // the other. Cloud 9 at time zero has w 123.3 and lands at -26.7.
    float z = w - 50.0f - 100.0f * (float)math_floor_int(w / 100.0f);
    float x = kAxis + (i % 2 ? 1.0f : -1.0f) * (7.2f + 1.3f * (float)((7 * i) % 9));
    float y = -1.6f - 1.1f * (i % 4);
    // Every fifth cloud is moved to the axis and lowered by another 2.5 so that it passes beneath
    // the deck rather than beside it.
    if (i % 5 == 4) {
      x = kAxis;
      y -= 2.5f;
    }
    // The size class a scales the spread and size of the puffs by 1, 1.5 or 2, and odd puffs are
    // about 27 percent larger. Even the tallest puff tops out near -0.42, so none rises through
    // the floor.
    float a = (float)(i % 3);
    for (int32_t k = 0; k < 4; k++) {
      float p = (float)(k % 2);
      mdl_push();
      mdl_translate(x + (1.44f + 0.72f * a) * math_sin(2.3f * k + 3.1f * i), y + (k == 2 ? 0.35f : 0.0f),
                    z + (1.62f + 0.81f * a) * math_cos(1.7f * i + 1.9f * k));
      mdl_box((0.55f + 0.15f * p) * (1.8f + 0.9f * a), 0.4158f + 0.2079f * a + p * (0.1134f + 0.0567f * a),
              0.8415f + 0.42075f * a + p * (0.2295f + 0.11475f * a), 0.396f + 0.198f * a + p * (0.108f + 0.054f * a),
              cloud[0], cloud[1], cloud[2], 2);
      mdl_pop();
    }
  }
  mdl_glow = 0.0f;
}

void draw_base_fixtures() {
  float t = game_time;
  // The fillers occupy the same floor as the furniture they stand in for: a cabinet here and the
  // second bunk are both at z 8.1. These tests must therefore stay the opposite of the furniture's
  // own.
  if (base_upgrade_levels[0] == 0) draw_control_corner();
  if (base_upgrade_levels[2] == 0 && base_upgrade_levels[3] == 0) draw_store();
  float a = anim_triangle_wave(0.03f * t), b = anim_triangle_wave(0.05f * t + 0.3f);
  for (int32_t s = -1; s <= 1; s += 2) mdl_box_at(kAxis + 6.1f * s, 5.95f, 8.0f, 0.1f, 0.1f, 7.4f, 0.0f, kSteel, 4);
  // The overhead crane: bz moves the bridge along the hall and tx the trolley across it.
  // Everything hanging below is placed from these two, so the parts stay together.
  float bz = 7.5f + 5.5f * a;
  mdl_box_at(kAxis, 5.95f, bz, 6.1f, 0.18f, 0.25f, 0.0f, kHazard, 4);
  for (int32_t k = 0; k < 9; k++) mdl_box_at(5.9f + 1.3f * k, 5.95f, bz + 0.26f, 0.3f, 0.12f, 0.01f, 0.0f, kBlack, 4);
  float tx = 8.0f + 6.2f * b;
  mdl_box_at(tx, 5.7f, bz, 0.4f, 0.15f, 0.35f, 0.0f, kDark, 4);
  mdl_glow_box_at(tx, 5.9f, bz + 0.36f, 0.05f, 0.05f, 0.02f, 1.0f, 0.55f, 0.1f, math_sin(3.0f * t) > 0.0f ? 4.0f : 0.5f);
  // One sine drives both offsets, so the hook swings along a single slanted line. The cable ends
  // at 3.7, exactly on top of the hook block.
  float sx = tx + 0.08f * math_sin(0.9f * t), sz = bz + 0.04f * math_sin(0.9f * t);
  beam(tx, 5.5f, bz, sx, 3.7f, sz, 0.02f, kBlack);
  mdl_box_at(sx, 3.6f, sz, 0.12f, 0.1f, 0.08f, 0.02f, kHazard, 4);
  mdl_box_at(sx, 3.4f, sz, 0.02f, 0.1f, 0.02f, 0.0f, kSteel, 4);
}

void draw_base_hall() {
  float t = game_time;
  // Clears whatever matrix the caller left, since the parts below are placed in world coordinates.
  mdl_identity();
  draw_bays(t);
  if (wmode) {
    draw_base_deck();
  } else {
    draw_yard(t);
  }
  for (int32_t k = 0; k < 40; k++) {
    float ang = k * (2.0f * kPi / 40.0f);
    mdl_push();
    mdl_translate(kAxis + 3.3f * math_sin(ang), 0.012f, 11.2f + 3.3f * math_cos(ang));
    mdl_rotate_y(ang + kPi / 2.0f);
    mdl_box(0.2f, 0.012f, 0.06f, 0.0f, kHazard[0], kHazard[1], kHazard[2], 6);
    mdl_pop();
  }
  // The docked airship, its stern ramp down; the shipyard keeps no previewed type, so it is
  // always the player's current type.
  float* pose = cam_craft_pose;
  // The pose is shared state and must be complete before ship_draw_model runs. The landing pad's
  // airship borrows the same array later in this pass and puts these values back.
  pose[SHIP_POSE_Y] = 0.12f + 0.05f * math_sin(0.7f * t);
  // The yaw is a quarter turn plus 0.12, which leaves the ship slightly askew to the hall.
  pose[SHIP_POSE_X] = 11.0f, pose[SHIP_POSE_Z] = 3.4f, pose[SHIP_POSE_YAW] = 1.6907964f;
  pose[SHIP_POSE_PITCH] = 0.006f * math_sin(0.5f * t), pose[SHIP_POSE_ROLL] = 0.012f * math_sin(0.6f * t);
  pose[SHIP_POSE_RAMP] = 1.0f;
  ship_draw_type = -1;
  ship_draw_model();
  for (int32_t j = 0; j < 2; j++) {
    mdl_push();
    mdl_translate(9.2f + 5.0f * j, 0.0f, 5.6f);
    mdl_rotate_y(0.3f - 0.5f * j);
    mdl_box_at(0.0f, 0.3f, 0.0f, 0.45f, 0.05f, 0.7f, 0.0f, kHazard, 4);
    for (int32_t w = 0; w < 4; w++)
      mdl_box_at(w % 2 ? 0.4f : -0.4f, 0.12f, w / 2 ? 0.5f : -0.5f, 0.05f, 0.12f, 0.12f, 0.05f, kBlack, 6);
    mdl_box_at(0.0f, 0.6f, 0.0f, 0.35f, 0.25f, 0.4f, 0.02f, j == 0 ? kOlive : kRed, 3);
    mdl_pop();
  }
  draw_ring(squad_current_member, 1.0f, 0.75f, 0.25f, t);
  // Skipped when the hovered member is also the selected one, so that two rings never lie on top
  // of each other.
  if (base_hover_member != squad_current_member) draw_ring(base_hover_member, 0.3f, 0.9f, 1.0f, t);
  draw_furniture(t);
  // Called in both modes; it returns at once outside the world.
  draw_base_buildings();
  draw_base_fixtures();
  // The crew: one always walks the hall; the others work at the bench and the turntable.
  float p = anim_triangle_wave(0.16f * t);
  // The heading must flip where the walk turns back, so this rate is tied to the one above: 0.08
  // is half of 0.16. Change both together, or the figure walks backwards for part of its path.
  int32_t rising = anim_frac(0.08f * t) < 0.5f;
  // The walker limits each turn to 0.09 per call, so an about-turn is spread over some 35 frames.
  base_crew_walker(0, 7.6f + 7.0f * p, 6.9f, rising ? kPi / 2.0f : -kPi / 2.0f, 1.0f);
  // These two stand still with a gait of zero, and only while the bench or turntable they face is
  // there.
  if (base_upgrade_levels[4] > 0) base_crew_walker(1, 8.3f, 5.65f, kPi + 0.2f, 0.0f);
  if (base_upgrade_levels[2] > 0) base_crew_walker(2, 14.75f, 8.1f, kPi, 0.0f);
}
