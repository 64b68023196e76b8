// The three site models of the world: the enemy site (a columned hall with a turning golden
// sign), the region site (a lattice mast with a beacon and a square of light around its 3 x 3
// cells) and the block site (an unheld outpost ground, or a group's outpost with its mast, flag,
// tents, boundary and the modules of its built group buildings).
#include "world/scene/world_scene.h"

#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "render/model_kit.h"
#include "scene/map_kit.h"
#include "world/server_lists.h"

// The three drawing functions rebuild their model on each call from model-kit boxes and beams,
// with game_time driving whatever moves. world_draw_block_site picks the held or unheld ground
// from the record it looks up, and a held ground may go on to place modules through
// outpost_module. The functions share the kit's current matrix and its mdl_glow and mdl_shape
// settings, so order matters: a helper draws in whatever matrix is set, and a changed setting must
// be put back before the next ordinary box. Sizes are half extents, and a cell is 1.5 scene units
// wide.
const float WORLD_GROUP_COLOURS[8][3] = {
    {0.85f, 0.2f, 0.15f}, {0.95f, 0.6f, 0.1f},  {0.95f, 0.85f, 0.2f}, {0.25f, 0.75f, 0.3f},
    {0.2f, 0.6f, 0.95f},  {0.55f, 0.3f, 0.85f}, {0.9f, 0.9f, 0.92f},  {0.12f, 0.12f, 0.14f},
};
// Row k is the cell offset of module k from the mast. Row 0 is the centre and rows 1 to 8 walk
// once round it, so module 1 stands at (-1.5, -1.5) and module 4 at (1.5, 0) in scene units.
// Reordering the rows moves the buildings.
const int32_t WORLD_OUTPOST_RING[9][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                          {1, 1},  {0, 1},   {-1, 1}, {-1, 0}};

namespace {

const float k_light_grey[3] = {0.42f, 0.42f, 0.44f};
const float k_dark[3] = {0.08f, 0.08f, 0.09f};
const float k_site_models_wood[3] = {0.28f, 0.22f, 0.18f};
const float k_site_models_slab_grey[3] = {0.34f, 0.34f, 0.34f};
const float k_site_models_stone[3] = {0.42f, 0.44f, 0.45f};
const float k_site_models_steel[3] = {0.22f, 0.23f, 0.25f};
const float k_site_models_dark_steel[3] = {0.1f, 0.11f, 0.12f};
const float k_lattice[3] = {0.3f, 0.32f, 0.35f};
const float k_module_grey[3] = {0.4f, 0.41f, 0.43f};

// Where the group's outpost record keeps what the models show: the nine building levels, the
// building under construction (1..8, 0 none) and the two emblem colours; the state flags.
enum { NAMED_FLAGS = 10, NAMED_LEVELS = 40, NAMED_BUILDING = 49, NAMED_COLOUR_A = 50, NAMED_COLOUR_B = 51 };

// Four thin glowing lines at distance r around (x, z): the outline of a square of cells.
void light_square(float x, float y, float z, float r, float thick, float high, const float rgb[3], float glow) {
  for (int32_t k = 0; k < 4; k++) {
    float dx = (float)WORLD_DIRS[k][0], dz = (float)WORLD_DIRS[k][1];
    // The first two directions are taken to run along x, so their bars stretch along z, and the
    // other two swap the half sizes. Each bar has half length r, which makes neighbouring bars
    // meet at the corners.
    if (k < 2) mdl_glow_box_at(x + r * dx, y, z + r * dz, thick, high, r, rgb[0], rgb[1], rgb[2], glow);
    else mdl_glow_box_at(x + r * dx, y, z + r * dz, r, high, thick, rgb[0], rgb[1], rgb[2], glow);
  }
}

// Four legs leaning in from radius r0 on the ground to r1 at height top.
void lattice_legs(float x, float z, float r0, float r1, float top, float w, const float rgb[3]) {
  for (int32_t i = 0; i < 4; i++) {
    // The extra quarter of pi puts the legs on the diagonals, so the feet form a square parallel
    // to the cells. A radius of 0.42 gives feet 0.42 * 0.707 = 0.297 from the centre along each
    // axis.
    float a = (float)i * MATH_HALF_PI + MATH_PI / 4.0f;
    float c = math_cos(a), s = math_sin(a);
    map_beam(x + r0 * c, 0.0f, z + r0 * s, x + r1 * c, top, z + r1 * s, w, rgb, 4);
  }
}

// One outpost module k at level L on its plate (matrix at the plate's centre).
void outpost_module(int32_t k, int32_t L, int32_t building, float t, float x) {
  // The plate is drawn at any level, so a module that is just being started has ground to stand
  // on. Its half width of 0.6 leaves 0.15 free on each side of a 1.5 cell.
  mdl_box_at(0.0f, 0.015f, 0.0f, 0.6f, 0.015f, 0.6f, 0.01f, k_module_grey, 4);
  // Scaffold poles and a bobbing lamp are added to the module rather than replacing it, so a
  // building being raised from level 2 to 3 shows both.
  if (building) {
    for (int32_t i = 0; i < 4; i++) {
      float a = (float)i * MATH_HALF_PI + MATH_PI / 4.0f;
      map_beam(0.35f * math_cos(a), 0.0f, 0.35f * math_sin(a), 0.3f * math_cos(a), 0.5f, 0.3f * math_sin(a), 0.01f,
               k_module_grey, 4);
    }
    mdl_glow_box_at(0.0f, 0.55f + 0.05f * math_sin(3.0f * t), 0.0f, 0.05f, 0.05f, 0.05f, 1.0f, 0.75f, 0.2f, 4.0f);
  }
  if (L <= 0) return;
  float fl = (float)L;
  // Half the height of the modules that grow as one block (1, 3 and 6). They are centred at e,
  // which keeps the base on the ground: level 1 gives 0.15 and a block 0.3 high, level 5 gives
  // 0.27 and 0.54.
  float e = 0.12f + 0.03f * fl;
  switch (k) {
    case 1: {
      float r = 0.2f + 0.01f * fl;
      mdl_box_at(0.0f, e, 0.0f, r, e, r, 1.0f, k_site_models_stone, 4);
      mdl_glow_box_at(0.0f, 2.0f * e, 0.0f, 0.14f, 0.01f, 0.04f, 0.3f, 0.8f, 1.0f, 4.0f);
      break;
    }
    case 2: {
      const float crate[3] = {0.26f, 0.16f, 0.09f};
      // The crate count steps up every third level: levels 1 and 2 show two, 3 to 5 three, 6 to 8
      // four. Crates 0 and 1 lie on the ground, while i / 2 lifts crates 2 and 3 by 0.14, one
      // crate height.
      int32_t n = L / 3 + 2;
      for (int32_t i = 0; i < n; i++) {
        float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
        mdl_box_at(sx * (0.088f + 0.0072f * fl), 0.08f + 0.14f * (float)(i / 2), sz * (0.066f + 0.0054f * fl), 0.12f, 0.07f,
                   0.1f, 0.02f, crate, 10);
      }
      break;
    }
    case 3: {
      const float brick[3] = {0.34f, 0.14f, 0.1f};
      mdl_box_at(0.0f, e, 0.0f, 0.165f + 0.0135f * fl, e, 0.132f + 0.0108f * fl, 0.01f, brick, 11);
      // Half of the block's own half width, so the chimney keeps standing midway between the
      // centre and the edge as the block widens. Change both formulas together.
      float cx = 0.0825f + 0.00675f * fl;
      mdl_box_at(cx, 2.0f * e + 0.15f, 0.0f, 0.05f, 0.15f, 0.05f, 0.01f, k_site_models_steel, 4);
      mdl_glow_box_at(cx, 2.0f * e + 0.32f, 0.0f, 0.04f, 0.02f, 0.04f, 1.0f, 0.45f, 0.1f, 2.0f + math_sin(4.0f * t));
      break;
    }
    case 4: {
      float hx = 0.176f + 0.0144f * fl;
      mdl_box_at(0.0f, 0.04f, 0.0f, hx, 0.03f, 0.132f + 0.0108f * fl, 0.01f, k_site_models_dark_steel, 4);
      map_beam(-hx, 0.07f, 0.0f, -0.04f, 0.35f + 0.03f * fl, 0.0f, 0.015f, k_site_models_steel, 4);
      map_beam(hx, 0.07f, 0.0f, 0.04f, 0.35f + 0.03f * fl, 0.0f, 0.015f, k_site_models_steel, 4);
      break;
    }
    case 5: {
      const float dish[3] = {0.55f, 0.58f, 0.65f};
      mdl_box_at(0.0f, 0.18f, 0.0f, 0.06f, 0.18f, 0.06f, 0.01f, k_site_models_steel, 4);
      MapFrame f;
      mdl_translate(0.0f, 0.4f + 0.02f * fl, 0.0f);
      // The spin comes before the tilt, so the dish keeps its slant while it sweeps round the
      // vertical axis. The rate rises with the level: 0.6 radians per unit of t at level 1, 1.0 at
      // level 5.
      mdl_rotate_y((0.5f + 0.1f * fl) * t);
      mdl_rotate_x(-0.6f);
      mdl_box(0.16f, 0.015f, 0.16f, 0.1f, dish[0], dish[1], dish[2], 4);
      break;
    }
    case 6: {
      float r = 0.1375f + 0.01125f * fl;
      mdl_box_at(0.0f, e, 0.0f, r, e, r, 0.03f, k_site_models_dark_steel, 4);
      break;
    }
    case 7: {
      float hx = 0.154f + 0.0126f * fl, z = 0.077f + 0.0063f * fl;
      mdl_box_at(0.0f, 0.07f, z, hx, 0.07f, 0.08f, 0.01f, k_site_models_dark_steel, 4);
      mdl_box_at(0.0f, 0.07f, -z, hx, 0.07f, 0.08f, 0.01f, k_site_models_dark_steel, 4);
      mdl_glow_box_at(hx + 0.02f, 0.1f, 0.0f, 0.02f, 0.03f, 0.05f, 1.0f, 0.3f, 0.1f, 2.0f);
      break;
    }
    case 8: {
      mdl_box_at(0.0f, 0.06f, 0.0f, 0.16f, 0.06f, 0.16f, 0.01f, k_site_models_steel, 4);
      MapFrame f;
      mdl_translate(0.0f, 0.14f, 0.0f);
      // The cell column serves as a starting angle, so outposts in neighbouring columns do not
      // turn in step.
      mdl_rotate_y(0.5f * t + x);
      map_beam(-0.05f, 0.0f, 0.0f, -0.05f, 0.22f + 0.02f * fl, 0.22f, 0.018f, k_site_models_dark_steel, 4);
      map_beam(0.05f, 0.0f, 0.0f, 0.05f, 0.22f + 0.02f * fl, 0.22f, 0.018f, k_site_models_dark_steel, 4);
      break;
    }
    default:
      break;
  }
}

void unheld_block_site(int32_t x, int32_t y, float sx, float sz, float t) {
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  mdl_box_at(0.0f, 0.02f, 0.0f, 0.62f, 0.02f, 0.62f, 0.01f, k_light_grey, 22);
  for (int32_t i = -2; i <= 2; i++) mdl_box_at(0.22f * (float)i, 0.045f, -0.12f, 0.09f, 0.01f, 0.5f, 0.005f, k_dark, 22);
  // Leaning beams about a third of a turn apart, each 0.1 lower than the one before: tops at 0.55,
  // 0.45 and 0.35.
  for (int32_t i = 0; i < 3; i++) {
    float fi = (float)i;
    map_beam(0.3f * math_cos(2.1f * fi + 0.4f), 0.0f, 0.3f * math_sin(2.1f * fi + 0.4f), 0.12f * math_cos(2.1f * fi + 0.7f),
             0.55f - 0.1f * fi, 0.12f * math_sin(2.1f * fi + 0.7f), 0.02f, k_site_models_wood, 4);
  }
  for (int32_t i = 0; i < 6; i++) {
    // Debris is derived from the cell alone, so it lies in the same place each frame without being
    // stored. Because i stays below 7, adjacent columns do not feed the hash the same number: x =
    // 1 ends at 12, x = 2 starts at 14.
    uint32_t g = hash_cell((uint32_t)(7 * x + i), (uint32_t)y, 77);
    mdl_identity();
    // A byte times 0.0043137 spans 0 to 1.1, so each piece lands within 0.55 of the centre on both
    // axes. The matrix is reset for each piece, otherwise the turns and moves would add up.
    mdl_translate(sx - 0.55f + (float)(g & 255u) * 0.0043137f, 0.05f, sz - 0.55f + (float)((g >> 8) & 255u) * 0.0043137f);
    mdl_rotate_y((float)((g >> 16) & 255u) * 0.02f);
    mdl_box(0.06f + 0.02f * (float)(g & 3u), 0.03f, 0.04f + 0.02f * (float)((g >> 2) & 3u), 0.01f,
            i % 2 ? k_site_models_wood[0] : k_dark[0], i % 2 ? k_site_models_wood[1] : k_dark[1], i % 2 ? k_site_models_wood[2] : k_dark[2], 22);
  }
  mdl_identity();
  mdl_glow_box_at(sx + 0.1f, 0.6f, sz, 0.04f, 0.04f, 0.04f, 1.0f, 1.0f, 0.15f, 3.5f + 1.5f * math_sin(2.4f * t));
}

// The record must not be null and must reach at least byte NAMED_COLOUR_B. The whole outpost,
// outer modules included, hangs on the mast position (hx, hz), which is set off from the cell
// centre, so moving that point moves everything together.
void held_block_site(const uint8_t* r, int32_t x, float sx, float sz, float t) {
  float hx = sx - 0.22f, hz = sz - 0.3f;
  // The mask keeps the row inside the eight colours whatever the byte holds: 9 selects row 1.
  const float* A = WORLD_GROUP_COLOURS[r[NAMED_COLOUR_A] & 7u];
  const float* B = WORLD_GROUP_COLOURS[r[NAMED_COLOUR_B] & 7u];
  int32_t L0 = r[NAMED_LEVELS];
  uint32_t flags = r[NAMED_FLAGS];
  float s = math_sin(2.4f * t);
  mdl_identity();
  // The matrix stays at identity for the mast and the boundary because lattice_legs and
  // light_square are given scene positions here.
  mdl_box_at(hx, 0.02f, hz, 0.64f, 0.02f, 0.64f, 0.01f, k_light_grey, 22);
  lattice_legs(hx, hz, 0.32f, 0.06f, 2.8f, 0.018f, k_light_grey);
  mdl_glow_box_at(hx, 2.85f, hz, 0.05f, 0.05f, 0.05f, 1.0f, 0.85f, 0.5f, 7.5f + 1.5f * s);
  {
    MapFrame f;
    mdl_translate(hx + 0.12f, 2.65f, hz);
    mdl_rotate_y(0.25f * math_sin(1.3f * t + (float)x));
    mdl_glow = 0.8f;
    mdl_box(0.22f, 0.07f, 0.006f, 0.004f, A[0], A[1], A[2], 5);
    // This move adds to the one above and follows the flag's swing, so the second stripe hangs
    // below the first. The glow must return to zero after it or the tents would shine too.
    mdl_translate(0.0f, -0.1f, 0.0f);
    mdl_box(0.22f, 0.04f, 0.006f, 0.004f, B[0], B[1], B[2], 5);
    mdl_glow = 0.0f;
  }
  for (int32_t i = 0; i < 2; i++) {
    MapFrame f;
    mdl_translate(i == 0 ? hx - 0.4f : hx + 0.38f, 0.1f, hz + 0.34f);
    mdl_rotate_y(1.2f * (float)i);
    mdl_shape = -0.7f;
    mdl_box(0.14f, 0.1f, 0.1f, 0.01f, A[0], A[1], A[2], 3);
    mdl_shape = 0.0f;
  }
  // The boundary widens with the centre's level: below 3 it rings one cell (0.75 each way), from 3
  // to 5 a square of 3 x 3, from 6 on 5 x 5.
  float rr = L0 < 3 ? 0.75f : L0 < 6 ? 2.25f : 3.75f;
  light_square(hx, 0.02f, hz, rr, 0.02f, 0.008f, A, 1.2f);
  // Either of the two lowest flag bits adds a red square 0.45 outside the boundary, pulsing in
  // step with the beacon because both use s.
  if (flags & 3u) {
    const float red[3] = {1.0f, 0.15f, 0.1f};
    light_square(hx, 0.05f, hz, rr + 0.45f, 0.03f, 0.02f, red, 4.5f + 2.5f * s);
  }
  if (flags & 4u) mdl_glow_box_at(hx, 3.425f + 0.025f * s, hz, 0.5f, 0.02f, 0.5f, 0.3f, 0.6f, 1.0f, 1.5f);
  // Modules appear from centre level 3, the same level at which the boundary grows to take in
  // their cells.
  if (L0 <= 2) return;
  int32_t under = r[NAMED_BUILDING];
  for (int32_t k = 1; k <= 8; k++) {
    int32_t L = r[NAMED_LEVELS + k];
    // Counting starts at 1, so a record with 0 under construction matches no module. A module at
    // level 0 is still drawn while it is the one being built.
    int32_t building = under == k;
    if (L <= 0 && !building) continue;
    mdl_identity();
    mdl_translate(hx + 1.5f * (float)WORLD_OUTPOST_RING[k][0], 0.0f, hz + 1.5f * (float)WORLD_OUTPOST_RING[k][1]);
    outpost_module(k, L, building, t, (float)x);
  }
}

}  // namespace

void world_draw_enemy_site(float sx, float sz) {
  float t = game_time;
  mdl_identity();
  mdl_translate(sx, 0.0f, sz);
  mdl_box_at(0.0f, 0.03f, 0.0f, 0.43f, 0.03f, 0.4f, 0.012f, k_site_models_slab_grey, 22);
  mdl_box_at(0.0f, 0.34f, -0.06f, 0.4f, 0.28f, 0.3f, 0.02f, k_site_models_stone, 12);
  // Columns at x = -0.36, -0.12, 0.12 and 0.36. They end at 0.56, slightly inside the roof slab
  // that starts at 0.55, so no gap shows.
  for (int32_t i = 0; i < 4; i++) {
    mdl_box_at(-0.36f + 0.24f * (float)i, 0.3f, 0.34f, 0.035f, 0.26f, 0.035f, 0.03f, k_site_models_slab_grey, 2);
  }
  mdl_box_at(0.0f, 0.6f, 0.06f, 0.48f, 0.05f, 0.42f, 0.02f, k_site_models_slab_grey, 2);
  mdl_box_at(0.0f, 0.69f, 0.06f, 0.34f, 0.05f, 0.34f, 0.02f, k_site_models_dark_steel, 4);
  mdl_glow_box_at(0.0f, 0.24f, 0.25f, 0.1f, 0.16f, 0.004f, 1.0f, 0.75f, 0.2f, 1.6f);
  // The sign turns about its own centre, so its move and spin are kept inside a push and pop. On
  // return the matrix is still at the site's centre, and the next model has to set its own.
  mdl_push();
  mdl_translate(0.0f, 1.02f, 0.06f);
  mdl_rotate_y(1.6f * t);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.15f, 0.15f, 0.02f, 1.0f, 0.78f, 0.2f, 2.2f);
  mdl_pop();
}

void world_draw_region_site(float sx, float sz) {
  float t = game_time;
  const float ring[3] = {0.22f, 0.24f, 0.27f};
  mdl_identity();
  mdl_box_at(sx, 0.016f, sz, 0.34f, 0.016f, 0.34f, 0.04f, k_site_models_slab_grey, 22);
  lattice_legs(sx, sz, 0.42f, 0.07f, 2.95f, 0.02f, k_lattice);
  for (int32_t i = 1; i <= 4; i++) {
    // The rings follow the legs' slope. A fifth of the height is 2.95 / 5 = 0.59 and a fifth of
    // the narrowing is 0.35 / 5 = 0.07, so ring 1 has 0.35 at height 0.59 and ring 4 has 0.14 at
    // 2.36. A change to the legs needs the same change here.
    float r = 0.42f - 0.07f * (float)i;
    mdl_box_at(sx, 0.59f * (float)i, sz, r, 0.012f, r, 0.01f, ring, 4);
  }
  mdl_box_at(sx, 2.9f, sz, 0.16f, 0.03f, 0.16f, 0.02f, k_site_models_dark_steel, 4);
  mdl_glow_box_at(sx, 3.03f, sz, 0.05f, 0.07f, 0.05f, 1.0f, 0.8f, 0.3f, 5.0f + 2.0f * math_sin(2.2f * t));
  mdl_glow_box_at(sx, 1.475f, sz, 0.012f, 1.475f, 0.012f, 1.0f, 0.8f, 0.3f, 0.35f);
  const float line[3] = {0.3f, 0.85f, 1.0f};
  // 2.25 is one and a half cells, which puts the line on the outer edge of the 3 x 3 square.
  light_square(sx, 0.025f, sz, 2.25f, 0.012f, 0.006f, line, 0.9f);
}

void world_draw_block_site(int32_t x, int32_t y, float sx, float sz) {
  float t = game_time;
  const uint8_t* r = world_block_record_at(x, y);
  // A null record means that no group holds the block. The closing reset keeps later drawing from
  // inheriting the last module's matrix.
  if (r) held_block_site(r, x, sx, sz, t);
  else unheld_block_site(x, y, sx, sz, t);
  mdl_identity();
}
