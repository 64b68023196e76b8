// The models on the world's ordinary cells: the building of a class-3 cell by its kind with its
// owner's flag, the factory site of a point of interest by its state, and the four pickups the
// airship collects by landing (supply, fuel cache, action-point cache, find).
#include "world/scene/world_scene.h"

#include "app/update.h"
#include "core/math.h"
#include "render/model_kit.h"
#include "scene/map_kit.h"
#include "scene/soldier.h"
#include "world/server_lists.h"

// Assembles each model from boxes and beams around a scene position, animated from game_time
// alone. world_draw_building draws slab and body in a frame stretched in height, then undoes the
// stretch for the pole and flag, taking its variation from world_cell_draw, which has to be filled
// in beforehand. world_draw_poi reads the raw bytes of a world_pois record and lights the site in
// the colour from world_poi_colour. The pickups stand off the cell's centre, each under a
// light_beam. The site and the pickups finish with an identity matrix, whereas world_draw_building
// leaves the matrix at its cell.
const float WORLD_BUILDING_FOOTPRINTS[8][2] = {{0.45f, 0.31f}, {0.43f, 0.43f}, {0.49f, 0.39f}, {0.23f, 0.23f},
                                               {0.25f, 0.33f}, {0.37f, 0.33f}, {0.45f, 0.23f}, {0.29f, 0.23f}};

namespace {

const float k_slab_grey[3] = {0.34f, 0.34f, 0.34f};
const float k_brick[3] = {0.34f, 0.14f, 0.1f};
const float k_wood[3] = {0.26f, 0.16f, 0.09f};
const float k_stone[3] = {0.42f, 0.44f, 0.45f};
const float k_steel[3] = {0.22f, 0.23f, 0.25f};
const float k_dark_steel[3] = {0.1f, 0.11f, 0.12f};
const float k_sack[3] = {0.5f, 0.36f, 0.12f};
const float k_leaf_green[3] = {0.07f, 0.15f, 0.06f};
const float k_crate[3] = {0.36f, 0.25f, 0.14f};
const float k_fuel_red[3] = {0.4f, 0.05f, 0.03f};
const float k_pad[3] = {0.19f, 0.19f, 0.2f};
const float k_frame[3] = {0.13f, 0.14f, 0.15f};
const float k_deck[3] = {0.015f, 0.015f, 0.018f};
const float k_rail[3] = {0.55f, 0.4f, 0.06f};

// The body of building kind k (kinds above 7 draw the special building), in the scaled frame.
void building_body(int32_t kind, float t, float s, float f) {
  // The caller has already turned an out-of-range kind into 5, so body and footprint agree. s is
  // the pulse from -1 to 1, f the height stretch of the current frame.
  switch (kind) {
    case 0:
      mdl_box_at(0.0f, 0.22f, 0.0f, 0.42f, 0.18f, 0.28f, 0.02f, k_brick, 11);
      for (int32_t i = 0; i < 2; i++) {
        float x = i ? 0.2f : -0.2f;
        mdl_box_at(x, 0.6f, -0.1f, 0.07f, 0.28f, 0.07f, 0.06f, k_steel, 4);
        mdl_glow_box_at(x, 0.89f, -0.1f, 0.04f, 0.02f, 0.04f, 1.0f, 0.4f, 0.1f, 3.0f + s);
      }
      mdl_glow_box_at(0.0f, 0.03f, 0.285f, 0.3f, 0.04f, 0.004f, 1.0f, 0.6f, 0.2f, 1.5f);
      break;
    case 1:
      mdl_box_at(0.0f, 0.2f, 0.0f, 0.4f, 0.16f, 0.4f, 1.0f, k_dark_steel, 4);
      mdl_box_at(0.0f, 0.4f, 0.0f, 0.28f, 0.24f, 0.28f, 0.24f, k_stone, 4);
      for (int32_t i = 0; i < 4; i++) {
        MapFrame fr;
        // The frame's scope confines this turn to one panel. Without it the angles would pile up,
        // and the panels would not stay a quarter turn apart.
        mdl_rotate_y(0.5f * t + (float)i * MATH_HALF_PI);
        mdl_glow_box_at(0.0f, 0.4f, 0.3f, 0.02f, 0.16f, 0.01f, 0.2f, 0.8f, 1.0f, 3.5f + 1.5f * s);
      }
      break;
    case 2: {
      const float slab[3] = {0.27f, 0.28f, 0.27f};
      mdl_shape = -0.2f;
      mdl_box_at(0.0f, 0.03f, 0.0f, 0.46f, 0.03f, 0.36f, 0.05f, slab, 2);
      // mdl_shape persists like mdl_glow, so it is cleared before the next box.
      mdl_shape = 0.0f;
      {
        MapFrame fr;
        mdl_translate(0.0f, 0.52f, 0.0f);
        // Cancels the building's stretch so that the turning item keeps its proportions. It
        // follows the translate, which should still be stretched: with f = 1.5 the item sits at
        // 0.78, not 0.52. It also precedes the turn, or the item would shear as it spins.
        mdl_scale_y(1.0f / f);
        mdl_rotate_y(0.5f * t);
        mdl_scale(0.9f);
        draw_item(9, 0.0f);
      }
      mdl_glow_box_at(0.0f, 0.16f, 0.36f, 0.12f, 0.08f, 0.01f, 1.0f, 0.8f, 0.3f, 1.0f);
      break;
    }
    case 3: {
      for (int32_t i = 0; i < 4; i++) {
        // The two low bits of i pick the corner, and the four legs lean together to meet at height
        // 1.3.
        float x = (i & 1) ? 0.2f : -0.2f, z = (i & 2) ? 0.2f : -0.2f;
        map_beam(x, 0.0f, z, 0.0f, 1.3f, 0.0f, 0.02f, k_steel, 4);
      }
      {
        MapFrame fr;
        mdl_translate(0.0f, 1.1f, 0.0f);
        mdl_rotate_y(t);
        mdl_rotate_x(-0.4f);
        mdl_box_at(0.0f, 0.0f, 0.03f, 0.05f, 0.04f, 0.07f, 0.02f, k_dark_steel, 4);
      }
      // A hard blink, not a pulse: the sign of the sine switches the lamp between 7 and 0.4 for
      // equal times.
      mdl_glow_box_at(0.0f, 1.36f, 0.0f, 0.03f, 0.03f, 0.03f, 1.0f, 0.3f, 0.2f, math_sin(3.0f * t) > 0.0f ? 7.0f : 0.4f);
      break;
    }
    case 4:
      mdl_box_at(0.18f, 0.14f, 0.0f, 0.22f, 0.12f, 0.3f, 0.1f, k_leaf_green, 6);
      for (int32_t i = -1; i <= 1; i++) {
        float z = 0.3f * (float)i;
        mdl_box_at(0.28f, 0.03f, z, 0.02f, 0.14f, 0.08f, 0.01f, k_wood, 10);
        mdl_glow_box_at(0.262f, 0.26f, z, 0.004f, 0.03f, 0.03f, 1.0f, 0.15f, 0.1f, 1.5f);
      }
      break;
    case 6:
      for (int32_t i = 0; i < 2; i++) {
        float x = i ? 0.22f : -0.22f;
        mdl_box_at(x, 0.24f, -0.1f, 0.2f, 0.22f, 0.2f, 0.18f, i ? k_brick : k_stone, 3);
        map_beam(x, 0.3f, 0.1f, 0.0f, 0.1f, 0.4f, 0.025f, k_steel, 4);
      }
      mdl_glow_box_at(0.0f, 0.2f, 0.4f, 0.03f, 0.07f, 0.03f, 1.0f, 0.5f, 0.1f, 2.0f + 0.5f * s);
      break;
    case 7:
      mdl_box_at(0.27f, 0.018f, -0.22f, 0.115f, 0.018f, 0.115f, 0.025f, k_slab_grey, 22);
      mdl_box_at(-0.12f, 0.2f, 0.06f, 0.26f, 0.17f, 0.2f, 0.02f, k_brick, 11);
      mdl_box_at(-0.12f, 0.41f, 0.06f, 0.29f, 0.04f, 0.23f, 0.03f, k_wood, 10);
      mdl_box_at(-0.12f, 0.14f, 0.265f, 0.07f, 0.11f, 0.006f, 0.0f, k_wood, 10);
      mdl_box_at(0.27f, 0.3f, -0.22f, 0.09f, 0.28f, 0.09f, 0.08f, k_stone, 4);
      mdl_box_at(0.27f, 0.6f, -0.22f, 0.1f, 0.03f, 0.1f, 0.09f, k_steel, 4);
      for (int32_t i = 0; i < 4; i++) {
        mdl_box_at(0.16f * (float)i - 0.36f, 0.05f, -0.36f, 0.05f, 0.02f, 0.13f, 0.02f, i % 2 ? k_leaf_green : k_sack, 10);
      }
      mdl_glow_box_at(0.04f, 0.24f, 0.262f, 0.05f, 0.04f, 0.004f, 1.0f, 0.8f, 0.3f, 1.5f + 0.5f * s);
      break;
    default:  // 5, and any kind above 7
      mdl_box_at(0.0f, 0.16f, 0.0f, 0.34f, 0.14f, 0.3f, 0.04f, k_dark_steel, 3);
      mdl_box_at(0.0f, 0.34f, 0.0f, 0.38f, 0.05f, 0.34f, 0.04f, k_steel, 4);
      mdl_glow_box_at(0.0f, 1.2f, 0.0f, 0.012f, 0.8f, 0.012f, 0.03f, 1.0f, 0.6f, 3.0f + 0.5f * s);
      break;
  }
}

void light_beam(float x, float y, float z, float hw, float hy, float r, float g, float b, float glow) {
  mdl_glow_box_at(x, y, z, hw, hy, hw, r, g, b, glow);
}

}  // namespace

void world_draw_building(int32_t kind, float sx, float sz, uint32_t owner, int32_t own) {
  float t = game_time, s = math_sin(3.0f * t);
  const WorldCellDraw& cd = world_cell_draw;
  // The footprint table has eight rows, so kinds outside 0 to 7 share row 5 instead of reading
  // past it.
  int32_t row = (kind < 0 || kind > 7) ? 5 : kind;
  // Two bits of the cell's hash pick one of four heights, constant for a given hash: 1.2, 1.35,
  // 1.5 or 1.65 at peace 1. Lower peace shrinks the extra part, down to a plain 1 at peace 0.
  float f = 1.0f + ((float)((cd.hash >> 7) & 3u) * 0.15f + 0.2f) * cd.peace;
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  mdl_scale_y(f);
  float oz = row == 7 ? 0.06f : row == 6 ? -0.1f : 0.0f;
  mdl_box_at(0.0f, 0.03f, oz, WORLD_BUILDING_FOOTPRINTS[row][0], 0.03f, WORLD_BUILDING_FOOTPRINTS[row][1], 0.012f,
             k_slab_grey, 22);
  building_body(row, t, s, f);
  // The pole and flag are drawn unstretched, or the cloth would grow taller with the building.
  // Their heights are multiplied by f by hand: at f = 1.5 the pole ends at 1.35 and the flag hangs
  // near 1.23.
  mdl_scale_y(1.0f / f);
  mdl_box_at(0.5f, 0.45f * f, 0.5f, 0.015f, 0.45f * f, 0.015f, 0.01f, k_steel, 4);
  static const float k_owner[3][3] = {{0.6f, 0.6f, 0.6f}, {0.1f, 0.7f, 0.35f}, {0.7f, 0.08f, 0.06f}};
  // An owner of 0 is grey whatever own says; otherwise own picks green over red.
  const float* c = k_owner[owner == 0 ? 0 : own ? 1 : 2];
  mdl_push();
  // sx in the phase keeps flags in different columns from waving in step.
  mdl_translate(0.63f, 0.82f * f + 0.01f * math_sin(4.0f * t + sx), 0.5f);
  mdl_rotate_y(0.25f * math_sin(3.0f * t + sx));
  mdl_glow = 1.0f;
  mdl_box(0.13f, 0.075f, 0.006f, 0.004f, c[0], c[1], c[2], 5);
  mdl_glow = 0.0f;
  mdl_pop();
}

void world_poi_colour(int32_t i, float rgb[3]) {
  // The index is not checked here; the caller has to pass one below WORLD_POIS_MAX and not
  // negative.
  const uint8_t* r = world_pois[i];
  float c[3];
  // The order of the tests decides: with byte 8 zero the flags do not count, and bit 2 beats bit
  // 1, so flags of 3 give grey, not green.
  if (!r[8]) c[0] = 0.2f, c[1] = 0.8f, c[2] = 1.0f;
  else if (r[11] & 2u) c[0] = 0.35f, c[1] = 0.35f, c[2] = 0.35f;
  else if (r[11] & 1u) c[0] = 0.3f, c[1] = 1.0f, c[2] = 0.45f;
  else c[0] = 1.0f, c[1] = 0.22f, c[2] = 0.08f;
  for (int32_t k = 0; k < 3; k++) rgb[k] = c[k];
}

void world_draw_poi(int32_t i, float sx, float sz, int32_t targeted) {
  if (i < 0 || i >= WORLD_POIS_MAX) return;
  const uint8_t* r = world_pois[i];
  float t = game_time;
  float c[3];
  world_poi_colour(i, c);
  int32_t open = r[8] != 0, flags = r[11];
  // True in just the case that world_poi_colour paints orange-red.
  int32_t working = open && !(flags & 3);
  mdl_identity();
  mdl_translate(sx, -0.1f, sz);
  mdl_box(0.74f, 0.11f, 0.74f, 0.02f, k_pad[0], k_pad[1], k_pad[2], 22);
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  mdl_box_at(-0.12f, 0.012f, 0.1f, 0.27f, 0.012f, 0.27f, 0.004f, k_deck, 4);
  for (int32_t k = -1; k <= 1; k += 2) {
    mdl_box_at(-0.12f + 0.29f * (float)k, 0.03f, 0.1f, 0.025f, 0.03f, 0.3f, 0.005f, k_rail, 4);
    mdl_box_at(-0.12f, 0.03f, 0.1f + 0.29f * (float)k, 0.3f, 0.03f, 0.025f, 0.005f, k_rail, 4);
  }
  for (int32_t k = 0; k < 4; k++) {
    float ax = (k & 1) ? 1.0f : -1.0f, az = (k & 2) ? 1.0f : -1.0f;
    MapFrame fr;
    mdl_translate(-0.12f + 0.22f * ax, 0.0f, 0.1f + 0.22f * az);
    // Both tilts take their sign from the corner, so the legs lean inward as they rise.
    mdl_rotate_z(0.1f * ax);
    mdl_rotate_x(-0.1f * az);
    mdl_box_at(0.0f, 0.58f, 0.0f, 0.024f, 0.58f, 0.024f, 0.006f, k_frame, 4);
  }
  mdl_box_at(-0.12f, 1.14f, 0.1f, 0.17f, 0.03f, 0.17f, 0.006f, k_frame, 4);
  for (int32_t j = 0; j < 2; j++) {
    // o follows the lean of the legs, 0.1 inward per unit of height, so the braces stay on them:
    // 0.18 at y = 0.4 and 0.142 at y = 0.78. Changing the tilt above means changing this factor
    // too.
    float y = 0.4f + 0.38f * (float)j, half = 0.21f - 0.03f * (float)j, o = 0.22f - 0.1f * y;
    for (int32_t k = -1; k <= 1; k += 2) {
      mdl_box_at(-0.12f, y, 0.1f + o * (float)k, half, 0.012f, 0.012f, 0.004f, k_frame, 4);
      mdl_box_at(-0.12f + o * (float)k, y, 0.1f, 0.012f, 0.012f, half, 0.004f, k_frame, 4);
    }
  }
  {
    MapFrame fr;
    mdl_translate(-0.12f, 1.3f, 0.1f);
    // The wheel turns fast while the site works, stands still where an open site has bit 2 set,
    // and idles slowly otherwise.
    float a = working ? 1.6f * t : (open && (flags & 2)) ? 0.0f : 0.4f * t;
    mdl_rotate_x(a);
    for (int32_t k = 0; k < 8; k++) {
      mdl_rotate_x(0.785f);
      mdl_box_at(0.0f, 0.13f, 0.0f, 0.012f, 0.012f, 0.045f, 0.004f, k_frame, 4);
    }
    mdl_box(0.03f, 0.02f, 0.02f, 0.006f, k_frame[0], k_frame[1], k_frame[2], 4);
  }
  mdl_box_at(0.42f, 0.17f, -0.32f, 0.22f, 0.17f, 0.2f, 0.02f, k_pad, 22);
  mdl_box_at(0.42f, 0.36f, -0.32f, 0.23f, 0.02f, 0.21f, 0.006f, k_frame, 4);
  for (int32_t k = 0; k < 2; k++) mdl_box_at(0.32f + 0.2f * (float)k, 0.42f, -0.18f, 0.025f, 0.1f, 0.025f, 0.01f, k_frame, 4);
  float w = working ? 4.0f : 1.5f;
  // The record's first four bytes, joined low byte first, shift the phase so that sites do not
  // flash together. The join is unsigned because a high byte shifted by 24 could reach the sign
  // bit.
  float p = math_sin(w * t + (float)(int32_t)((uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 |
                                              (uint32_t)r[3] << 24));
  mdl_glow_box_at(0.42f, 0.2f, -0.115f, 0.14f, 0.05f, 0.006f, c[0], c[1], c[2], 1.7f + 0.5f * p);
  mdl_glow_box_at(-0.29f, 1.19f, -0.07f, 0.02f, 0.02f, 0.02f, c[0], c[1], c[2], 3.5f + 1.5f * p);
  if (working) {
    for (int32_t k = 0; k < 2; k++) {
      for (int32_t j = 0; j < 3; j++) {
        // Three puffs a third of a cycle apart rise by 0.5 from each chimney. Their glow fades to
        // zero as fv nears 1, which hides the jump back to the start.
        float fv = 0.33f * (float)j + 0.35f * t;
        fv -= (float)math_floor_int(fv);
        float hs = 0.02f + 0.05f * fv;
        mdl_glow_box_at(0.32f + 0.2f * (float)k, 0.55f + 0.5f * fv, -0.18f, hs, hs, hs, 0.5f, 0.45f, 0.42f,
                        0.5f * (1.0f - fv));
      }
    }
  }
  if (targeted) {
    mdl_identity();
    for (int32_t k = 0; k < 4; k++) {
      float dx = (float)WORLD_DIRS[k][0], dz = (float)WORLD_DIRS[k][1];
      // The first two bars are long in z and the others in x, so the outline closes only if the
      // first two entries of WORLD_DIRS point along x.
      if (k < 2) mdl_glow_box_at(sx + 0.7f * dx, 0.02f, sz + 0.7f * dz, 0.02f, 0.01f, 0.7f, 0.3f, 0.9f, 1.0f, 1.8f);
      else mdl_glow_box_at(sx + 0.7f * dx, 0.02f, sz + 0.7f * dz, 0.7f, 0.01f, 0.02f, 0.3f, 0.9f, 1.0f, 1.8f);
    }
  }
  mdl_identity();
}

void world_draw_supply(float sx, float sz, int32_t n) {
  float t = game_time;
  mdl_identity();
  mdl_translate(sx + 0.25f, 0.0f, sz + 0.2f);
  for (int32_t i = 0; i < n; i++) {
    float x = 0.2f * (float)i;
    mdl_box_at(x, 0.12f, 0.0f, 0.07f, 0.1f, 0.07f, 0.03f, k_dark_steel, 4);
    mdl_box_at(x, 0.24f, 0.0f, 0.03f, 0.02f, 0.03f, 0.01f, k_steel, 4);
    mdl_glow_box_at(x, 0.13f, 0.0f, 0.072f, 0.03f, 0.072f, 0.25f, 1.0f, 0.4f, 2.0f + math_sin(3.0f * t + (float)i));
  }
  // Canisters stand 0.2 apart, so half that step times n - 1 is the middle of the row: 0.2 for
  // three.
  light_beam(0.1f * (float)(n - 1), 0.55f, 0.0f, 0.01f, 0.3f, 0.25f, 1.0f, 0.4f, 1.4f);
  mdl_identity();
}

void world_draw_fuel_cache(float sx, float sz) {
  mdl_identity();
  mdl_translate(sx - 0.25f, 0.0f, sz + 0.22f);
  for (int32_t i = 0; i < 2; i++) {
    float x = 0.22f * (float)i, z = 0.08f * (float)i;
    mdl_box_at(x, 0.15f, z, 0.08f, 0.13f, 0.055f, 0.02f, k_fuel_red, 3);
    mdl_box_at(x, 0.3f, z, 0.04f, 0.02f, 0.02f, 0.01f, k_steel, 4);
  }
  light_beam(0.11f, 0.6f, 0.04f, 0.01f, 0.28f, 1.0f, 0.4f, 0.15f, 1.4f);
  mdl_identity();
}

void world_draw_point_cache(float sx, float sz) {
  mdl_identity();
  mdl_translate(sx + 0.2f, 0.0f, sz - 0.2f);
  for (int32_t i = 0; i < 3; i++) {
    // Bit 0 of i sets the side and bit 1 the layer: two sacks lie side by side and the third rests
    // on the first.
    mdl_box_at((float)(i & 1) * 0.16f - 0.08f, (float)(i >> 1) * 0.15f + 0.09f, 0.05f * (float)(i & 1), 0.08f, 0.08f,
               0.07f, 0.06f, k_sack, 10);
  }
  mdl_box_at(-0.22f, 0.08f, 0.14f, 0.09f, 0.08f, 0.09f, 0.01f, k_crate, 3);
  light_beam(0.0f, 0.5f, 0.0f, 0.01f, 0.2f, 0.5f, 1.0f, 0.4f, 1.2f);
  mdl_identity();
}

void world_draw_find(float sx, float sz) {
  float t = game_time;
  mdl_identity();
  mdl_translate(sx + 0.2f, 0.0f, sz - 0.22f);
  mdl_box_at(0.0f, 0.16f, 0.0f, 0.22f, 0.15f, 0.16f, 0.02f, k_dark_steel, 3);
  mdl_box_at(0.0f, 0.32f, 0.0f, 0.23f, 0.03f, 0.17f, 0.01f, k_steel, 4);
  mdl_glow_box_at(0.0f, 0.16f, 0.162f, 0.14f, 0.03f, 0.004f, 0.75f, 0.35f, 1.0f, 3.0f);
  light_beam(0.0f, 0.8f, 0.0f, 0.015f, 0.45f, 0.75f, 0.35f, 1.0f, 1.8f + math_sin(3.0f * t));
  mdl_translate(0.0f, 0.62f, 0.0f);
  mdl_rotate_y(2.0f * t);
  for (int32_t i = 0; i < 2; i++) {
    mdl_box_at(0.0f, 0.0f, 0.12f, 0.025f, 0.012f, 0.11f, 0.006f, k_steel, 4);
    // Puts the second blade at a right angle to the first.
    mdl_rotate_y(MATH_HALF_PI);
  }
  mdl_identity();
}
