// The waterside buildings of the race banks (cottages, sheds, jetties with anglers, boat huts,
// water towers, fences), the two landmarks (the watermill and the weir) and the stone arch
// bridges: where each stands and what it looks like.
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"

// Decides what stands at a course point and draws it from simple boxes, beams, cylinders and
// rings. race_building_at answers with a type number, 0 for nothing, and the search for the main
// arch uses it to stay clear of buildings; race_building takes such a type with a hash and draws
// it. The drawing shares one global state: the mdl_ matrix, shape, seed and alpha. race_arch and
// race_building start from a fresh matrix, whereas the helpers work inside the frame their caller
// has set, so pushes must match pops and a changed shape, seed or alpha must be put back.
static const float k_walls[4][3] = {
    {0.66f, 0.58f, 0.44f}, {0.42f, 0.28f, 0.16f}, {0.56f, 0.52f, 0.46f}, {0.36f, 0.34f, 0.3f}};
static const float k_roofs[3][3] = {{0.36f, 0.16f, 0.1f}, {0.22f, 0.2f, 0.2f}, {0.3f, 0.22f, 0.12f}};
static const float k_trims[3][3] = {{0.85f, 0.82f, 0.74f}, {0.2f, 0.3f, 0.2f}, {0.5f, 0.12f, 0.08f}};
static const float k_wood[3] = {0.3f, 0.2f, 0.11f};
static const float k_dark_wood[3] = {0.22f, 0.13f, 0.07f};
static const float k_stone[3] = {0.24f, 0.24f, 0.23f};
static const float k_plinth[3] = {0.34f, 0.32f, 0.3f};
static const float k_masonry[3] = {0.46f, 0.43f, 0.38f};
static const float k_glass[3] = {0.14f, 0.2f, 0.24f};
static const float k_black[3] = {0.05f, 0.05f, 0.055f};
static const float k_foam[3] = {0.72f, 0.78f, 0.78f};

// The two landmark spots are checked first, so a landmark replaces whatever race_building_type
// would give for that point and side. A negative spot means that landmark is not placed on this
// course.
int32_t race_building_at(int32_t point, int32_t side) {
  for (int32_t k = 0; k < 2; k++) {
    int32_t c = race_landmark_spot(k);
    if (c < 0) continue;
    // A spot packs the point and the bank into one number, the low bit being set for the positive
    // side: 85 is point 42 on the positive side, 84 the same point on the other.
    if ((c >> 1) == point && ((c & 1) != 0) == (side > 0)) return 7 + k;
  }
  return race_building_type(point, side);
}

// Looks along one bank only, at the point itself and two points either way.
bool race_building_near(int32_t point, int32_t side) {
  for (int32_t j = point - 2; j <= point + 2; j++)
    if (race_building_at(j, side) != 0) return true;
  return false;
}

// The arch cache: the key of the course it was found for and the point (-1 none).
static uint32_t s_arch_key = 0;
// s_arch_set marks the cache as filled, because neither a key of 0 nor a point of -1 can: a search
// that found nothing is cached too and is not repeated on every call.
static int32_t s_arch_point = -1, s_arch_set = 0;

// Searches outward from the middle of the course for a point with four clear points on either
// side, and returns -1 if there is none. The result holds until the zone generation, the point
// count or the track hash changes the key, so anything else that moves buildings or flags must
// change one of these as well.
int32_t race_main_arch_point() {
  int32_t n = race_seg_count;
  uint32_t key = (uint32_t)race_zone_generation * 7919u + (uint32_t)n + race_track_hash;
  if (s_arch_set && key == s_arch_key) return s_arch_point;
  int32_t found = -1;
  for (int32_t k = 0; k < n / 3 && found < 0; k++) {
    // Alternates around the middle: k = 0, 1, 2, 3, 4 gives offsets 0, +1, -1, +2, -2. With k
    // below n / 3 the search covers about a sixth of the course each way.
    int32_t m = n / 2 + ((k & 1) ? k / 2 + 1 : -(k / 2));
    // Keeps the arch off both ends of the course, and also keeps the window m - 4 to m + 4 below
    // inside the point arrays.
    if (!(m > 20 && m < n - 20)) continue;
    bool clear = true;
    for (int32_t q = m - 4; q <= m + 4 && clear; q++) {
      if (race_seg_flags[q] & (RSF_OBSTACLE_RUN | RSF_BRIDGE | RSF_MOUTH | RSF_RUN_ENTRY | RSF_DROP)) clear = false;
      else if (race_building_at(q, -1) != 0 || race_building_at(q, 1) != 0) clear = false;
    }
    if (clear) found = m;
  }
  s_arch_key = key;
  s_arch_point = found;
  s_arch_set = 1;
  return found;
}

// With no arch point the -1 is passed on, and race_arch draws nothing for it.
void race_draw_main_arch() { race_arch(race_main_arch_point()); }

// Builds the arch as half an ellipse of 16 straight blocks, 5.5 high and 3.5 wider than the course
// on each side, then adds an abutment at each foot. Heights count from zero, not from the bank.
// Points outside the course or more than 260 from the player are skipped.
void race_arch(int32_t i) {
  if (i < 0 || i >= race_seg_count) return;
  float px = race_seg_x[i], pz = race_seg_z[i];
  if (race_player_dist2(px, pz) > 260.0f * 260.0f) return;
  static const float light[3] = {0.42f, 0.38f, 0.32f}, dark[3] = {0.3f, 0.27f, 0.23f};
  static const float abut[3] = {0.26f, 0.24f, 0.21f};
  float W = race_seg_half_width[i], m = W + 3.5f;
  float yaw = math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]);
  for (int32_t o = 0; o < 16; o++) {
    float a0 = 3.1415927f * (float)o / 16.0f, a1 = 3.1415927f * (float)(o + 1) / 16.0f;
    float x0 = math_cos(a0) * m, y0 = math_sin(a0) * 5.5f, x1 = math_cos(a1) * m, y1 = math_sin(a1) * 5.5f;
    float chord = math_sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    mdl_identity();
    mdl_translate(race_origin_x + px, 0.0f, race_origin_z + pz);
    mdl_rotate_y(yaw);
    // The arch spans across the course: local x is the course's lateral axis.
    mdl_translate((x0 + x1) * 0.5f, (y0 + y1) * 0.5f + 0.2f, 0.0f);
    mdl_rotate_z(math_atan2(y1 - y0, x1 - x0));
    // Box sizes are half extents, hence half the chord; the extra 0.06 makes neighbouring blocks
    // overlap, so that no gaps open at the joints of the curve.
    mdl_box_at(0.0f, 0.0f, 0.0f, chord * 0.5f + 0.06f, 0.45f, 1.5f, 0.05f, (o & 1) ? dark : light, 11);
    for (int32_t s = -1; s <= 1; s += 2)
      mdl_box_at(0.0f, 0.85f, 1.55f * (float)s, chord * 0.5f + 0.06f, 0.4f, 0.12f, 0.03f, light, 11);
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_identity();
    mdl_translate(race_origin_x + px, 0.0f, race_origin_z + pz);
    mdl_rotate_y(yaw);
    float l = (float)s * (W + 4.7f);
    mdl_box_at(-l, 1.1f, 0.0f, 1.5f, 1.5f, 1.5f, 0.1f, abut, 11);
    mdl_box_at(-l, 2.6f, 0.0f, 1.6f, 0.2f, 1.6f, 0.05f, light, 6);
  }
}

// Draws in the caller's current frame, so the position and yaw are relative to it; the jetty and
// the boat hut rely on this.
void race_rowing_boat(float x, float y, float z, float yaw, const float rgb[3]) {
  // A failed push returns before anything is drawn and before the pop, which keeps the matrix
  // stack balanced.
  if (!mdl_push()) return;
  mdl_translate(x, y, z);
  mdl_rotate_y(yaw);
  mdl_box_at(0.0f, 0.12f, 0.0f, 0.5f, 0.2f, 1.4f, 0.16f, rgb, 10);
  mdl_box_at(0.0f, 0.2f, 0.0f, 0.4f, 0.14f, 1.25f, 0.08f, k_dark_wood, 10);
  for (int32_t t = -1; t <= 1; t += 2) mdl_box_at(0.0f, 0.3f, 0.45f * (float)t, 0.42f, 0.02f, 0.1f, 0.0f, k_wood, 10);
  for (int32_t s = -1; s <= 1; s += 2) {
    Vec3 a = vec3_make(0.45f * (float)s, 0.34f, 0.1f), b = vec3_make(1.35f * (float)s, 0.05f, 0.9f);
    mdl_beam(a, &b, 0.025f, -0.3f, k_wood, 10);
  }
  mdl_pop();
}

// A gable roof of two planes tilted +-tilt meeting over the ridge at height y.
static void roof_planes(float half_w, float half_d, float y, float tilt, const float rgb[3]) {
  // y is the height of the middle of each plane. With half_w 2.2 and tilt 0.62 the planes meet
  // about 0.79 higher, so the cottage's y of 3.05 puts the ridge near 3.84, where its ridge beam
  // lies. The 0.62 half length just reaches past the centre at that tilt; a tilt much steeper
  // would open a gap along the ridge.
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_push();
    mdl_translate((float)s * half_w * 0.5f, y, 0.0f);
    mdl_rotate_z(-(float)s * tilt);
    mdl_box_at(0.0f, 0.0f, 0.0f, half_w * 0.62f, 0.07f, half_d, 0.02f, rgb, 10);
    mdl_pop();
  }
}

// The whole wheel turns about its local x axis with game_time, so rims, spokes and paddles stay
// locked together.
static void mill_wheel(float x, float y, float z) {
  mdl_push();
  mdl_translate(x, y, z);
  mdl_rotate_x(0.8f * game_time);
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_push();
    mdl_translate(0.28f * (float)s, 0.0f, 0.0f);
    // Ring and spokes are laid out in the xy plane; the quarter turn stands them in the yz plane,
    // square to the axle.
    mdl_rotate_y(1.5707964f);
    race_ring(1.6f, 0.08f, 18, k_dark_wood, 10);
    for (int32_t k = 0; k < 6; k++) {
      float a = 1.0471976f * (float)k;
      Vec3 c = vec3_make(0.0f, 0.0f, 0.0f), e = vec3_make(1.6f * math_cos(a), 1.6f * math_sin(a), 0.0f);
      mdl_beam(c, &e, 0.06f, 0.0f, k_dark_wood, 10);
    }
    mdl_pop();
  }
  // The paddles are placed outside the rims' quarter turn, each swung about the axle itself, and
  // are wide enough to span both rims at +-0.28.
  for (int32_t k = 0; k < 14; k++) {
    float a = 6.2831855f * (float)k / 14.0f;
    mdl_push();
    mdl_rotate_x(a);
    mdl_box_at(0.0f, 1.65f, 0.0f, 0.34f, 0.2f, 0.03f, 0.0f, k_wood, 10);
    mdl_pop();
  }
  mdl_pop();
}

// Places the building outward from the water's edge on the bank given by the sign of t, then draws
// it in a local frame whose height 0 is the bank's ground. Every variation comes from the bits of
// h, so the same h gives the same building each frame. For h = 300 the distance step is 0, the
// wall 3, the roof 0, the trim 1 and the yaw offset -0.03.
void race_building(int32_t i, int32_t t, int32_t type, uint32_t h) {
  int32_t n = race_seg_count;
  if (i < 0 || i >= n) return;
  float ft = t > 0 ? 1.0f : -1.0f;
  int32_t side = t > 0 ? 1 : 0;
  float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
  float W = race_seg_half_width[i];
  float ex, ez;
  race_lateral(race_seg_x[i], race_seg_z[i], dx, dz, ft * W, 0.0f, &ex, &ez);
  if (race_player_dist2(ex, ez) > 170.0f * 170.0f) return;
  float yaw = math_atan2(-ft * dz, ft * dx) + ((float)((h >> 8) & 3u) - 1.5f) * 0.06f;
  // Distance from the water's edge by type. The table is read before the switch, so type must be 0
  // to 8. The hash then spreads some types: a cottage stands 10 to 13 from the edge, a shed 6.5 to
  // 8.
  static const float lateral_base[9] = {0.0f, 10.0f, 6.5f, 0.0f, 0.0f, 12.0f, 3.6f, 2.6f, 0.0f};
  float L = lateral_base[type];
  if (type == 1 || type == 5) L += (float)(h & 3u);
  if (type == 2) L += 0.5f * (float)(h & 3u);
  if (type == 6) L += (float)(h & 1u);
  float x, z;
  race_lateral(ex, ez, dx, dz, ft * L, 0.0f, &x, &z);
  float ground = race_bank_height(i, side, W + L);
  const float* wall = k_walls[(h >> 2) & 3u];
  const float* roof = k_roofs[(h / 16u) % 3u];
  const float* trim = k_trims[(h / 64u) % 3u];
  mdl_identity();
  mdl_translate(race_origin_x + x, ground, race_origin_z + z);
  mdl_rotate_y(yaw);
  // Local +z faces the water.
  switch (type) {
    case 1:  // cottage
      mdl_box_at(0.0f, 0.15f, 0.0f, 2.3f, 0.3f, 1.9f, 0.05f, k_plinth, 3);
      mdl_box_at(0.0f, 1.5f, 0.0f, 2.17f, 1.25f, 1.75f, 0.03f, wall, 10);
      mdl_push();
      // The quarter turn lays the ridge along local x, parallel to the water; the watermill leaves
      // it out, so its gable faces the water.
      mdl_rotate_y(1.5707964f);
      roof_planes(2.2f, 2.5f, 3.05f, 0.62f, roof);
      mdl_pop();
      mdl_box_at(0.0f, 3.85f, 0.0f, 2.48f, 0.08f, 0.08f, 0.0f, roof, 10);
      mdl_box_at(1.2f, 3.9f, -0.5f, 0.28f, 0.8f, 0.28f, 0.02f, k_masonry, 11);
      mdl_box_at(0.0f, 1.0f, 1.77f, 0.42f, 0.8f, 0.04f, 0.0f, trim, 10);
      for (int32_t w = -1; w <= 1; w += 2) {
        mdl_box_at(1.2f * (float)w, 1.7f, 1.77f, 0.4f, 0.4f, 0.04f, 0.0f, k_glass, 19);
        mdl_box_at(2.19f * (float)w, 1.7f, 0.0f, 0.04f, 0.4f, 0.45f, 0.0f, k_glass, 19);
        mdl_box_at(1.2f * (float)w + 0.55f, 1.7f, 1.8f, 0.12f, 0.44f, 0.03f, 0.0f, trim, 10);
      }
      break;
    case 2:  // shed
      for (int32_t a = -1; a <= 1; a++)
        for (int32_t b = -1; b <= 1; b++) {
          // These two skips leave six posts: the four corners, the centre and the middle of the
          // front.
          if (a == 0 && b == -1) continue;
          if (a != 0 && b == 0) continue;
          Vec3 p0 = vec3_make(1.3f * (float)a, 0.0f, 1.3f * (float)b), p1 = vec3_make(1.3f * (float)a, 1.55f, 1.3f * (float)b);
          mdl_beam(p0, &p1, 0.08f, 0.0f, k_dark_wood, 10);
        }
      mdl_box_at(0.0f, 1.0f, 0.0f, 1.4f, 1.0f, 1.4f, 0.03f, wall, 10);
      mdl_push();
      mdl_translate(0.0f, 2.12f, 0.0f);
      mdl_rotate_x(-0.22f);
      mdl_box_at(0.0f, 0.0f, 0.0f, 1.6f, 0.06f, 1.65f, 0.02f, roof, 10);
      mdl_pop();
      break;
    case 3: {  // jetty with anglers
      // The deck's top is at least 0.53 above height zero and clears the bank near the edge by
      // 0.06; subtracting ground turns that into a local height. With 0.3 of bank there and ground
      // at 0.2, the deck is at 0.53 - 0.2 = 0.33.
      float deck = math_fmax(0.53f, race_bank_height(i, side, W + 1.5f) + 0.06f) - ground;
      mdl_box_at(0.0f, deck - 0.05f, 1.7f, 0.65f, 0.05f, 2.6f, 0.02f, k_wood, 10);
      for (int32_t a = 0; a < 3; a++)
        for (int32_t s = -1; s <= 1; s += 2) {
          Vec3 p0 = vec3_make(0.58f * (float)s, -0.8f, 0.2f + 1.7f * (float)a), p1 = vec3_make(0.58f * (float)s, deck + 0.3f, 0.2f + 1.7f * (float)a);
          mdl_beam(p0, &p1, 0.1f, 0.0f, k_dark_wood, 10);
        }
      Mat34 here = mdl_matrix;
      // The anglers stand on the deck, placed by where the jetty's frame puts them.
      for (int32_t a = 0; a < 2; a++) {
        if (!(h & (a ? 0x200u : 4u))) continue;
        Vec3 w = vec3_transform_point(&here, a ? 0.25f : -0.2f, deck, a ? 2.0f : 1.1f);
        race_person_model(w.x - race_origin_x, w.y, w.z - race_origin_z, yaw + (a ? 0.3f : 0.0f), a ? h >> 11 : h >> 3);
      }
      // Puts the jetty's frame back, so the boat below does not depend on the matrix the anglers
      // leave behind.
      mdl_matrix = here;
      float bob = 0.08f + 0.03f * math_sin(1.3f * game_time + (float)i);
      mdl_push();
      // Subtracting ground floats the boat at 0.05 to 0.11 above height zero however high the bank
      // is. The point index in the phase keeps boats at different points from bobbing in step.
      mdl_translate(1.45f + 0.1f * (float)(h & 1u), bob - ground, 2.0f);
      mdl_rotate_z(0.08f * math_sin(0.7f * game_time + (float)i));
      race_rowing_boat(0.0f, 0.0f, 0.0f, 0.0f, trim);
      mdl_pop();
      break;
    }
    case 4:  // boat hut
      for (int32_t a = -1; a <= 1; a += 2)
        for (int32_t b = -1; b <= 1; b += 2) {
          Vec3 p0 = vec3_make(1.2f * (float)a, -0.6f, 1.0f + 1.4f * (float)b), p1 = vec3_make(1.2f * (float)a, 0.5f, 1.0f + 1.4f * (float)b);
          mdl_beam(p0, &p1, 0.1f, 0.0f, k_dark_wood, 10);
        }
      mdl_box_at(0.0f, 1.5f, 1.0f, 1.25f, 1.0f, 1.5f, 0.03f, wall, 10);
      mdl_push();
      mdl_rotate_y(1.5707964f);
      roof_planes(1.5f, 1.8f, 2.75f, 0.5f, roof);
      mdl_pop();
      mdl_push();
      mdl_translate(2.0f, 0.06f + 0.025f * math_sin(1.1f * game_time + (float)i), 1.4f);
      race_rowing_boat(0.0f, -ground, 0.0f, 1.5707964f, trim);
      mdl_pop();
      break;
    case 5: {  // water tower
      for (int32_t a = -1; a <= 1; a += 2)
        for (int32_t b = -1; b <= 1; b += 2) {
          Vec3 p0 = vec3_make(1.25f * (float)a, 0.0f, 1.25f * (float)b), p1 = vec3_make(0.85f * (float)a, 6.0f, 0.85f * (float)b);
          mdl_beam(p0, &p1, 0.14f, 0.0f, k_dark_wood, 10);
        }
      for (int32_t l = 0; l < 2; l++) {
        // The half widths follow the taper of the legs, from 1.25 at the foot to 0.85 at height 6:
        // about 1.13 at 1.8 and 0.97 at 4.2.
        float y = l ? 4.2f : 1.8f, r = l ? 0.98f : 1.12f;
        for (int32_t s = 0; s < 4; s++) {
          mdl_push();
          mdl_rotate_y(1.5707964f * (float)s);
          mdl_box_at(0.0f, y, r, r, 0.05f, 0.04f, 0.0f, k_dark_wood, 10);
          mdl_pop();
        }
      }
      mdl_cylinder_at(0.0f, 7.15f, 0.0f, 1.3f, 1.15f, 1.3f, wall, 10);
      mdl_cylinder_at(0.0f, 6.62f, 0.0f, 1.33f, 0.05f, 1.33f, k_black, 4);
      mdl_cylinder_at(0.0f, 7.92f, 0.0f, 1.33f, 0.05f, 1.33f, k_black, 4);
      // The shape is global to the model kit, so it is saved and restored around this one box;
      // otherwise everything drawn later would take it on.
      float shape = mdl_shape;
      mdl_shape = -0.95f;
      mdl_box_at(0.0f, 8.95f, 0.0f, 1.5f, 0.65f, 1.5f, 0.0f, roof, 10);
      mdl_shape = shape;
      Vec3 s0 = vec3_make(0.0f, 6.4f, 1.2f), s1 = vec3_make(0.0f, 5.6f, 1.9f);
      mdl_beam(s0, &s1, 0.08f, 0.0f, k_black, 4);
      for (int32_t r = 0; r < 10; r++) mdl_box_at(0.0f, 0.9f + 0.8f * (float)r * 0.68f, 1.35f, 0.25f, 0.025f, 0.025f, 0.0f, k_dark_wood, 10);
      break;
    }
    case 6: {  // fence
      // The quarter turn makes the fence run along the bank, with a small extra skew from the
      // hash. Nine posts 1.45 apart reach +-5.8, and the rails run 0.1 past the end posts.
      mdl_rotate_y(((float)((h >> 3) & 3u) - 1.5f) * 0.05f + 1.5707964f);
      for (int32_t p = 0; p < 9; p++) {
        float a = 1.45f * (float)(p - 4);
        float top = (p & 1) ? 1.21f : 1.15f;
        Vec3 p0 = vec3_make(0.0f, 0.0f, a), p1 = vec3_make(0.0f, top, a);
        mdl_beam(p0, &p1, 0.055f, 0.0f, k_wood, 10);
      }
      mdl_box_at(0.0f, 0.55f, 0.0f, 0.02f, 0.04f, 5.9f, 0.02f, k_wood, 10);
      mdl_box_at(0.0f, 0.98f, 0.0f, 0.02f, 0.04f, 5.9f, 0.02f, k_wood, 10);
      break;
    }
    case 7: {  // watermill
      mdl_box_at(0.0f, 1.8f, -1.0f, 2.27f, 1.9f, 2.0f, 0.05f, k_masonry, 11);
      mdl_push();
      mdl_translate(0.0f, 0.0f, -1.0f);
      roof_planes(2.4f, 2.3f, 3.78f, 0.62f, roof);
      mdl_pop();
      mdl_box_at(0.0f, 4.7f, -1.0f, 0.1f, 0.1f, 2.4f, 0.0f, roof, 10);
      mill_wheel(0.0f, 1.2f, 2.55f - 1.0f + 0.8f);
      float seed = mdl_seed;
      float alpha = mdl_alpha;
      mdl_alpha = 0.6f;
      for (int32_t k = 0; k < 5; k++) {
        mdl_seed = 2.0f;
        float a = 1.2f * (float)k + game_time;
        mdl_ellipsoid_at(0.4f * math_sin(a), 0.05f, 2.35f + 0.5f * math_cos(a), 0.35f, 0.12f, 0.35f, k_foam, 20);
      }
      mdl_seed = seed;
      mdl_alpha = alpha;
      break;
    }
    case 8: {  // weir: steps falling to the water, the water over them, foam and rings
      float seed = mdl_seed;
      for (int32_t s = -1; s <= 1; s += 2) {
        for (int32_t r = 0; r < 12; r++) {
          float top = 1.6f - 0.35f * (float)r;
          // Only rows 0 to 5 are drawn: row 5 has its top at -0.15, row 6 would be at -0.5. Each
          // step is solid from -0.4 up to its top.
          if (!(top < 7.9f - 0.5f * (float)r) || top < -0.4f) continue;
          mdl_box_at(1.6f * (float)s, top * 0.5f - 0.2f, 0.4f + 0.55f * (float)r, 1.5f, top * 0.5f + 0.2f, 0.3f, 0.03f,
                     (r & 1) ? k_stone : k_plinth, 11);
        }
        mdl_box_at(3.2f * (float)s, 1.1f, 2.0f, 0.1f, 1.1f, 0.1f, 0.0f, k_dark_wood, 10);
      }
      mdl_box_at(0.0f, 2.2f, 2.0f, 3.3f, 0.05f, 0.05f, 0.0f, k_dark_wood, 10);
      mdl_seed = race_water_seed(i, yaw, 1);
      // Six sheets of water match the six steps, each lying 0.05 above its step and 0.1 further
      // out.
      for (int32_t r = 0; r < 6; r++)
        mdl_box_at(0.0f, 1.65f - 0.35f * (float)r, 0.5f + 0.55f * (float)r, 1.4f, 0.03f, 0.3f, 0.0f, k_foam, 20);
      mdl_seed = 2.0f;
      float alpha = mdl_alpha;
      mdl_alpha = 0.55f;
      for (int32_t k = 0; k < 9; k++) {
        float ph = 1.3f * game_time + 0.7f * (float)k;
        // The fraction of the phase runs from 0 to 1 and starts over, so each puff rises from 0.1
        // to 0.6 while it swells; the 0.7 between neighbours staggers them.
        float f = ph - (float)math_floor_int(ph);
        mdl_ellipsoid_at(-2.4f + 0.6f * (float)k, 0.1f + 0.5f * f, 6.8f, 0.3f + 0.3f * f, 0.2f + 0.2f * f, 0.3f, k_foam,
                         20);
      }
      mdl_alpha = alpha;
      mdl_seed = 0.0f;
      for (int32_t k = 0; k < 3; k++) {
        mdl_push();
        mdl_translate(-1.6f + 1.6f * (float)k, 0.02f, 7.4f);
        mdl_rotate_x(1.5707964f);
        float ph = 0.6f * game_time + 0.33f * (float)k;
        // The same repeating phase widens each ring from 0.4 to 1.6, with the three about a third
        // of a cycle apart.
        race_ring(0.4f + 1.2f * (ph - (float)math_floor_int(ph)), 0.05f, 22, k_foam, 29);
        mdl_pop();
      }
      mdl_seed = seed;
      race_rock_local(3.8f, 0.1f, 5.8f, 0.4f, 0.8f, 0.6f, 0.7f, h >> 4, k_stone, -ground);
      race_rock_local(-3.6f, 0.1f, 6.2f, 1.3f, 0.7f, 0.5f, 0.8f, h >> 9, k_stone, -ground);
      break;
    }
    default: break;
  }
}
