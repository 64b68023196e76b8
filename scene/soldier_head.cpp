// The head end of the humanoid figure: the fifteen head gear styles, the helmet and hooded head,
// the detailed face with its per-soldier variation, the cheap head and the head by kind, the
// level-of-detail test, and the hand. All in the head frame (+z the face, +y up) or hand frame.
#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/figure.h"
#include "scene/soldier.h"

// Builds the head of a figure from small shapes at the current matrix. A head gear style goes to
// draw_soldier_headgear and the default head to draw_head_by_type; both call the shared face, hood
// and helmet pieces as needed. Where a face has two versions, draw_is_large_on_screen chooses by
// the current matrix and the camera, so it has to be asked while the head frame is entered.
// Variation comes from the unit's name_index and look variant, so a soldier keeps the same face
// from frame to frame. Matrix, seed and shape changes are undone before return.
const float draw_skin_tones[4][3] = {
    {0.62f, 0.42f, 0.32f}, {0.45f, 0.28f, 0.19f}, {0.25f, 0.15f, 0.1f}, {0.68f, 0.5f, 0.4f}};
const float draw_hair_colours[4][3] = {
    {0.05f, 0.035f, 0.03f}, {0.22f, 0.11f, 0.05f}, {0.42f, 0.3f, 0.13f}, {0.3f, 0.3f, 0.31f}};
float draw_detail_factor = 1.0f;

namespace {

const float DARK[3] = {0.015f, 0.015f, 0.018f};
const float BONE[3] = {0.62f, 0.58f, 0.48f};
const float STEEL[3] = {0.3f, 0.31f, 0.33f};
const float LEATHER[3] = {0.3f, 0.21f, 0.13f};
const float RED[3] = {0.55f, 0.04f, 0.03f};

// Shortens the kit call and moves the edge value to the end, where it can be left out and is then
// 0.
void box(float x, float y, float z, float hx, float hy, float hz, const float* c, int32_t m, float r = 0.0f) {
  mdl_box_at(x, y, z, hx, hy, hz, r, c, m);
}
void ell(float x, float y, float z, float hx, float hy, float hz, const float* c, int32_t m) {
  mdl_ellipsoid_at(x, y, z, hx, hy, hz, c, m);
}
// A piece on both sides: at x and at -x.
void box2(float x, float y, float z, float hx, float hy, float hz, const float* c, int32_t m, float r = 0.0f) {
  // Only x is mirrored, so a pair meant to sit on both sides needs a nonzero x; at 0 the same
  // piece would be drawn twice in one place.
  box(-x, y, z, hx, hy, hz, c, m, r);
  box(x, y, z, hx, hy, hz, c, m, r);
}
void ell2(float x, float y, float z, float hx, float hy, float hz, const float* c, int32_t m) {
  ell(-x, y, z, hx, hy, hz, c, m);
  ell(x, y, z, hx, hy, hz, c, m);
}
void glow(float x, float y, float z, float hx, float hy, float hz, const float* c, float g) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, c[0], c[1], c[2], g);
}
// Visor glass: material 7 glows while mdl_glow is set around it.
void visor(float x, float y, float z, float hx, float hy, float hz, const float* c, float g, float r = 0.0f) {
  mdl_glow = g;
  box(x, y, z, hx, hy, hz, c, 7, r);
  // mdl_glow is shared, and the dark eyes and lenses also use material 7. Without this reset they
  // would glow like the visor drawn before them.
  mdl_glow = 0.0f;
}
void stroke(Vec3 a, Vec3 b, float w, const float* c, int32_t m) { mdl_beam(a, &b, w, 0.0f, c, m); }
// A beam tapering by the shape code.
void taper(Vec3 a, Vec3 b, float w, float shape, const float* c, int32_t m) { mdl_beam(a, &b, w, shape, c, m); }
Vec3 v3(float x, float y, float z) { return vec3_make(x, y, z); }

const float* skin_of(const Unit* u) { return draw_skin_tones[u->name_index & 3]; }
// Hair uses bits 1 and 2 of name_index and skin uses bits 0 and 1, so they share bit 1. Skins 0
// and 1 go with hair 0 or 2, skins 2 and 3 with hair 1 or 3. Index 6 gives skin 2 and hair 3.
const float* hair_of(const Unit* u) { return draw_hair_colours[(u->name_index >> 1) & 3]; }

// Multiplies each channel by its own factor into a separate buffer, so the shared colour tables
// stay untouched. Results are not clamped and can exceed 1.
void scaled(float* out, const float* c, float r, float g, float b) {
  out[0] = c[0] * r;
  out[1] = c[1] * g;
  out[2] = c[2] * b;
}

// The low-detail face of styles 2 and 9: a skull, a nose and dark eyes.
void plain_face(const float* skin, float hx, float hy, float hz) {
  // Only the skull size varies; nose and eyes stay put. A depth of 0.1 places the skull surface at
  // the eyes near 0.09, just behind their front at 0.097. A much deeper skull would swallow them.
  ell(0.0f, 0.0f, 0.0f, hx, hy, hz, skin, 25);
  box(0.0f, -0.005f, 0.095f, 0.016f, 0.022f, 0.018f, skin, 25, 0.012f);
  box2(0.037f, 0.022f, 0.089f, 0.016f, 0.009f, 0.008f, DARK, 7, 0.006f);
}

}  // namespace

// ---- level of detail -----------------------------------------------------------------------

int32_t draw_is_large_on_screen() {
  if (game_state == BASE) return 1;
  const Mat34* m = &mdl_matrix;
  // The squared length of the y axis is the square of the model's scale, so a larger figure keeps
  // its detail farther away. Both sides of the test are squared, which avoids a square root.
  float s2 = vec3_dot(m->y_axis, m->y_axis);
  Vec3 d = vec3_sub(m->translation, cam_eye);
  float d2 = vec3_dot(d, d);
  // The distance up to which a model of scale 1 is drawn in full. A screen height of 1080 and a
  // cam_tan_y of 0.5 give 2.49 / 0.5, about 4.98, with a detail factor of 1. The floor of 0.1
  // keeps a very narrow view from dividing by almost nothing.
  float k = (float)screen_h * 0.0023076923f / math_fmax(cam_tan_y, 0.1f) * draw_detail_factor;
  return s2 * k * k > d2;
}

// ---- the hand --------------------------------------------------------------------------------

void draw_hand(float side, const float* colour) {
  ell(0.0f, 0.0f, 0.0f, 0.032f, 0.037f, 0.043f, colour, 4);
  // The thumb. Multiplying x by -side puts it toward the body's middle on both hands; for side 1
  // it starts at x = -0.026.
  stroke(v3(-0.026f * side, 0.004f, -0.014f), v3(-0.032f * side, 0.027f, 0.022f), 0.013f, colour, 4);
}

// ---- faces -----------------------------------------------------------------------------------

void draw_head_detailed(const float* skin, const float* hair, const Unit* unit, int32_t with_hair) {
  int32_t n = unit->name_index;
  // Separate bits of the name index drive separate traits: bits 6 and 7 the skin shade, bits 2 and
  // 3 the head width. Index 200 gives k = 3 and w = 2.
  int32_t k = (n >> 6) & 3, w = (n >> 2) & 3;
  // Mixes the index so that hair traits do not simply follow the skin bits. Index 200 gives 7407,
  // or 0x1CEF: bits 4 and 5 read 0x20, the swept hair, and bits 3 and 4 read 1, no facial hair.
  int32_t h = (n * 37 + 7) & 0xFFFF;
  int32_t v = draw_look_variant(unit);
  float kf = (float)k;
  float face[3], lip[3], shadow[3], lip_line[3], brow[3];
  // Shade step k runs from 0.96 to 1.035 of the skin tone. The factors for lips, shadows and lip
  // line below already contain this step: 1.0176 is 0.96 * 1.06. Changing the range here means
  // changing them as well.
  scaled(face, skin, 0.96f + 0.025f * kf, 0.96f + 0.025f * kf, 0.96f + 0.025f * kf);
  scaled(lip, skin, 1.0176f + 0.0265f * kf, 0.9024f + 0.0235f * kf, 0.8736f + 0.02275f * kf);
  float sh = 0.5952f + 0.0155f * kf;
  scaled(shadow, skin, sh, sh, sh);
  scaled(lip_line, skin, 0.7584f + 0.01975f * kf, 0.5952f + 0.0155f * kf, 0.6144f + 0.016f * kf);
  scaled(brow, hair, 0.8f, 0.8f, 0.8f);
  float saved_seed = mdl_seed;
  Mat34 saved = mdl_matrix;
  // The variant sits above the 16 bits of h, so two heads with equal h but different variants get
  // different seeds. The number stays small enough for a float to hold exactly. The old seed is
  // put back at the end.
  mdl_seed = (float)(v << 16 | h);
  // The steps are 0.97, 0.99, 1.01 and 1.03. Scaling the matrix axis widens every piece of the
  // head together, so the features stay aligned; restoring the saved matrix undoes it.
  mdl_matrix.x_axis = vec3_scale(mdl_matrix.x_axis, 0.97f + 0.02f * (float)w);  // wider or narrower

  // Skull.
  mdl_shape_at(97, 0.0f, 0.0f, -0.006f, v ? 0.083f : 0.09f, v ? 0.111f : 0.112f, 0.101f, face, 25);
  // Ears, eyes, lids, brows and nostril wings, per side.
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    ell(s * 0.092f, -0.004f, -0.012f, 0.012f, 0.025f, 0.019f, lip, 25);
    ell(s * 0.1f, -0.003f, 0.001f, 0.004f, 0.014f, 0.008f, shadow, 25);
    ell(s * 0.035f, 0.025f, 0.088f, 0.016f, 0.0055f, 0.003f, face, 27);
    stroke(v3(s * 0.02f, 0.026f, 0.089f), v3(s * 0.035f, 0.029f, 0.091f), 0.0018f, shadow, 25);
    stroke(v3(s * 0.035f, 0.029f, 0.091f), v3(s * 0.051f, 0.026f, 0.085f), 0.0018f, shadow, 25);
    // The extra dark line along the upper lid is drawn for the nonzero look variant only.
    if (v) stroke(v3(s * 0.022f, 0.028f, 0.09f), v3(s * 0.053f, 0.028f, 0.086f), 0.0008f, DARK, 26);
    stroke(v3(s * 0.015f, 0.039f, 0.09f), v3(s * 0.035f, 0.044f, 0.087f), 0.003f, brow, 26);
    stroke(v3(s * 0.035f, 0.044f, 0.087f), v3(s * 0.058f, 0.038f, 0.077f), 0.0025f, brow, 26);
    ell(s * 0.011f, -0.01f, 0.1f, 0.006f, 0.004f, 0.006f, face, 25);
    ell(s * 0.009f, -0.013f, 0.104f, 0.003f, 0.002f, 0.003f, shadow, 25);
  }
  // Nose, tipped down, and its tip.
  Mat34 face_frame = mdl_matrix;
  // mdl_shape is shared state that affects the nose box. It is set just for that box and put back
  // at once, so later shapes do not inherit the -0.3.
  float saved_shape = mdl_shape;
  mdl_translate(0.0f, 0.014f, 0.094f);
  // The turn follows the translation, so the nose tips about its own centre and not about the
  // middle of the head.
  mdl_rotate_x(-0.24f);
  mdl_shape = -0.3f;
  mdl_box(v ? 0.0065f : 0.009f, 0.019f, 0.009f, 0.005f, face[0], face[1], face[2], 25);
  mdl_shape = saved_shape;
  mdl_matrix = face_frame;
  ell(0.0f, -0.006f, 0.106f, 0.011f, 0.006f, 0.009f, lip, 25);
  // Mouth.
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    stroke(v3(s * 0.008f, -0.033f, 0.102f), v3(s * 0.024f, -0.038f, 0.096f), 0.004f, lip, 25);
    stroke(v3(s * 0.008f, -0.044f, 0.101f), v3(s * 0.022f, -0.041f, 0.096f), 0.0035f, lip, 25);
  }
  ell(0.0f, -0.042f, 0.1f, 0.02f, 0.003f, 0.005f, lip_line, 25);
  // Facial hair.
  if (v == 0 && ((h >> 3) & 3) >= 2) {
    // Facial hair needs bit 4 of h. Bald (0x30) and cropped (0x10) heads have that bit too, so for
    // variant 0 those always come with a beard, while full (0x00) and swept (0x20) hair come
    // without.
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      stroke(v3(s * 0.004f, -0.026f, 0.104f), v3(s * 0.03f, -0.036f, 0.094f), 0.0035f, brow, 26);
    }
    // The same shape code as the skull, slightly larger (0.095 against 0.09 wide), so the beard
    // lies just outside the skin.
    mdl_shape_at(97, 0.0f, -0.002f, -0.006f, 0.095f, 0.124f, 0.107f, hair, 26);
  }
  // Hair.
  int32_t bald = v == 0 && (h & 0x30) == 0x30;
  // The strands in front of the ears do not depend on with_hair, so they still show below the rim
  // when a helmet covers the scalp.
  if (!bald) {
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      stroke(v3(s * (v ? 0.084f : 0.092f), -0.012f, 0.009f), v3(s * (v ? 0.08f : 0.087f), 0.045f, 0.025f),
             v ? 0.008f : 0.006f, hair, 26);
    }
  }
  // Under a helmet variant 0 loses its scalp hair, but the other variant keeps it, because its
  // back hair further down hangs below the helmet. A bald head skips this whole block.
  if (!((with_hair == 0 && v == 0) || bald)) {
    mdl_shape_at(91, 0.0f, 0.002f, -0.009f, v ? 0.087f : 0.09f, 0.119f, 0.108f, hair, 26);
    // Tufts stand up from the scalp, so they are drawn only when nothing is worn on top, and not
    // on cropped heads.
    if (with_hair && !(v == 0 && (h & 0x30) == 0x10)) {
      int32_t swept = v == 1 || (h & 0x30) == 0x20;
      for (int32_t j = 0; j < 4; j++) {
        // Four tufts at x -0.045, -0.017, 0.011 and 0.039. Their height drops with the distance
        // from the middle to follow the skull: unswept, the first sits near 0.081 and the third
        // near 0.095.
        float x = 0.028f * (float)j - 0.045f;
        float y = (swept ? 0.105f : 0.1f) - 0.43f * math_fabs(x);
        float z = 0.008f * (float)(j & 1) - 0.023f;
        Mat34 tuft = mdl_matrix;
        mdl_translate(x, y, z);
        mdl_rotate_z(swept ? -0.26f : 0.1f);
        ell(0.0f, 0.0f, 0.0f, 0.032f, 0.026f, 0.066f, hair, 26);
        mdl_matrix = tuft;
      }
    }
    if (v) {
      // Picks the back hair from the remainder: index 0 gives loose hair, 2 gives a bun with a
      // tail, and 1 reaches the default, a braid.
      switch ((n * 5) % 3) {
        case 0:
          ell(0.0f, -0.022f, -0.079f, 0.084f, 0.067f, 0.04f, hair, 26);
          ell2(0.08f, -0.016f, -0.03f, 0.016f, 0.065f, 0.047f, hair, 26);
          break;
        case 1:
          ell(0.0f, -0.047f, -0.119f, 0.042f, 0.036f, 0.038f, hair, 26);
          stroke(v3(0.0f, -0.06f, -0.125f), v3(0.013f, -0.119f, -0.143f), 0.019f, hair, 26);
          break;
        default:
          // Six beads step down by 0.02 and back by 0.005, alternating sides to look plaited and
          // narrowing from 0.019 to 0.0115. The last one is at y -0.14, so the dark tie at -0.146
          // closes the end.
          for (int32_t j = 0; j < 6; j++)
            ell((j & 1) ? -0.006f : 0.006f, -0.04f - 0.02f * (float)j, -0.115f - 0.005f * (float)j,
                0.019f - 0.0015f * (float)j, 0.017f, 0.018f, hair, 26);
          ell(0.0f, -0.146f, -0.141f, 0.011f, 0.006f, 0.013f, DARK, 26);
          break;
      }
    }
  }
  // Undoes the width scaling as well as any offset, so the caller's head gear is placed in the
  // unscaled head frame.
  mdl_matrix = saved;
  mdl_seed = saved_seed;
}

void draw_head_simple(const float* skin, const float* hair, const Unit* unit) {
  int32_t v = draw_look_variant(unit);
  ell(0.0f, 0.0f, 0.0f, 0.085f, 0.115f, 0.093f, skin, 25);
  box(0.0f, -0.005f, 0.095f, 0.016f, 0.022f, 0.018f, skin, 25, 0.012f);
  for (int32_t i = 0; i < 2; i++) {
    float s = i == 0 ? -1.0f : 1.0f;
    box(s * 0.037f, 0.022f, 0.089f, 0.016f, 0.009f, 0.008f, DARK, 7, 0.006f);
    box(s * 0.037f, 0.045f, 0.09f, 0.022f, 0.006f, 0.008f, hair, 6, 0.005f);
    box(s * 0.092f, 0.0f, -0.005f, 0.012f, 0.028f, 0.02f, skin, 25, 0.012f);
  }
  box(0.0f, -0.056f, 0.09f, 0.03f, 0.006f, 0.008f, DARK, 6, 0.005f);
  // The hair is shifted back so that its front ends at -0.035 + 0.07 = 0.035, well behind the face
  // at 0.093, while its top at 0.121 still clears the skull's 0.115.
  ell(0.0f, 0.018f, -0.035f, 0.086f, 0.103f, 0.07f, hair, 6);
  // One name index in three gets an extra hair block: a beard below the face for variant 0, hair
  // at the back of the head otherwise.
  if (unit->name_index % 3 == 0) {
    if (v == 0) box(0.0f, -0.085f, 0.05f, 0.07f, 0.04f, 0.06f, hair, 6, 0.03f);
    else box(0.0f, -0.025f, -0.07f, 0.07f, 0.04f, 0.06f, hair, 6, 0.03f);
  }
}

// Passes with_hair 0 to the detailed face, so this suits head gear that covers the scalp; the bare
// head of style 5 calls the detailed face directly.
void draw_head_lod(const float* skin, const float* hair, const Unit* unit) {
  if (draw_is_large_on_screen()) draw_head_detailed(skin, hair, unit, 0);
  else draw_head_simple(skin, hair, unit);
}

// The strap colour also paints the block at the front of the helmet, so it must be valid even when
// straps is 0.
void draw_helmet(const SoldierColours* colours, const float* strap, int32_t straps) {
  mdl_shape_at(67, 0.0f, 0.103f, -0.014f, 0.113f, 0.092f, 0.131f, colours->rgb[COLOUR_PRIMARY], 4);
  box2(0.111f, 0.088f, -0.018f, 0.008f, 0.012f, 0.052f, colours->rgb[COLOUR_SECONDARY], 4, 0.004f);
  if (straps) {
    for (int32_t i = 0; i < 2; i++) {
      float s = i == 0 ? -1.0f : 1.0f;
      stroke(v3(0.1f * s, 0.05f, -0.005f), v3(0.05f * s, -0.11f, 0.045f), 0.005f, strap, 6);
    }
  }
  box(0.0f, 0.128f, 0.11f, 0.019f, 0.02f, 0.012f, strap, 4, 0.005f);
}

// The hood is drawn at full size, then the head goes inside it at 0.94 scale, so that the face
// does not push through the cloth.
void draw_hooded_head(const SoldierColours* colours, const Unit* unit) {
  mdl_shape_at(90, 0.0f, 0.018f, -0.026f, 0.129f, 0.149f, 0.136f, colours->rgb[COLOUR_PRIMARY], 6);
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, -0.004f, -0.008f);
  mdl_scale(0.94f);
  float skin[3];
  // Darkens the skin to 88%, as if shaded by the hood.
  scaled(skin, skin_of(unit), 0.88f, 0.88f, 0.88f);
  draw_head_detailed(skin, hair_of(unit), unit, 1);
  mdl_matrix = saved;
}

void draw_head_by_type(const SoldierColours* colours, const Unit* unit) {
  int32_t k = unit->kind;
  const float* skin = skin_of(unit);
  const float* hair = hair_of(unit);
  const float* P = colours->rgb[COLOUR_PRIMARY];
  const float* Q = colours->rgb[COLOUR_SECONDARY];
  const float* A = colours->rgb[COLOUR_ACCENT];
  // Kinds 0 and 18 take the simple head at any distance, since a face cover and a dark visor are
  // drawn over most of it further down.
  if (k == 0 || k == 18) {
    draw_head_simple(skin, hair, unit);
  } else if (k == 2) {
    if (draw_is_large_on_screen()) {
      draw_hooded_head(colours, unit);
    } else {
      // This hood ends at z = -0.035 + 0.12 = 0.085, just short of the simple face at 0.093, so
      // the face shows at the front.
      ell(0.0f, 0.025f, -0.035f, 0.115f, 0.145f, 0.12f, P, 6);
      draw_head_lod(skin, hair, unit);
    }
    ell(0.0f, -0.074f, 0.014f, 0.084f, 0.05f, 0.092f, Q, 6);
    box(0.042f, 0.025f, 0.105f, 0.026f, 0.026f, 0.022f, Q, 4, 0.02f);
    mdl_glow_box_at(0.042f, 0.025f, 0.129f, 0.014f, 0.014f, 0.004f, A[0] * 0.4f, A[1] * 0.4f, A[2] * 0.4f, 1.2f);
    // Kind 2 leaves here with its hood, mask and eyepiece. Going on would put a helmet on top of
    // the hood.
    return;
  } else {
    draw_head_lod(skin, hair, unit);
  }
  // Kinds 19 and 25 wear a soft cap with a brim; each other kind that gets this far wears the
  // helmet with its chin straps.
  if (k == 19 || k == 25) {
    ell(0.0f, 0.078f, -0.017f, 0.105f, 0.061f, 0.116f, P, 6);
    ell(0.0f, 0.071f, 0.083f, 0.093f, 0.012f, 0.083f, Q, 4);
  } else {
    draw_helmet(colours, DARK, 1);
  }
  if (k == 0 || k == 18) {
    ell(0.0f, -0.07f, 0.016f, 0.088f, 0.052f, 0.096f, Q, 6);
    box(0.0f, 0.024f, 0.09f, 0.068f, 0.022f, 0.018f, DARK, 7, 0.016f);
  } else if (k == 3) {
    mdl_glow_cross_at(0.0f, 0.12f, 0.083f, 0.025f, 1.0f, 0.08f, 0.06f);
  } else if (k == 20) {
    box(0.0f, 0.108f, 0.096f, 0.027f, 0.023f, 0.02f, DARK, 4, 0.017f);
    mdl_glow_box_at(0.0f, 0.108f, 0.118f, 0.019f, 0.015f, 0.004f, 1.0f, 0.85f, 0.55f, 1.3f);
  }
  // A separate test from the chain above, so the eyepiece and headset are added to the helmet of
  // kind 1 and to the caps of 19 and 25 alike.
  if (k == 1 || k == 19 || k == 25) {
    box(-0.036f, 0.026f, 0.122f, 0.023f, 0.017f, 0.005f, DARK, 4, 0.004f);
    // Half the accent colour keeps this small lens dimmer than the visors, which use the accent in
    // full.
    mdl_glow_box_at(-0.036f, 0.026f, 0.126f, 0.018f, 0.012f, 0.003f, A[0] * 0.5f, A[1] * 0.5f, A[2] * 0.5f, 0.8f);
    taper(v3(-0.1f, 0.03f, 0.03f), v3(-0.06f, 0.03f, 0.118f), 0.005f, 0.0f, DARK, 4);
    ell(-0.1f, 0.0f, -0.008f, 0.018f, 0.036f, 0.03f, Q, 4);
    taper(v3(-0.105f, -0.02f, 0.014f), v3(-0.045f, -0.055f, 0.102f), 0.006f, 0.0f, DARK, 4);
  }
}

// ---- head gear styles ------------------------------------------------------------------------

void draw_soldier_headgear(int32_t style, const SoldierColours* colours, const Unit* unit) {
  const float* P = colours->rgb[COLOUR_PRIMARY];
  const float* S = colours->rgb[COLOUR_SECONDARY];
  const float* B = colours->rgb[COLOUR_BASE];
  const float* A = colours->rgb[COLOUR_ACCENT];
  const float* skin = skin_of(unit);
  const float* hair = hair_of(unit);
  // Asked once, before a style can move the matrix the test reads. Styles 2, 3, 5 and 9 branch on
  // it, 13 and 14 leave the choice to draw_head_lod, and the rest look the same at any distance.
  int32_t detail = draw_is_large_on_screen();
  int32_t v = draw_look_variant(unit);
  float t = game_time;
  // Each style may leave the matrix moved when it breaks, as style 2 does; the single restore
  // after the switch covers them all.
  Mat34 saved = mdl_matrix;
  switch (style) {
    case 1:  // closed helmet with a T visor
      ell(0.0f, 0.0f, 0.0f, 0.118f, 0.135f, 0.128f, P, 4);
      box2(0.118f, 0.0f, 0.0f, 0.028f, 0.1f, 0.085f, S, 4);
      box2(0.075f, -0.085f, 0.09f, 0.035f, 0.045f, 0.045f, S, 4);
      box(0.0f, 0.14f, -0.02f, 0.024f, 0.045f, 0.13f, S, 4);
      box(0.0f, 0.19f, -0.04f, 0.016f, 0.03f, 0.1f, A, 4);
      // A wide bar and a narrow upright make the T. The bar spans y 0.006 to 0.054 and the upright
      // -0.11 to 0.03, so they overlap without a gap.
      visor(0.0f, 0.03f, 0.1f, 0.085f, 0.024f, 0.04f, A, 1.1f);
      visor(0.0f, -0.04f, 0.108f, 0.022f, 0.07f, 0.03f, A, 1.1f);
      break;
    case 2:  // headset helmet
      if (detail) {
        draw_head_detailed(skin, hair, unit, 0);
        // Lifts the helmet parts that follow by 0.026 to sit on the detailed head. The low-detail
        // face is not lifted, and its lower half is covered by a mask in the base colour.
        mdl_translate(0.0f, 0.026f, 0.0f);
      } else {
        ell(0.0f, 0.0f, 0.0f, 0.088f, 0.115f, 0.098f, skin, 25);
        ell(0.0f, -0.05f, 0.02f, 0.094f, 0.062f, 0.098f, B, 6);
        box(0.0f, 0.025f, 0.09f, 0.07f, 0.012f, 0.012f, DARK, 7);
      }
      mdl_shape_at(67, 0.0f, 0.09f, -0.012f, 0.122f, 0.096f, 0.14f, P, 4);
      ell(0.0f, 0.06f, 0.1f, 0.12f, 0.012f, 0.08f, DARK, 4);
      box2(0.118f, 0.0f, 0.0f, 0.025f, 0.055f, 0.045f, DARK, 4, 0.02f);
      stroke(v3(-0.12f, -0.03f, 0.03f), v3(-0.05f, -0.075f, 0.13f), 0.009f, DARK, 4);
      visor(-0.052f, 0.1f, 0.128f, 0.044f, 0.032f, 0.022f, A, 0.5f);
      visor(0.052f, 0.1f, 0.128f, 0.044f, 0.032f, 0.022f, A, 0.5f);
      break;
    case 3:  // hood with a monocle
      if (detail) {
        // Both versions get the mask, monocle and collar below. The low-detail one only hints at a
        // face, with a dark opening and one glowing eye on the side the monocle leaves free.
        draw_hooded_head(colours, unit);
      } else {
        box(0.0f, 0.0f, -0.01f, 0.135f, 0.155f, 0.13f, P, 6, 0.1f);
        box(0.0f, 0.12f, -0.03f, 0.06f, 0.05f, 0.11f, P, 6, 0.04f);
        box(0.0f, -0.01f, 0.08f, 0.09f, 0.1f, 0.06f, DARK, 6, 0.04f);
        glow(-0.035f, 0.025f, 0.12f, 0.018f, 0.006f, 0.006f, A, 1.2f);
      }
      box(0.0f, -0.065f, 0.1f, 0.064f, 0.04f, 0.04f, S, 4, 0.03f);
      box(0.038f, 0.018f, 0.115f, 0.034f, 0.034f, 0.03f, S, 4, 0.03f);
      box(0.0f, -0.16f, -0.01f, 0.2f, 0.05f, 0.165f, P, 6, 0.05f);
      // Centred at 0.148, just past the housing's front at 0.115 + 0.03 = 0.145, so the lens is
      // not buried inside it.
      glow(0.038f, 0.018f, 0.148f, 0.023f, 0.023f, 0.008f, A, 5.0f);
      break;
    case 4: {  // sealed medic helmet
      box(0.0f, -0.105f, 0.0f, 0.115f, 0.035f, 0.125f, S, 4, 0.03f);
      box(0.0f, 0.112f, 0.06f, 0.085f, 0.02f, 0.06f, S, 4, 0.02f);
      ell(0.0f, 0.0f, 0.0f, 0.122f, 0.13f, 0.125f, P, 4);
      box2(0.128f, 0.045f, 0.02f, 0.024f, 0.03f, 0.06f, S, 4);
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        stroke(v3(0.1f * s, -0.09f, 0.06f), v3(0.12f * s, -0.2f, -0.08f), 0.018f, DARK, 6);
      }
      // The visor reaches z = 0.14 while the shell ends at 0.125, so it bulges out of the helmet
      // front.
      visor(0.0f, 0.012f, 0.052f, 0.104f, 0.088f, 0.088f, A, 0.4f, 0.08f);
      static const float lamp[3] = {0.9f, 0.95f, 1.0f};
      glow(-0.128f, 0.045f, 0.083f, 0.016f, 0.02f, 0.006f, lamp, 3.5f);
      glow(0.128f, 0.045f, 0.083f, 0.016f, 0.02f, 0.006f, lamp, 3.5f);
      mdl_glow_cross_at(0.0f, 0.112f, 0.124f, 0.026f, 1.0f, 0.1f, 0.08f);
      break;
    }
    case 5:  // bare head with an eyepiece
      if (detail) {
        // with_hair is 1 because nothing covers the scalp in this style.
        draw_head_detailed(skin, hair, unit, 1);
      } else {
        ell(0.0f, 0.0f, 0.0f, 0.09f, 0.12f, 0.1f, skin, 25);
        box(0.0f, -0.005f, 0.1f, 0.016f, 0.022f, 0.018f, skin, 25, 0.012f);
        box2(0.037f, 0.022f, 0.092f, 0.016f, 0.009f, 0.008f, DARK, 7, 0.006f);
        box2(0.037f, 0.045f, 0.093f, 0.022f, 0.006f, 0.008f, hair, 26, 0.005f);
        box2(0.094f, 0.0f, -0.005f, 0.012f, 0.028f, 0.02f, skin, 25, 0.012f);
        ell(0.0f, 0.07f, -0.01f, 0.098f, 0.06f, 0.1f, hair, 26);
        ell(0.0f, 0.0f, -0.06f, 0.096f, 0.1f, 0.05f, hair, 26);
        // At low detail the nonzero variant gets long back hair. For variant 0 the name index
        // picks one of three: low back hair, a fuller back, or a crest on top.
        if (v) ell(0.0f, -0.035f, -0.105f, 0.085f, 0.09f, 0.04f, hair, 26);
        else if (unit->name_index % 3 == 0) ell(0.0f, -0.06f, -0.085f, 0.07f, 0.04f, 0.03f, hair, 26);
        else if (unit->name_index % 3 == 1) ell(0.0f, 0.0f, -0.095f, 0.09f, 0.07f, 0.035f, hair, 26);
        else box(0.0f, 0.15f, -0.02f, 0.025f, 0.03f, 0.11f, hair, 26, 0.02f);
      }
      // Kind 8 is also sent to this style by draw_soldier, but it is no soldier kind, so its head
      // stays without the eyepiece.
      if (unit_kind_is_soldier(unit->kind)) {
        box(-0.1f, 0.02f, 0.02f, 0.02f, 0.03f, 0.06f, DARK, 4, 0.015f);
        glow(-0.06f, 0.025f, 0.115f, 0.035f, 0.022f, 0.003f, A, 1.5f);
      }
      break;
    case 6:  // skull mask
      ell(0.0f, 0.0f, 0.0f, 0.112f, 0.13f, 0.122f, S, 4);
      box(0.0f, 0.025f, 0.075f, 0.088f, 0.085f, 0.06f, BONE, 4, 0.04f);
      box(0.0f, -0.075f, 0.08f, 0.058f, 0.045f, 0.055f, BONE, 4, 0.03f);
      box2(0.04f, 0.02f, 0.122f, 0.022f, 0.018f, 0.01f, DARK, 4, 0.01f);
      box2(0.115f, 0.0f, 0.0f, 0.02f, 0.06f, 0.06f, P, 4);
      box(0.0f, -0.02f, 0.13f, 0.008f, 0.018f, 0.006f, DARK, 4);
      // Three dark slots at x -0.025, 0 and 0.025 mark the teeth. They reach z 0.139, past the
      // jaw's front at 0.135.
      for (int32_t j = -1; j <= 1; j++) box(0.025f * (float)j, -0.075f, 0.135f, 0.004f, 0.02f, 0.004f, DARK, 4);
      glow(-0.04f, 0.02f, 0.141f, 0.012f, 0.012f, 0.006f, A, 4.5f);
      glow(0.04f, 0.02f, 0.141f, 0.012f, 0.012f, 0.006f, A, 4.5f);
      break;
    case 7:  // armoured helmet
      ell(0.0f, 0.0f, 0.0f, 0.135f, 0.145f, 0.14f, P, 4);
      box(0.0f, 0.03f, 0.09f, 0.1f, 0.06f, 0.07f, DARK, 4, 0.03f);
      box(0.0f, -0.15f, 0.0f, 0.165f, 0.06f, 0.165f, S, 4, 0.05f);
      box(0.0f, -0.08f, 0.12f, 0.06f, 0.035f, 0.04f, S, 4, 0.02f);
      box2(0.06f, -0.085f, 0.15f, 0.025f, 0.025f, 0.02f, DARK, 4, 0.02f);
      box2(0.13f, 0.0f, 0.0f, 0.03f, 0.07f, 0.06f, S, 4);
      for (int32_t j = -1; j <= 1; j++) box(0.06f * (float)j, 0.145f, 0.0f, 0.016f, 0.014f, 0.1f, draw_brass_colour, 4);
      // The visor's front at 0.165 stands just ahead of the dark recess at 0.16, so the glass
      // stays visible.
      visor(0.0f, 0.035f, 0.135f, 0.085f, 0.032f, 0.03f, A, 0.9f);
      break;
    case 8:  // goggles and antennas
      // The goggles hide the eyes in this style, so the plain skull is enough at every distance.
      ell(0.0f, 0.0f, 0.0f, 0.088f, 0.115f, 0.098f, skin, 25);
      box(0.0f, 0.075f, -0.02f, 0.1f, 0.065f, 0.11f, P, 6, 0.05f);
      box(0.0f, 0.02f, 0.085f, 0.105f, 0.05f, 0.065f, DARK, 4, 0.03f);
      box(0.0f, 0.02f, 0.0f, 0.108f, 0.022f, 0.12f, DARK, 6, 0.02f);
      box2(0.112f, 0.0f, 0.0f, 0.028f, 0.055f, 0.05f, S, 4, 0.02f);
      stroke(v3(0.11f, -0.03f, 0.03f), v3(0.04f, -0.07f, 0.12f), 0.009f, DARK, 4);
      glow(0.0f, 0.02f, 0.152f, 0.085f, 0.012f, 0.005f, A, 4.0f);
      glow(0.0f, 0.045f, 0.152f, 0.03f, 0.005f, 0.005f, A, 2.0f);
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        float top = 0.24f + (s > 0.0f ? 0.06f : 0.0f);  // the right antenna is taller
        stroke(v3(0.118f * s, 0.05f, -0.02f), v3(0.15f * s, top, -0.06f), 0.006f, DARK, 4);
        // The brightness swings between 1 and 5. Using s as the phase sets the two tips 2 radians
        // apart, so they do not blink together.
        glow(0.15f * s, top, -0.06f, 0.011f, 0.011f, 0.011f, A, 3.0f + 2.0f * math_sin(5.0f * t + s));
      }
      break;
    case 9: {  // brass miner's helmet
      if (detail) {
        draw_head_detailed(skin, hair, unit, 0);
      } else {
        plain_face(skin, 0.092f, 0.12f, 0.1f);
      }
      // The lower face cover is a beard for variant 0 and plain skin for the other; colour and
      // material must switch together.
      box(0.0f, -0.075f, 0.055f, 0.076f, 0.05f, 0.055f, v ? skin : hair, v ? 25 : 26, 0.04f);
      mdl_shape_at(67, 0.0f, 0.1f, -0.01f, 0.12f, 0.084f, 0.134f, draw_brass_colour, 4);
      ell(0.0f, 0.06f, 0.0f, 0.125f, 0.012f, 0.165f, draw_brass_colour, 4);
      box(0.0f, 0.18f, -0.01f, 0.02f, 0.02f, 0.11f, draw_brass_colour, 4, 0.01f);
      box(0.0f, 0.1f, 0.13f, 0.03f, 0.028f, 0.025f, DARK, 4, 0.01f);
      box2(0.115f, 0.0f, 0.0f, 0.035f, 0.06f, 0.05f, RED, 4, 0.02f);
      static const float lamp[3] = {1.0f, 0.95f, 0.8f};
      glow(0.0f, 0.1f, 0.156f, 0.024f, 0.02f, 0.005f, lamp, 5.0f);
      visor(-0.045f, 0.055f, 0.125f, 0.04f, 0.02f, 0.02f, A, 0.3f);
      visor(0.045f, 0.055f, 0.125f, 0.04f, 0.02f, 0.02f, A, 0.3f);
      break;
    }
    case 10:  // horned helmet
      ell(0.0f, 0.0f, 0.0f, 0.112f, 0.13f, 0.122f, P, 4);
      box(0.0f, -0.04f, 0.09f, 0.075f, 0.065f, 0.05f, S, 4, 0.03f);
      box(0.0f, 0.05f, 0.1f, 0.1f, 0.022f, 0.04f, S, 4, 0.01f);
      box(0.0f, 0.0f, 0.125f, 0.014f, 0.085f, 0.016f, draw_brass_colour, 4);
      ell(0.0f, 0.03f, 0.0f, 0.118f, 0.016f, 0.128f, draw_brass_colour, 4);
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        // Each horn is three beams joined end to end, every one starting at the exact point where
        // the last ended. Widths fall from 0.038 to 0.018, and the growing shape value sharpens
        // the tip.
        taper(v3(0.1f * s, 0.07f, 0.0f), v3(0.2f * s, 0.13f, 0.02f), 0.038f, 0.0f, BONE, 4);
        taper(v3(0.2f * s, 0.13f, 0.02f), v3(0.235f * s, 0.24f, 0.05f), 0.029f, 0.2f, BONE, 4);
        taper(v3(0.235f * s, 0.24f, 0.05f), v3(0.2f * s, 0.33f, 0.09f), 0.018f, 0.5f, BONE, 4);
        glow(0.045f * s, 0.02f, 0.128f, 0.026f, 0.009f, 0.012f, A, 4.5f);
      }
      break;
    case 11:  // crested helmet
      ell(0.0f, 0.0f, 0.0f, 0.115f, 0.13f, 0.125f, P, 4);
      box(0.0f, 0.015f, 0.09f, 0.085f, 0.06f, 0.055f, DARK, 4, 0.03f);
      box(0.0f, 0.06f, 0.08f, 0.11f, 0.02f, 0.06f, draw_brass_colour, 4, 0.01f);
      box2(0.088f, -0.06f, 0.07f, 0.03f, 0.075f, 0.06f, S, 4, 0.02f);
      for (int32_t j = 0; j <= 8; j++) {
        // Nine plumes fan from -1.0 to 1.4 radians, with 0 straight up and positive angles leaning
        // back. Their roots lie 0.13 from the centre, the shell's height, so they start on its
        // surface, and the colours alternate from the accent.
        float a = 0.3f * (float)j - 1.0f;
        Vec3 from = v3(0.0f, 0.13f * math_cos(a), -0.13f * math_sin(a));
        Vec3 to = v3(0.0f, 0.225f * math_cos(a), -0.235f * math_sin(a));
        mdl_beam(from, &to, 0.022f, 0.0f, (j & 1) ? P : A, 6);
      }
      glow(0.0f, 0.015f, 0.138f, 0.07f, 0.009f, 0.006f, A, 4.0f);
      break;
    case 12:  // gas mask
      box(0.0f, 0.0f, 0.0f, 0.128f, 0.15f, 0.125f, B, 6, 0.1f);
      box(0.0f, -0.01f, 0.08f, 0.088f, 0.105f, 0.06f, DARK, 4, 0.05f);
      box(0.0f, -0.16f, 0.0f, 0.18f, 0.04f, 0.15f, P, 6, 0.04f);
      for (int32_t i = 0; i < 2; i++) {
        float s = i == 0 ? -1.0f : 1.0f;
        box(0.044f * s, 0.025f, 0.118f, 0.036f, 0.036f, 0.02f, STEEL, 4, 0.03f);
        stroke(v3(0.03f * s, -0.075f, 0.1f), v3(0.085f * s, -0.12f, 0.16f), 0.035f, S, 6);
        glow(0.044f * s, 0.025f, 0.14f, 0.025f, 0.025f, 0.006f, A, 1.6f);
        // Sits at the end of the canister: its beam stops at z 0.16 and is 0.035 wide, which adds
        // up to 0.195.
        glow(0.085f * s, -0.12f, 0.195f, 0.014f, 0.014f, 0.004f, A, 0.6f);
      }
      break;
    case 13: {  // beret with a headset
      draw_head_lod(skin, hair, unit);
      Mat34 head = mdl_matrix;
      mdl_translate(0.02f, 0.105f, -0.012f);
      // The negative turn lowers the beret on the +x side, the side it is also shifted toward. The
      // matrix is put back before the band, which has to sit level on the head.
      mdl_rotate_z(-0.22f);
      ell(0.0f, 0.0f, 0.0f, 0.125f, 0.034f, 0.122f, P, 6);
      mdl_matrix = head;
      ell(0.0f, 0.078f, 0.0f, 0.097f, 0.016f, 0.106f, DARK, 6);
      box(-0.045f, 0.112f, 0.1f, 0.022f, 0.026f, 0.012f, draw_brass_colour, 4, 0.006f);
      box(-0.1f, 0.0f, 0.0f, 0.02f, 0.03f, 0.04f, DARK, 4, 0.015f);
      stroke(v3(-0.11f, -0.02f, 0.03f), v3(-0.04f, -0.065f, 0.12f), 0.006f, DARK, 4);
      break;
    }
    case 14:  // flap cap
      // The head is drawn without scalp hair for variant 0, so none pokes through the cap.
      draw_head_lod(skin, hair, unit);
      box(0.0f, 0.115f, -0.015f, 0.118f, 0.06f, 0.12f, P, 6, 0.05f);
      box(0.0f, 0.1f, 0.1f, 0.1f, 0.045f, 0.03f, LEATHER, 6, 0.02f);
      box2(0.118f, -0.02f, 0.0f, 0.03f, 0.105f, 0.065f, LEATHER, 6, 0.02f);
      box2(0.15f, -0.02f, 0.0f, 0.006f, 0.08f, 0.05f, P, 4, 0.004f);
      box(0.0f, 0.04f, -0.12f, 0.1f, 0.09f, 0.03f, LEATHER, 6, 0.02f);
      mdl_glow_box_at(0.0f, 0.105f, 0.128f, 0.02f, 0.02f, 0.006f, 1.0f, 0.12f, 0.08f, 2.2f);
      break;
    case 15:  // one-eyed head
      ell(0.0f, 0.0f, 0.0f, 0.118f, 0.135f, 0.13f, P, 4);
      box(0.0f, 0.015f, 0.1f, 0.062f, 0.062f, 0.035f, S, 4, 0.06f);
      // The dark disc is 0.046 in half width. The pupil drawn on it moves at most 0.014 and has a
      // half width of 0.022, so it reaches 0.036 and stays inside the disc.
      box(0.0f, 0.015f, 0.125f, 0.046f, 0.046f, 0.012f, DARK, 4, 0.045f);
      box(0.0f, -0.1f, 0.03f, 0.07f, 0.025f, 0.08f, S, 4, 0.02f);
      box2(0.122f, 0.0f, 0.0f, 0.018f, 0.06f, 0.06f, S, 4);
      box2(0.135f, 0.1f, -0.06f, 0.008f, 0.085f, 0.035f, P, 4);
      // The pupil sways with the unit's map x as phase, so neighbours look about out of step.
      glow(0.014f * math_sin(0.9f * t + unit->pos_x), 0.015f, 0.141f, 0.022f, 0.022f, 0.008f, A, 6.0f);
      break;
    default:  // 0: the default helmet with the face showing through
      ell(0.0f, 0.0f, 0.0f, 0.105f, 0.12f, 0.12f, P, 4);
      box(0.0f, -0.09f, 0.04f, 0.065f, 0.035f, 0.07f, S, 4, 0.03f);
      box2(0.1f, 0.0f, 0.0f, 0.02f, 0.05f, 0.05f, S, 4, 0.015f);
      box(0.0f, 0.1f, -0.02f, 0.03f, 0.03f, 0.1f, P, 4, 0.02f);
      // The skin colour is used as visor glass with a weak glow, which stands in for a face
      // without building one. Any style number without a case of its own also ends up here.
      visor(0.0f, 0.0f, 0.075f, 0.085f, 0.05f, 0.06f, skin, 0.5f);
      break;
  }
  mdl_matrix = saved;
}
