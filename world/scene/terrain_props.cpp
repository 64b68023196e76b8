// The set pieces that give the world's land its character: railway yards, airstrips, paths,
// greenhouse rows, yards, hamlets, ruins, ponds, woods and reed beds on the visual subtypes 8 and
// above; and the scatter of the terrain kinds with a ground colour of their own (logs, small
// hills, haystacks, stumps, dunes, trees, slabs and moss). Set pieces grow with the cell's peace.
#include "world/scene/world_scene.h"

#include "app/settings.h"
#include "core/math.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/map_kit.h"
#include "scene/vegetation.h"

namespace {

// Two entry points draw the dressing of one land cell: world_draw_set_piece chooses by visual
// kind, world_draw_terrain_props by terrain type. Both normally move the matrix to the cell's
// centre and draw in that frame, while hills and tree rings take the scene position themselves.
// Variety comes from bit groups of the hash h, so a cell looks the same each frame and changing a
// shift or mask rearranges the land. world_cell_draw must already describe the cell, since its
// hostile and peace values decide what is left out and how high things stand. Kit settings such as
// mdl_seed, mdl_glow and scene_tree_height are shared and are put back after use.
const float k_path[3] = {0.24f, 0.2f, 0.14f};
const float k_terrain_props_asphalt[3] = {0.06f, 0.06f, 0.065f};
const float k_marking[3] = {0.55f, 0.52f, 0.42f};
const float k_aluminium[3] = {0.6f, 0.61f, 0.63f};
const float k_wagon_red[3] = {0.3f, 0.12f, 0.07f};
const float k_glass_blue[3] = {0.42f, 0.52f, 0.55f};
const float k_reed[3] = {0.55f, 0.52f, 0.43f};
const float k_stem[3] = {0.19f, 0.17f, 0.15f};
const float k_bush[3] = {0.09f, 0.14f, 0.035f};
const float k_log[3] = {0.19f, 0.15f, 0.1f};
const float k_hay[3] = {0.235f, 0.198f, 0.105f};
const float k_stump[3] = {0.24f, 0.21f, 0.09f};
const float k_moss[3] = {0.07f, 0.1f, 0.04f};
const float k_dune[3] = {0.36f, 0.29f, 0.15f};
const float k_slab[3] = {0.306f, 0.2465f, 0.1275f};
const float k_terrain_props_slab_grey[3] = {0.34f, 0.34f, 0.34f};
const float k_terrain_props_brick[3] = {0.34f, 0.14f, 0.1f};
const float k_terrain_props_wood[3] = {0.26f, 0.16f, 0.09f};
const float k_terrain_props_dark_steel[3] = {0.1f, 0.11f, 0.12f};
const float k_terrain_props_steel[3] = {0.22f, 0.23f, 0.25f};
const float k_terrain_props_stone[3] = {0.42f, 0.44f, 0.45f};

// A tree at (x, z) of the cell's frame with a height factor.
void tree_at(float x, float z, float variant, float height) {
  MapFrame f;
  mdl_translate(x, 0.0f, z);
  scene_tree_height = height;
  scene_tree(variant, WORLD_PROP_TREE_SIZE);
  scene_tree_height = 1.0f;
}

void railway(uint32_t h, float G) {
  for (int32_t j = 0; j < 2; j++) {
    float z = j ? 0.2f : -0.2f;
    mdl_box_at(0.0f, 0.005f, z, 0.7f, 0.006f, 0.09f, 0.0f, k_terrain_props_dark_steel, 4);
    mdl_box_at(0.0f, 0.013f, z, 0.7f, 0.004f, 0.006f, 0.0f, k_terrain_props_steel, 16);
    // Bit 3 puts a wagon on the first track and bit 4 one on the second, while the two lowest bits
    // shift both alike. With h = 26 both bits are set and h & 3 is 2, so the wagons stand at x =
    // -0.2 and 0.3.
    if (h & (1u << (3 + j))) {
      float x = 0.05f * (float)(h & 3u) + 0.5f * (float)j - 0.3f;
      // Centre and half height are both scaled by G, so a wagon grows upward and its floor stays
      // close to the rail.
      mdl_box_at(x, 0.16f * G, z, 0.22f, 0.15f * G, 0.07f, 0.01f, j ? k_glass_blue : k_wagon_red, 18);
    }
  }
  mdl_box_at(-0.25f, 0.13f * G, 0.5f, 0.3f, 0.12f * G, 0.14f, 0.0f, k_terrain_props_brick, 11);
  mdl_box_at(-0.25f, 0.27f * G, 0.5f, 0.32f, 0.02f, 0.16f, 0.0f, k_terrain_props_dark_steel, 4);
  // The front wall ends at z = 0.64, and the lamp sits just outside it at 0.645 so that it is not
  // buried in the brick.
  mdl_glow_box_at(-0.25f, 0.15f * G, 0.645f, 0.04f, 0.04f, 0.005f, 0.01f, 0.9f, 0.6f, 1.5f);
}

void airstrip(uint32_t h) {
  mdl_box_at(0.0f, 0.006f, 0.0f, 0.72f, 0.006f, 0.22f, 0.0f, k_terrain_props_asphalt, 2);
  for (int32_t i = -2; i <= 2; i++) mdl_box_at(0.28f * (float)i, 0.012f, 0.0f, 0.07f, 0.003f, 0.012f, 0.0f, k_marking, 2);
  // Two bits choose one of four parking places: 0 gives x = -0.1 and a turn of -0.45, 3 gives 0.05
  // and 0.45.
  float v = (float)(h & 3u);
  {
    MapFrame f;
    // The aircraft's origin is 0.32 above the ground, which is why its struts end at -0.32.
    // Raising the aircraft means lengthening them by the same amount. The frame closes before the
    // lamp post, which stands in the cell's own frame.
    mdl_translate(0.05f * v - 0.1f, 0.32f, -0.42f);
    mdl_rotate_y(0.3f * v - 0.45f);
    map_beam(-0.42f, 0.0f, 0.0f, 0.42f, 0.0f, 0.0f, 0.055f, k_aluminium, 18);
    mdl_box_at(0.05f, 0.0f, 0.0f, 0.1f, 0.015f, 0.45f, 0.0f, k_aluminium, 18);
    mdl_box_at(-0.38f, 0.12f, 0.0f, 0.09f, 0.16f, 0.01f, 0.0f, k_aluminium, 18);
    // Three struts down to the ground: two under the wing, one under the tail.
    map_beam(0.05f, -0.04f, 0.2f, 0.05f, -0.32f, 0.2f, 0.008f, k_terrain_props_steel, 4);
    map_beam(0.05f, -0.04f, -0.2f, 0.05f, -0.32f, -0.2f, 0.008f, k_terrain_props_steel, 4);
    map_beam(-0.34f, -0.04f, 0.0f, -0.34f, -0.32f, 0.0f, 0.008f, k_terrain_props_steel, 4);
  }
  mdl_box_at(0.48f, 0.2f, 0.45f, 0.012f, 0.2f, 0.012f, 0.005f, k_terrain_props_steel, 4);
  mdl_glow = 1.4f;
  mdl_box_at(0.48f, 0.42f, 0.45f, 0.035f, 0.025f, 0.035f, 0.01f, k_marking, 8);
  mdl_glow = 0.0f;
}

// Peace shows in the height of the tree: a factor of 0.02 at peace 0, 0.22 at peace 1.
void paths(float p) {
  mdl_box_at(0.0f, 0.004f, 0.0f, 0.72f, 0.004f, 0.05f, 0.0f, k_path, 2);
  mdl_box_at(0.0f, 0.004f, 0.0f, 0.05f, 0.004f, 0.72f, 0.0f, k_path, 2);
  tree_at(-0.38f, -0.38f, 3.0f, 0.2f * p + 0.02f);
  mdl_box_at(0.38f, 0.03f, 0.38f, 0.1f, 0.03f, 0.1f, 0.03f, k_terrain_props_slab_grey, 2);
}

void greenhouses(uint32_t h, float G) {
  for (int32_t i = 0; i < 3; i++) {
    // Each house takes its own bits, two for the height and two for the place along z. With v = 2
    // and w = 3, H is 0.41 * G and z is 0.18.
    uint32_t b = h >> (5 * i);
    float v = (float)(b & 3u), w = (float)((b >> 2) & 3u);
    float H = (0.25f + 0.08f * v) * G;
    float x = 0.42f * (float)i - 0.42f, z = (w - 1.5f) * 0.12f;
    mdl_glow = 1.2f;
    // H is a half height and also the centre, so the house stands on the ground and its roof
    // belongs at 2 * H. The glow covers the walls and is cleared before the roof.
    mdl_box_at(x, H, z, 0.16f, H, 0.28f, 0.01f, k_terrain_props_stone, 8);
    mdl_glow = 0.0f;
    mdl_box_at(x, 2.0f * H + 0.01f, z, 0.17f, 0.01f, 0.29f, 0.0f, k_terrain_props_dark_steel, 4);
  }
}

void yard(uint32_t h) {
  for (int32_t j = 0; j < 4; j++) {
    // Each hut reads six bits but the next starts five further on, so neighbours share one and
    // their places are slightly linked. The offsets run from -0.525 to 0.525 on both axes, and the
    // bits for x also set the turn.
    uint32_t b = h >> (5 * j);
    MapFrame f;
    mdl_translate(((float)(b & 7u) - 3.5f) * 0.15f, 0.0f, ((float)((b >> 3) & 7u) - 3.5f) * 0.15f);
    mdl_rotate_y(0.4f * (float)(b & 7u));
    mdl_box_at(0.0f, 0.09f, 0.0f, 0.15f, 0.09f, 0.12f, 0.01f, k_terrain_props_wood, 10);
    // This move builds on the hut's own frame, so the tilted roof follows the hut's place and
    // turn.
    mdl_translate(0.0f, 0.2f, 0.0f);
    mdl_rotate_x(0.45f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.17f, 0.012f, 0.09f, 0.0f, k_terrain_props_brick, 11);
  }
  const float sack[3] = {0.5f, 0.36f, 0.12f};
  mdl_box_at(0.05f, 0.07f, 0.5f, 0.09f, 0.07f, 0.09f, 0.06f, sack, 10);
  // Seven posts from -0.3 to 0.3; the rail below has half length 0.32 and so reaches just past the
  // end posts.
  for (int32_t i = -3; i <= 3; i++) mdl_box_at(0.1f * (float)i, 0.04f, -0.55f, 0.008f, 0.04f, 0.008f, 0.0f, k_terrain_props_wood, 10);
  mdl_box_at(0.0f, 0.055f, -0.55f, 0.32f, 0.006f, 0.005f, 0.0f, k_terrain_props_wood, 10);
}

void hamlet() {
  for (int32_t i = 0; i < 4; i++) {
    // The two bits of i walk through the four corners, so each combination of signs occurs once.
    float x = (i & 1) ? 0.32f : -0.32f, z = (i & 2) ? 0.32f : -0.32f;
    mdl_box_at(x, 0.06f, z, 0.1f, 0.06f, 0.08f, 0.0f, k_terrain_props_stone, 3);
    mdl_box_at(x, 0.13f, z, 0.11f, 0.01f, 0.09f, 0.0f, k_terrain_props_brick, 3);
    // The annex goes on the side facing the cell's middle: a house at 0.32 has it at 0.15, one at
    // -0.32 at -0.15.
    mdl_box_at(x + 0.17f * (x > 0.0f ? -1.0f : 1.0f), 0.035f, z, 0.05f, 0.035f, 0.07f, 0.0f, k_glass_blue, 16);
  }
  mdl_box_at(0.0f, 0.02f, 0.0f, 0.72f, 0.02f, 0.006f, 0.0f, k_terrain_props_wood, 10);
}

void ruins(uint32_t h, float G) {
  for (int32_t j = 0; j < 4; j++) {
    // Three bits per wall give broken heights: H runs from 0.08 to 0.29 before G. The walls also
    // alternate between the two sides of the cell.
    float H = ((float)((h >> (4 * j)) & 7u) * 0.03f + 0.08f) * G;
    mdl_box_at(0.22f * (float)j - 0.35f, H, j % 2 ? 0.25f : -0.25f, 0.08f, H, 0.2f, 0.01f, k_terrain_props_brick, 11);
  }
  mdl_box_at(0.42f, 0.35f * G, 0.4f, 0.06f, 0.35f * G, 0.06f, 0.02f, k_terrain_props_brick, 11);
  const float rubble[3] = {0.2f, 0.19f, 0.18f};
  for (int32_t j = 0; j < 3; j++) {
    MapFrame f;
    // The rubble reads the low bits of h again in groups of three, so it varies with the same hash
    // as the walls.
    mdl_translate(((float)((h >> (3 * j)) & 7u) - 3.5f) * 0.1f, 0.03f, 0.1f * (float)j + 0.1f);
    mdl_rotate_y((float)j);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.06f, 0.03f, 0.05f, 0.02f, rubble, 2);
  }
}

void pond(uint32_t h) {
  const float rim[3] = {0.3f, 0.25f, 0.17f};
  const float water[3] = {0.02f, 0.055f, 0.115f};
  const float boat[3] = {0.22f, 0.13f, 0.07f};
  {
    MapFrame f;
    // The two moves add up, leaving the rim at -0.001 and the water at 0.003. The water therefore
    // covers the rim's middle, and a band from 0.6 to 0.69 stays visible as the shore.
    mdl_translate(0.0f, -0.001f, 0.0f);
    world_draw_octagon(0.0f, 0.0f, 0.69f, rim, 2);
    mdl_translate(0.0f, 0.004f, 0.0f);
    world_draw_octagon(0.0f, 0.0f, 0.6f, water, 20);
  }
  mdl_box_at(-0.3f, 0.02f, 0.1f, 0.14f, 0.01f, 0.03f, 0.0f, k_terrain_props_wood, 10);
  {
    MapFrame f;
    mdl_translate(0.1f, 0.03f, 0.3f);
    // Three bits give eight headings, from 0 to 5.6 radians in steps of 0.8.
    mdl_rotate_y((float)(h & 7u) * 0.8f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.07f, 0.02f, 0.03f, 0.01f, boat, 10);
  }
  // Trees stand along the far edge, at the corners outside the rim.
  tree_at(-0.58f, -0.55f, (float)((h >> 4) & 15u), 1.0f);
  tree_at(0.58f, -0.55f, (float)((h >> 8) & 15u), 1.0f);
}

// Reeds are still drawn on a hostile cell, but clumps and bushes near its middle are left out. The
// quality setting changes how many stalks and bushes there are, not where they stand, since each
// place depends on h and i alone.
void reeds(uint32_t h) {
  int32_t high = cfg_graphics_high & 1;
  bool hostile = world_cell_draw.hostile != 0;
  mdl_glow = 0.045f;
  for (int32_t i = 0; i < 2; i++) {
    // Clumps hash with 707 and up, bushes with 717 and up, so the two sets get separate places.
    // Bushes use up to five numbers and clumps two; raising the clump count past ten would make
    // them coincide.
    uint32_t g = scene_cell_hash((int32_t)h, 707 + i);
    // A byte less 127, times 0.0046, reaches from about -0.58 to 0.59 and so stays inside the 1.5
    // wide cell.
    float ox = ((float)(g & 255u) - 127.0f) * 0.0046f, oz = ((float)((g >> 8) & 255u) - 127.0f) * 0.0046f;
    if (hostile && math_fabs(ox) < 0.3f && math_fabs(oz) < 0.3f) continue;
    static const float k_width[3] = {0.014f, 0.007f, 0.006f};
    static const float k_taper[3] = {-0.6f, -0.4f, -0.5f};
    // The count must not exceed three, the length of k_width and k_taper. The stalks rise by 0.065
    // each (0.15, 0.215, 0.28) and lean left, straight and right.
    for (int32_t k = 0; k < (high ? 3 : 2); k++) {
      float top = 0.15f + 0.065f * (float)k;
      float lean = 0.02f * (float)(k - 1);
      map_beam(ox, 0.0f, oz, ox + lean, top, oz + 0.015f * (float)k, k_width[k], k_reed, 22, k_taper[k]);
    }
  }
  // Cleared after the loop rather than inside it, because a skipped clump leaves the loop body
  // early.
  mdl_glow = 0.0f;
  for (int32_t i = 0; i < (high ? 5 : 2); i++) {
    uint32_t g = scene_cell_hash((int32_t)h, 717 + i);
    float ox = ((float)(g & 255u) - 127.0f) * 0.0046f, oz = ((float)((g >> 8) & 255u) - 127.0f) * 0.0046f;
    if (hostile && math_fabs(ox) < 0.3f && math_fabs(oz) < 0.3f) continue;
    mdl_box_at(ox, 0.06f, oz, 0.08f, 0.045f, 0.065f, 0.04f, k_bush, 22);
    if (high) {
      map_beam(ox - 0.02f, 0.0f, oz, ox - 0.03f, 0.04f, oz, 0.005f, k_stem, 10);
      map_beam(ox + 0.02f, 0.0f, oz, ox + 0.03f, 0.04f, oz, 0.005f, k_stem, 10);
    }
  }
}

}  // namespace

void world_draw_set_piece(int32_t kind, float sx, float sz, uint32_t h) {
  const WorldCellDraw& cd = world_cell_draw;
  // On a hostile cell these kinds are dropped whole. Kinds 10, 16, 17 and 18 stay, and of these
  // the reeds thin themselves out.
  if (cd.hostile && (kind == 8 || kind == 9 || (kind >= 11 && kind <= 14))) return;
  // The tree ring receives the scene position, so it is handled before the matrix is moved;
  // otherwise the position could be applied twice.
  if (kind == 17) {
    world_draw_tree_ring(sx, sz, h, 13);
    return;
  }
  // With peace at 0.5 G is 1.175, with peace at 1 it is 1.35. Pieces not given G keep their size.
  float G = 1.0f + 0.35f * cd.peace;
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  // The seed is one of 16 values from the hash. It is shared with later models, so each case has
  // to break and reach the reset at the end; a return inside the switch would leave it set. Kinds
  // without a case, such as 15, draw nothing.
  mdl_seed = (float)(h & 15u);
  switch (kind) {
    case 8: railway(h, G); break;
    case 9: airstrip(h); break;
    case 10: paths(cd.peace); break;
    case 11: greenhouses(h, G); break;
    case 12: yard(h); break;
    case 13: hamlet(); break;
    case 14: ruins(h, G); break;
    case 16: pond(h); break;
    case 18: reeds(h); break;
    default: break;
  }
  mdl_seed = 0.0f;
}

void world_draw_terrain_props(int32_t t, int32_t x, int32_t y, float sx, float sz, uint32_t h) {
  const WorldCellDraw& cd = world_cell_draw;
  // These types hand over the scene position and leave before the matrix and the seed are touched.
  if (t == 4 || t == 10) {
    world_draw_hill_cell(sx, sz, h, -1, 1);
    return;
  }
  if (t == 9) {
    world_draw_tree_ring(sx, sz, h, 7);
    return;
  }
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  mdl_seed = (float)(h & 15u);
  switch (t) {
    case 3:
      // Three bits slide the log along x in steps of 0.08, from -0.28 to 0.28.
      mdl_box_at(((float)((h >> 3) & 7u) - 3.5f) * 0.08f, 0.015f, 0.0f, 0.16f, 0.015f, 0.025f, 0.0f, k_log, 10);
      break;
    case 6:
      // Haystacks are rare: five bits must be zero and two others not both zero, which an evenly
      // spread hash meets in 3 of 128 cells. The tree below tests four further bits and so comes
      // independently in 1 of 16.
      if (((h >> 18) & 31u) == 0 && ((h >> 8) & 3u) != 0) {
        mdl_ellipsoid_at(0.54f, 0.085f, 0.5f, 0.115f, 0.09f, 0.09f, k_hay, 10);
        mdl_box_at(0.54f, 0.2f, 0.5f, 0.009f, 0.06f, 0.009f, 0.0f, k_terrain_props_wood, 10);
      }
      if (((h >> 23) & 15u) == 0) tree_at(-0.59f, 0.53f, (float)(h & 15u), 1.0f);
      break;
    case 11:
      for (int32_t i = 0; i < 5; i++) {
        uint32_t b = h >> (4 * i);
        // The groups for x and z share bit 2, so the two are linked. With b = 13, b & 7 is 5 and x
        // is 0.255, while (b >> 2) & 7 is 3 and z is -0.085.
        mdl_box_at(((float)(b & 7u) - 3.5f) * 0.17f, 0.03f, ((float)((b >> 2) & 7u) - 3.5f) * 0.17f, 0.04f, 0.03f, 0.04f,
                   0.02f, k_stump, 10);
      }
      break;
    case 12:
      for (int32_t i = 0; i < 2; i++) {
        float c = (float)((h >> (5 * i)) & 3u), c2 = (float)((h >> (5 * i + 2)) & 3u);
        MapFrame f;
        mdl_translate((c - 1.5f) * 0.2f, 0.0f, -0.2f);
        mdl_rotate_y(0.2f * c + 0.3f);
        // Centred at ground height, so half of each dune lies below it and the visible rise equals
        // the half height: 0.05 to 0.14 depending on c2. The value c sets both place and turn.
        mdl_box_at(0.0f, 0.0f, 0.0f, 0.4f, 0.05f + 0.03f * c2, 0.14f, 0.05f, k_dune, 2);
      }
      break;
    case 13:
    case 19:
      for (int32_t i = 0; i < 2; i++) {
        uint32_t b = h >> (5 * i);
        // The two bits that place the tree are also part of its variant, so a given variant keeps
        // to one place. Peace raises the height factor to 1.2 at 1.
        tree_at(((float)(b & 3u) - 1.5f) * 0.3f, -0.25f, (float)(b & 15u), 1.0f + 0.2f * cd.peace);
      }
      break;
    case 20: {
      {
        // The slab gets its own frame so that its turn does not carry over to the moss, which is
        // placed from the cell's centre.
        MapFrame f;
        mdl_translate(-0.2f, 0.0f, 0.1f);
        mdl_rotate_y((float)(h & 3u));
        mdl_box_at(0.0f, 0.0f, 0.0f, 0.32f, 0.04f, 0.12f, 0.04f, k_slab, 2);
      }
      for (int32_t i = 0; i < 3; i++) {
        uint32_t b = h >> (6 * i);
        float ox = ((float)(b & 7u) - 3.5f) * 0.16f, oz = ((float)((b >> 3) & 7u) - 3.5f) * 0.16f;
        // A hostile cell keeps its middle clear. Bit values 2 to 5 give offsets of 0.08 or 0.24
        // either way, so a clump is dropped when both its values fall in that range.
        if (cd.hostile && math_fabs(ox) < 0.25f && math_fabs(oz) < 0.25f) continue;
        mdl_box_at(ox, 0.04f, oz, 0.06f, 0.04f, 0.06f, 0.04f, k_moss, 10);
      }
      break;
    }
    default:
      break;
  }
  mdl_seed = 0.0f;
}
