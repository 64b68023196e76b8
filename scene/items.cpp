// The item and weapon models, ids 0..53, built from rounded boxes, beams and glowing boxes in
// the item's own frame: +z the firing direction, +y up, the origin at the hand grip. Weapons
// slide back with the kick of a shot; blades glow; the shop equipment has its own set.
#include <cstdint>
#include <initializer_list>

#include "app/update.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/item_palette.h"
#include "scene/soldier.h"
#include "squad/squad.h"

namespace {

using namespace item_palette;

// Turns an item id into a model: draw_item checks the id, takes the item's colour and class from
// the data table, slides the frame back by the kick and hands over to one builder. The builders
// emit their parts through the item_palette helpers, which choose the surface from the colour
// pointer. Once a gun is built, and while its frame is still current, fx_muzzle_offset is called
// and some ids get side rails. The builders hold no state; pulsing and spinning are worked out
// from game_time and the kick. The grip, stock and cross fittings stand apart, to be shared with
// other models.
const float MAG_GREY[3] = {0.105f, 0.105f, 0.12f};

// Runs body() in a frame moved to (x, y, z) and tilted about x.
template <typename F>
void tilted(float x, float y, float z, float pitch, F body) {
  // Coordinates inside body are relative to the new origin, so a part at zero turns about its own
  // centre. The body runs at once, before the restore, which is why the callers can capture their
  // locals by reference.
  Mat34 saved = mdl_matrix;
  mdl_translate(x, y, z);
  mdl_rotate_x(pitch);
  body();
  mdl_matrix = saved;
}

// Both ends count: 40 and 53 are equipment, 39 is still a weapon.
int32_t is_equipment(int32_t id) { return id >= 40 && id <= 53; }

// The glowing part takes the item's own colour. The plain blade spans z 0.12 to 0.72 and so begins
// in the middle of the guard at 0.12. Id 25 gets a wider, slightly tilted edge and three dark
// teeth along its back.
void blade(int32_t id, const float* c) {
  box(0.0f, -0.03f, 0.0f, 0.025f, 0.03f, 0.1f, DARK_METAL, 0.02f);
  box(0.0f, -0.03f, 0.12f, 0.05f, 0.05f, 0.02f, GUNMETAL, 0.015f);
  if (id == 25) {
    tilted(0.0f, -0.03f, 0.4f, 0.12f, [&] { glow(0.0f, 0.0f, 0.0f, 0.008f, 0.055f, 0.3f, c[0], c[1], c[2], 5.0f); });
    for (int32_t i = 0; i < 3; i++) box(0.0f, 0.03f, 0.2f + 0.13f * (float)i, 0.012f, 0.03f, 0.025f, DARK_METAL);
  } else {
    glow(0.0f, -0.03f, 0.42f, 0.008f, 0.035f, 0.3f, c[0], c[1], c[2], 5.0f);
  }
}

// Receiver, stock, grip and sight are common; the barrels differ. Id 5 has two side by side, id 31
// a short thick one with spare shells on the side, and other ids a long barrel with a wooden
// sleeve.
void shotgun(int32_t id, const float* c) {
  // Keeps the palette array's own address. material_of compares pointers, not values, so a copy of
  // WOOD would be drawn as worn metal.
  const float* stock = id == 5 ? DARK_METAL : WOOD;
  box(0.0f, 0.0f, 0.02f, 0.042f, 0.058f, 0.13f, GUNMETAL, 0.02f);
  box(0.0f, -0.012f, 0.145f, 0.046f, 0.03f, 0.012f, STEEL);
  tilted(0.0f, -0.035f, -0.2f, -0.16f, [&] {
    box(0.0f, 0.0f, 0.0f, 0.03f, 0.05f, 0.13f, stock, 0.025f);
    box(0.0f, -0.005f, -0.135f, 0.033f, 0.066f, 0.014f, DARK_METAL);
  });
  box(0.0f, -0.1f, -0.02f, 0.022f, 0.06f, 0.028f, stock);
  box(0.0f, 0.062f, 0.0f, 0.012f, 0.012f, 0.05f, DARK_METAL);
  if (id == 5) {
    for (float x : {-0.036f, 0.036f}) beam(x, 0.028f, 0.13f, x, 0.028f, 0.46f, 0.036f, DARK_METAL);
    box(0.0f, 0.028f, 0.45f, 0.085f, 0.05f, 0.022f, c);
    box(0.0f, -0.05f, 0.26f, 0.05f, 0.032f, 0.1f, c, 0.022f);
    beam(0.0f, -0.06f, 0.08f, 0.0f, -0.06f, 0.09f, 0.085f, DARK_METAL);
    // Leaves before the single barrel and its sleeve, which would otherwise run through the twin
    // barrels.
    return;
  }
  // len is the z where the barrel ends, not its length. The barrel starts at 0.13, so it is 0.29
  // long for id 31 and 0.37 for the others.
  float len = id == 31 ? 0.42f : 0.5f, w = id == 31 ? 0.042f : 0.03f;
  beam(0.0f, 0.03f, 0.13f, 0.0f, 0.03f, len, w, DARK_METAL);
  beam(0.0f, -0.03f, 0.13f, 0.0f, -0.03f, 0.42f, 0.024f, STEEL);
  box(0.0f, -0.032f, 0.28f, 0.042f, 0.038f, 0.085f, id == 31 ? c : WOOD);
  // The ribs stand 0.003 proud of the sleeve sideways and 0.002 vertically, which is all that
  // makes them visible.
  for (int32_t i = 0; i < 4; i++)
    box(0.0f, -0.032f, 0.22f + 0.04f * (float)i, 0.045f, 0.04f, 0.006f, DARK_METAL, 0.003f);
  if (id == 31)
    for (int32_t i = 0; i < 3; i++) box(0.05f, 0.04f, -0.04f + 0.06f * (float)i, 0.012f, 0.03f, 0.02f, RED, 0.006f);
}

void nozzle_gun(const float* c) {
  box(0.0f, 0.0f, 0.0f, 0.055f, 0.07f, 0.17f, GUNMETAL, 0.025f);
  beam(0.0f, 0.01f, 0.16f, 0.0f, 0.01f, 0.34f, 0.05f, DARK_METAL);
  for (int32_t i = 0; i < 4; i++) box(0.0f, 0.01f, 0.19f + 0.05f * (float)i, 0.064f, 0.064f, 0.01f, STEEL, 0.008f);
  // The shape setting is shared by later boxes, so it is changed for the bell alone and then put
  // back.
  float saved_shape = mdl_shape;
  mdl_shape = 0.35f;  // the bell tapers
  box(0.0f, 0.01f, 0.43f, 0.075f, 0.075f, 0.06f, c, 0.03f);
  mdl_shape = saved_shape;
  // Spans z 0.486 to 0.498 while the bell ends at 0.49, so the fire shows at the mouth.
  glow(0.0f, 0.01f, 0.492f, 0.05f, 0.05f, 0.006f, 1.0f, 0.45f, 0.1f, 3.5f);
  for (float x : {-0.06f, 0.06f}) {
    beam(x, -0.05f, -0.14f, x, -0.05f, 0.08f, 0.04f, c);
    glow(x > 0.0f ? 0.1f : -0.1f, -0.05f, -0.03f, 0.004f, 0.012f, 0.06f, 1.0f, 0.5f, 0.1f, 3.0f);
  }
  box(0.0f, -0.12f, -0.04f, 0.022f, 0.06f, 0.03f, DARK_METAL);
  box(0.0f, -0.02f, -0.26f, 0.03f, 0.05f, 0.1f, DARK_METAL);
}

void rail_gun(const float* c) {
  box(0.0f, 0.0f, -0.02f, 0.04f, 0.062f, 0.2f, GUNMETAL, 0.02f);
  for (int32_t r = 0; r < 2; r++) {
    // The rails lie 0.04 below and above y 0.015, where the glowing strip runs between them. The
    // coils sit 0.012 further out on each side, so changing one height means changing the others.
    float y = r == 0 ? -0.025f : 0.055f, coil_y = r == 0 ? -0.037f : 0.067f;
    box(0.0f, y, 0.42f, 0.022f, 0.014f, 0.28f, DARK_METAL, 0.008f);
    for (int32_t i = 0; i < 4; i++) box(0.0f, coil_y, 0.24f + 0.12f * (float)i, 0.034f, 0.018f, 0.022f, c, 0.008f);
  }
  // The brightness pulses between 1.6 and 2.8 and never goes dark.
  glow(0.0f, 0.015f, 0.42f, 0.008f, 0.016f, 0.27f, 0.3f, 0.8f, 1.0f, 2.2f + 0.6f * math_sin(9.0f * game_time));
  beam(0.0f, -0.07f, 0.02f, 0.0f, -0.07f, 0.16f, 0.04f, c);
  glow(0.0f, -0.07f, 0.09f, 0.042f, 0.012f, 0.03f, 0.3f, 0.8f, 1.0f, 2.5f);
  box(0.0f, 0.11f, 0.0f, 0.024f, 0.026f, 0.11f, DARK_METAL);
  box(0.0f, -0.115f, -0.06f, 0.02f, 0.07f, 0.03f, DARK_METAL);
  box(0.0f, -0.02f, -0.28f, 0.026f, 0.06f, 0.08f, DARK_METAL);
  box(0.0f, 0.03f, -0.3f, 0.012f, 0.012f, 0.12f, STEEL, 0.006f);
}

void scoped_rifle(const float* c) {
  box(0.0f, 0.0f, 0.0f, 0.03f, 0.05f, 0.17f, GUNMETAL, 0.016f);
  beam(0.0f, 0.012f, 0.16f, 0.0f, 0.012f, 0.66f, 0.015f, DARK_METAL);
  box(0.0f, 0.012f, 0.65f, 0.026f, 0.022f, 0.04f, DARK_METAL);
  box(0.0f, -0.012f, 0.24f, 0.028f, 0.03f, 0.12f, c, 0.014f);
  beam(0.0f, 0.1f, -0.08f, 0.0f, 0.1f, 0.13f, 0.022f, DARK_METAL);
  beam(0.0f, 0.1f, 0.12f, 0.0f, 0.1f, 0.15f, 0.032f, DARK_METAL);
  // The lens takes the item's colour, brightened and pushed towards blue by the larger factor on
  // the third channel.
  glow(0.0f, 0.1f, 0.188f, 0.024f, 0.024f, 0.006f, 2.0f * c[0], 2.0f * c[1], 3.0f * c[2], 2.0f);
  for (int32_t i = 0; i < 2; i++) box(0.0f, 0.07f, -0.03f + 0.1f * (float)i, 0.012f, 0.025f, 0.014f, GUNMETAL, 0.005f);
  // s mirrors one bipod leg onto the other side; the feet spread to 0.06 from 0.02 at the top.
  for (float s : {-1.0f, 1.0f}) beam(0.02f * s, -0.03f, 0.36f, 0.06f * s, -0.15f, 0.33f, 0.009f, STEEL);
  box(0.0f, -0.09f, 0.06f, 0.02f, 0.045f, 0.035f, DARK_METAL);
  box(0.0f, -0.1f, -0.09f, 0.02f, 0.06f, 0.026f, DARK_METAL);
  tilted(0.0f, -0.02f, -0.28f, -0.06f, [&] {
    box(0.0f, 0.0f, 0.0f, 0.024f, 0.045f, 0.13f, c, 0.02f);
    box(0.0f, 0.05f, 0.03f, 0.02f, 0.014f, 0.06f, DARK_METAL, 0.006f);
    box(0.0f, -0.005f, -0.135f, 0.027f, 0.058f, 0.012f, DARK_METAL);
  });
}

void compact_gun(const float* c) {
  box(0.0f, 0.01f, 0.02f, 0.038f, 0.05f, 0.14f, GUNMETAL, 0.016f);
  beam(0.0f, 0.02f, 0.15f, 0.0f, 0.02f, 0.3f, 0.022f, DARK_METAL);
  for (int32_t i = 0; i < 3; i++) box(0.0f, 0.02f, 0.19f + 0.04f * (float)i, 0.03f, 0.03f, 0.008f, c, 0.006f);
  box(0.0f, -0.13f, -0.01f, 0.022f, 0.12f, 0.03f, DARK_METAL);
  box(0.0f, -0.25f, -0.01f, 0.026f, 0.014f, 0.034f, c, 0.006f);
  box(0.0f, -0.06f, 0.13f, 0.018f, 0.05f, 0.022f, DARK_METAL);
  for (float x : {-0.025f, 0.025f}) beam(x, 0.02f, -0.12f, x, -0.03f, -0.3f, 0.009f, STEEL);
  box(0.0f, -0.03f, -0.31f, 0.036f, 0.05f, 0.012f, DARK_METAL);
  box(0.0f, 0.075f, 0.02f, 0.018f, 0.016f, 0.06f, c, 0.006f);
}

// Serves ids 1, 3 and 29. Id 1 is the old-fashioned one, with wooden furniture, a longer barrel, a
// front sight and a short straight magazine. The other two have a muzzle piece and a longer,
// slanted magazine.
void stocked_carbine(int32_t id, const float* c) {
  box(0.0f, 0.0f, 0.0f, 0.032f, 0.05f, 0.15f, GUNMETAL, 0.016f);
  beam(0.0f, 0.015f, 0.14f, 0.0f, 0.015f, id == 1 ? 0.54f : 0.4f, 0.017f, DARK_METAL);
  box(0.0f, 0.0f, 0.22f, 0.03f, 0.034f, 0.11f, id == 1 ? WOOD : c, 0.016f);
  if (id == 1) box(0.0f, 0.055f, 0.5f, 0.008f, 0.03f, 0.01f, DARK_METAL, 0.004f);
  else box(0.0f, 0.012f, 0.39f, 0.026f, 0.026f, 0.028f, STEEL);
  tilted(0.0f, -0.1f, 0.06f, id == 1 ? 0.0f : -0.18f,
         [&] { box(0.0f, 0.0f, 0.0f, 0.02f, id == 1 ? 0.05f : 0.085f, 0.035f, DARK_METAL); });
  box(0.0f, -0.095f, -0.08f, 0.02f, 0.055f, 0.026f, id == 1 ? WOOD : DARK_METAL);
  tilted(0.0f, -0.025f, -0.25f, -0.1f, [&] {
    box(0.0f, 0.0f, 0.0f, 0.026f, 0.045f, 0.12f, id == 1 ? WOOD : DARK_METAL, 0.02f);
    box(0.0f, 0.0f, -0.12f, 0.028f, 0.06f, 0.012f, DARK_METAL);
  });
  box(0.0f, 0.075f, 0.02f, 0.016f, 0.02f, 0.05f, DARK_METAL);
  // The receiver is 0.032 wide to each side, so at 0.034 the cross lies on its surface, half sunk
  // and half showing.
  if (id == 3) draw_item_red_cross(0.034f);
  if (id == 29) box(0.0f, 0.06f, 0.2f, 0.014f, 0.012f, 0.1f, STEEL, 0.006f);
}

void curved_rifle(const float* c) {
  box(0.0f, 0.0f, -0.01f, 0.035f, 0.058f, 0.17f, GUNMETAL, 0.018f);
  box(0.0f, 0.01f, 0.27f, 0.032f, 0.036f, 0.13f, c, 0.016f);
  for (float x : {-0.03f, 0.03f})
    for (int32_t i = 0; i < 4; i++) box(x, 0.012f, 0.18f + 0.055f * (float)i, 0.006f, 0.016f, 0.016f, RUBBER, 0.004f);
  beam(0.0f, 0.012f, 0.38f, 0.0f, 0.012f, 0.52f, 0.015f, DARK_METAL);
  box(0.0f, 0.012f, 0.52f, 0.024f, 0.024f, 0.03f, DARK_METAL);
  // Four short boxes form the curved magazine. Each goes down by 0.05 while the forward shift
  // grows with the square of i: z is 0.085, 0.096, 0.129 and 0.184, and the tilt grows from 0.1 to
  // 0.52. The boxes are 0.068 high, so they overlap and close the bend.
  for (int32_t i = 0; i < 4; i++) {
    float fi = (float)i;
    tilted(0.0f, -0.085f - 0.05f * fi, 0.085f + 0.011f * fi * fi, -(0.1f + 0.14f * fi),
           [&] { box(0.0f, 0.0f, 0.0f, 0.02f, 0.034f, 0.038f, MAG_GREY, 0.01f); });
  }
  box(0.0f, -0.105f, -0.07f, 0.02f, 0.06f, 0.026f, DARK_METAL);
  box(0.0f, 0.072f, 0.05f, 0.012f, 0.01f, 0.22f, DARK_METAL, 0.005f);
  box(0.0f, 0.1f, 0.0f, 0.024f, 0.026f, 0.045f, DARK_METAL);
  glow(0.0f, 0.1f, 0.048f, 0.015f, 0.015f, 0.004f, 1.0f, 0.3f, 0.1f, 2.5f);
  beam(0.0f, 0.02f, -0.17f, 0.0f, 0.02f, -0.33f, 0.015f, STEEL);
  box(0.0f, -0.02f, -0.34f, 0.026f, 0.07f, 0.022f, DARK_METAL);
  box(0.0f, -0.05f, 0.3f, 0.016f, 0.05f, 0.018f, DARK_METAL);
}

void rotary_gun(const float* c, float kick) {
  box(0.0f, 0.0f, -0.02f, 0.06f, 0.075f, 0.2f, GUNMETAL, 0.025f);
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, 0.01f, 0.0f);
  // The angle comes straight from the clock and the kick, with nothing stored between frames. A
  // kick of 1 turns the barrels a further 9 radians, so firing spins them far faster than the idle
  // turn.
  mdl_rotate_z(0.6f * game_time + 9.0f * kick);
  for (int32_t i = 0; i < 4; i++) {
    // Quarter turns set the four barrels on a circle of radius 0.035 about the shifted axis, at y
    // 0.01.
    float a = (float)i * MATH_HALF_PI;
    float x = 0.035f * math_sin(a), y = 0.035f * math_cos(a);
    beam(x, y, 0.17f, x, y, 0.58f, 0.016f, DARK_METAL);
  }
  // Restored before the rings and body parts, so only the barrels spin.
  mdl_matrix = saved;
  for (int32_t i = 0; i < 2; i++) box(0.0f, 0.01f, 0.28f + 0.24f * (float)i, 0.066f, 0.066f, 0.014f, c, 0.01f);
  box(0.0f, -0.14f, 0.02f, 0.05f, 0.075f, 0.085f, c, 0.016f);
  box(0.0f, -0.11f, -0.13f, 0.022f, 0.06f, 0.028f, DARK_METAL);
  beam(0.0f, 0.08f, -0.08f, 0.0f, 0.13f, -0.04f, 0.014f, DARK_METAL);
  beam(0.0f, 0.13f, -0.04f, 0.0f, 0.13f, 0.1f, 0.016f, DARK_METAL);
  box(0.0f, -0.01f, -0.3f, 0.04f, 0.06f, 0.09f, DARK_METAL);
  glow(0.0f, 0.01f, 0.6f, 0.045f, 0.045f, 0.006f, 1.0f, 0.4f, 0.1f, 1.2f);
}

void plasma_gun(const float* c) {
  float s = math_sin(4.5f * game_time);
  box(0.0f, 0.0f, -0.02f, 0.045f, 0.066f, 0.18f, GUNMETAL, 0.02f);
  beam(0.0f, 0.012f, 0.14f, 0.0f, 0.012f, 0.44f, 0.036f, DARK_METAL);
  // With s between -1 and 1, red and green swing from 0.3 to 1 times the item's colour. The blue
  // factors are 1.3 times larger, and the brightness runs from 2.65 to 3.7. The muzzle glow below
  // uses the same s and so pulses in step.
  glow(0.0f, 0.012f, 0.29f, 0.026f, 0.026f, 0.15f, c[0] * (0.65f + 0.35f * s), c[1] * (0.65f + 0.35f * s),
       c[2] * (0.845f + 0.455f * s), 3.175f + 0.525f * s);
  for (int32_t i = 0; i < 4; i++)
    box(0.0f, 0.012f, 0.17f + 0.075f * (float)i, 0.056f, 0.056f, 0.013f, (i & 1) ? STEEL : DARK_METAL, 0.01f);
  static const float cap[3] = {0.32f, 0.12f, 0.4f};
  box(0.0f, 0.012f, 0.475f, 0.058f, 0.058f, 0.03f, cap, 0.02f);
  glow(0.0f, 0.012f, 0.507f, 0.036f, 0.036f, 0.006f, 1.2f, 0.75f, 1.5f, 3.625f + 0.875f * s);
  beam(0.06f, 0.025f, -0.1f, 0.06f, 0.025f, 0.1f, 0.028f, c);
  glow(0.06f, 0.025f, 0.0f, 0.01f, 0.03f, 0.08f, c[0], c[1], 1.3f * c[2], 2.5f);
  for (int32_t i = 0; i < 4; i++)
    box(-0.05f, 0.02f, -0.1f + 0.045f * (float)i, 0.012f, 0.044f, 0.012f, DARK_METAL, 0.005f);
  box(0.0f, -0.11f, 0.04f, 0.02f, 0.075f, 0.03f, DARK_METAL);
  box(0.0f, -0.06f, 0.2f, 0.018f, 0.05f, 0.02f, DARK_METAL);
  tilted(0.0f, -0.03f, -0.26f, -0.1f, [&] {
    box(0.0f, 0.0f, 0.0f, 0.028f, 0.05f, 0.12f, DARK_METAL, 0.02f);
    box(0.0f, 0.0f, -0.12f, 0.03f, 0.062f, 0.012f, DARK_METAL);
  });
  box(0.0f, 0.085f, 0.02f, 0.014f, 0.018f, 0.06f, DARK_METAL);
}

// The fallback for guns without a builder of their own, told apart mainly by the item's colour.
// Ids 7, 11 and 26 add parts on top of the common body, so a change to the body affects them too.
void standard_gun(int32_t id, const float* c) {
  box(0.0f, 0.0f, 0.0f, 0.035f, 0.06f, 0.17f, GUNMETAL, 0.018f);
  box(0.0f, 0.015f, 0.32f, 0.018f, 0.018f, 0.15f, DARK_METAL, 0.008f);
  box(0.0f, -0.02f, 0.24f, 0.03f, 0.035f, 0.1f, c, 0.016f);
  box(0.0f, -0.11f, 0.04f, 0.02f, 0.075f, 0.03f, DARK_METAL);
  box(0.0f, -0.02f, -0.25f, 0.025f, 0.05f, 0.1f, DARK_METAL, 0.016f);
  box(0.0f, 0.08f, 0.02f, 0.015f, 0.02f, 0.05f, DARK_METAL);
  float t = game_time;
  if (id == 11) {
    for (int32_t i = 0; i < 3; i++) {
      Mat34 saved = mdl_matrix;
      mdl_translate(0.0f, 0.015f, 0.22f + 0.1f * (float)i);
      // Adding i radians staggers the three pairs of fins, so they turn together as a twist and
      // not as one flat row.
      mdl_rotate_z(2.0f * t + (float)i);
      for (float y : {-0.07f, 0.07f}) box(0.0f, y, 0.0f, 0.012f, 0.03f, 0.02f, c, 0.006f);
      mdl_matrix = saved;
    }
    glow(0.0f, 0.015f, 0.34f, 0.03f, 0.03f, 0.14f, c[0], c[1], c[2], 2.4f);
  } else if (id == 26) {
    for (float x : {-1.0f, 1.0f}) {
      // Each limb is two beams meeting at (0.1, 0.36) in x and z; x mirrors the pair. Both beams
      // must keep that point or the limb breaks apart.
      beam(0.03f * x, 0.015f, 0.22f, 0.1f * x, 0.015f, 0.36f, 0.014f, GUNMETAL);
      beam(0.1f * x, 0.015f, 0.36f, 0.03f * x, 0.015f, 0.52f, 0.012f, c);
    }
    glow(0.0f, 0.015f, 0.46f, 0.03f, 0.03f, 0.03f, c[0], c[1], c[2], 3.0f + math_sin(7.0f * t));
  } else if (id == 7) {
    box(0.0f, 0.015f, 0.46f, 0.045f, 0.045f, 0.03f, c);
    for (int32_t i = 0; i < 3; i++)
      glow(0.0f, 0.015f, 0.3f + 0.05f * (float)i, 0.034f, 0.034f, 0.008f, 1.5f * c[0], c[1], c[2], 3.0f);
  }
}

}  // namespace

// ---- the shared fittings ----------------------------------------------------------------------

void draw_item_grip(float z, const float* colour, int32_t material) {
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, -0.075f, z);
  mdl_rotate_x(0.32f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.02f, 0.055f, 0.028f, 0.012f, colour, material);
  // The guard piece below is upright, so the tilt has to end first. It follows the grip through z
  // and uses material 4 whatever the grip is made of.
  mdl_matrix = saved;
  mdl_box_at(0.0f, -0.045f, z + 0.06f, 0.006f, 0.022f, 0.02f, 0.004f, colour, 4);
}

void draw_item_stock(float y, float z, float half_length, float pitch, const float* colour, int32_t material,
                     const float* butt) {
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, y, z);
  mdl_rotate_x(pitch);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.026f, 0.048f, half_length, 0.02f, colour, material);
  // The butt plate follows half_length and reaches 0.006 into the stock, so no gap opens at any
  // length. For a half length of 0.12 it spans z -0.138 to -0.114.
  mdl_box_at(0.0f, -0.004f, -half_length - 0.006f, 0.029f, 0.058f, 0.012f, 0.01f, butt, 4);
  mdl_matrix = saved;
}

// Draws the mark on both flanks, x being the distance from the middle. Two thin bars with height
// and length swapped make each cross, so x should match the model's half width.
void draw_item_red_cross(float x) {
  for (float s : {-1.0f, 1.0f}) {
    mdl_box_at(s * x, 0.0f, 0.02f, 0.003f, 0.03f, 0.01f, 0.002f, RED, 4);
    mdl_box_at(s * x, 0.0f, 0.02f, 0.003f, 0.01f, 0.03f, 0.002f, RED, 4);
  }
}

// ---- weapons -----------------------------------------------------------------------------------

void draw_item(int32_t id, float kick) {
  // Must come before the table is indexed; an id outside the table draws nothing.
  if (id < 0 || id >= ITEM_TYPE_COUNT) return;
  const ItemType& it = data_item_types[id];
  // A local copy of the item's colour. As it is none of the palette's arrays, material_of gives it
  // worn metal.
  const float c[3] = {it.r, it.g, it.b};
  if (is_equipment(id)) {
    Mat34 saved = mdl_matrix;
    mdl_translate(0.0f, 0.0f, -0.06f * kick);
    draw_equipment_item(id);
    // Called before the restore, while the frame still includes the kick.
    fx_muzzle_offset(id);
    mdl_matrix = saved;
    return;
  }
  // Side rails need a stockable item as well as a fitting id: 7 to 28, or 38. Class 1 guns are
  // left out further down, and blades return before reaching that point.
  int32_t rails = item_is_stockable(id) && ((id >= 7 && id <= 28) || id == 38);
  // Id 17 has no model; returning before the matrix is saved leaves nothing to undo.
  if (id == 17) return;
  Mat34 saved = mdl_matrix;
  mdl_translate(0.0f, 0.0f, -0.06f * kick);  // the kick slides the weapon back
  int32_t cls = it.item_class;
  if (cls == 3) {
    // Blades take the kick but get neither the muzzle call nor rails, so this path has to restore
    // the matrix itself.
    blade(id, c);
    mdl_matrix = saved;
    return;
  }
  // The order matters, as the first match wins. Class 1 is settled first; id 6 is tested ahead of
  // class 2, so it gets the rail gun even if its class is 2; what is left goes by id and ends at
  // standard_gun.
  if (cls == 1 && id == 9) nozzle_gun(c);
  else if (cls == 1) shotgun(id, c);
  else if (id == 6) rail_gun(c);
  else if (cls == 2) scoped_rifle(c);
  else if (id == 30) compact_gun(c);
  else if (id == 1 || id == 3 || id == 29) stocked_carbine(id, c);
  else if (id == 4) curved_rifle(c);
  else if (id == 28) rotary_gun(c, kick);
  else if (id == 9) nozzle_gun(c);
  else if (id == 39) plasma_gun(c);
  else standard_gun(id, c);
  fx_muzzle_offset(id);
  if (rails && cls != 1) {
    for (float x : {-1.0f, 1.0f}) {
      box(0.045f * x, 0.02f, 0.22f, 0.012f, 0.05f, 0.16f, GUNMETAL, 0.01f);
      glow(0.04f * x, 0.01f, 0.02f, 0.006f, 0.02f, 0.12f, c[0], c[1], c[2], 4.0f);
    }
  }
  // Undoes the kick, which would otherwise push back whatever the caller draws next and build up
  // from item to item.
  mdl_matrix = saved;
}
