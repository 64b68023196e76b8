// What stands on the world's ordinary land cells beyond the painted tile: the raised decks of wide
// roads and bridges with their arms toward the next road cells, springs on river cells, the tree
// ring, and the scatter of small objects by the cell's visual subtype (crates, houses, columns,
// sheds, huts, posts). The set pieces of subtypes 8 and above are terrain_props.cpp.
#include "world/scene/world_scene.h"

#include "core/math.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/map_kit.h"
#include "scene/vegetation.h"
#include "world/gen.h"

namespace {

const float k_asphalt[3] = {0.06f, 0.06f, 0.065f};
const float k_deck[3] = {0.34f, 0.34f, 0.34f};
const float k_centre_line[3] = {0.55f, 0.52f, 0.42f};
const float k_rail[3] = {0.22f, 0.23f, 0.25f};
const float k_spring_stone[3] = {0.27f, 0.28f, 0.27f};
const float k_slab_grey[3] = {0.34f, 0.34f, 0.34f};
const float k_brick[3] = {0.34f, 0.14f, 0.1f};
const float k_wood[3] = {0.26f, 0.16f, 0.09f};
const float k_dark_steel[3] = {0.1f, 0.11f, 0.12f};
const float k_steel[3] = {0.22f, 0.23f, 0.25f};
const float k_stone[3] = {0.42f, 0.44f, 0.45f};
const float k_night_blue[3] = {0.09f, 0.1f, 0.13f};
const float k_crate[3] = {0.36f, 0.25f, 0.14f};

// The objects of one subtype in slot j (the matrix at the slot, turned).
void slot_object(int32_t kind, int32_t j, uint32_t b, float p, uint32_t h) {
  // v and w run from 0 to 3. p scales height terms of kinds 2, 3 and 7, so a lower p gives lower
  // objects there.
  float v = (float)(b & 3u), w = (float)((b >> 3) & 3u);
  switch (kind) {
    case 0:
      if (j < 3) mdl_box_at(0.0f, 0.1f, 0.0f, 0.12f, 0.1f, 0.12f, 0.01f, j % 2 ? k_slab_grey : k_brick, j % 2 ? 2 : 3);
      break;
    case 2:
      if (j < 2) {
        // H is a half height, so the wall ends at 2H: v = 3 and p = 1 give 0.56, with bands at
        // 0.18 and 0.38. The roof sinks 0.01 into the wall. With v or p at 0 there is no band.
        float H = 0.1f + 0.06f * v * p;
        mdl_box_at(0.0f, H, 0.0f, 0.17f, H, 0.13f, 0.01f, k_wood, 10);
        for (int32_t i = 1; (float)i < 1.0f + 0.6f * v * p; i++) {
          mdl_box_at(0.0f, 0.2f * (float)i - 0.02f, 0.0f, 0.175f, 0.012f, 0.135f, 0.0f, k_dark_steel, 4);
        }
        mdl_shape = -0.9f;
        mdl_box_at(0.0f, 0.26f + 0.12f * v * p, 0.0f, 0.2f, 0.07f, 0.16f, 0.0f, k_brick, 10);
        mdl_shape = 0.0f;
      } else if (j == 2) {
        // The tree height is shared state, so it goes back to 1 before other trees are drawn.
        scene_tree_height = 1.0f + p * (0.3f + 0.3f * (1.0f + 0.6f * v * p));
        scene_tree((float)(h & 15u), WORLD_PROP_TREE_SIZE);
        scene_tree_height = 1.0f;
      }
      break;
    case 3: {
      float H = (float)((b >> 3) & 1u) * 0.12f * p + (0.07f + 0.035f * p) * (float)(b & 7u) + 0.18f;
      if (j % 2 == 0) {
        mdl_glow = 1.6f;
        mdl_box_at(0.0f, H, 0.0f, 0.13f, H, 0.13f, 0.01f, k_night_blue, 8);
        mdl_glow = 0.0f;
      } else {
        mdl_box_at(0.0f, H, 0.0f, 0.13f, H, 0.13f, 0.01f, k_brick, 11);
      }
      break;
    }
    case 4:
      if (j < 3) {
        mdl_box_at(0.0f, 0.05f + 0.02f * v, 0.0f, 0.2f, 0.08f + 0.02f * v, 0.13f, 0.01f, j % 2 ? k_crate : k_steel,
                   j % 2 ? 10 : 18);
      }
      break;
    case 5:
      if (j < 2) {
        mdl_box_at(0.0f, 0.16f, 0.0f, 0.24f, 0.16f, 0.18f, 0.01f, k_stone, 12);
        // The strip sits at 0.182, just outside the wall's 0.18; further in, the wall would hide
        // it.
        mdl_glow_box_at(0.0f, 0.2f, 0.182f, 0.16f, 0.03f, 0.004f, 0.4f, 0.75f, 1.0f, 1.2f);
      }
      break;
    case 6:
      if (j < 2) {
        mdl_box_at(0.0f, 0.14f, 0.0f, 0.2f, 0.14f, 0.2f, 0.02f, k_dark_steel, 4);
        mdl_box_at(0.08f, 0.38f, 0.0f, 0.05f, 0.2f, 0.05f, 0.04f, k_steel, 4);
        mdl_glow_box_at(0.0f, 0.1f, 0.202f, 0.06f, 0.1f, 0.004f, 1.0f, 0.35f, 0.08f, 3.0f);
      }
      break;
    case 7:
      if (j < 3) {
        // T moves the post's top and its light together: v = w = 0 puts the light at 0.36, while v
        // = w = 3 with p = 1 gives T = 2.585 and a light near 1.28.
        float T = 0.5f + 0.2f * v + w * p * (0.225f + 0.09f * v);
        mdl_shape = -0.3f;
        mdl_box_at(0.0f, 0.22f * T, 0.0f, 0.1f, 0.22f * T + 0.06f, 0.1f, 0.02f, k_dark_steel, 4);
        mdl_shape = 0.0f;
        mdl_glow_box_at(0.0f, 0.44f * T + 0.14f, 0.0f, 0.03f, 0.02f, 0.03f, 0.2f, 1.0f, 0.85f, 3.0f);
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Draws in the caller's matrix, from the centre toward neighbour k. The box is centred at e with
// half length e, so it runs from 0 to 2e: 0.76 toward a side, 1.06 toward a corner.
void world_draw_road_arm(int32_t k, float y, float w, const float colour[3], int32_t material) {
  float dx = (float)WORLD_DIRS[k][0], dz = (float)WORLD_DIRS[k][1];
  if (k >= 4) dx *= 0.7071f, dz *= 0.7071f;
  float e = k < 4 ? 0.38f : 0.53f;
  mdl_push();
  mdl_translate(0.0f, y, 0.0f);
  // The turn takes local +x to (cos, -sin) on the ground, hence the minus: direction (0, 1) needs
  // -90 degrees.
  mdl_rotate_y(math_atan2(-dz, dx));
  mdl_box_at(e, 0.0f, 0.0f, e, 0.004f, w, 0.003f, colour, material);
  mdl_pop();
}

// Four bars of half width r * tan(22.5 degrees), each turned 45 degrees on from the last, overlap
// into an octagon whose flat sides lie r from the centre. The parameter y is a position along the
// ground's z axis.
void world_draw_octagon(float x, float y, float r, const float colour[3], int32_t material) {
  mdl_push();
  mdl_translate(x, 0.004f, y);
  for (int32_t i = 0; i < 4; i++) {
    mdl_box(r, 0.004f, 0.414f * r, 0.003f, colour[0], colour[1], colour[2], material);
    mdl_rotate_y(MATH_PI / 4.0f);
  }
  mdl_pop();
}

// Takes the road mask from world_cell_draw, which must already describe this cell. The spring
// comes before the early return because a river cell needs no road to have one.
void world_draw_route_props(uint32_t f, float sx, float sz, uint32_t h) {
  const uint32_t mask = world_cell_draw.road_mask;
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  if ((f & WGEN_FLAG_RIVER) && ((f >> WGEN_FLAG_SOURCE_SHIFT) & 3u)) {
    for (int32_t i = 0; i < 6; i++) {
      float a = (float)(h & 7u) * 0.3f + 1.047f * (float)i;
      mdl_box_at(0.2f * math_cos(a), 0.02f, 0.2f * math_sin(a), 0.035f, 0.02f, 0.035f, 0.015f, k_spring_stone, 2);
    }
    mdl_glow_box_at(0.0f, 0.012f, 0.0f, 0.1f, 0.003f, 0.1f, 0.45f, 0.75f, 1.0f, 1.3f);
  }
  if (!(f & WGEN_FLAG_ROUTE) || !(f & (WGEN_FLAG_MAJOR | WGEN_FLAG_BRIDGE))) return;
  bool bridge = (f & WGEN_FLAG_BRIDGE) != 0, major = (f & WGEN_FLAG_MAJOR) != 0;
  float y = bridge ? 0.05f : 0.005f;
  float w = major ? 0.3f : 0.14f;
  float rail = major ? 0.31f : 0.15f;
  const float* surface = bridge ? k_deck : k_asphalt;
  for (int32_t k = 0; k < 8; k++) {
    if (!(mask & (1u << k))) continue;
    world_draw_road_arm(k, y, w, surface, 2);
    // The lift keeps the line's top above the surface's, by 0.007 on a road and 0.012 on a bridge;
    // at equal height the two would flicker.
    world_draw_road_arm(k, bridge ? y + 0.012f : y + 0.007f, 0.012f, k_centre_line, 2);
  }
  mdl_push();
  // world_draw_octagon adds 0.004 itself; taking it off here levels the hub with the arms and
  // closes the gaps between them.
  mdl_translate(0.0f, y - 0.004f, 0.0f);
  world_draw_octagon(0.0f, 0.0f, w, surface, 2);
  mdl_pop();
  if (!bridge) return;
  // Diagonal arms get no rails. Directions 0 and 1 run along x, 2 and 3 along z, so the long half
  // size changes axis.
  for (int32_t k = 0; k < 4; k++) {
    if (!(mask & (1u << k))) continue;
    float dx = (float)WORLD_DIRS[k][0], dz = (float)WORLD_DIRS[k][1];
    for (int32_t side = -1; side <= 1; side += 2) {
      float o = (float)side * rail;
      if (k < 2) mdl_box_at(dx * 0.3f, 0.1f, o, 0.3f, 0.03f, 0.012f, 0.005f, k_rail, 16);
      else mdl_box_at(o, 0.1f, dz * 0.3f, 0.012f, 0.03f, 0.3f, 0.005f, k_rail, 16);
    }
  }
}

// Places n or n - 1 trees, by the hash's low bit, evenly around the cell; a site cell is left
// bare. The ring's start is turned by 0 to 7 eighths of a step.
void world_draw_tree_ring(float sx, float sz, uint32_t h, int32_t n) {
  if (world_cell_draw.site_cell) return;
  int32_t m = n - (int32_t)(h & 1u);
  for (int32_t i = 0; i < m; i++) {
    uint32_t g = scene_cell_hash((int32_t)h, 71 + i);
    float q = 0.56f + (float)(g & 3u) * 0.016f;
    float a = (MATH_TWO_PI * (float)i + (float)(h & 7u) * (MATH_PI / 4.0f)) / (float)m;
    uint32_t r = (g >> 8) % 20u;
    int32_t kind = r < 7 ? 0 : r < 12 ? 1 : r < 16 ? 2 : r < 19 ? 3 : 4;
    mdl_identity();
    mdl_translate(sx + q * math_sin(a), 0.0f, sz + q * math_cos(a));
    mdl_scale(0.15f + (float)((g >> 4) & 3u) * 0.01f);
    scene_tree_marker((int32_t)(g & 1023u), (int32_t)((g >> 10) & 1023u), kind);
  }
  int32_t clumps = (int32_t)((h >> 5) & 1u) + 1;
  mdl_shape = 95.0f;
  mdl_seed = (float)(h % 97u);
  for (int32_t i = 0; i < clumps; i++) {
    float a = 0.4f * (float)(h & 15u) + 2.7f * (float)i;
    // Two thin tilted sheets at a right angle, so that a clump seen along one sheet still shows
    // the other.
    for (int32_t b = 0; b < 2; b++) {
      mdl_identity();
      mdl_translate(sx + 0.55f * math_sin(a), 0.08f, sz + 0.55f * math_cos(a));
      mdl_rotate_y(a + (b ? 1.5708f : 0.0f));
      mdl_rotate_x(0.6f);
      mdl_box(0.11f, 0.002f, 0.14f, 0.0f, 0.14f, 0.26f, 0.075f, 23);
    }
  }
  mdl_shape = 0.0f;
  mdl_seed = 0.0f;
}

// Kind 1 and kinds from 8 up are handed on. The rest try four slots, and a kind without a case in
// slot_object draws nothing.
void world_draw_ground_props(int32_t kind, float sx, float sz, uint32_t h) {
  if (kind == 1) {
    world_draw_tree_ring(sx, sz, h, 7);
    return;
  }
  if (kind >= 8) {
    world_draw_set_piece(kind, sx, sz, h);
    return;
  }
  const WorldCellDraw& cd = world_cell_draw;
  mdl_seed = (float)(h & 15u);
  for (int32_t j = 0; j < 4; j++) {
    // Slots are 5 bits apart but their offsets read 6, so the top z bit is also the next slot's
    // lowest x bit. Offsets run from -0.525 to 0.525 in steps of 0.15.
    uint32_t b = h >> (5 * j);
    float ox = ((float)(b & 7u) - 3.5f) * 0.15f, oz = ((float)((b >> 3) & 7u) - 3.5f) * 0.15f;
    // A hostile cell keeps its middle clear: a slot is skipped when both offsets are 0.225 or less
    // in size. The other slots keep their numbers and so their look.
    if (cd.hostile && math_fabs(ox) < 0.28f && math_fabs(oz) < 0.28f) continue;
    mdl_identity();
    mdl_translate(sx + ox, 0.0f, sz + oz);
    mdl_rotate_y((float)(b & 7u));
    slot_object(kind, j, b, cd.peace, h);
  }
  mdl_seed = 0.0f;
}
