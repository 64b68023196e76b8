// Gear pieces a soldier wears besides weapons: the shared armour plate, the armour of each
// armour tier, the body and head modules, the perk device and the perk gadgets. Drawn in the frames the soldier model
// places them in (chest or head frame); they keep no state.
#include <cstdint>
#include <initializer_list>

#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/soldier.h"

namespace {

// Builds each wearable piece from boxes, ellipsoids, beams and special lathe shapes, all emitted
// through the shared model state mdl_matrix, mdl_shape and mdl_glow. A caller sets mdl_matrix to
// the chest, head or gadget frame, then picks a piece by number; numbers without a branch draw
// nothing. Helpers that move the frame or switch the shape put the old value back, so pieces can
// be drawn one after another in the same frame. Sizes are half extents, and the build factor
// mostly widens positions and plates across x while heights and depths stay fixed. Motion comes
// only from game_time and the unit passed in.
const float OLIVE[3] = {0.25f, 0.29f, 0.16f};
const float DARK_OLIVE[3] = {0.16f, 0.2f, 0.11f};
const float TAN[3] = {0.43f, 0.36f, 0.23f};
const float STEEL[3] = {0.34f, 0.36f, 0.39f};
const float GREY[3] = {0.2f, 0.21f, 0.23f};
const float NEAR_BLACK[3] = {0.06f, 0.065f, 0.075f};
const float DEVICE_GREY[3] = {0.3f, 0.32f, 0.35f};
const float DEVICE_DARK[3] = {0.07f, 0.075f, 0.085f};
const float DEVICE_LIGHT[3] = {0.42f, 0.44f, 0.45f};
const float GOLD[3] = {0.85f, 0.62f, 0.08f};
const float TEAL[3] = {0.12f, 0.35f, 0.45f};

// A lathe-69 shoulder guard hanging 0.012 below its pivot, tilted about z.
void shoulder_guard(float x, float y, float tilt, float hx, float hy, float hz, const float* c) {
  // The offset of 0.012 is applied after the tilt, so the guard swings about the pivot at (x, y)
  // instead of turning about its own centre. The saved matrix must go back, or the next guard
  // would be placed relative to this one.
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, 0.0f);
  mdl_rotate_z(tilt);
  mdl_shape_at(69, 0.0f, -0.012f, 0.0f, hx, hy, hz, c, 4);
  mdl_matrix = saved;
}

// A pane that shines by itself: the glow is global state that the next shape would also pick up,
// so it is set just for this box. It goes back to 0, not to its earlier value, so a caller with
// its own glow must set it again afterwards.
void glass(float x, float y, float z, float hx, float hy, float hz, const float* c, float glow) {
  mdl_glow = glow;
  mdl_box_at(x, y, z, hx, hy, hz, 0.0f, c, 7);
  mdl_glow = 0.0f;
}

}  // namespace

// One plate for front and back: the sign of z decides which way it faces, and z = 0 counts as
// front. Height and depth are enlarged here, so callers pass the smaller nominal figures. The tier
// 1 chest plate asks for 0.125 by 0.022 and is drawn with half extents 0.135 by 0.0242. colour
// must point to three floats.
void draw_armor_plate(float x, float y, float z, float hx, float hy, float hz, float edge, const float* colour,
                      int32_t material) {
  // Moving comes before turning, so the half turn happens about the plate's own centre and leaves
  // its position alone.
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, z);
  // Behind the body the plate turns round so that its curved face points outward.
  if (z < 0.0f) mdl_rotate_y(MATH_PI);
  // The shape selector applies to boxes drawn from here on. Without restoring it, later plain
  // boxes would come out as curved plates.
  float saved_shape = mdl_shape;
  mdl_shape = 68.0f;
  mdl_box(hx, 1.08f * hy, 1.1f * hz, edge, colour[0], colour[1], colour[2], material);
  mdl_shape = saved_shape;
  mdl_matrix = saved;
}

// Each tier is a complete set, not an addition to the one below, so tier 3 draws nothing from
// tiers 1 and 2. A tier outside 1 to 3 leaves the body bare. Plates come in a front and back pair,
// told apart by the sign of z.
void draw_armor_tier_piece(int32_t tier, float build) {
  const float b = build;
  if (tier == 1) {
    draw_armor_plate(0.0f, 0.03f, 0.172f, 0.145f * b, 0.125f, 0.022f, 0.0f, OLIVE, 4);
    draw_armor_plate(0.0f, 0.03f, -0.165f, 0.14f * b, 0.13f, 0.022f, 0.0f, OLIVE, 4);
    for (int32_t i = 0; i < 2; i++) {
      // s is the side, -1 or 1. Multiplying x by it mirrors one description of a part onto both
      // sides of the body.
      float s = i == 0 ? -1.0f : 1.0f;
      mdl_box_at(s * 0.19f * b, -0.02f, 0.0f, 0.02f, 0.08f, 0.15f, 0.01f, DARK_OLIVE, 4);
      mdl_box_at(s * 0.07f, 0.16f, 0.17f, 0.012f, 0.012f, 0.008f, 0.006f, NEAR_BLACK, 4);
    }
  } else if (tier == 2) {
    draw_armor_plate(0.0f, 0.035f, 0.182f, 0.165f * b, 0.14f, 0.032f, 0.0f, TAN, 4);
    draw_armor_plate(0.0f, 0.03f, -0.175f, 0.16f * b, 0.15f, 0.03f, 0.0f, TAN, 4);
    mdl_box_at(0.0f, -0.15f, 0.16f, 0.12f * b, 0.04f, 0.03f, 0.02f, GREY, 4);
    mdl_ellipsoid_at(0.0f, 0.175f, 0.0f, 0.16f, 0.035f, 0.13f, GREY, 4);
    // Sits at the front plate's foremost depth: 0.182 + 1.1 * 0.032 = 0.2172. Moving or thickening
    // the plate means moving this box too, or it sinks in or floats.
    mdl_box_at(0.0f, 0.04f, 0.217f, 0.04f, 0.014f, 0.004f, 0.003f, GREY, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      Mat34 saved = mdl_matrix;
      mdl_translate(s * 0.26f * b, 0.2f, 0.0f);
      // The tilt changes sign with the side, otherwise both pads would lean the same way instead
      // of mirroring each other.
      mdl_rotate_z(-0.35f * s);
      mdl_box_at(0.0f, -0.012f, 0.0f, 0.095f, 0.0675f, 0.12f, 0.035f, TAN, 4);
      mdl_matrix = saved;
    }
  } else if (tier == 3) {
    draw_armor_plate(0.0f, 0.05f, 0.2f, 0.19f * b, 0.15f, 0.05f, 0.0f, STEEL, 4);
    // Three belly bands that narrow and recede downwards: y runs -0.12, -0.18, -0.24 and the half
    // width 0.17, 0.155, 0.14 before build. Each is 0.05 high at a step of 0.06, which leaves a
    // gap of 0.01 between them.
    for (int32_t k = 0; k < 3; k++) {
      float kf = (float)k;
      mdl_box_at(0.0f, -0.12f - 0.06f * kf, 0.18f - 0.01f * kf, (0.17f - 0.015f * kf) * b, 0.025f, 0.03f, 0.015f,
                 DARK_OLIVE, 4);
    }
    draw_armor_plate(0.0f, 0.03f, -0.19f, 0.19f * b, 0.17f, 0.05f, 0.0f, STEEL, 4);
    mdl_ellipsoid_at(0.0f, 0.2f, 0.01f, 0.17f, 0.06f, 0.15f, GREY, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      mdl_box_at(s * 0.1f * b, 0.16f, 0.25f, 0.014f, 0.014f, 0.01f, 0.007f, NEAR_BLACK, 4);
      // Two overlapping guards per shoulder. The second lies further out and lower, is slightly
      // smaller and tilts twice as far: at build 1 it has x 0.285, y 0.155 and tilt 0.6, against
      // 0.255, 0.22 and 0.3 for the first.
      for (int32_t k = 0; k < 2; k++) {
        float kf = (float)k;
        shoulder_guard((0.255f + 0.03f * kf) * b * s, 0.22f - 0.065f * kf, -(0.3f + 0.3f * kf) * s,
                       0.1f - 0.01f * kf, 0.072f, 0.13f - 0.01f * kf, STEEL);
      }
    }
  }
}

// Only modules 1 to 3 belong to the head; other numbers draw nothing. Sizes are fixed, since there
// is no build factor here.
void draw_head_module(int32_t module, const Unit* unit) {
  if (module == 1) {
    // Field cap with a headset.
    mdl_shape_at(67, 0.0f, 0.1f, -0.012f, 0.13f, 0.098f, 0.146f, DARK_OLIVE, 6);
    mdl_ellipsoid_at(0.0f, 0.07f, 0.12f, 0.11f, 0.012f, 0.07f, NEAR_BLACK, 4);
    mdl_box_at(0.0f, 0.13f, 0.13f, 0.018f, 0.018f, 0.006f, 0.004f, NEAR_BLACK, 4);
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      Vec3 a = vec3_make(0.11f * s, 0.0f, 0.0f), b = vec3_make(0.07f * s, -0.07f, 0.11f);
      mdl_beam(a, &b, 0.008f, 0.0f, NEAR_BLACK, 4);
    }
  } else if (module == 2) {
    // Helmet with a glowing visor.
    mdl_ellipsoid_at(0.0f, 0.07f, -0.015f, 0.14f, 0.118f, 0.145f, STEEL, 4);
    static const float visor[3] = {0.15f, 0.42f, 0.5f};
    // The visor reaches z = 0.112 + 0.028 = 0.14, while the helmet shell ends at -0.015 + 0.145 =
    // 0.13. That margin of 0.01 keeps the glass from vanishing inside the shell.
    glass(0.0f, 0.015f, 0.112f, 0.098f, 0.05f, 0.028f, visor, 0.55f);
    mdl_box_at(0.0f, 0.09f, 0.11f, 0.11f, 0.018f, 0.03f, 0.01f, GREY, 4);
    mdl_box_at(0.0f, -0.1f, 0.08f, 0.06f, 0.025f, 0.04f, 0.015f, GREY, 4);
    mdl_box_at(0.0f, 0.19f, -0.02f, 0.018f, 0.02f, 0.1f, 0.01f, GREY, 4);
    for (int32_t i = 0; i < 2; i++)
      mdl_box_at(i == 0 ? -0.13f : 0.13f, -0.005f, 0.01f, 0.02f, 0.05f, 0.05f, 0.015f, GREY, 4);
  } else if (module == 3) {
    // Night goggles.
    mdl_box_at(0.0f, 0.03f, -0.012f, 0.1f, 0.013f, 0.108f, 0.01f, NEAR_BLACK, 6);
    for (int32_t i = 0; i < 2; i++) {
      float x = i == 0 ? -0.042f : 0.042f;
      mdl_box_at(x, 0.03f, 0.118f, 0.028f, 0.026f, 0.03f, 0.02f, NEAR_BLACK, 4);
      // The lens spans z 0.146 to 0.154 and the tube behind it ends at 0.148, so the lens is
      // seated in the tube and still shows in front.
      mdl_glow_box_at(x, 0.03f, 0.15f, 0.02f, 0.02f, 0.004f, 1.0f, 0.62f, 0.12f, 2.2f);
    }
  }
}

// Built in layers towards +z, each starting inside the one before so that no gap or shared face
// shows: the case ends at 0.016, the panel spans 0.012 to 0.024 and the screen 0.02 to 0.032.
void draw_perk_device() {
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.135f, 0.2f, 0.016f, 0.01f, DEVICE_GREY, 4);
  mdl_box_at(0.0f, 0.0f, 0.018f, 0.12f, 0.185f, 0.006f, 0.005f, DEVICE_LIGHT, 4);
  glass(0.0f, 0.15f, 0.026f, 0.07f, 0.018f, 0.006f, TEAL, 0.5f);
  mdl_box_at(0.0f, -0.15f, 0.026f, 0.07f, 0.012f, 0.006f, 0.004f, GOLD, 4);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    mdl_box_at(0.04f * s, -0.09f, 0.028f, 0.016f, 0.016f, 0.006f, 0.006f, DEVICE_DARK, 4);
    mdl_box_at(0.133f * s, 0.0f, 0.0f, 0.008f, 0.19f, 0.02f, 0.004f, DEVICE_DARK, 4);
  }
  // The one part on the back; it starts at z -0.015, just inside the case, whose back face is at
  // -0.016.
  mdl_box_at(0.0f, 0.1f, -0.025f, 0.03f, 0.06f, 0.01f, 0.005f, DEVICE_DARK, 4);
}

// ---- body modules ------------------------------------------------------------------------------

void draw_body_module(int32_t module, float build, const Unit* unit) {
  const float b = build;
  // Previews (no unit) stand still.
  float phase = unit ? 1.6f * game_time + unit->pos_x : 0.0f;
  float walk = unit ? anim_walk_amount(unit) : 0.0f;
  static const float CANISTER_GREEN[3] = {0.13f, 0.25f, 0.08f};
  switch (module) {
    case 4:
      // Only the spacing follows build, not the pouch size. At build 1 the pouches are 0.064 wide
      // at a step of 0.075, a gap of 0.011; below a build of about 0.85 they begin to overlap.
      for (int32_t k = -1; k <= 1; k++) {
        mdl_box_at(0.075f * b * (float)k, -0.15f, 0.19f, 0.032f, 0.052f, 0.032f, 0.02f, DARK_OLIVE, 7);
        mdl_box_at(0.075f * b * (float)k, -0.1f, 0.19f, 0.026f, 0.008f, 0.026f, 0.006f, NEAR_BLACK, 4);
      }
      break;
    case 5:
      draw_armor_plate(0.0f, 0.01f, 0.19f, 0.16f * b, 0.15f, 0.022f, 0.0f, OLIVE, 4);
      for (int32_t k = 0; k < 4; k++) {
        // Subtracting 0.105, one and a half steps, centres the four pouches: x is -0.105, -0.035,
        // 0.035 and 0.105 before build.
        float x = (0.07f * (float)k - 0.105f) * b;
        mdl_box_at(x, -0.07f, 0.225f, 0.03f, 0.055f, 0.025f, 0.01f, DARK_OLIVE, 6);
        mdl_box_at(x, -0.02f, 0.23f, 0.032f, 0.01f, 0.027f, 0.004f, NEAR_BLACK, 6);
      }
      for (int32_t i = 0; i < 2; i++) {
        float x = (i == 0 ? -0.19f : 0.19f) * b;
        mdl_ellipsoid_at(x, -0.12f, 0.16f, 0.032f, 0.038f, 0.032f, CANISTER_GREEN, 4);
        mdl_box_at(x, -0.075f, 0.16f, 0.006f, 0.012f, 0.006f, 0.003f, STEEL, 4);
      }
      {
        Vec3 a = vec3_make(-0.15f * b, 0.2f, 0.05f), e = vec3_make(0.05f, -0.05f, 0.23f);
        mdl_beam(a, &e, 0.005f, 0.0f, NEAR_BLACK, 6);
      }
      break;
    // The braces keep the initialised locals inside this case, because C++ does not allow a jump
    // to a later label past them.
    case 6: {
      static const float WHITE[3] = {0.82f, 0.82f, 0.78f};
      float x = 0.14f * b;
      mdl_box_at(x, -0.13f, 0.17f, 0.05f, 0.055f, 0.045f, 0.015f, WHITE, 6);
      // Placed 0.002 in front of the pouch, whose front face is at 0.17 + 0.045 = 0.215.
      mdl_glow_cross_at(x, -0.13f, 0.217f, 0.026f, 1.0f, 0.08f, 0.06f);
      mdl_box_at(x, -0.07f, 0.175f, 0.052f, 0.012f, 0.047f, 0.005f, NEAR_BLACK, 6);
      break;
    }
    case 7: {
      // A camouflage shawl: strips set round the neck by the golden angle.
      static const float SHAWL[3] = {0.09f, 0.15f, 0.06f};
      mdl_ellipsoid_at(0.0f, 0.19f, -0.02f, 0.2f * b, 0.05f, 0.155f, SHAWL, 6);
      for (int32_t k = 0; k < 30; k++) {
        float fk = (float)k;
        // A step of 2.399 radians, about 137.5 degrees, spreads the strips round the neck without
        // lining them up in columns, however many there are.
        float theta = 2.399f * fk;
        // The remainder by 6 picks the height row, from y 0.22 down to -0.13, and the remainder by
        // 3 the distance from the neck. For k = 7 both are 1: the row is at y 0.15 and the x
        // radius is 0.215 before build. At build 1 the z radius is 0.85 of the x radius, giving an
        // oval.
        int32_t m3 = k % 3, m6 = k % 6;
        float x = math_sin(theta) * (0.19f + 0.025f * (float)m3) * b;
        float z = math_cos(theta) * (0.1615f + 0.02125f * (float)m3) - 0.02f;
        float shade = 0.8f + 0.1f * (float)(k % 4);
        float green[3] = {0.09f * shade, (0.15f + 0.02f * (float)(k % 5)) * shade, 0.06f * shade};
        Mat34 saved = mdl_matrix;
        mdl_translate(x, 0.22f - 0.07f * (float)m6, z);
        // Turning by the same theta that placed the strip makes it face away from the neck. The
        // turn has to come first so that the two tilts below act in the strip's own directions.
        mdl_rotate_y(theta);
        mdl_rotate_z(0.45f * math_sin(5.0f * fk));
        // The lean stays between -0.2 and -0.1, so a strip sways without ever swinging through to
        // the other side. Adding k to the phase lets the strips move at different moments.
        mdl_rotate_x(0.05f * math_sin(fk + phase) - 0.15f);
        // The box is centred below the pivot and spans y -0.165 to 0.025, so the strip swings from
        // near its top edge like hanging cloth.
        mdl_box_at(0.0f, -0.07f, 0.0f, 0.028f, 0.095f, 0.01f, 0.008f, green, 6);
        mdl_matrix = saved;
      }
      break;
    }
    case 8: {
      // A cape on a collar with two clasps.
      mdl_ellipsoid_at(0.0f, 0.2f, -0.06f, 0.17f * b, 0.06f, 0.13f, NEAR_BLACK, 6);
      // At rest the cape sways between 0.07 and 0.13, and walking lifts it: a walk amount of 1
      // adds 0.3. A preview keeps the steady 0.1.
      float angle = 0.1f + 0.03f * math_sin(phase) + 0.3f * walk;
      draw_hanging_flap(0.2f, -0.17f, 0.25f * b, 0.6f, angle, NEAR_BLACK, 6);
      for (int32_t i = 0; i < 2; i++)
        mdl_box_at((i == 0 ? -0.19f : 0.19f) * b, 0.12f, 0.02f, 0.018f, 0.018f, 0.01f, 0.008f, GOLD, 4);
      break;
    }
    default:
      break;
  }
}

// ---- perk gadgets ------------------------------------------------------------------------------

namespace {

// Same values as the WHITE local to module 6 above, which is a separate constant; a change of
// shade has to be made in both.
const float WHITE[3] = {0.82f, 0.82f, 0.78f};
const float GEAR_RED[3] = {0.6f, 0.08f, 0.06f};
const float FIELD_GREEN[3] = {0.2f, 0.24f, 0.13f};

// A beam parallel to y, given by its two end heights. mdl_beam takes the far end by address, hence
// the named vectors.
void ybeam(float x, float y0, float y1, float z, float w, const float* c, int32_t m = 4) {
  Vec3 a = vec3_make(x, y0, z), b = vec3_make(x, y1, z);
  mdl_beam(a, &b, w, 0.0f, c, m);
}
// Takes b by value so that callers can pass a temporary and still have something whose address
// mdl_beam can use.
void beam3(Vec3 a, Vec3 b, float w, const float* c, int32_t m = 4) { mdl_beam(a, &b, w, 0.0f, c, m); }

}  // namespace

void draw_perk_piece(int32_t perk) {
  // One save here and one restore at the end cover every gadget, so a case may turn or move the
  // frame freely. A case must therefore leave by break; a return would hand the changed frame back
  // to the caller.
  Mat34 saved = mdl_matrix;
  switch (perk) {
    case 1:
      draw_perk_device();
      break;
    case 2:  // injector
      mdl_rotate_z(0.9f);
      ybeam(0.0f, -0.12f, 0.1f, 0.0f, 0.03f, WHITE, 6);
      mdl_glow_box_at(0.0f, -0.01f, 0.0f, 0.022f, 0.08f, 0.022f, 0.3f, 1.0f, 0.4f, 2.2f);
      mdl_box_at(0.0f, 0.11f, 0.0f, 0.034f, 0.012f, 0.034f, 0.008f, DEVICE_DARK, 4);
      ybeam(0.0f, 0.12f, 0.18f, 0.0f, 0.008f, DEVICE_GREY);
      ybeam(0.0f, -0.2f, -0.13f, 0.0f, 0.004f, GREY);
      break;
    case 3:  // charger box with clamps
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.12f, 0.08f, 0.07f, 0.02f, GOLD, 4);
      mdl_box_at(0.0f, 0.02f, 0.072f, 0.08f, 0.04f, 0.004f, 0.003f, DEVICE_DARK, 4);
      mdl_glow_box_at(-0.06f, -0.05f, 0.072f, 0.012f, 0.012f, 0.004f, 0.3f, 1.0f, 0.4f, 2.2f);
      mdl_glow_box_at(0.06f, -0.05f, 0.072f, 0.012f, 0.012f, 0.004f, 1.0f, 0.2f, 0.1f, 2.5f);
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        mdl_box_at(0.17f * s, -0.1f, 0.0f, 0.02f, 0.03f, 0.025f, 0.008f, DEVICE_DARK, 4);
        // The cable ends at y -0.08, inside the clamp, which spans -0.13 to -0.07, so the two look
        // joined.
        beam3(vec3_make(0.1f * s, 0.0f, 0.0f), vec3_make(0.17f * s, -0.08f, 0.0f), 0.006f, GEAR_RED);
      }
      break;
    case 4:  // canister
      ybeam(0.0f, -0.13f, 0.09f, 0.0f, 0.05f, DEVICE_LIGHT);
      mdl_box_at(0.0f, 0.1f, 0.0f, 0.045f, 0.015f, 0.045f, 0.01f, DEVICE_DARK, 4);
      mdl_box_at(0.0f, -0.02f, 0.0f, 0.053f, 0.02f, 0.053f, 0.01f, FIELD_GREEN, 4);
      ybeam(0.0f, 0.11f, 0.15f, 0.0f, 0.012f, DEVICE_DARK);
      break;
    case 5:  // first-aid pouch
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.13f, 0.09f, 0.05f, 0.02f, WHITE, 6);
      mdl_glow_cross_at(0.0f, 0.0f, 0.052f, 0.045f, 1.0f, 0.08f, 0.06f);
      mdl_box_at(0.0f, 0.08f, 0.01f, 0.132f, 0.02f, 0.052f, 0.008f, DEVICE_DARK, 6);
      break;
    case 6:  // flare tube
      ybeam(0.0f, -0.12f, 0.1f, 0.0f, 0.05f, DEVICE_DARK);
      mdl_box_at(0.0f, 0.02f, 0.0f, 0.054f, 0.015f, 0.054f, 0.01f, GOLD, 4);
      mdl_box_at(0.0f, 0.13f, 0.0f, 0.048f, 0.02f, 0.048f, 0.015f, GREY, 4);
      mdl_box_at(0.0f, 0.17f, 0.0f, 0.02f, 0.02f, 0.004f, 0.004f, DEVICE_LIGHT, 4);
      break;
    case 7:  // radio beacon
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.09f, 0.07f, 0.05f, 0.015f, FIELD_GREEN, 4);
      mdl_box_at(0.0f, 0.0f, 0.052f, 0.06f, 0.04f, 0.004f, 0.003f, DEVICE_DARK, 4);
      beam3(vec3_make(0.06f, 0.07f, 0.0f), vec3_make(0.08f, 0.3f, -0.02f), 0.005f, DEVICE_DARK);
      // Centred on the aerial's far end, (0.08, 0.3, -0.02); the two positions must change
      // together.
      mdl_glow_box_at(0.08f, 0.3f, -0.02f, 0.012f, 0.012f, 0.012f, 1.0f, 0.15f, 0.08f, 3.5f);
      break;
    case 8:  // handset
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.065f, 0.025f, 0.015f, DEVICE_DARK, 4);
      glass(0.0f, 0.015f, 0.027f, 0.07f, 0.035f, 0.003f, TEAL, 0.6f);
      for (int32_t i = 0; i < 2; i++)
        mdl_box_at(i == 0 ? -0.03f : 0.03f, -0.045f, 0.027f, 0.012f, 0.008f, 0.004f, 0.003f, DEVICE_LIGHT, 4);
      beam3(vec3_make(0.08f, 0.06f, 0.0f), vec3_make(0.09f, 0.2f, 0.0f), 0.005f, DEVICE_DARK);
      mdl_glow_box_at(0.09f, 0.2f, 0.0f, 0.01f, 0.01f, 0.01f, 0.3f, 1.0f, 0.4f, 3.0f);
      break;
    case 9:  // drone
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.04f, 0.025f, 0.04f, 0.015f, FIELD_GREEN, 4);
      for (int32_t k = 0; k < 4; k++) {
        // Starts at 45 degrees and steps by 90, putting the arms on the diagonals: x and z are
        // each about 0.092 either side of the centre. Neighbouring rotors are about 0.184 apart
        // and 0.1 wide, so they stay clear of each other.
        float a = 0.7854f + 1.5708f * (float)k;
        float x = 0.13f * math_sin(a), z = 0.13f * math_cos(a);
        beam3(vec3_make(0.0f, 0.0f, 0.0f), vec3_make(x, 0.0f, z), 0.008f, DEVICE_DARK);
        mdl_ellipsoid_at(x, 0.02f, z, 0.05f, 0.004f, 0.05f, DEVICE_LIGHT, 4);
      }
      break;
    case 10:  // spade
      mdl_box_at(0.0f, -0.12f, 0.0f, 0.07f, 0.08f, 0.008f, 0.01f, DEVICE_DARK, 4);
      // Applies only to what follows: the blade is already drawn and stays upright, while the
      // shaft, grip and side strip lean.
      mdl_rotate_x(-0.6f);
      ybeam(0.0f, -0.04f, 0.18f, 0.0f, 0.014f, FIELD_GREEN);
      mdl_ellipsoid_at(0.0f, 0.2f, 0.0f, 0.03f, 0.012f, 0.03f, DEVICE_DARK, 4);
      mdl_box_at(0.02f, 0.06f, 0.0f, 0.004f, 0.08f, 0.012f, 0.003f, GREY, 6);
      break;
    case 11:  // explosive charge
      for (float x : {-0.045f, 0.045f}) ybeam(x, -0.1f, 0.08f, 0.0f, 0.025f, GEAR_RED);
      for (float y : {0.0f, 0.05f}) mdl_box_at(0.0f, y, 0.0f, 0.075f, 0.015f, 0.03f, 0.005f, DEVICE_DARK, 4);
      beam3(vec3_make(0.06f, 0.16f, 0.0f), vec3_make(0.0f, 0.08f, 0.0f), 0.005f, GOLD);
      break;
    case 12:  // sight
      mdl_box_at(0.0f, 0.03f, 0.0f, 0.065f, 0.05f, 0.07f, 0.015f, GOLD, 4);
      mdl_box_at(0.0f, -0.05f, 0.0f, 0.08f, 0.03f, 0.08f, 0.01f, DEVICE_DARK, 4);
      beam3(vec3_make(0.0f, 0.03f, 0.06f), vec3_make(0.0f, 0.03f, 0.2f), 0.016f, DEVICE_DARK);
      mdl_glow_box_at(0.0f, 0.03f, 0.072f, 0.02f, 0.008f, 0.003f, 1.0f, 0.3f, 0.1f, 2.5f);
      break;
    case 13:  // tool box and wrench
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.12f, 0.07f, 0.06f, 0.012f, GEAR_RED, 4);
      beam3(vec3_make(-0.05f, 0.07f, 0.0f), vec3_make(0.05f, 0.07f, 0.0f), 0.01f, DEVICE_DARK);
      // From here the frame belongs to the wrench, set in front of the box, whose face is at 0.06.
      // Shank and head share the tilt and so stay joined.
      mdl_translate(0.0f, 0.0f, 0.07f);
      mdl_rotate_z(0.6f);
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.012f, 0.09f, 0.006f, 0.004f, GREY, 4);
      mdl_box_at(0.0f, 0.09f, 0.0f, 0.025f, 0.02f, 0.006f, 0.006f, GREY, 4);
      break;
    case 14:  // laptop
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.13f, 0.008f, 0.09f, 0.004f, DEVICE_DARK, 4);
      mdl_glow_box_at(0.0f, -0.04f, 0.07f, 0.05f, 0.004f, 0.01f, 0.3f, 1.0f, 0.4f, 2.0f);
      // Moves the origin to the top rear edge of the base, the hinge. The lid is then centred 0.09
      // along z with a half depth of 0.09, so one edge lies on the hinge whatever the angle.
      mdl_translate(0.0f, 0.008f, -0.09f);
      mdl_rotate_x(-1.2f);
      mdl_box_at(0.0f, 0.0f, 0.09f, 0.13f, 0.006f, 0.09f, 0.004f, DEVICE_DARK, 4);
      glass(0.0f, 0.007f, 0.09f, 0.115f, 0.002f, 0.078f, TEAL, 0.7f);
      break;
    case 15:  // radio with cables
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.08f, 0.05f, 0.015f, DEVICE_GREY, 4);
      glass(-0.02f, 0.02f, 0.052f, 0.05f, 0.03f, 0.003f, TEAL, 0.6f);
      for (int32_t k = -1; k <= 1; k++)
        ybeam(0.04f * (float)k, -0.2f, -0.08f, 0.0f, 0.006f, k == 0 ? GEAR_RED : DEVICE_DARK, 6);
      mdl_glow_box_at(0.07f, -0.05f, 0.052f, 0.01f, 0.01f, 0.004f, 0.2f, 0.5f, 1.0f, 3.0f);
      break;
    case 16:  // ammunition belt
      for (int32_t k = -3; k <= 3; k++) {
        // The seven rounds follow a shallow S: y is about -0.026 at k = -3, 0 in the middle and
        // 0.026 at k = 3. The links are 0.044 wide at a step of 0.04, so they overlap into an
        // unbroken chain.
        float x = 0.04f * (float)k, y = 0.03f * math_sin(0.7f * (float)k);
        ybeam(x, y - 0.05f, y + 0.04f, 0.0f, 0.013f, GOLD);
        ybeam(x, y + 0.04f, y + 0.075f, 0.0f, 0.008f, GREY);
        mdl_box_at(x, y - 0.02f, -0.016f, 0.022f, 0.012f, 0.004f, 0.003f, DEVICE_DARK, 4);
      }
      break;
    default:
      break;
  }
  mdl_matrix = saved;
}
