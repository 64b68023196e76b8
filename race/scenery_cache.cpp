// The race's static scenery cache: the band of fields, fences, woods, houses and ponds beyond
// the near bank, the far scatter of hills, towers and woods, and the ring of silhouettes on the
// horizon. Building them costs thousands of instances, so a build of up to 6000 is stored and
// copied back while the player stands still, the camera keeps its heading and the origin and
// fog stay as they were.
#include <cstring>

#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/camera.h"
#include "render/model_kit.h"

// Everything here appends instances to the shared stream mdl_instances, and race_scenery_cache
// chooses between building them and copying them. A build runs race_bank_band for the course
// points around the player, then far_scatter, then skyline, and race_scenery_store_build keeps the
// span they added. While the saved key and view still match, race_scenery_copy_back appends that
// span instead. Placement comes from hashes of the track and the point, so a rebuild puts the same
// things in the same places. The pieces share the model builder's matrix, mdl_shape, mdl_seed,
// mdl_glow and race_far_mode, so code that changes one of the last four resets it afterwards,
// while the matrix is simply set anew.
Instance race_scenery_store[RACE_SCENERY_STORE];
// -1 means that nothing usable is stored and forces a build; 0 is a valid build that happened to
// be empty.
int32_t race_scenery_count = -1;
// Only meaningful while race_scenery_count is 0 or more, because it is written even after a build
// that could not be stored.
uint32_t race_scenery_key = 0;
int32_t race_far_mode = 0;

// The view of the last build.
static float s_px, s_pz, s_fx, s_fz, s_ox, s_oz, s_fog_r;

// Rows are picked by a hash modulo 6. race_house ties the material to the row number (2 and 5 are
// special), so reordering rows also changes which colour gets which material.
static const float k_wall_rows[6][3] = {{0.62f, 0.56f, 0.46f}, {0.55f, 0.42f, 0.32f}, {0.7f, 0.66f, 0.58f},
                                        {0.45f, 0.4f, 0.36f},  {0.6f, 0.5f, 0.38f},   {0.5f, 0.52f, 0.5f}};
static const float k_roof[3] = {0.36f, 0.16f, 0.1f};
static const float k_glass[3] = {0.12f, 0.16f, 0.2f};
static const float k_masonry[3] = {0.42f, 0.4f, 0.37f};
static const float k_fence[3] = {0.3f, 0.2f, 0.11f};

int32_t race_scenery_store_build(int32_t first, int32_t n) {
  // The range test comes before the copy, so neither array is overrun. A build of exactly 6000 is
  // kept; one of 6001 gives -1 and also discards the previous build, while its instances stay in
  // the stream for this frame.
  if (n < 0 || n > RACE_SCENERY_STORE || first < 0 || first + n > MDL_MAX_INSTANCES) {
    race_scenery_count = -1;
    return -1;
  }
  std::memcpy(race_scenery_store, &mdl_instances[first], sizeof(Instance) * (size_t)n);
  race_scenery_count = n;
  return n;
}

int32_t race_scenery_copy_back() {
  if (race_scenery_count < 0) return 0;
  int32_t c0 = mdl_instance_count;
  // With 500 places left and 6000 stored, the first 500 are copied. The store is in build order,
  // so the skyline is lost first and the near band last.
  int32_t n = math_imin(race_scenery_count, MDL_MAX_INSTANCES - c0);
  // A full stream must leave here: a negative n cast to size_t would become a huge copy length.
  if (n <= 0) return 0;
  std::memcpy(&mdl_instances[c0], race_scenery_store, sizeof(Instance) * (size_t)n);
  mdl_instance_count = c0 + n;
  return n;
}

// ---- the pieces ----

void race_mountain(float x, float y, float z, float height, float yaw, float w, const float base[3],
                   const float top[3], int32_t material) {
  float shape = mdl_shape;
  mdl_identity();
  // Boxes are placed by their centre, so lifting it by half the height rests the foot on y.
  mdl_translate(race_origin_x + x, y + height / 2.0f, race_origin_z + z);
  mdl_rotate_y(yaw);
  mdl_shape = -0.9f;
  mdl_box(0.5263f * w, height / 2.0f, 0.4211f * w, 0.12f * w, base[0], base[1], base[2], material);
  if (top) {
    mdl_identity();
    // The cap is centred at 0.86 of the height and reaches 0.3 past the summit so that it covers
    // it. For height 40 it spans 28.5 to 40.3 above y.
    mdl_translate(race_origin_x + x, y + 0.86f * height, race_origin_z + z);
    mdl_rotate_y(yaw);
    mdl_box(0.19f * w, 0.14f * height + 0.3f, 0.152f * w, 0.03f * w, top[0], top[1], top[2], material);
  }
  mdl_shape = shape;
}

void race_cone(float x, float y, float z, float height, float w, const float rgb[3], int32_t material) {
  float shape = mdl_shape;
  mdl_identity();
  mdl_translate(race_origin_x + x, y + height / 2.0f, race_origin_z + z);
  mdl_shape = -0.95f;
  mdl_box(0.5128f * w, height / 2.0f, 0.5128f * w, 0.5128f * w, rgb[0], rgb[1], rgb[2], material);
  mdl_shape = shape;
}

void race_plank(Vec3 a, Vec3 b, float thickness, float width, const float rgb[3], int32_t material) {
  float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  float flat = math_sqrt(dx * dx + dz * dz);
  float len = math_sqrt(flat * flat + dy * dy);
  // The plank is built on top of the caller's matrix, so a and b are in whatever space the caller
  // has set. When the push fails nothing is drawn, and leaving here keeps pushes and pops
  // balanced.
  if (!mdl_push()) return;
  mdl_translate(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z));
  // The box is long along z: the yaw turns z towards b on the ground, then the pitch tips the far
  // end to b's height. From (0, 0, 0) to (3, 0, 4) flat and len are both 5.
  mdl_rotate_y(math_atan2(dx, dz));
  mdl_rotate_x(-math_atan2(dy, flat));
  // Thickness and width are half sizes. The extra 0.01 at each end lets neighbouring planks
  // overlap instead of leaving a gap.
  mdl_box(thickness, width, 0.5f * len + 0.01f, 0.0f, rgb[0], rgb[1], rgb[2], material);
  mdl_pop();
}

// A gabled roof over walls of half-width hx, half-depth hz, its eaves at height y.
static void gable_roof(float hx, float hz, float y, const float rgb[3]) {
  // Two slabs tilted by 0.6 radians meet near the middle. With hx = 4 they are centred at x = -2
  // and 2, 1.68 above y, and their inner ends rise to about 3.1. The roof uses the house's current
  // matrix, so it must be called before that changes.
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_push();
    mdl_translate((float)s * hx * 0.5f, y + 0.42f * hx, 0.0f);
    mdl_rotate_z(-(float)s * 0.6f);
    mdl_box(hx * 0.62f, 0.08f, hz + 0.3f, 0.02f, rgb[0], rgb[1], rgb[2], 10);
    mdl_pop();
  }
  // A beam turned by 45 degrees lies along the ridge at 0.8 * hx and hides the seam between the
  // slabs.
  mdl_push();
  mdl_translate(0.0f, y + 0.8f * hx, 0.0f);
  mdl_rotate_z(0.785f);
  mdl_box(0.1f, 0.1f, hz + 0.35f, 0.0f, rgb[0], rgb[1], rgb[2], 10);
  mdl_pop();
}

void race_house(float x, float y, float z, float yaw, uint32_t p, int32_t floors, int32_t style) {
  // The hash p is split into choices: p % 6 the wall, bits 5 and 6 the size (hx from 3.4 to 4.75),
  // bit 9 a gabled roof or a single block, bit 10 a second chimney.
  const float* wall = k_wall_rows[p % 6u];
  int32_t material = (p % 6u) == 2 ? 11 : (p % 6u) == 5 ? 10 : 6;
  float hx = 3.4f + 0.45f * (float)((p >> 5) & 3u), hz = hx * 0.8f;
  // The walls are at least one floor high even for floors of 0 or less, but the window loop below
  // uses the raw value, so such a house has no openings.
  float height = 3.0f * (float)math_imax(1, floors);
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_rotate_y(yaw);
  // The wall box runs from 0.6 below y up to height, so that sloping ground does not show a gap
  // under the house.
  mdl_box_at(0.0f, height / 2.0f - 0.3f, 0.0f, hx, height / 2.0f + 0.3f, hz, 0.05f, wall, material);
  if (p & 0x200u) {
    gable_roof(hx, hz, height - 0.3f, k_roof);
  } else {
    float shape = mdl_shape;
    mdl_shape = -0.45f;
    mdl_box_at(0.0f, height + 0.6f, 0.0f, hx + 0.3f, 0.9f, hz + 0.3f, 0.05f, k_roof, 10);
    mdl_shape = shape;
  }
  int32_t chimneys = (p & 0x400u) ? 2 : 1;
  for (int32_t c = 0; c < chimneys; c++)
    mdl_box_at(hx * (c ? -0.5f : 0.5f), height + 1.3f, hz * 0.3f, 0.3f, 0.8f, 0.3f, 0.02f, k_masonry, 11);
  for (int32_t f = 0; f < floors; f++) {
    // Window centres are at 1.5, 4.5 and so on, the middle of each 3.0 floor. Openings are put on
    // the +z face only, so the yaw decides where the front looks; a style other than 1 or 2 leaves
    // it blank.
    float wy = 1.5f + 3.0f * (float)f;
    if (style == 2) {
      for (int32_t w = -1; w <= 1; w++) {
        bool door = f == 0 && w == 0;
        // The door is centred at its own half height, so it stands on y and reaches 1.9. Openings
        // stick out slightly from the wall at hz, which keeps the two faces from coinciding.
        mdl_box_at((float)w * hx * 0.55f, door ? 0.95f : wy, hz + 0.02f, 0.45f, door ? 0.95f : 0.55f, 0.04f, 0.0f,
                   door ? k_roof : k_glass, door ? 10 : 19);
      }
    } else if (style == 1) {
      mdl_box_at(0.0f, wy, hz + 0.02f, hx * 0.85f, 0.4f, 0.03f, 0.0f, k_glass, 19);
    }
  }
}

// ---- layer 1: the band beyond the near bank ----

static void band_point(int32_t i, float t, float lateral, float along, float* x, float* z) {
  // t is the side, -1 or 1, and lateral is a positive distance from the centre line.
  race_lateral(race_seg_x[i], race_seg_z[i], race_seg_dir_x[i], race_seg_dir_z[i], t * lateral, along, x, z);
}

static float ground_at(float x, float z) { return race_ground_height(x, z, nullptr, nullptr); }

void race_bank_band(int32_t i, int32_t t) {
  int32_t n = race_seg_count;
  // The last point is excluded because the fence reads point i + 1.
  if (i < 0 || i >= n - 1) return;
  int32_t side = t > 0 ? 1 : 0;
  float ft = t > 0 ? 1.0f : -1.0f;
  bool mouth = (race_seg_flags[i] & RSF_MOUTH) != 0;
  // W is the near limit, the half width of the water with 30 more at a mouth; R below is the far
  // limit. Pieces are placed at a lateral L between the two and dropped when they do not fit.
  float W = race_seg_half_width[i] + (mouth ? 30.0f : 0.0f);
  float R = (float)race_seg_clearance[i][side] - 4.0f;
  uint32_t hash = race_track_hash;
  // The offset added to t keeps the argument positive for t = -1, and the different offsets used
  // below (3, 36, 37, 50) make the choices vary separately.
  uint32_t h = hash_cell((uint32_t)i, (uint32_t)(t + 40), hash);
  int32_t k = race_land_kind[i];
  float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
  float x, z;
  // One bit of the track hash gives the whole course a single fenced side. The fields below use it
  // again to stay clear of the fence.
  bool fence_side = ((hash >> 9) & 1u) ? t < 0 : t > 0;
  // Fences run for 69 points and pause for 23: points 0 to 68 have one, 69 to 91 do not.
  if ((k == 0 || k == 1) && fence_side && (i / 23) % 4 != 3 && race_town_share(i) < 0.2f) {
    // s0 and s1 are the same wave taken at i and i + 1, so the end of one section is exactly the
    // start of the next. Changing the phase or amplitude in only one of them would break the line.
    float s0 = 3.2f * math_sin(0.17f * (float)i + (float)(hash & 7u));
    float s1 = 3.2f * math_sin(0.17f * (float)(i + 1) + (float)(hash & 7u));
    float W1 = race_seg_half_width[i + 1] + ((race_seg_flags[i + 1] & RSF_MOUTH) ? 30.0f : 0.0f);
    if (R > W + 10.5f + s0) {
      float ax, az, bx, bz;
      band_point(i, ft, W + 8.5f + s0, 0.0f, &ax, &az);
      band_point(i + 1, ft, W1 + 8.5f + s1, 0.0f, &bx, &bz);
      float ga = ground_at(ax, az), gb = ground_at(bx, bz);
      int32_t rails = (k == 1 && i % 11 != 0) ? 2 : 1;
      mdl_identity();
      // race_plank works in the current matrix, so this sets only the origin shift and the end
      // points can stay in race coordinates.
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      for (int32_t r = 0; r < rails; r++) {
        float y = 0.55f + 0.42f * (float)r;
        race_plank(vec3_make(ax, ga + y, az), vec3_make(bx, gb + y, bz), 0.04f, 0.06f, k_fence, 10);
      }
      // Only the near end gets a post; the next section supplies the other one.
      mdl_box_at(ax, ga + 0.45f, az, 0.06f, 0.5f, 0.06f, 0.0f, k_fence, 10);
    }
  }
  if (k == 0) {
    // Stretches of nine points share one hash, and where it divides by 6 the two front rows are
    // left out, opening a clearing.
    int32_t j0 = hash_cell((uint32_t)(i / 9), (uint32_t)(t + 3), hash) % 6u == 0 ? 2 : 0;
    for (int32_t j = j0; j < 4; j++) {
      if ((j & 1) && (i & 1)) continue;
      // Rows are 10.5 apart and the jitter is at most 8.25, so a later row is always farther out
      // and the loop can stop at the first L beyond R. With W = 20, j = 1 and a nibble of 8, L is
      // 47.9.
      float L = W + 13.0f + 10.5f * (float)j + 0.55f * (float)((h >> (4 * j)) & 15u);
      if (L > R) break;
      band_point(i, ft, L, 0.45f * ((float)((h >> (3 * j + 16)) & 7u) - 3.5f), &x, &z);
      float size = (j >= 2 ? 16.0f : 12.0f) + 2.4f * (float)((h >> (2 * j + 8)) & 3u);
      int32_t variant = (int32_t)((h >> (j + 25)) % 100u) >= race_tree_mix_a + 20 ? 1 : 0;
      // race_far_mode is raised for the two back rows only and must return to 0, since later tree
      // calls read the same global.
      race_far_mode = j >= 2 ? 1 : 0;
      race_tree(x, ground_at(x, z), z, size, h >> j, variant);
      race_far_mode = 0;
    }
  } else if (k == 3) {
    for (int32_t j = 0; j < 3; j++) {
      if (j == 2 && (i & 1)) continue;
      // One hash value in four leaves the place empty, which thins the rows irregularly.
      if (((h >> (j + 20)) & 3u) == 0) continue;
      float L = W + 9.0f + 0.7f * (float)((h >> (4 * j)) & 15u) + 12.0f * (float)j;
      if (L > R) continue;
      band_point(i, ft, L, 0.5f * ((float)((h >> (3 * j + 12)) & 7u) - 3.5f), &x, &z);
      race_tree(x, ground_at(x, z), z, 9.0f + 1.8f * (float)((h >> (2 * j + 24)) & 3u), h >> (j + 1), 0);
    }
  } else if (k == 2) {
    if (i % 3 == 1 && race_player_dist2(race_seg_x[i], race_seg_z[i]) < 220.0f * 220.0f) {
      float L = W + 24.3f + 0.7f * (float)((hash_cell((uint32_t)i, (uint32_t)(t + 36), hash) >> 7) & 1u);
      // The margin of 4 covers the deepest house, whose half depth is 4.75 * 0.8 = 3.8.
      if (L + 4.0f <= R) {
        band_point(i, ft, L, 0.0f, &x, &z);
        // The yaw turns the +z front square to the course, and ft flips it so that the two banks'
        // fronts face opposite ways.
        race_house(x, ground_at(x, z), z, math_atan2(-ft * dz, ft * dx), h, 1 + (int32_t)((h >> 3) & 1u), 2);
      }
    }
    if (i % 4 == 2) {
      uint32_t h2 = hash_cell((uint32_t)i, (uint32_t)(t + 37), hash);
      float L = W + 37.0f + (float)(h2 & 7u);
      if (L + 4.0f <= R) {
        band_point(i, ft, L, 0.0f, &x, &z);
        float g = ground_at(x, z);
        if (h2 % 11u == 0) {
          mdl_identity();
          mdl_translate(race_origin_x + x, g, race_origin_z + z);
          mdl_box_at(0.0f, 8.0f, 0.0f, 2.4f, 8.0f, 2.4f, 0.05f, k_masonry, 11);
          mdl_box_at(0.0f, 16.6f, 0.0f, 2.7f, 1.4f, 2.7f, 0.05f, k_masonry, 11);
          // race_cone replaces the matrix and takes race coordinates, so it comes after the tower
          // boxes. Its base at 16.8 sits inside the top block, which spans 15.2 to 18.
          race_cone(x, g + 16.8f, z, 8.0f, 2.6f, k_roof, 10);
        } else {
          race_house(x, g, z, math_atan2(-ft * dz, ft * dx), h2, 2, 1);
        }
      }
    }
  } else if (k == 4) {
    static const float scrub[3] = {0.1f, 0.11f, 0.05f};
    static const float pond[3] = {0.02f, 0.05f, 0.05f};
    static const float pebble[3] = {0.3f, 0.29f, 0.27f};
    for (int32_t j = 0; j < 2; j++) {
      float L = W + 4.0f + 9.0f * (float)j + 0.9f * (float)((h >> (4 * j)) & 15u);
      if (L > R) break;
      band_point(i, ft, L, 0.0f, &x, &z);
      float s = 0.7f + 0.2f * (float)j;
      mdl_identity();
      mdl_ellipsoid_at(race_origin_x + x, ground_at(x, z), race_origin_z + z, 1.6f * s, 0.9f * s, 1.4f * s, scrub, 6);
    }
    if (i % 3 == 0) {
      float r = 2.0f + 0.25f * (float)((h >> 12) & 7u);
      // Adding r keeps the pond's near edge 12 beyond W, and the test below does the same for its
      // far edge against R.
      float L = W + 12.0f + r;
      if (L + r <= R) {
        band_point(i, ft, L, 0.0f, &x, &z);
        float g = ground_at(x, z);
        mdl_identity();
        mdl_translate(race_origin_x + x, g, race_origin_z + z);
        // The two shore shapes are 0.6 and 0.5 wider than the pools but lie lower: their tops are
        // at 0.07 and 0.08 against 0.10 and 0.11 for the water, so only a rim shows.
        mdl_ellipsoid_at(0.0f, -0.05f, 0.0f, r + 0.6f, 0.12f, r * 0.8f + 0.6f, scrub, 6);
        mdl_ellipsoid_at(r * 0.4f, -0.04f, 0.3f, r * 0.6f + 0.5f, 0.12f, r * 0.5f + 0.5f, scrub, 6);
        float seed = mdl_seed;
        mdl_seed = 3.0f;
        mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, r, 0.1f, r * 0.8f, pond, 19);
        mdl_ellipsoid_at(r * 0.4f, 0.01f, 0.3f, r * 0.6f, 0.1f, r * 0.5f, pond, 19);
        mdl_seed = seed;
        for (int32_t s = 0; s < 4; s++) {
          float a = (float)((h >> 24) & 7u) + 1.7f * (float)s;
          float hs = (s & 1) ? 0.75f : 0.45f;
          mdl_ellipsoid_at((r + 0.4f) * math_sin(a), 0.05f, (r * 0.8f + 0.4f) * math_cos(a), hs, hs * 0.6f, hs, pebble,
                           6);
        }
      }
    }
  } else if (k == 1) {
    if (i % 6 == 0) {
      uint32_t c = hash_cell((uint32_t)(i / 6), (uint32_t)(t + 50), hash) % 5u;
      // The fence wanders out to W + 11.7 at most, so a field on that side starts at 12.5. Strips
      // of 8 or less are not drawn.
      float L0 = W + (fence_side ? 12.5f : 5.0f), L1 = math_fmin(W + 62.0f, R);
      if (c != 4 && L1 - L0 > 8.0f) {
        static const float crops[3][3] = {{0.32f, 0.3f, 0.1f}, {0.14f, 0.22f, 0.06f}, {0.36f, 0.24f, 0.1f}};
        const float* rgb = crops[c == 0 ? 0 : c == 2 ? 1 : 2];
        band_point(i, ft, 0.5f * (L0 + L1), 12.0f, &x, &z);
        float seed = mdl_seed;
        mdl_seed = (float)(c * 4u + ((h >> 3) & 3u));
        // Centred 12 along from the point with a half length of 12, the field covers 0 to 24 along
        // the course. It is raised by 0.02 so that it does not coincide with the ground.
        race_box(x, ground_at(x, z) + 0.02f, z, math_atan2(dx, dz), 0.5f * (L1 - L0), 0.06f, 12.0f, 0.0f, rgb, 24);
        mdl_seed = seed;
      }
      // Value 4 gets hay without a crop, value 1 gets both.
      if ((c == 1 || c == 4) && race_player_dist2(race_seg_x[i], race_seg_z[i]) < 160.0f * 160.0f) {
        static const float hay[3] = {0.55f, 0.45f, 0.2f};
        for (int32_t s = 0; s < 2; s++) {
          float L = W + 14.0f + 6.0f * (float)s;
          if (L > R) break;
          band_point(i, ft, L, 3.0f * (float)s, &x, &z);
          mdl_identity();
          mdl_ellipsoid_at(race_origin_x + x, ground_at(x, z) + 0.6f, race_origin_z + z, 1.1f, 1.0f, 1.1f, hay, 6);
        }
      }
    }
  }
}

// ---- layer 2: the far scatter ----

static void far_scatter(float fx, float fz) {
  for (int32_t k = 0; k < race_far_scatter_count; k++) {
    const FarScatter* p = &race_far_scatter[k];
    float ex = p->x - race_view.x, ez = p->z - race_view.z;
    // 84100 is 290 squared. The next test also drops what lies more than 60 behind the player
    // along the camera's heading.
    if (ex * ex + ez * ez > 84100.0f) continue;
    if (ex * fx + ez * fz < -60.0f) continue;
    uint32_t v = p->hash;
    float w = (float)(v & 7u);
    switch (p->land_kind) {
      case 3: {
        static const float rock[3] = {0.24f, 0.22f, 0.2f};
        race_mountain(p->x, -0.3f, p->z, 26.0f + 2.0f * (float)((v >> 4) & 15u), w, 30.0f, rock, nullptr, 6);
        race_leaf_tree(p->x + 11.0f * math_cos(w), 0.0f, p->z - 11.0f * math_sin(w), 13.0f, v, 0, 1, nullptr);
        race_leaf_tree(p->x - 9.0f * math_cos(w), 0.0f, p->z + 9.0f * math_sin(w), 16.0f, v >> 3, 0, 1, nullptr);
        break;
      }
      case 2: {
        float a = w / 2.0f;
        // Two towers stand 7 and 8 from the point on opposite sides. D stretches one from a top of
        // 8.7 at D = 0 to 25.2 at D = 15.
        for (int32_t j = 0; j < 2; j++) {
          float s = j == 0 ? -7.0f : 8.0f;
          float x = p->x + s * math_sin(a), z = p->z + s * math_cos(a);
          float D = (float)((v >> (4 * j + 4)) & 15u);
          mdl_identity();
          mdl_translate(race_origin_x + x, 0.0f, race_origin_z + z);
          mdl_rotate_y(a);
          mdl_box_at(0.0f, 4.2f + 0.55f * D, 0.0f, 4.5f, 4.5f + 0.55f * D, 4.0f, 0.1f, k_wall_rows[(v >> 8) % 6u],
                     j == 0 ? 6 : 11);
          // One box slightly wider than the walls makes a window band on all four sides. At D = 0
          // the bands are at 2.2 and 5.3; the next, 8.4, is past the limit of 7.5.
          for (float y = 2.2f; y <= 7.5f + 1.1f * D; y += 3.1f)
            mdl_box_at(0.0f, y, 0.0f, 4.56f, 0.55f, 4.06f, 0.0f, k_glass, 19);
          float shape = mdl_shape;
          mdl_shape = -0.5f;
          mdl_box_at(0.0f, 9.8f + 1.1f * D, 0.0f, 4.7f, 1.1f, 4.2f, 0.05f, k_roof, 10);
          mdl_shape = shape;
        }
        break;
      }
      case 0: {
        race_far_mode = 1;
        float dist2 = ex * ex + ez * ez;
        for (int32_t j = 0; j < 3; j++) {
          float a = w + 1.7f * (float)j, r = 2.0f + 2.6f * (float)j;
          float size = 15.0f + 1.6f * (float)((v >> (3 * j + 4)) & 7u);
          int32_t species = ((v >> (16 + 3 * j)) & 7u) < 5u ? 0 : 3;
          race_leaf_tree(p->x + r * math_sin(a), 0.0f, p->z + r * math_cos(a), size, v >> j, species,
                         dist2 > 160.0f * 160.0f ? 2 : 1, nullptr);
        }
        race_far_mode = 0;
        break;
      }
      case 1:
        // One hash bit leaves the other points of this kind bare.
        if (v & (1u << 20)) {
          for (int32_t j = 0; j < 3; j++) {
            float d = 5.0f * (float)(j - 1);
            int32_t species = ((v >> (j + 12)) & 3u) == 0 ? 2 : 3;
            race_leaf_tree(p->x + d * math_sin(w), 0.0f, p->z + d * math_cos(w),
                           11.0f + 1.5f * (float)((v >> (j + 8)) & 3u), v >> j, species, 1, nullptr);
          }
        }
        break;
      case 4: {
        static const float scrub[3] = {0.1f, 0.11f, 0.05f};
        race_tree(p->x, 0.0f, p->z, 9.0f + (float)((v >> 4) & 7u), v, 2);
        mdl_identity();
        mdl_ellipsoid_at(race_origin_x + p->x + 4.0f, 0.7f, race_origin_z + p->z - 3.0f, 6.0f, 6.0f * 0.3f, 6.0f,
                         scrub, 6);
        break;
      }
      default: break;
    }
  }
}

// ---- layer 3: the skyline ring ----

static void mix_fog(float* out, float k, float r, float g, float b) {
  // k is the share of fog and r, g, b are already scaled, so they are added as they are: fog 0.5
  // with k = 0.62 and r = 0.0038 gives 0.3138. The mix is baked into the stored instances, which
  // is why a fog change needs a new build.
  out[0] = k * race_fog_colour[0] + r;
  out[1] = k * race_fog_colour[1] + g;
  out[2] = k * race_fog_colour[2] + b;
}

static void skyline(float fx, float fz, int32_t s) {
  int32_t n = race_seg_count;
  float saved_glow = mdl_glow;
  mdl_glow = 1.0f;
  for (int32_t i = 0; i < 48; i++) {
    uint32_t t = hash_cell((uint32_t)i, 91u, race_track_hash);
    // 0.1309 is a 48th of a full turn. The hash shifts a direction by about 0.05 at most, less
    // than half the spacing, so neighbours never swap places.
    float a = (float)(t & 255u) / 2550.0f + 0.1309f * (float)i - 0.05f;
    float sx = math_sin(a), sz = math_cos(a);
    // Directions more than about 110 degrees from the camera's heading are left out.
    if (sx * fx + sz * fz < -0.35f) continue;
    float A = 232.0f + (float)((t >> 8) & 31u);
    float cx = race_view.x + A * sx, cz = race_view.z + A * sz;
    float along = sx * race_seg_dir_x[s] + sz * race_seg_dir_z[s];
    // A direction borrows the land of the course that lies that way: straight ahead looks 55
    // points on, sideways stays at s, backwards goes back. With s = 100 and along = 0.8 it reads
    // point 144; the clamp holds it inside the course.
    int32_t q = math_imax(0, math_imin(n - 1, s + math_trunc_int(55.0f * along)));
    float ax = sz, az = -sx;  // across the view
    for (int32_t j = 0; j < RACE_LAND_KINDS; j++) {
      float E = (float)race_land_blend[j][q];
      // Weights run to 255, so 15 is skipped and 16 drawn. Several kinds may pass in one
      // direction; E scales their sizes, so one kind grows as another shrinks.
      if (E < 0.06f * 255.0f) continue;
      float c[3], c2[3];
      switch (j) {
        case 0:
          mix_fog(c, 0.62f, 0.0038f, 0.0114f, 0.0057f);
          race_far_mode = 1;
          for (int32_t k = 0; k < 3; k++) {
            float d = 9.0f * (float)(k - 1);
            float size = (0.96f + 0.0025f * E) * (float)((t >> (2 * k + 13)) & 7u) + 10.2f + 0.02667f * E;
            int32_t species = (((t >> (k + 3)) & 3u) == 0) ? 3 : 0;
            race_leaf_tree(cx + d * ax, -1.5f, cz + d * az, size, t >> k, species, 2, c);
          }
          race_far_mode = 0;
          break;
        case 1:
          mix_fog(c, 0.58f, 0.042f, 0.0504f, 0.0126f);
          mdl_identity();
          mdl_translate(race_origin_x + cx, -2.5f, race_origin_z + cz);
          mdl_rotate_y(a);
          mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 34.0f, 34.0f * 0.25f, 34.0f * 0.5f, c, 6);
          if (i % 3 == 0) {
            race_far_mode = 1;
            for (int32_t k = 0; k < 2; k++) {
              float d = k ? 15.0f : 9.0f;
              race_leaf_tree(cx + d * sx * 0.2f + d * ax, 2.0f, cz + d * sz * 0.2f + d * az, 7.8f + 0.0204f * E,
                             t >> (k + 2), 3, 2, c);
            }
            race_far_mode = 0;
          }
          break;
        case 2: {
          mix_fog(c, 0.6f, 0.024f, 0.02f, 0.0f);
          mix_fog(c2, 0.42f, 0.01f, 0.01f, 0.02f);
          for (int32_t k = 0; k < 3; k++) {
            float q8 = (float)((t >> (3 * k + 12)) & 7u);
            float top = (0.0196f + 0.00588f * q8) * E - 1.0f;
            // A weak weight can give no height at all: E = 51 with q8 = 0 comes out just below
            // zero.
            if (top <= 0.0f) continue;
            float d = 13.0f * (float)(k - 1);
            mdl_identity();
            mdl_translate(race_origin_x + cx + d * ax, 0.0f, race_origin_z + cz + d * az);
            mdl_rotate_y(a);
            mdl_box_at(0.0f, top * 0.5f, 0.0f, 6.0f, top * 0.5f, 6.0f, 0.0f, c, 6);
            float band_top = E / 255.0f * (3.0f * q8 + 10.0f) - 2.5f;
            // band_top can lie above the tower, so y < top is what keeps bands from floating over
            // it.
            for (float y = 2.5f; y <= band_top && y < top; y += 3.4f)
              mdl_box_at(0.0f, y, 0.0f, 6.06f, 0.3f, 6.06f, 0.0f, c2, 6);
          }
          if (i % 5 == 0) race_cone(cx, -1.0f, cz, 0.08f * E, 4.0f, c, 6);
          break;
        }
        case 3: {
          float r = (float)((t >> 13) & 31u);
          mix_fog(c, 0.55f, 0.054f, 0.054f, 0.0585f);
          mix_fog(c2, 0.35f, 0.6175f, 0.6175f, 0.6305f);
          // At full weight the height runs from about 30 for r = 0 to 70 for r = 31, and only
          // mountains with r of 13 or more get the lighter cap.
          race_mountain(cx, -3.0f, cz, (0.1176f + 0.0051f * r) * E, a, 40.0f, c, r >= 13.0f ? c2 : nullptr, 5);
          break;
        }
        case 4: {
          mix_fog(c, 0.6f, 0.024f, 0.028f, 0.012f);
          mdl_identity();
          mdl_translate(race_origin_x + cx, -2.0f, race_origin_z + cz);
          mdl_rotate_y(a);
          mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 34.0f, 4.0f, 20.0f, c, 6);
          for (int32_t k = 0; k < 2; k++) {
            float d = 8.0f * (float)(2 * k - 1);
            Vec3 b0 = vec3_make(d, 0.0f, 0.0f), b1 = vec3_make(d + 1.5f, 2.0f + 0.0431f * E, 0.5f);
            mdl_beam(b0, &b1, 0.5f, -0.6f, c, 6);
          }
          break;
        }
        default: break;
      }
    }
  }
  mdl_glow = saved_glow;
}

void race_scenery_cache() {
  int32_t n = race_seg_count;
  if (n < 2) return;
  // The small addition avoids a division by zero when the camera looks straight up or down.
  float len = math_sqrt(cam_forward.x * cam_forward.x + cam_forward.z * cam_forward.z) + 0.0001f;
  float fx = cam_forward.x / len, fz = cam_forward.z / len;
  uint32_t key = (uint32_t)race_zone_generation * 7u + race_track_hash * 31u + (uint32_t)race_seg_count;
  int32_t c0 = mdl_instance_count;
  // Set before the branch, so it marks where the scenery begins in the stream for a copy as well
  // as for a build.
  race_cache_first = c0;
  float ex = race_view.x - s_px, ez = race_view.z - s_pz;
  // The view is compared with the last build, not the last frame, so slow drift adds up and ends
  // in a rebuild: 1.5 of movement (2.25 squared) or a turn of about 3.6 degrees. The origin must
  // match exactly because it is already added into the stored positions.
  if (race_scenery_count >= 0 && key == race_scenery_key && ex * ex + ez * ez < 2.25f &&
      s_fx * fx + s_fz * fz > 0.998f && race_origin_x == s_ox && race_origin_z == s_oz &&
      race_fog_colour[0] == s_fog_r) {
    race_scenery_copy_back();
    return;
  }
  float glow = mdl_glow;
  int32_t s = math_imax(0, math_imin(n - 1, race_view.point));
  // The band covers 8 points behind to 45 ahead. It stops before the last point, which has no next
  // one to join to.
  for (int32_t i = math_imax(0, s - 8); i < math_imin(n - 1, s + 46); i++) {
    if (race_seg_flags[i] & RSF_DROP) continue;
    race_bank_band(i, -1);
    race_bank_band(i, 1);
  }
  far_scatter(fx, fz);
  skyline(fx, fz, s);
  mdl_glow = glow;
  mdl_identity();
  // Storing must follow all three layers, since the span is measured from c0. If it fails, the
  // count of -1 makes the next call build again whatever view is saved below.
  race_scenery_store_build(c0, mdl_instance_count - c0);
  race_scenery_key = key;
  s_px = race_view.x;
  s_pz = race_view.z;
  s_fx = fx;
  s_fz = fz;
  s_ox = race_origin_x;
  s_oz = race_origin_z;
  s_fog_r = race_fog_colour[0];
}
