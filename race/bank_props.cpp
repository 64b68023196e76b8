// The small things between the water's edge and the cached band that make each land kind
// recognisable from the water: quay walls in towns, timber quays and mooring posts in villages,
// boulders on rocky land, reeds in the marsh, windmills in the meadows, and at every edge the
// bulrushes, stones, signposts and small boats. Drawn every frame, never cached.
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"

// Draws the loose props of one bank at one course point, with nothing kept between calls.
// race_bank_props is the entry: it checks the point, works out the side, the room and the squared
// player distance, hands the strip at the water to race_edge_details, then draws either town rocks
// or the set for the land kind. Placement comes from hashes of point, side and track, so the
// layout holds still from frame to frame while game_time moves sails, reeds and boats. prop_at
// turns an outward and a lengthwise offset into race coordinates.
static const float k_stone_a[3] = {0.24f, 0.24f, 0.23f};
static const float k_stone_b[3] = {0.33f, 0.32f, 0.3f};
static const float k_bank_props_wood[3] = {0.3f, 0.2f, 0.11f};
static const float k_bank_props_dark_wood[3] = {0.22f, 0.13f, 0.07f};
static const float k_reed[3] = {0.2f, 0.26f, 0.1f};
static const float k_reed_head[3] = {0.28f, 0.17f, 0.08f};
static const float k_white[3] = {0.82f, 0.83f, 0.85f};

// Clamps the point, so a caller may ask just past either end of the course, and gives 0 when there
// is no course. The stored value is scaled by 255: 51 gives 0.2, 255 gives 1.
float race_town_share(int32_t point) {
  if (race_seg_count < 1) return 0.0f;
  point = math_imax(0, math_imin(race_seg_count - 1, point));
  return (float)race_town_row[point] / 255.0f;
}

// The position at lateral L on side t of point i, and the bank height there.
static void prop_at(int32_t i, float ft, float L, float A, float* x, float* z) {
  // Only L is mirrored by ft. A keeps its direction on both banks, so a row laid out from negative
  // to positive A runs the same way on either side.
  race_lateral(race_seg_x[i], race_seg_z[i], race_seg_dir_x[i], race_seg_dir_z[i], ft * L, A, x, z);
}

void race_windmill(float x, float y, float z, float yaw) {
  static const float body[3] = {0.42f, 0.3f, 0.18f}, cap[3] = {0.25f, 0.16f, 0.09f}, sail[3] = {0.78f, 0.74f, 0.64f};
  mdl_identity();
  // Incoming x and z are race coordinates, and the origin is added here because this function sets
  // up its own matrix.
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_rotate_y(yaw);
  // mdl_shape is shared by later draws, so the old value is kept and put back straight after the
  // body. Otherwise the disc, cap and sails would take on its shape too.
  float shape = mdl_shape;
  mdl_shape = -0.35f;
  mdl_box_at(0.0f, 4.2f, 0.0f, 2.2f, 4.2f, 2.2f, 0.1f, body, 10);
  mdl_shape = shape;
  mdl_cylinder_at(0.0f, 3.0f, 0.0f, 2.6f, 0.08f, 2.6f, k_bank_props_dark_wood, 10);
  mdl_box_at(0.0f, 9.2f, 0.0f, 1.4f, 0.9f, 1.8f, 0.3f, cap, 10);
  mdl_push();
  mdl_translate(0.0f, 9.2f, 2.1f);
  // The turn is applied after moving to the hub, so the sails spin about the hub and not about the
  // foot of the mill. It sits inside the push, which keeps the body still.
  mdl_rotate_z(0.7f * game_time);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.3f, 0.1f, k_bank_props_dark_wood, 10);
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    // Quarter turns give four blades. A blade reaches 3.1 + 3.0 = 6.1 from the hub, so the lowest
    // tip passes 9.2 - 6.1 = 3.1 above the ground, just over the disc at 3.0. A longer blade would
    // cut through the disc.
    mdl_rotate_z(1.5707964f * (float)k);
    mdl_box_at(0.0f, 3.1f, 0.1f, 0.08f, 3.0f, 0.06f, 0.0f, k_bank_props_dark_wood, 10);
    mdl_box_at(0.45f, 3.6f, 0.12f, 0.4f, 2.3f, 0.02f, 0.0f, sail, 10);
    mdl_pop();
  }
  mdl_pop();
}

// Three stalks stand about 120 degrees apart (2.1 radians), the low three bits of w turning the
// clump. Each stalk is three beams end to end. x and z grow by 1.2 at each joint, so the stalk
// leans outward: from 0.1 off centre at the foot to 0.17 at a height of 1.35. The beams thin from
// 0.085 through 0.068 to 0.053.
static void bulrushes(float x, float y, float z, uint32_t w) {
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  for (int32_t s = 0; s < 3; s++) {
    float a = 2.1f * (float)s + (float)(w & 7u);
    Vec3 p = vec3_make(0.1f * math_sin(a), 0.0f, 0.1f * math_cos(a));
    float width = 0.085f;
    for (int32_t k = 0; k < 3; k++) {
      Vec3 q = vec3_make(p.x * 1.2f, p.y + 0.45f, p.z * 1.2f);
      mdl_beam(p, &q, math_fmax(0.01f, width), -0.4f, k_reed, 6);
      p = q;
      width -= k == 0 ? 0.012f : k == 1 ? 0.0096f : 0.0072f;
      width -= 0.005f;
    }
  }
}

// Expects a valid i, since it indexes the course arrays without a check; race_bank_props makes
// sure of it. The limit 16900 is 130 squared, and nearer limits below add the finer things at 115,
// 95 and 80. It gives up at a town share of 0.3, a little before the town rocks begin at 0.35.
void race_edge_details(int32_t i, int32_t t, float d2) {
  if ((race_seg_flags[i] & RSF_MOUTH) || d2 > 16900.0f || race_town_share(i) > 0.3f) return;
  float ft = t > 0 ? 1.0f : -1.0f;
  int32_t sd = t > 0 ? 1 : 0;
  uint32_t w = hash_cell((uint32_t)i, (uint32_t)(t + 120), race_track_hash);
  float W = race_seg_half_width[i];
  float x, z;
  // One point in eight on average gets bulrushes. The first clump is certain, while the other two
  // depend on bits 4 and 5 of w. Because the low bits are zero here, the swaying reeds further
  // down, which need bit 0 set, do not appear at the same spot.
  if ((w & 7u) == 0) {
    for (int32_t c = 0; c < 3; c++) {
      if (c > 0 && !((w >> (3 + c)) & 1u)) continue;
      prop_at(i, ft, W + 0.2f + 0.3f * (float)c, 1.1f * (float)(c - 1), &x, &z);
      bulrushes(x, race_bank_height(i, sd, W + 0.2f), z, w >> c);
    }
  }
  for (int32_t s = 0; s < 2; s++) {
    if (!((w >> (8 + s)) & 1u)) continue;
    prop_at(i, ft, W + 0.35f + 0.3f * (float)s, 1.6f * ((float)s - 0.5f), &x, &z);
    // The shift is (3 * i) % 8 + 16, which stays between 16 and 23: i = 5 gives 15 % 8 = 7, so
    // bits 23 to 25 pick the turn.
    race_box(x, race_bank_height(i, sd, W + 0.4f) + 0.02f, z, (float)((w >> (3 * i % 8 + 16)) & 7u) * 0.8f, 0.4f,
             0.06f, 0.3f, 0.05f, s ? k_stone_a : k_stone_b, 6);
  }
  // One point in fourteen, the same on both banks, with the track hash choosing where the series
  // starts. The post is centred 0.8 up with a half height of 0.8, so its foot rests on the bank.
  if (i % 14 == (int32_t)(race_track_hash % 14u) && d2 < 115.0f * 115.0f) {
    prop_at(i, ft, W + 1.6f, 0.0f, &x, &z);
    float g = race_bank_height(i, sd, W + 1.6f);
    race_box(x, g + 0.8f, z, 0.0f, 0.05f, 0.8f, 0.05f, 0.01f, k_bank_props_dark_wood, 10);
    float yaw = math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]);
    race_box(x, g + 1.45f, z, yaw + 0.2f, 0.35f, 0.09f, 0.02f, 0.01f, k_white, 10);
    race_box(x, g + 1.2f, z, yaw - 0.25f, 0.3f, 0.08f, 0.02f, 0.01f, k_white, 10);
  }
  if (w & 1u) {
    for (int32_t j = 0; j < 4; j++) {
      prop_at(i, ft, W + 0.5f + 0.25f * (float)j, 0.7f * (float)j - 1.0f, &x, &z);
      float g = race_bank_height(i, sd, W + 0.5f);
      // Adding i and j to the phase keeps neighbouring stalks from moving in step. The sway goes
      // to the tip alone, so the foot stays planted, and the heads on stalks 0 and 3 use the same
      // offset to stay attached.
      float sway = 0.1f * math_sin(1.3f * game_time + (float)i + (float)j);
      mdl_identity();
      mdl_translate(race_origin_x + x, g, race_origin_z + z);
      Vec3 a = vec3_make(0.0f, 0.0f, 0.0f), b = vec3_make(sway, 1.3f, 0.0f);
      mdl_beam(a, &b, 0.025f, -0.5f, k_reed, 6);
      if (j % 3 == 0) mdl_box_at(sway, 1.25f, 0.0f, 0.04f, 0.12f, 0.04f, 0.03f, k_reed_head, 6);
    }
  }
  if (d2 < 80.0f * 80.0f) {
    uint32_t p = hash_cell((uint32_t)i, (uint32_t)(t + 122), race_track_hash);
    for (int32_t k = 0; k < 5; k++) {
      // Two bits for each stone choose a distance of 0.1 to 0.7 from the edge, while k spreads the
      // five evenly from -1.6 to 1.6 along it.
      prop_at(i, ft, W + 0.1f + 0.2f * (float)((p >> (3 * k)) & 3u), 0.8f * (float)k - 1.6f, &x, &z);
      race_box(x, race_bank_height(i, sd, W + 0.2f) + 0.02f, z, (float)k, 0.09f, 0.05f, 0.07f, 0.04f, k_stone_b, 6);
    }
  }
  // The two banks are five points out of step, so boats alternate: point 3 on the positive side, 8
  // on the negative, then 13 and 18. A building at the point takes the place of the boat.
  bool boat_point = (t < 0 && i % 10 == 8) || (t > 0 && i % 10 == 3);
  if (boat_point && race_building_at(i, t) == 0) {
    prop_at(i, ft, W + 0.4f, 0.0f, &x, &z);
    float yaw = math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]) + 0.3f;
    mdl_identity();
    mdl_translate(race_origin_x, 0.0f, race_origin_z);
    mdl_rotate_z(0.0f);
    static const float hull[3] = {0.36f, 0.2f, 0.1f};
    mdl_push();
    // The height is a small bob about zero instead of the bank height, because the boat floats.
    // Position goes in the matrix, so race_rowing_boat gets zeros and just the yaw.
    mdl_translate(x, 0.03f * math_sin(1.1f * game_time + (float)i), z);
    race_rowing_boat(0.0f, 0.0f, 0.0f, yaw, hull);
    mdl_pop();
  }
  if (d2 < 95.0f * 95.0f) {
    for (int32_t k = 0; k < 6; k++) {
      uint32_t q = w >> (k * 2);
      prop_at(i, ft, W + 0.3f + 0.3f * (float)(q & 3u), 0.6f * (float)k - 1.5f, &x, &z);
      float g = race_bank_height(i, sd, W + 0.4f);
      if (k & 1) race_box(x, g + 0.03f, z, (float)k, 0.12f, 0.06f, 0.1f, 0.05f, k_stone_a, 6);
      else race_box(x, g + 0.1f, z, (float)k, 0.05f, 0.12f, 0.05f, 0.04f, k_reed, 6);
    }
  }
}

void race_bank_props(int32_t i, int32_t t) {
  int32_t n = race_seg_count;
  // The last point is refused because the flags of i + 1 are read below.
  if (i < 0 || i >= n - 1 || (race_seg_flags[i] & RSF_DROP)) return;
  float ft = t > 0 ? 1.0f : -1.0f;
  int32_t sd = t > 0 ? 1 : 0;
  bool mouth = (race_seg_flags[i] & RSF_MOUTH) != 0;
  // At a mouth the props move 30 further out, and race_edge_details draws nothing there.
  float base = mouth ? 30.0f : 0.0f;
  float W = race_seg_half_width[i];
  // R is the farthest distance from the course line that the larger props may use, kept 4 inside
  // the clearance.
  float R = (float)race_seg_clearance[i][sd] - 4.0f;
  float d2 = race_player_dist2(race_seg_x[i], race_seg_z[i]);
  int32_t k = race_land_kind[i];
  float town = race_town_share(i);
  uint32_t u = hash_cell((uint32_t)i, (uint32_t)(t + 33), race_track_hash);
  // The spot packs point and side into one number: 85 means point 42 on the positive side, as the
  // low bit is set. A negative value means there is none; weir_side is then false, so weir_point
  // goes unused.
  int32_t weir = race_landmark_spot(1);
  bool weir_side = weir >= 0 && ((weir & 1) != 0) == (t > 0);
  int32_t weir_point = weir >> 1;
  float heading = math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]);
  float x, z;
  // 1. Edge details.
  bool next_to_drop = (i > 0 && (race_seg_flags[i - 1] & RSF_DROP)) || (race_seg_flags[i + 1] & RSF_DROP);
  if (!next_to_drop && !(weir_side && math_iabs(i - weir_point) <= 8)) race_edge_details(i, t, d2);
  // 2. The town quay.
  if (town > 0.35f) {
    for (int32_t j = 0; j < 4; j++) {
      // 4 * i + j gives each rock its own hash cell: point 5 uses 20 to 23 and point 6 starts at
      // 24.
      uint32_t q = hash_cell((uint32_t)(4 * i + j), (uint32_t)(t + 95), race_track_hash);
      // The outermost rock is left out about half the time, which breaks up the back of the row.
      if (j == 3 && ((q >> 20) & 1u)) continue;
      float L = W + base + 0.45f + 0.95f * (float)j + 0.15f * (float)((q >> 2) & 3u);
      prop_at(i, ft, L, 0.0f, &x, &z);
      float s = 1.8225f + 0.405f * (float)(q & 3u);
      race_rock(x, race_bank_height(i, sd, L), z, heading + 0.07f * ((float)((q >> 11) & 7u) - 3.5f), s * 0.5f,
                0.45f + 0.1f * (float)((q >> 4) & 3u), s * 0.62f, q >> 5, ((q >> 14) & 1u) ? k_stone_b : k_stone_a);
    }
    // Town points stop here, so the land kind has no say once the share is above 0.35.
    return;
  }
  // 3. By land kind.
  if (k == 3) {
    if (weir_side && math_iabs(i - weir_point) <= 7) return;
    for (int32_t j = 0; j < 2; j++) {
      // The first boulder lies at most 1.6 + 2.1 = 3.7 out and the second at least 5.4, so
      // distance grows with j and the break at R cannot skip a boulder that would fit.
      float L = W + base + 1.6f + 3.8f * (float)j + 0.3f * (float)((u >> (3 * j)) & 7u);
      if (L > R) break;
      prop_at(i, ft, L, 0.0f, &x, &z);
      float s = 0.8f + 0.25f * (float)((u >> (3 * j + 8)) & 3u);
      race_rock(x, race_bank_height(i, sd, L), z, (float)((u >> 14) & 7u), 1.2f * s, 0.8f * s, s, u >> (j + 3),
                k_stone_a);
    }
    // Odd points also get three small rocks close to the water. They reach just 1.1 out and are
    // not tested against R.
    if (i & 1) {
      for (int32_t j = 0; j < 3; j++) {
        float L = W + base + 0.2f + 0.45f * (float)j;
        prop_at(i, ft, L, 1.1f * (float)(j - 1), &x, &z);
        race_rock(x, race_bank_height(i, sd, L), z, (float)j, 0.3f, 0.22f, 0.26f, u >> (j + 9), k_stone_b);
      }
    }
  } else if (k == 2) {
    float L = W + base + 0.9f;
    float g = race_bank_height(i, sd, L);
    float ax, az, bx, bz;
    prop_at(i, ft, L, -2.0f, &ax, &az);
    prop_at(i, ft, L, 2.0f, &bx, &bz);
    // Both ends share one height, so the deck is level along its length, and it is never lower
    // than 0.5 even where the bank dips.
    float deck = math_fmax(0.5f, g + 0.1f);
    mdl_identity();
    mdl_translate(race_origin_x, 0.0f, race_origin_z);
    race_plank(vec3_make(ax, deck, az), vec3_make(bx, deck, bz), 0.8f, 0.06f, k_bank_props_wood, 10);
    float fx, fz, gx, gz;
    prop_at(i, ft, W + base + 0.12f, -2.0f, &fx, &fz);
    prop_at(i, ft, W + base + 0.12f, 2.0f, &gx, &gz);
    race_plank(vec3_make(fx, deck - 0.35f, fz), vec3_make(gx, deck - 0.35f, gz), 0.05f, 0.35f, k_bank_props_dark_wood, 10);
    if (i % 4 == 0 && d2 < 150.0f * 150.0f) {
      for (int32_t p = -1; p <= 1; p += 2) {
        prop_at(i, ft, W + base + 0.3f, 1.8f * (float)p, &x, &z);
        race_box(x, deck + 0.3f, z, 0.0f, 0.08f, 0.45f, 0.08f, 0.02f, k_bank_props_dark_wood, 10);
      }
      float rx0, rz0, rx1, rz1;
      prop_at(i, ft, W + base + 0.3f, -1.8f, &rx0, &rz0);
      prop_at(i, ft, W + base + 0.3f, 1.8f, &rx1, &rz1);
      // The matrix is set again because race_box was called in between, and the rope ends are race
      // coordinates that need the origin added.
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      Vec3 r0 = vec3_make(rx0, deck + 0.6f, rz0), r1 = vec3_make(rx1, deck + 0.6f, rz1);
      mdl_beam(r0, &r1, 0.04f, 0.0f, k_bank_props_dark_wood, 10);
    }
    // The house is centred 10.8 out but needs R beyond 14.1, or 15.5 when bit 7 of u is set. The
    // same u goes on to race_house, and its bit 4 chooses 1 or 2 for the next argument.
    if (i % 3 == 0 && d2 < 210.0f * 210.0f && R > W + base + 14.1f + 1.4f * (float)((u >> 7) & 1u)) {
      float Lh = W + base + 10.8f;
      prop_at(i, ft, Lh, 0.0f, &x, &z);
      race_house(x, race_bank_height(i, sd, Lh), z, math_atan2(-ft * race_seg_dir_z[i], ft * race_seg_dir_x[i]), u,
                 1 + (int32_t)((u >> 4) & 1u), 2);
    }
  } else if (k == 4) {
    for (int32_t c = 0; c < 3; c++) {
      uint32_t q = hash_cell((uint32_t)(3 * i + c), (uint32_t)(t + 34), race_track_hash);
      if (!(q & 6u)) continue;
      float L = W + base + 0.42f + 0.04f * (float)((q >> 3) & 7u) + 0.32f * (float)((q >> 6) & 7u);
      if (L > R) break;
      prop_at(i, ft, L, 1.3f * (float)(c - 1), &x, &z);
      // Where the bank falls away under the water the tuft is held at -0.3, so that its stalks
      // still show.
      float g = math_fmax(race_bank_height(i, sd, L), -0.3f);
      mdl_identity();
      mdl_translate(race_origin_x + x, g, race_origin_z + z);
      mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.5f, k_reed, 6);
      // Detail comes in steps: the low mound alone at a distance, five swaying stalks within 110,
      // and heads on the first two within 75.
      if (d2 < 110.0f * 110.0f) {
        for (int32_t s = 0; s < 5; s++) {
          float a = 1.3f * (float)s + (float)(q & 7u);
          float sway = 0.08f * math_sin(1.2f * game_time + (float)s + (float)i);
          Vec3 b0 = vec3_make(0.25f * math_sin(a), 0.0f, 0.25f * math_cos(a));
          Vec3 b1 = vec3_make(b0.x + sway, 1.1f + 0.1f * (float)(s & 1), b0.z);
          mdl_beam(b0, &b1, 0.03f, -0.5f, k_reed, 6);
          if (s < 2 && d2 < 75.0f * 75.0f) mdl_box_at(b1.x, b1.y, b1.z, 0.04f, 0.12f, 0.04f, 0.03f, k_reed_head, 6);
        }
      }
    }
  } else if (k == 1) {
    // One bit of the track hash puts the mills on a single bank for the whole course, at points
    // 17, 58, 99 and so on.
    bool mill_side = ((race_track_hash >> 5) & 1u) ? t > 0 : t < 0;
    if (mill_side && i % 41 == 17 && d2 < 230.0f * 230.0f && R > W + base + 21.0f) {
      float L = W + base + 17.0f;
      prop_at(i, ft, L, 0.0f, &x, &z);
      // The yaw is at right angles to the course, and ft reverses it between the banks.
      race_windmill(x, race_bank_height(i, sd, L), z, math_atan2(-ft * race_seg_dir_z[i], ft * race_seg_dir_x[i]));
    }
  }
}
