// The falls of a course with drops: a curtain of falling water across the river, streaks
// sliding down it and rocks at the lip, in the pool and down both banks with the scene; spray and
// foam jets in the pool with the blended effects. Everything stands at its final height and is
// marked so the drape leaves it.
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"

static const float k_waterfalls_stone[3] = {0.26f, 0.25f, 0.24f};
static const float k_waterfalls_foam[3] = {0.72f, 0.78f, 0.78f};
static const float k_water[3] = {0.16f, 0.26f, 0.28f};

static float waterfalls_fract(float v) { return v - (float)math_floor_int(v); }

// The curve of the fall at share q (0 the lip's back, 1 the pool) and lateral offset s: race
// x, height and z.
struct FallCurve {
  float a0, top, drop;
};
static Vec3 curve_point(const FallCurve* c, float q, float s) {
  // The first fifth lies flat over the lip, then the water bends down into the pool.
  float along, y;
  if (q <= 0.2f) {
    along = c->a0 + 0.7f * (q / 0.2f);
    y = c->top;
  } else {
    float u = (q - 0.2f) / 0.8f;
    along = c->a0 + 0.7f + 1.9f * u;
    y = c->top + c->drop * (u * u * 0.7f + u * 0.3f);
  }
  float x, z;
  race_track_point(along, s, &x, &z, nullptr);
  return vec3_make(race_origin_x + x, y, race_origin_z + z);
}

// A slab between two points of the curve at lateral offset s, with the given half-width.
static void curve_slab(const FallCurve* c, float q0, float q1, float s, float hw, const float rgb[3]) {
  Vec3 p0 = curve_point(c, q0, s), p1 = curve_point(c, q1, s);
  Vec3 side0 = curve_point(c, q0, s + 1.0f);
  Vec3 zx = vec3_sub(p1, p0);
  float len = vec3_length(zx);
  if (len < 1e-4f) return;
  Vec3 za = vec3_scale(zx, 1.0f / len);
  Vec3 xa = vec3_normalize(vec3_sub(side0, p0));
  Vec3 ya = vec3_normalize(vec3_cross(za, xa));
  xa = vec3_cross(ya, za);
  mdl_matrix.x_axis = xa;
  mdl_matrix.y_axis = ya;
  mdl_matrix.z_axis = za;
  mdl_matrix.translation = vec3_scale(vec3_add(p0, p1), 0.5f);
  mdl_box(hw, 0.05f, 0.5f * len + 0.06f, 0.02f, rgb[0], rgb[1], rgb[2], 29);
}

void race_waterfall(int32_t i) {
  int32_t n = race_seg_count;
  if (race_drop_count == 0 || i < 1 || i > n - 3) return;
  int32_t first = mdl_instance_count;
  uint32_t H = race_track_hash;
  FallCurve c = {4.0f * (float)i, race_seg_height[i] + race_height_base, race_seg_height[i + 1] - race_seg_height[i]};
  float e = math_fmin(race_seg_half_width[i], race_seg_half_width[i + 1]);
  float f = e + 0.4f;
  float low = c.top + c.drop;
  // 1. The curtain.
  int32_t N = math_imax(6, math_trunc_int((e + f) * 0.952381f + 0.380952f));
  float t = f / (float)N, u = (2.0f * e + 0.8f) / (float)N;
  float seed = mdl_seed;
  mdl_seed = 1.0f;
  for (int32_t col = 0; col < N; col++) {
    uint32_t w = hash_cell((uint32_t)(col + 37 * i), 73u, H);
    float A = u * ((float)col + 0.5f) - f + 0.05f * ((float)(w & 7u) - 3.5f);
    FallCurve cc = c;
    cc.a0 += 0.06f * ((float)((w >> 5) & 3u) - 1.5f);
    for (int32_t j = 0; j < 5; j++) {
      float q0 = j == 0 ? 0.0f : 0.2f + 0.2f * (float)(j - 1), q1 = j == 0 ? 0.2f : 0.2f + 0.2f * (float)j;
      float share = j == 0 ? 0.0f : q1;
      float hw = (1.0f + 0.12f * share) * t * (1.15f + 0.08f * (float)((w >> 3) & 3u));
      float k = j == 0 ? 1.25f * 0.52f : (1.05f + 0.06f * (float)((w >> 7) & 3u) - 0.14f * (float)j) * 0.74f;
      float rgb[3] = {k_water[0] * k * 2.0f, k_water[1] * k * 2.0f, k_water[2] * k * 2.0f};
      curve_slab(&cc, q0, q1, A, hw, rgb);
    }
  }
  mdl_seed = seed;
  // 2. Streaks sliding down the curtain.
  for (int32_t k = 0; k < 40; k++) {
    float ph = waterfalls_fract(0.618f * (float)k + (0.55f + 0.07f * (float)(k & 3)) * game_time);
    float lat = (f * 0.05f - 0.015f) * (float)((13 * k) % 41) - (e + 0.1f);
    Vec3 a = curve_point(&c, ph, lat), b = curve_point(&c, math_fmin(1.0f, ph + 0.16f), lat);
    a.y += 0.06f;
    b.y += 0.06f;
    mdl_identity();
    mdl_beam(a, &b, 0.05f + 0.05f * ph, 0.0f, k_waterfalls_foam, 29);
  }
  // 5..7. Rocks: at the lip, in the pool, down both banks.
  for (int32_t side = 0; side < 2; side++) {
    float ft = side ? 1.0f : -1.0f;
    for (int32_t l = 0; l < 7; l++) {
      uint32_t h = hash_cell((uint32_t)(i * 8 + l), (uint32_t)(side + 75), H);
      float along = c.a0 + 0.3f + 0.45f * (float)l;
      float lat = ft * (e + 0.2f - 0.15f * (float)(h & 3u));
      float x, z;
      race_track_point(along, lat, &x, &z, nullptr);
      float y = l < 4 ? c.top : low;
      float s = 0.5f + 0.12f * (float)((h >> 2) & 7u);
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      race_rock_local(x, y, z, 0.8f * (float)((h >> 5) & 7u), s, 0.8f * s, s, h >> 3, k_waterfalls_stone, y);
    }
    for (int32_t l = 0; l < 3; l++) {
      uint32_t h = hash_cell((uint32_t)(i * 8 + l), (uint32_t)(side + 77), H);
      float x, z;
      race_track_point(c.a0 + 3.9f + 0.45f * (float)((h >> 2) & 7u),
                       ft * (e + 0.1f - 0.4f * (float)((h >> 5) & 3u)), &x, &z, nullptr);
      float s = 0.35f + 0.08f * (float)((h >> 8) & 3u);
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      race_rock_local(x, low + 0.075f + 0.025f * (float)(h & 3u), z, 0.8f * (float)((h >> 10) & 7u), s, 0.6f * s, s,
                      h >> 3, k_waterfalls_stone, low);
    }
    float room = (float)race_seg_clearance[i][side] - 3.0f;
    for (int32_t m = 0; m < 6; m++) {
      uint32_t h = hash_cell((uint32_t)(i * 8 + m), (uint32_t)(side + 72), H);
      float L = e + 3.0f + 3.1f * (float)m + 0.4f * (float)((h >> 2) & 3u);
      if (L > room) break;
      float x, z;
      race_track_point(c.a0 + 2.0f + 0.3f * (float)((h >> 4) & 3u), ft * L, &x, &z, nullptr);
      float y = low + 0.45f * math_fabs(c.drop) + 0.5f * race_bank_height(i, side, L);
      float s = 0.9f + 0.15f * (float)(h & 3u);
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      race_rock_local(x, y, z, 0.8f * (float)((h >> 6) & 7u), s * 1.2f, s, s, h >> 3, k_waterfalls_stone, low);
    }
  }
  mdl_identity();
  race_mark_placed(first);
}

void race_waterfall_spray(int32_t i) {
  int32_t n = race_seg_count;
  if (race_drop_count == 0 || i < 1 || i > n - 3) return;
  int32_t first = mdl_instance_count;
  float a0 = 4.0f * (float)i;
  float e = math_fmin(race_seg_half_width[i], race_seg_half_width[i + 1]);
  float low = race_seg_height[i + 1] + race_height_base;
  float seed = mdl_seed;
  // 3. Spray and 4. foam jets in the pool.
  float alpha = mdl_alpha;
  mdl_seed = 2.0f;
  for (int32_t j = 0; j < 26; j++) {
    float ph = waterfalls_fract(0.9f * game_time + 0.37f * (float)j);
    float lat = ((float)((11 * j) % 26) / 25.0f * 2.0f - 1.0f) * e;
    float x, z;
    race_track_point(a0 + 4.0f + 2.6f * ph, lat, &x, &z, nullptr);
    float s = (j % 3 == 0 ? 1.4f : 1.0f) * (0.25f + 0.45f * ph);
    // Puffs fade as they grow: the pool's surface foam shows through the spray.
    mdl_alpha = 0.4f * (1.0f - ph) * (1.0f - ph);
    mdl_identity();
    mdl_ellipsoid_at(race_origin_x + x, low + 0.2f + 0.8f * ph, race_origin_z + z, s, 0.5f * s, s, k_waterfalls_foam, 20);
  }
  for (int32_t k = 0; k < 22; k++) {
    float ph = waterfalls_fract(1.05f * game_time + 0.29f * (float)k);
    float lat = ((float)((7 * k) % 22) / 21.0f - 0.5f) * (2.0f * e + 0.8f);
    float x, z;
    race_track_point(a0 + 3.7f + 1.2f * ph, lat, &x, &z, nullptr);
    // A jet shows while it is in the air and fades as it falls back into the pool.
    mdl_alpha = 2.4f * ph * (1.0f - ph);
    mdl_identity();
    mdl_ellipsoid_at(race_origin_x + x, low + 0.1f + 1.6f * ph * (1.0f - ph), race_origin_z + z, 0.18f, 0.14f, 0.18f,
                     k_waterfalls_foam, 20);
  }
  mdl_alpha = alpha;
  mdl_seed = seed;
  mdl_identity();
  race_mark_placed(first);
}
