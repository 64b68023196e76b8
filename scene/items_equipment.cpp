// The shop equipment models, ids 40..53: pistols, revolver, submachine gun, rifles, machine
// gun, shotguns, flamer, knife, stun gun and laser rifle, in the item frame (+z forward, grip at
// the origin).
#include <cstdint>
#include <initializer_list>

#include "app/update.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/item_palette.h"
#include "scene/soldier.h"

namespace {

using namespace item_palette;

// A beam along z at height y from z0 to z1 (x 0 unless given).
void zbeam(float y, float z0, float z1, float w, const float* c, float x = 0.0f) {
  // Both ends share x and y, so the beam stays parallel to z, and z1 may lie behind z0. The
  // material is looked up from the colour pointer, so a caller picks colour and material with one
  // argument.
  Vec3 a = vec3_make(x, y, z0), b = vec3_make(x, y, z1);
  mdl_beam(a, &b, w, 0.0f, c, material_of(c));
}
void grip(float z, const float* c = DARK_METAL) { draw_item_grip(z, c, material_of(c)); }

}  // namespace

// Parts are placed by fixed offsets from the grip, on top of whatever matrix the caller has set.
// Cases 43, 48, 49 and 51 change mdl_matrix for a tilted part and put it back, so the caller's
// matrix survives the call. A new tilted part has to do the same.
void draw_equipment_item(int32_t id) {
  // This must come before the table lookup, which indexes by id. It also means the default case
  // can only be reached by 53: raising the upper bound without adding a case would draw the new id
  // as the laser rifle.
  if (id < 40 || id > 53) return;
  const ItemType& it = data_item_types[id];
  // The item's table colour tints only the parts that are passed c. Ids 40, 41, 44, 48 and 51 use
  // palette colours throughout, so changing their table row does not alter these models.
  const float c[3] = {it.r, it.g, it.b};
  // Only the glows of 50, 52 and 53 read the time. It is one shared clock, so two copies of the
  // same item pulse in step.
  float t = game_time;
  switch (id) {
    case 40:  // pistol
      box(0.0f, 0.03f, 0.05f, 0.021f, 0.024f, 0.125f, GUNMETAL);
      box(0.0f, 0.005f, 0.04f, 0.018f, 0.016f, 0.1f, DARK_METAL);
      zbeam(0.03f, 0.16f, 0.185f, 0.011f, DARK_METAL);
      box(0.0f, 0.058f, 0.16f, 0.004f, 0.006f, 0.006f, STEEL, 0.002f);
      box(0.0f, 0.056f, -0.06f, 0.008f, 0.006f, 0.006f, STEEL, 0.002f);
      // Four ribs at z -0.05, -0.032, -0.014 and 0.004. They are a little wider than the slide
      // (0.0225 against 0.021) but lower (0.018 against 0.024), so they show on its sides and not
      // on top.
      for (int32_t i = 0; i < 4; i++)
        box(0.0f, 0.03f, -0.05f + 0.018f * (float)i, 0.0225f, 0.018f, 0.003f, DARK_METAL, 0.001f);
      grip(-0.045f, WOOD);
      break;
    case 41: {  // revolver
      box(0.0f, 0.02f, -0.01f, 0.022f, 0.034f, 0.06f, GUNMETAL);
      zbeam(0.012f, -0.03f, 0.06f, 0.036f, STEEL);
      // Six bars spaced 60 degrees apart (1.0472 is a third of pi) around the cylinder's axis at y
      // 0.012. The ring radius 0.036 repeats the cylinder beam's width, so the two change
      // together. k = 0 is at the top, x 0 and y 0.048; k = 1 is at about x 0.031, y 0.03.
      for (int32_t k = 0; k < 6; k++) {
        float a = 1.0472f * (float)k;
        box(0.036f * math_sin(a), 0.012f + 0.036f * math_cos(a), 0.015f, 0.004f, 0.004f, 0.044f, DARK_METAL, 0.002f);
      }
      zbeam(0.03f, 0.06f, 0.27f, 0.014f, DARK_METAL);
      box(0.0f, 0.047f, 0.16f, 0.006f, 0.007f, 0.11f, GUNMETAL, 0.003f);
      box(0.0f, 0.058f, 0.26f, 0.004f, 0.008f, 0.005f, STEEL, 0.002f);
      box(0.0f, 0.045f, -0.07f, 0.008f, 0.014f, 0.012f, DARK_METAL, 0.004f);
      grip(-0.06f, WOOD);
      break;
    }
    case 42:  // submachine gun
      box(0.0f, 0.01f, 0.02f, 0.034f, 0.05f, 0.15f, GUNMETAL, 0.016f);
      zbeam(0.02f, 0.15f, 0.33f, 0.02f, DARK_METAL);
      box(0.0f, 0.02f, 0.24f, 0.028f, 0.028f, 0.07f, c);
      // Slots at z 0.2 to 0.275, on the +x side only; x 0.029 sets them just proud of the 0.028
      // shroud.
      for (int32_t i = 0; i < 4; i++)
        box(0.029f, 0.02f, 0.2f + 0.025f * (float)i, 0.004f, 0.01f, 0.008f, RUBBER, 0.003f);
      box(0.0f, -0.14f, 0.1f, 0.018f, 0.09f, 0.022f, DARK_METAL);
      box(0.0f, -0.235f, 0.1f, 0.022f, 0.012f, 0.026f, c, 0.005f);
      box(0.0f, -0.07f, 0.2f, 0.016f, 0.045f, 0.016f, DARK_METAL);
      grip(-0.05f);
      // Two parallel wires form the stock here in place of draw_item_stock. They end at z -0.3,
      // just ahead of the butt plate centred at -0.31.
      for (float x : {-0.022f, 0.022f}) beam(x, 0.02f, -0.13f, x, -0.02f, -0.3f, 0.007f, STEEL);
      box(0.0f, -0.03f, -0.31f, 0.03f, 0.045f, 0.01f, DARK_METAL);
      break;
    case 43:  // assault rifle with a red dot
      box(0.0f, 0.0f, 0.0f, 0.032f, 0.055f, 0.16f, GUNMETAL, 0.016f);
      box(0.0f, 0.005f, 0.26f, 0.034f, 0.036f, 0.11f, c, 0.016f);
      for (int32_t i = 0; i < 5; i++)
        box(0.0f, 0.045f, 0.17f + 0.045f * (float)i, 0.02f, 0.006f, 0.012f, DARK_METAL, 0.003f);
      zbeam(0.01f, 0.37f, 0.48f, 0.014f, DARK_METAL);
      box(0.0f, 0.01f, 0.47f, 0.02f, 0.02f, 0.02f, DARK_METAL);
      {
        // The enclosing block ends the scope of saved before the next case label; C++ does not
        // allow a switch to jump past an initialised variable that is still in scope.
        Mat34 saved = mdl_matrix;
        // Moving first and turning second makes the magazine tilt about its own centre, which is
        // why its box is drawn at the origin.
        mdl_translate(0.0f, -0.13f, 0.08f);
        mdl_rotate_x(-0.12f);
        box(0.0f, 0.0f, 0.0f, 0.019f, 0.08f, 0.032f, DARK_METAL);
        // The grip, sight and stock below are given in the item frame, so the tilt has to be
        // undone before them.
        mdl_matrix = saved;
      }
      grip(-0.075f);
      box(0.0f, 0.08f, 0.02f, 0.016f, 0.022f, 0.04f, DARK_METAL);
      glow(0.0f, 0.085f, 0.058f, 0.008f, 0.008f, 0.002f, 1.0f, 0.2f, 0.1f, 3.0f);
      zbeam(0.02f, -0.15f, -0.25f, 0.014f, STEEL);
      draw_item_stock(-0.015f, -0.27f, 0.07f, -0.05f, c, 4, DARK_METAL);
      break;
    case 44:  // hunting rifle
      box(0.0f, 0.0f, 0.0f, 0.03f, 0.05f, 0.16f, GUNMETAL, 0.016f);
      box(0.0f, -0.012f, 0.26f, 0.032f, 0.036f, 0.13f, WOOD, 0.016f);
      zbeam(0.02f, 0.16f, 0.62f, 0.016f, DARK_METAL);
      box(0.0f, 0.02f, 0.62f, 0.022f, 0.022f, 0.02f, DARK_METAL);
      box(0.0f, 0.05f, 0.6f, 0.004f, 0.02f, 0.006f, DARK_METAL, 0.002f);
      zbeam(0.09f, -0.06f, 0.1f, 0.018f, DARK_METAL);
      // The wider front bell starts at 0.09, before the tube ends at 0.1, so the two overlap
      // without a gap. The scopes of 45 and 46 overlap by the same 0.01.
      zbeam(0.09f, 0.09f, 0.12f, 0.025f, DARK_METAL);
      grip(-0.075f, WOOD);
      draw_item_stock(-0.03f, -0.24f, 0.13f, -0.09f, WOOD, 10, DARK_METAL);
      break;
    case 45:  // marksman rifle
      box(0.0f, 0.0f, 0.0f, 0.03f, 0.052f, 0.18f, GUNMETAL, 0.016f);
      box(0.0f, 0.0f, 0.27f, 0.03f, 0.034f, 0.11f, c, 0.016f);
      zbeam(0.012f, 0.16f, 0.64f, 0.015f, DARK_METAL);
      box(0.0f, 0.012f, 0.64f, 0.024f, 0.022f, 0.03f, DARK_METAL);
      for (float x : {-0.025f, 0.025f}) box(x, 0.012f, 0.645f, 0.002f, 0.012f, 0.006f, RUBBER, 0.001f);
      zbeam(0.1f, -0.08f, 0.14f, 0.021f, DARK_METAL);
      zbeam(0.1f, 0.13f, 0.16f, 0.03f, DARK_METAL);
      // The lens sits just past the bell's end plus its width: 0.16 + 0.03 = 0.19, lens at 0.192.
      // Case 46 follows the same sum, 0.24 + 0.038 = 0.278 with the lens at 0.282, so move the
      // lens whenever the bell changes.
      glow(0.0f, 0.1f, 0.192f, 0.022f, 0.022f, 0.005f, 0.3f, 0.9f, 0.4f, 2.0f);
      box(0.0f, -0.1f, 0.08f, 0.022f, 0.05f, 0.04f, DARK_METAL);
      for (float x : {-0.02f, 0.02f}) beam(x, -0.03f, 0.36f, x, -0.03f, 0.52f, 0.008f, STEEL);
      grip(-0.075f);
      draw_item_stock(-0.03f, -0.26f, 0.13f, -0.05f, c, 4, DARK_METAL);
      break;
    case 46:  // heavy sniper rifle
      box(0.0f, 0.0f, 0.0f, 0.045f, 0.07f, 0.22f, GUNMETAL, 0.02f);
      zbeam(0.015f, 0.2f, 0.82f, 0.025f, DARK_METAL);
      box(0.0f, 0.015f, 0.84f, 0.042f, 0.036f, 0.05f, DARK_METAL);
      // Four marks, two on each side, set 0.02 before and behind the muzzle block's centre at z
      // 0.84.
      for (float x : {-0.04f, 0.04f})
        for (float z : {0.82f, 0.86f}) box(x, 0.015f, z, 0.003f, 0.02f, 0.008f, RUBBER, 0.001f);
      box(0.0f, 0.015f, 0.34f, 0.04f, 0.042f, 0.12f, c, 0.018f);
      zbeam(0.13f, -0.12f, 0.2f, 0.028f, DARK_METAL);
      zbeam(0.13f, 0.19f, 0.24f, 0.038f, DARK_METAL);
      glow(0.0f, 0.13f, 0.282f, 0.03f, 0.03f, 0.006f, 0.9f, 0.5f, 0.2f, 2.0f);
      for (float z : {-0.06f, 0.1f}) box(0.0f, 0.095f, z, 0.02f, 0.03f, 0.012f, GUNMETAL, 0.006f);
      box(0.0f, -0.14f, 0.1f, 0.03f, 0.07f, 0.06f, DARK_METAL);
      // Here x is a sign, not a position: each leg runs from 0.03 to 0.09 out from the centre
      // while dropping from y -0.04 to -0.2, which gives the open bipod its spread.
      for (float x : {-1.0f, 1.0f}) beam(0.03f * x, -0.04f, 0.5f, 0.09f * x, -0.2f, 0.55f, 0.011f, STEEL);
      grip(-0.075f);
      draw_item_stock(-0.03f, -0.34f, 0.14f, -0.04f, c, 4, DARK_METAL);
      break;
    case 47:  // machine gun
      box(0.0f, 0.0f, 0.0f, 0.052f, 0.07f, 0.2f, GUNMETAL, 0.02f);
      zbeam(0.02f, 0.18f, 0.52f, 0.034f, c);
      // Twelve slots, six a side, at z 0.22 to 0.47, which keeps them within the shroud's 0.18 to
      // 0.52.
      for (float x : {-0.033f, 0.033f})
        for (int32_t i = 0; i < 6; i++) box(x, 0.02f, 0.22f + 0.05f * (float)i, 0.004f, 0.012f, 0.012f, RUBBER, 0.003f);
      zbeam(0.02f, 0.52f, 0.64f, 0.016f, DARK_METAL);
      box(0.0f, 0.02f, 0.64f, 0.022f, 0.022f, 0.02f, DARK_METAL);
      // The carrying handle is three beams joined end to end, so each inner corner, (0.13, 0.06)
      // and (0.13, 0.2) in y and z, is written twice and must be changed in both places.
      beam(0.0f, 0.08f, 0.02f, 0.0f, 0.13f, 0.06f, 0.01f, DARK_METAL);
      beam(0.0f, 0.13f, 0.06f, 0.0f, 0.13f, 0.2f, 0.01f, DARK_METAL);
      beam(0.0f, 0.13f, 0.2f, 0.0f, 0.07f, 0.24f, 0.01f, DARK_METAL);
      box(0.055f, -0.12f, 0.06f, 0.045f, 0.065f, 0.075f, c, 0.014f);
      // The rounds step down from y -0.035 to -0.095, leading from the receiver towards the
      // ammunition box hung on the +x side.
      for (int32_t i = 0; i < 4; i++)
        box(0.022f, -0.035f - 0.02f * (float)i, 0.05f, 0.01f, 0.008f, 0.016f, BRASS, 0.003f);
      // Folded bipod: the legs drop only 0.03 over 0.18 of length, so they lie almost along the
      // barrel.
      for (float x : {-1.0f, 1.0f}) beam(0.02f * x, -0.03f, 0.44f, 0.03f * x, -0.06f, 0.62f, 0.009f, STEEL);
      grip(-0.075f);
      draw_item_stock(-0.02f, -0.3f, 0.11f, -0.03f, DARK_METAL, 4, GUNMETAL);
      break;
    case 48:  // sawn-off double barrel
      box(0.0f, 0.0f, 0.0f, 0.05f, 0.05f, 0.09f, GUNMETAL, 0.018f);
      for (float x : {-0.026f, 0.026f}) beam(x, 0.02f, 0.08f, x, 0.02f, 0.31f, 0.025f, DARK_METAL);
      box(0.0f, -0.02f, 0.15f, 0.045f, 0.03f, 0.07f, WOOD, 0.016f);
      box(0.0f, 0.05f, 0.3f, 0.005f, 0.005f, 0.005f, STEEL, 0.004f);
      box(0.0f, 0.05f, -0.08f, 0.008f, 0.014f, 0.012f, STEEL, 0.004f);
      {
        // This gun has neither the shared grip nor the shared stock; one wooden box, turned about
        // its own centre, serves as the handle.
        Mat34 saved = mdl_matrix;
        mdl_translate(0.0f, -0.06f, -0.1f);
        mdl_rotate_x(0.45f);
        box(0.0f, 0.0f, 0.0f, 0.024f, 0.065f, 0.032f, WOOD, 0.014f);
        mdl_matrix = saved;
      }
      break;
    case 49: {  // drum shotgun
      box(0.0f, 0.0f, 0.02f, 0.045f, 0.062f, 0.16f, GUNMETAL, 0.02f);
      zbeam(0.03f, 0.16f, 0.5f, 0.028f, DARK_METAL);
      box(0.0f, -0.02f, 0.3f, 0.04f, 0.034f, 0.1f, c, 0.016f);
      box(0.0f, 0.03f, 0.5f, 0.034f, 0.034f, 0.014f, DARK_METAL);
      for (int32_t i = 0; i < 3; i++)
        box(0.0f, 0.068f, 0.06f + 0.1f * (float)i, 0.012f, 0.01f, 0.02f, DARK_METAL, 0.004f);
      Mat34 saved = mdl_matrix;
      mdl_translate(0.0f, -0.12f, 0.09f);
      // A quarter turn about z leaves the drum's axis along z, so it stays 0.05 long front to
      // back. What changes is the hub box, whose x and y sizes swap.
      mdl_rotate_z(MATH_HALF_PI);
      zbeam(0.0f, -0.025f, 0.025f, 0.075f, c);
      box(0.0f, 0.0f, 0.0f, 0.02f, 0.03f, 0.03f, DARK_METAL);
      mdl_matrix = saved;
      grip(-0.075f);
      draw_item_stock(-0.02f, -0.26f, 0.1f, -0.08f, DARK_METAL, 4, GUNMETAL);
      break;
    }
    case 50: {  // flamer
      float s = math_sin(13.0f * t);
      box(0.0f, 0.0f, 0.0f, 0.04f, 0.055f, 0.16f, GUNMETAL, 0.018f);
      zbeam(0.02f, 0.15f, 0.46f, 0.024f, STEEL);
      for (int32_t i = 0; i < 3; i++)
        box(0.0f, 0.02f, 0.22f + 0.07f * (float)i, 0.03f, 0.03f, 0.008f, DARK_METAL, 0.006f);
      box(0.0f, 0.02f, 0.48f, 0.036f, 0.036f, 0.036f, DARK_METAL, 0.02f);
      // With s between -1 and 1, green swings from 0.275 to 0.55 and the last argument from 4.0 to
      // 5.0. Both peak together, so the pilot flame turns yellower as that value rises.
      glow(0.0f, -0.005f, 0.52f, 0.008f, 0.012f, 0.012f, 1.0f, 0.4125f + 0.1375f * s, 0.1f, 4.5f + 0.5f * s);
      zbeam(-0.1f, 0.02f, 0.36f, 0.045f, c);
      box(0.0f, -0.1f, 0.37f, 0.014f, 0.014f, 0.012f, DARK_METAL, 0.005f);
      beam(0.0f, -0.1f, 0.0f, 0.0f, -0.15f, -0.2f, 0.012f, RUBBER);
      grip(-0.075f);
      draw_item_stock(-0.02f, -0.24f, 0.08f, -0.08f, DARK_METAL, 4, GUNMETAL);
      break;
    }
    case 51: {  // combat knife
      box(0.0f, -0.03f, 0.0f, 0.02f, 0.026f, 0.09f, WOOD, 0.014f);
      // Grip rings at z -0.06 to 0.06, slightly larger than the handle in x and y so that they
      // stand out from it.
      for (int32_t i = 0; i < 4; i++)
        box(0.0f, -0.03f, -0.06f + 0.04f * (float)i, 0.022f, 0.028f, 0.006f, RUBBER, 0.005f);
      box(0.0f, -0.03f, 0.1f, 0.03f, 0.045f, 0.012f, STEEL, 0.006f);
      box(0.0f, -0.012f, 0.3f, 0.006f, 0.05f, 0.19f, BRIGHT_STEEL, 0.003f);
      box(0.0f, 0.036f, 0.3f, 0.009f, 0.008f, 0.19f, GUNMETAL, 0.003f);
      Mat34 saved = mdl_matrix;
      // The blade is centred at z 0.3 and reaches 0.19 forward, so 0.49 is its front end; the
      // tilted piece there forms the point. If the blade's length changes, this offset has to
      // follow.
      mdl_translate(0.0f, -0.008f, 0.49f);
      mdl_rotate_x(-0.5f);
      box(0.0f, 0.0f, 0.0f, 0.006f, 0.045f, 0.03f, BRIGHT_STEEL, 0.003f);
      mdl_matrix = saved;
      break;
    }
    case 52: {  // stun gun
      float s = math_sin(23.0f * t);
      box(0.0f, 0.02f, 0.04f, 0.03f, 0.038f, 0.11f, c, 0.016f);
      box(0.0f, 0.02f, 0.15f, 0.024f, 0.03f, 0.02f, DARK_METAL);
      for (float x : {-0.014f, 0.014f}) beam(x, 0.02f, 0.16f, x, 0.02f, 0.2f, 0.005f, STEEL);
      // Red runs from 0.1 to 0.5 and green from 0.17 to 0.85 while blue stays at 1.2, so the arc
      // flickers between deep blue and a paler blue.
      glow(0.0f, 0.02f, 0.2f, 0.016f, 0.004f, 0.004f, 0.3f + 0.2f * s, 0.51f + 0.34f * s, 1.2f, 4.0f);
      box(0.0f, 0.062f, 0.02f, 0.02f, 0.006f, 0.05f, DARK_METAL, 0.003f);
      glow(0.0f, 0.065f, -0.02f, 0.012f, 0.004f, 0.012f, 0.2f, 0.7f, 1.0f, 2.6f + 0.4f * s);
      grip(-0.05f);
      break;
    }
    default: {  // 53: laser rifle
      float s = math_sin(5.0f * t);
      box(0.0f, 0.0f, 0.0f, 0.033f, 0.055f, 0.18f, BRIGHT_STEEL, 0.018f);
      box(0.0f, 0.005f, 0.29f, 0.03f, 0.036f, 0.12f, GUNMETAL, 0.016f);
      zbeam(0.012f, 0.38f, 0.64f, 0.014f, DARK_METAL);
      for (int32_t i = 0; i < 4; i++) box(0.0f, 0.012f, 0.42f + 0.055f * (float)i, 0.024f, 0.024f, 0.008f, c, 0.006f);
      // k runs from 0.4 to 1.0 and scales all three channels alike, so the barrel glow dims
      // without changing hue and never goes dark unless the table colour is black.
      float k = 0.7f + 0.3f * s;
      glow(0.0f, 0.012f, 0.53f, 0.008f, 0.008f, 0.1f, c[0] * k, c[1] * k, c[2] * k, 3.05f + 0.45f * s);
      // The muzzle glow has a fixed reddish colour and does not pulse, whatever the item's table
      // colour is.
      glow(0.0f, 0.012f, 0.655f, 0.012f, 0.012f, 0.005f, 1.2f, 0.4f, 0.3f, 3.0f);
      for (int32_t i = 0; i < 5; i++)
        box(0.0f, -0.05f, 0.2f + 0.03f * (float)i, 0.014f, 0.006f, 0.008f, DARK_METAL, 0.003f);
      zbeam(0.095f, -0.06f, 0.14f, 0.02f, DARK_METAL);
      glow(0.0f, 0.095f, 0.165f, 0.018f, 0.018f, 0.004f, 1.0f, 0.3f, 0.2f, 2.0f);
      box(0.0f, -0.1f, 0.06f, 0.02f, 0.045f, 0.03f, DARK_METAL);
      grip(-0.075f);
      draw_item_stock(-0.02f, -0.26f, 0.12f, -0.06f, BRIGHT_STEEL, 4, DARK_METAL);
      break;
    }
  }
}
