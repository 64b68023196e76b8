// The world's relief: rounded lumps (the crown shape) on the flat tiles. Massifs join the rough
// cells of each 3 x 3 block into one lump so that ranges read as masses from afar; hill cells
// carry a small cluster each. Every lump is cut down where it would hide the airship or the cell
// the camera is turned to.
#include "world/scene/world_scene.h"

#include "core/math.h"
#include "core/rng.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/vegetation.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/scene/world_reads.h"
#include "world/world.h"

namespace {

const float k_lump[3] = {0.2f, 0.17f, 0.135f};

int32_t bit_count(uint32_t m) {
  int32_t n = 0;
  for (; m; m &= m - 1) n++;
  return n;
}

}  // namespace

// Grows from bit through mask until a pass adds nothing. Bit i is column i % 3, row i / 3; cells
// join by their sides, not their corners. Returns 0 when bit lies outside mask.
uint32_t world_mask_component(uint32_t mask, uint32_t bit) {
  mask &= 0x1FFu;
  uint32_t b = bit & mask;
  if (b == 0) return 0;
  for (;;) {
    // 0xDB holds columns 0 and 1, which stops a sideways step from wrapping into another row: bits
    // 2 and 3 follow each other but are not joined. Bits that b << 3 pushes past the block are
    // dropped by mask.
    uint32_t grow = (b >> 3) | ((b >> 1) & 0xDBu) | ((b & 0xDBu) << 1) | (b << 3);
    uint32_t next = b | (mask & grow);
    if (next == b) return b;
    b = next;
  }
}

// Tests the lump's circle of radius r against the sight lines from the eye to the airship and to
// the focused cell. The lowest cut wins; 4 means no cut.
float world_lump_clip_height(float x, float z, float r) {
  float result = 4.0f;
  Vec3 targets[2];
  int32_t n = 0;
  targets[n++] = vec3_make(11.0f, 2.5f, 11.0f);
  int32_t fx, fy;
  if (wui_focus_target(&fx, &fy)) {
    float sx, sz;
    world_cell_to_scene((int32_t)((uint32_t)fx - (uint32_t)ship_cell_x), (int32_t)((uint32_t)fy - (uint32_t)ship_cell_y),
                        &sx, &sz);
    targets[n++] = vec3_make(sx, 0.12f, sz);
  }
  for (int32_t i = 0; i < n; i++) {
    Vec3 T = targets[i];
    Vec3 D = vec3_sub(cam_eye, T);
    // Nearest point of the sight line on the ground plane. The 0.001 floor avoids dividing by zero
    // when the eye is straight above the target.
    float t = math_clamp(((x - T.x) * D.x + (z - T.z) * D.z) / math_fmax(0.001f, D.x * D.x + D.z * D.z), 0.0f, 1.0f);
    float px = T.x + D.x * t - x, pz = T.z + D.z * t - z;
    float d = math_sqrt(px * px + pz * pz);
    float f = math_smoothstep(0.45f, 1.15f, d - r);
    // Up to 0.45 outside the rim the top is held 0.45 below the line, so 2.05 at the airship's
    // end; the cut fades out by 1.15.
    float cut = math_lerp(math_clamp(T.y + D.y * t - 0.45f, 0.13f, 4.0f), 4.0f, f);
    result = math_fmin(result, cut);
  }
  return result;
}

void world_draw_lump(float x, float z, float sx, float h, float sz, uint32_t seed) {
  mdl_identity();
  // With half height 0.65h this puts the top at h and sinks 0.3h into the ground.
  mdl_translate(x, 0.35f * h, z);
  mdl_rotate_y((float)(seed % 997u) * 0.0063f + 0.17f);
  mdl_shape = 92.0f;
  mdl_seed = (float)(seed % 97u);
  // For this shape mdl_alpha carries the cut height, not an opacity, so it must return to 1
  // afterwards.
  mdl_alpha = world_lump_clip_height(x, z, math_fmax(sx, sz));
  mdl_box(sx, 0.65f * h, sz, 0.0f, k_lump[0], k_lump[1], k_lump[2], 22);
  mdl_seed = 0.0f;
  mdl_shape = 0.0f;
  mdl_alpha = 1.0f;
}

void world_draw_massifs(int32_t cx, int32_t cy) {
  int64_t ax = ship_cell_x, ay = ship_cell_y;
  int64_t wx = ax + cx, wy = ay + cy;  // the window centre cell
  // Blocks start at world multiples of 3, rounded down (-4 gives -6), so the grouping stays put as
  // the window moves.
  for (int64_t by = math_floor_div((int32_t)(wy - 10), 3) * (int64_t)3; by <= wy + 10; by += 3) {
    for (int64_t bx = math_floor_div((int32_t)(wx - 10), 3) * (int64_t)3; bx <= wx + 10; bx += 3) {
      uint32_t mask = 0, high = 0, peak = 0, visible = 0;
      for (int32_t i = 0; i < 9; i++) {
        int32_t x = (int32_t)(bx + i % 3), y = (int32_t)(by + i / 3);
        int32_t t = world_cell_terrain_roads(x, y);
        int32_t c = world_cell_class(x, y);
        bool member = c == CELL_OBSTACLE || ((t == 10 || t == 4) && c == CELL_EMPTY && world_cell_flags_roads(x, y) == 0);
        if (!member) continue;
        uint32_t b = 1u << i;
        mask |= b;
        if (t == 10) high |= b;
        if (c == CELL_OBSTACLE && t == 10 && hash_cell((uint32_t)x, (uint32_t)y, 9) % 5u == 0) peak |= b;
        int64_t dx = bx + i % 3 - wx, dy = by + i / 3 - wy;
        if (dx * dx + dy * dy < 71 && world_cell_explored(x, y)) visible |= b;
      }
      // Removing each group before the tests lets the loop end even when the group is skipped. One
      // visible cell is enough to draw the whole group.
      while (mask) {
        uint32_t comp = world_mask_component(mask, mask & (~mask + 1u));
        mask &= ~comp;
        if (!(comp & visible) || bit_count(comp) <= 2) continue;
        int32_t minc = 3, maxc = -1, minr = 3, maxr = -1;
        for (int32_t i = 0; i < 9; i++) {
          if (!(comp & (1u << i))) continue;
          minc = math_imin(minc, i % 3), maxc = math_imax(maxc, i % 3);
          minr = math_imin(minr, i / 3), maxr = math_imax(maxr, i / 3);
        }
        // Three cells in a straight line are dropped too: a lump needs two columns and two rows.
        if (maxc - minc < 1 || maxr - minr < 1) continue;
        uint32_t seed = hash_cell((uint32_t)(bx + minc), (uint32_t)(by + minr), 93);
        float px, pz;
        world_cell_to_scene((int32_t)(bx - ax), (int32_t)(by - ay), &px, &pz);
        float h = (comp & peak) ? 3.15f : (comp & high) ? 1.8f : 0.65f;
        // Middle of the group's bounding box at 1.5 per cell: columns 0 to 2 give 1.5. Half sizes
        // are 1.26 for two cells, 1.84 for three.
        world_draw_lump(px + (float)(minc + maxc) * 0.75f, pz + (float)(minr + maxr) * 0.75f,
                        (float)(maxc - minc) * 0.58f + 0.68f, h, (float)(maxr - minr) * 0.58f + 0.68f, seed);
      }
    }
  }
}

// Draws 3 to 5 lumps, each 2.4 radians on from the last so that they spread around the cell. A
// negative peak, or small, limits heights to 0.168..0.672; otherwise they are 0.4..1.6.
void world_draw_hill_cell(float sx, float sz, uint32_t h, int32_t peak, int32_t small) {
  int32_t n = (int32_t)(h % 3u) + 3;
  float a0 = (float)(h % 997u) * 0.0063f;
  for (int32_t i = 0; i < n; i++) {
    uint32_t g = scene_cell_hash((int32_t)h, 93 + i);
    float angle = a0 + 2.4f * (float)i;
    float radius = small ? 0.57f : (i == 0 ? 0.0f : 0.46f);
    float q = (float)((g >> 4) & 3u);
    float lx = small ? 0.19f : 0.61f;
    float lz = small ? 0.1406f + q * 0.0152f : 0.4514f + q * 0.0488f;
    float hi = (peak >= 0 && !small) ? (float)(g % 13u) * 0.1f + 0.4f : (float)(g % 13u) * 0.042f + 0.168f;
    world_draw_lump(sx + math_sin(angle) * radius, sz + math_cos(angle) * radius, lx, hi, lz, g);
  }
  if (h % 4u == 0) {
    mdl_identity();
    mdl_translate(sx + 0.54f, 0.03f, sz - 0.48f);
    mdl_scale(0.085f);
    scene_tree_marker((int32_t)(h & 1023u), (int32_t)((h >> 10) & 1023u), 31);
  }
}
