// Culling, level of detail and occlusion: the buckets of single objects (fixed shapes, two-
// sided rules, the frustum edge and the shadow side), the occlusion buffer hiding a box
// behind a wall but never a unit, the sort of a whole stream by segment, and in a real
// context the same picture with every switch on as with every switch off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle_view.h"
#include "render/camera.h"
#include "render/cull.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "support/pictures.h"
#include "support/x_session.h"

namespace {

// The eye at the origin looking down -Z, 1280 x 720, tan of half the vertical field 0.5.
void set_camera() {
  screen_w = 1280;
  screen_h = 720;
  cam_eye = vec3_make(0.0f, 0.0f, 0.0f);
  cam_tan_y = 0.5f;
  cam_tan_x = 0.5f * 1280.0f / 720.0f;
  cam_near = 0.1f;
  cam_far = 200.0f;
  for (float& v : cam_viewproj) v = 0.0f;
  cam_viewproj[0] = 1.0f / cam_tan_x;
  cam_viewproj[5] = 1.0f / cam_tan_y;
  cam_viewproj[10] = -(cam_far + cam_near) / (cam_far - cam_near);
  cam_viewproj[11] = -1.0f;
  cam_viewproj[14] = -2.0f * cam_far * cam_near / (cam_far - cam_near);
}

void all_switches_on() {
  for (int32_t& s : gfx_switches) s = 1;
}

// One instance at (x, y, z) of the given half extents, rounding radius, material and shape.
int32_t emit(float x, float y, float z, float hx, float hy, float hz, float radius, int32_t material,
             float shape = 0.0f) {
  int32_t index = mdl_instance_count;
  mdl_identity();
  mdl_translate(x, y, z);
  mdl_shape = shape;
  mdl_box(hx, hy, hz, radius, 0.5f, 0.5f, 0.5f, material);
  mdl_shape = 0.0f;
  return index;
}

const Vec3 kSunAbove = {0.0f, 1.0f, 0.0f};

}  // namespace

TEST(CullTwoSided, RulesOfMaterialShapeRoundingAndMirroring) {
  struct Case {
    int32_t material;
    float shape;
    float radius;
    float mirror;  // -1 mirrors the X axis
    int32_t expected;
  };
  const Case cases[] = {
      {1, 0.0f, 0.05f, 1.0f, 0},   // plain box
      {1, 0.4f, 0.05f, 1.0f, 0},   // taper
      {1, 70.0f, 0.05f, 1.0f, 0},  // lathe
      {1, 92.0f, 0.05f, 1.0f, 0},  {1, 96.0f, 0.05f, 1.0f, 0},
      {5, 0.0f, 0.05f, 1.0f, 1},   {9, 0.0f, 0.05f, 1.0f, 1},  {17, 0.0f, 0.05f, 1.0f, 1},
      {23, 0.0f, 0.05f, 1.0f, 1},  {1, 50.0f, 0.05f, 1.0f, 1},  // other shapes
      {1, 86.0f, 0.05f, 1.0f, 1},  {1, 0.0f, 0.5f, 1.0f, 1},   // fully rounded
      {1, 0.0f, 0.05f, -1.0f, 1},                               // mirrored
  };
  for (const Case& c : cases) {
    mdl_begin_frame();
    mdl_identity();
    mdl_shape = c.shape;
    mdl_matrix.x_axis.x = c.mirror;
    mdl_box(1.0f, 0.5f, 0.8f, c.radius, 1.0f, 1.0f, 1.0f, c.material);
    EXPECT_EQ(cull_two_sided(&mdl_instances[0]), c.expected)
        << "material " << c.material << " shape " << c.shape << " radius " << c.radius << " mirror " << c.mirror;
  }
}

TEST(CullClassify, FixedShapesAreAlwaysLevelZeroTwoSidedAndDrawn) {
  set_camera();
  all_switches_on();
  cull_prepare(kSunAbove);  // takes the camera
  const float shapes[] = {90.0f, 91.0f, 93.5f, 94.0f, 97.0f, 99.0f};
  for (float s : shapes) {
    mdl_begin_frame();
    emit(0.0f, 0.0f, 150.0f, 0.1f, 0.1f, 0.1f, 0.01f, 1, s);   // behind the eye, far
    emit(0.0f, 0.0f, -190.0f, 0.1f, 0.1f, 0.1f, 0.01f, 1, s);  // tiny and far in front
    EXPECT_EQ(cull_classify_instance(&mdl_instances[0]), 3) << s;
    EXPECT_EQ(cull_classify_instance(&mdl_instances[1]), 3) << s;
  }
}

TEST(CullClassify, LevelOfDetailFrustumEdgeAndShadowSide) {
  set_camera();
  all_switches_on();
  gfx_switches[4] = 0;
  cull_prepare(kSunAbove);
  const Vec3 toward_viewer = {0.0f, 0.0f, 1.0f};  // shadows fall away from the eye into the view
  const Vec3 toward_view = {0.0f, 0.0f, -1.0f};   // shadows fall back behind the eye
  const Vec3 sun_left = vec3_normalize(vec3_make(-0.6f, 0.8f, 0.0f));
  const Vec3 sun_right = vec3_normalize(vec3_make(0.6f, 0.8f, 0.0f));
  float edge_x = -cam_tan_x * 20.0f;
  struct Case {
    Vec3 centre;
    float radius, size;
    int32_t twosided;
    Vec3 light;
    int32_t expected;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, -5.0f}, 0.5f, 0.1f, 0, kSunAbove, 0},         // near: level 0
      {{0.0f, 0.0f, -20.0f}, 0.5f, 0.1f, 0, kSunAbove, 1},        // 3.7 pixels: level 1
      {{0.0f, 0.0f, -150.0f}, 0.5f, 0.1f, 1, kSunAbove, 5},       // under 2 pixels, two-sided
      {{edge_x - 0.4f, 0.0f, -20.0f}, 1.0f, 1.0f, 0, kSunAbove, 0},  // straddles the left edge
      {{edge_x - 3.0f, 0.0f, -20.0f}, 1.0f, 1.0f, 0, sun_left, 6},   // outside, shadow falls inward
      {{edge_x - 3.0f, 0.0f, -20.0f}, 1.0f, 1.0f, 0, sun_right, 12}, // outside, shadow falls away
      {{0.0f, 0.0f, 5.0f}, 1.0f, 1.0f, 0, toward_viewer, 6},      // behind, its shadow enters
      {{0.0f, 0.0f, 5.0f}, 1.0f, 1.0f, 0, toward_view, 12},       // behind, shadow falls away
  };
  for (const Case& c : cases) {
    cull_prepare(c.light);
    EXPECT_EQ(cull_classify(c.centre.x, c.centre.y, c.centre.z, c.radius, c.size, c.twosided), c.expected)
        << c.centre.x << " " << c.centre.z;
  }
  // Without level of detail or the frustum test everything in view and out is level 0.
  gfx_switches[0] = 0;
  gfx_switches[3] = 0;
  EXPECT_EQ(cull_classify(0.0f, 0.0f, -150.0f, 0.5f, 0.1f, 0), 0);
  EXPECT_EQ(cull_classify(0.0f, 0.0f, 5.0f, 1.0f, 1.0f, 1), 3);
}

TEST(CullClassify, NoBackFaceCullingMakesEverythingTwoSidedButKeepsTheRest) {
  set_camera();
  all_switches_on();
  gfx_switches[1] = 0;
  mdl_begin_frame();
  emit(0.0f, 0.0f, -5.0f, 1.0f, 1.0f, 1.0f, 0.3f, 1);        // near, one-sided otherwise
  emit(0.0f, 0.0f, -150.0f, 0.2f, 0.2f, 0.2f, 0.02f, 1);     // far: level 2
  emit(0.0f, 0.0f, 10.0f, 0.2f, 0.2f, 0.2f, 0.02f, 1);       // behind: level 2, shadow only
  cull_prepare(vec3_make(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(cull_classify_instance(&mdl_instances[0]), 3);
  EXPECT_EQ(cull_classify_instance(&mdl_instances[1]), 5);
  EXPECT_EQ(cull_classify_instance(&mdl_instances[2]), 11);
}

namespace {

// The ground slab, a wall 10 units ahead, a box hidden behind it, a box beside it in plain
// view, and a hidden box inside the own units' range.
struct WallScene {
  int32_t wall, hidden, beside, hidden_unit;
};

WallScene wall_scene(float wall_shape = 0.0f) {
  WallScene s;
  mdl_begin_frame();
  emit(0.0f, -3.0f, 0.0f, 50.0f, 0.1f, 50.0f, 0.05f, 1);
  s.wall = emit(0.0f, 0.0f, -10.0f, 4.0f, 3.0f, 0.5f, 0.05f, 1, wall_shape);
  s.hidden = emit(0.0f, 0.0f, -30.0f, 0.5f, 0.5f, 0.5f, 0.05f, 1);
  s.beside = emit(14.0f, 0.0f, -30.0f, 0.5f, 0.5f, 0.5f, 0.05f, 1);
  mdl_mark_units = mdl_instance_count;
  s.hidden_unit = emit(0.5f, 0.5f, -30.0f, 0.5f, 0.5f, 0.5f, 0.05f, 1);
  int32_t n = mdl_instance_count;
  mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = n;
  return s;
}

}  // namespace

TEST(CullOcclusion, WallHidesTheBoxBehindItButNotUnitsOrBoxesBeside) {
  set_camera();
  all_switches_on();
  WallScene s = wall_scene();
  cull_prepare(kSunAbove);
  ASSERT_EQ(cull_occ_valid, 1);
  EXPECT_EQ(cull_occ_rows, 36);
  EXPECT_LT(cull_bucket_of(s.wall), 6);
  EXPECT_GE(cull_bucket_of(s.hidden), 6);  // still throws its shadow
  EXPECT_LT(cull_bucket_of(s.hidden), 12);
  EXPECT_LT(cull_bucket_of(s.beside), 6);
  EXPECT_LT(cull_bucket_of(s.hidden_unit), 6);
  // Occlusion alone off.
  gfx_switches[4] = 0;
  cull_prepare(kSunAbove);
  EXPECT_LT(cull_bucket_of(s.hidden), 6);
}

// A tapered wall occludes only with its narrow end's width: a gentle taper still hides the
// box straight behind it, one whose narrow end has no width (|s| >= 1, either sign) hides
// nothing, however wide its other end.
TEST(CullOcclusion, TaperedWallOccludesOnlyWithItsNarrowEnd) {
  struct Case {
    float shape;
    bool hides;
  } cases[] = {{0.0f, true}, {0.3f, true}, {-0.55f, true}, {-1.0f, false}, {1.0f, false}, {1.5f, false}, {-2.5f, false}};
  for (const Case& c : cases) {
    set_camera();
    all_switches_on();
    WallScene s = wall_scene(c.shape);
    cull_prepare(kSunAbove);
    EXPECT_EQ(cull_bucket_of(s.hidden) >= 6, c.hides) << "shape " << c.shape;
    EXPECT_LT(cull_bucket_of(s.beside), 6) << "shape " << c.shape;
  }
}

TEST(CullOcclusion, NoFrustumTestTurnsOcclusionOffWhateverItsOwnSwitchSays) {
  set_camera();
  all_switches_on();
  WallScene s = wall_scene();
  gfx_switches[3] = 0;  // frustum off, occlusion left on
  cull_prepare(kSunAbove);
  EXPECT_LT(cull_bucket_of(s.hidden), 6);
  // The same from the environment: DV_NOFR alone clears the occlusion switch.
  unsetenv("DV_NOOCC");
  setenv("DV_NOFR", "1", 1);
  gfx_read_switches();
  EXPECT_EQ(gfx_switches[3], 0);
  EXPECT_EQ(gfx_switches[4], 0);
  cull_prepare(kSunAbove);
  EXPECT_LT(cull_bucket_of(s.hidden), 6);
  unsetenv("DV_NOFR");
}

TEST(CullPrepare, SortsEachSegmentByBucketKeepingOrderAndCopiesTheRestUnchanged) {
  set_camera();
  all_switches_on();
  mdl_begin_frame();
  // Without any switch the stream goes up as emitted.
  for (int32_t& v : gfx_switches) v = 0;
  emit(0.0f, 0.0f, -5.0f, 1.0f, 1.0f, 1.0f, 0.1f, 1);
  EXPECT_EQ(cull_prepare(kSunAbove), mdl_instances);
  all_switches_on();
  mdl_begin_frame();
  emit(0.0f, -3.0f, 0.0f, 50.0f, 0.1f, 50.0f, 0.05f, 1);  // the ground slab, alone
  for (int32_t i = 0; i < 40; i++) {
    float z = -3.0f - (float)(i % 10) * 15.0f;
    float x = (i % 3 == 0) ? 0.0f : (i % 3 == 1 ? 200.0f : -2.0f);
    emit(x, 0.0f, z, 0.3f, 0.3f, 0.3f, 0.05f, (i % 4 == 0) ? 5 : 1);
  }
  mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_instance_count;
  int32_t overlay = mdl_instance_count;
  for (int32_t i = 0; i < 5; i++) emit(300.0f, 0.0f, 50.0f, 0.3f, 0.3f, 0.3f, 0.05f, 1);  // overlay, outside
  mdl_mark_depth_blend = mdl_instance_count;
  const Instance* out = cull_prepare(kSunAbove);
  ASSERT_EQ(out, cull_sorted);
  // The overlay is copied unchanged and counts as level 0, two-sided.
  for (int32_t i = overlay; i < mdl_instance_count; i++) {
    EXPECT_EQ(cull_bucket_of(i), 3);
    EXPECT_EQ(out[i].r0[3], mdl_instances[i].r0[3]);
  }
  EXPECT_EQ(out[0].r1[3], mdl_instances[0].r1[3]);
  // Within the sorted segment the copy runs bucket by bucket in emission order.
  int32_t at = 1;
  for (int32_t b = 0; b < 13; b++)
    for (int32_t i = 1; i < overlay; i++)
      if (cull_bucket_of(i) == b) {
        EXPECT_EQ(out[at].r0[3], mdl_instances[i].r0[3]);
        EXPECT_EQ(out[at].r2[3], mdl_instances[i].r2[3]);
        EXPECT_EQ(out[at].ic[3], mdl_instances[i].ic[3]);
        at++;
      }
  EXPECT_EQ(at, overlay);
  int32_t outside = 0;
  for (int32_t i = 1; i < overlay; i++) outside += cull_bucket_of(i) >= 6;
  EXPECT_GT(outside, 0);
}

// The sort classifies four instances at a time; one by one through cull_classify_instance it
// must come to the same bucket for every instance, whatever the switches: a scene of every shape
// family, mirrored, stretched and flattened boxes, fully rounded ones, two-sided materials,
// objects behind the eye, beside the view and far off, walls to hide behind, and an own-units
// range that occlusion may not touch.
TEST(CullPrepare, FourAtATimeDecidesEveryInstanceAsOneByOne) {
  set_camera();
  const float shapes[] = {0.0f, 0.0f, 0.0f, 0.4f, -0.6f, 1.5f, 60.0f, 72.0f, 85.0f, 86.0f, 88.0f,
                          90.0f, 92.0f, 93.5f, 96.0f, 99.0f, 50.0f};
  const int32_t materials[] = {1, 2, 4, 5, 9, 17, 23};
  uint32_t r = 88172645u;
  auto next = [&r]() {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return (float)(r >> 8) / 16777216.0f;
  };
  mdl_begin_frame();
  emit(0.0f, -3.0f, -40.0f, 60.0f, 0.1f, 60.0f, 0.05f, 1);
  for (int32_t i = 0; i < 12; i++) emit(-12.0f + 2.2f * (float)i, 0.0f, -12.0f, 1.0f, 3.0f, 0.5f, 0.05f, 1);  // walls
  for (int32_t i = 0; i < 1203; i++) {
    if (i == 900) mdl_mark_units = mdl_instance_count;
    if (i == 1000) mdl_mark_enemies = mdl_instance_count;
    if (i == 1101) mdl_mark_enemies_end = mdl_mark_overlay = mdl_instance_count;
    mdl_identity();
    mdl_translate(next() * 80.0f - 40.0f, next() * 8.0f - 3.0f, 20.0f - next() * 120.0f);
    mdl_rotate_y(next() * 6.28f);
    if (next() < 0.15f) mdl_matrix.x_axis.x = -mdl_matrix.x_axis.x;
    if (next() < 0.2f) mdl_matrix.y_axis.y *= 0.2f + 3.0f * next();
    if (next() < 0.2f) mdl_matrix.z_axis = vec3_scale(mdl_matrix.z_axis, 0.2f + 3.0f * next());
    if (next() < 0.05f) mdl_matrix.y_axis.y = 0.0f;  // flattened: no volume, two-sided
    mdl_shape = shapes[(int32_t)(next() * 17.0f) % 17];
    float h = next() < 0.1f ? 0.002f : 0.05f + next();
    mdl_box(h, 0.05f + next(), 0.05f + next(), next() * 0.6f, 0.5f, 0.5f, 0.5f, materials[(int32_t)(next() * 7.0f) % 7]);
  }
  mdl_shape = 0.0f;
  mdl_mark_depth_blend = mdl_instance_count;
  int32_t n = mdl_instance_count;
  const Vec3 sun = vec3_normalize(vec3_make(0.3f, 0.8f, 0.5f));
  std::vector<Instance> one_by_one(n);
  std::vector<int32_t> buckets(n);
  for (int32_t off = -1; off < 6; off++) {  // every switch on, then each one off in turn
    all_switches_on();
    if (off >= 0 && off != 5) gfx_switches[off] = 0;
    cull_test_one_by_one = 1;
    cull_prepare(sun);
    std::memcpy(one_by_one.data(), cull_sorted, sizeof(Instance) * n);
    for (int32_t i = 0; i < n; i++) buckets[i] = cull_bucket_of(i);
    cull_test_one_by_one = 0;
    cull_prepare(sun);
    int32_t hidden = 0;
    for (int32_t i = 0; i < n; i++) {
      ASSERT_EQ(cull_bucket_of(i), buckets[i]) << "instance " << i << ", switch " << off << " off";
      hidden += i < mdl_mark_units && buckets[i] >= 6 && buckets[i] < 12;
    }
    EXPECT_EQ(std::memcmp(one_by_one.data(), cull_sorted, sizeof(Instance) * n), 0) << "switch " << off << " off";
    if (off == -1) { EXPECT_GT(hidden, 0); }
  }
}

TEST(CullVegetation, CopiesSortIntoTheSevenBucketsAndTheListTellsItsSidedness) {
  set_camera();
  all_switches_on();
  gfx_switches[4] = 0;
  // The template: a trunk and a crown above it.
  mdl_begin_frame();
  emit(0.0f, 1.0f, 0.0f, 0.2f, 1.0f, 0.2f, 0.05f, 1);
  emit(0.0f, 2.5f, 0.0f, 1.0f, 0.8f, 1.0f, 0.3f, 1);
  Instance parts[2] = {mdl_instances[0], mdl_instances[1]};
  // Copies: near in view, far in view, behind the eye with the shadow falling away, and far
  // to the left outside the view with the sun on the left.
  mdl_begin_frame();
  emit(0.0f, -3.0f, -15.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1);
  emit(0.0f, -3.0f, -190.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1);
  emit(0.0f, -3.0f, 30.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1);
  emit(-60.0f, -3.0f, -20.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1);
  Instance copies[4] = {mdl_instances[0], mdl_instances[1], mdl_instances[2], mdl_instances[3]};
  mdl_begin_frame();
  cull_prepare(vec3_normalize(vec3_make(-0.6f, 0.3f, -0.5f)));
  static Instance sorted[CULL_VEG_MAX_COPIES];
  int32_t start[8];
  EXPECT_EQ(cull_vegetation_sort(copies, 4, parts, 2, nullptr, 0, sorted, start), 0);
  const int32_t expected[8] = {0, 1, 1, 2, 2, 3, 3, 4};  // level 0, level 2, shadow only at level 1, culled
  for (int32_t j = 0; j < 8; j++) EXPECT_EQ(start[j], expected[j]) << j;
  EXPECT_EQ(sorted[0].r2[3], -15.0f);
  EXPECT_EQ(sorted[1].r2[3], -190.0f);
  EXPECT_EQ(sorted[2].r0[3], -60.0f);
  EXPECT_EQ(sorted[3].r2[3], 30.0f);
  // A two-sided part, a mirrored copy or no back-face culling make the list two-sided; a
  // count past the list's size is cut to it.
  parts[1].ic[3] = 5.0f;
  EXPECT_EQ(cull_vegetation_sort(copies, 4, parts, 2, nullptr, 0, sorted, start), 1);
  parts[1].ic[3] = 1.0f;
  copies[2].r0[0] = -1.0f;
  EXPECT_EQ(cull_vegetation_sort(copies, 3, parts, 2, nullptr, 0, sorted, start), 1);
  EXPECT_EQ(start[7], 3);
  gfx_switches[1] = 0;
  EXPECT_EQ(cull_vegetation_sort(copies, 1, parts, 2, nullptr, 0, sorted, start), 1);
}

TEST(CullPrepare, WorldShadowMarksCutTheStreamWithOrWithoutFoliage) {
  set_camera();
  all_switches_on();
  game_state = WORLD;
  for (int32_t foliage : {-1, 8}) {
    mdl_begin_frame();
    for (int32_t i = 0; i < 12; i++)
      emit((float)(i % 3) * 40.0f - 40.0f, 0.0f, -5.0f - (float)i * 12.0f, 0.4f, 0.4f, 0.4f, 0.05f, 1);
    mdl_mark_foliage = foliage;
    mdl_mark_world_shadow_begin = 3;
    mdl_mark_world_shadow_end = 7;
    mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = 12;
    const Instance* out = cull_prepare(kSunAbove);
    // What the shadow pass draws as [3, 7) holds exactly the instances emitted there.
    for (int32_t i = 3; i < 7; i++) {
      float z = out[i].r2[3];
      EXPECT_LE(z, -5.0f - 3.0f * 12.0f + 0.01f) << foliage;
      EXPECT_GE(z, -5.0f - 6.0f * 12.0f - 0.01f) << foliage;
    }
  }
  game_state = PLAY;
}

// ---- the bucket drawer through a recording OpenGL -------------------------------------------

namespace {

struct DrawCall {
  int32_t first, count, indices, culled;
};
std::vector<DrawCall> g_calls;
uintptr_t g_instance_offset = 0;
int32_t g_cull_face = 0;

intptr_t gl_zero() { return 0; }
const GLubyte* gl_get_string(GLenum) { return (const GLubyte*)"3.3 (Compatibility Profile) recording"; }
void* recording_loader(const char* name) {
  if (std::strcmp(name, "glGetString") == 0) return (void*)&gl_get_string;
  return (void*)&gl_zero;
}
void gl_enable(GLenum cap) {
  if (cap == GL_CULL_FACE) g_cull_face = 1;
}
void gl_disable(GLenum cap) {
  if (cap == GL_CULL_FACE) g_cull_face = 0;
}
void gl_attrib_pointer(GLuint index, GLint, GLenum, GLboolean, GLsizei, const void* at) {
  if (index == 2) g_instance_offset = (uintptr_t)at;
}
void gl_draw_instanced(GLenum, GLsizei indices, GLenum, const void*, GLsizei count) {
  g_calls.push_back({(int32_t)(g_instance_offset / sizeof(Instance)), count, indices, g_cull_face});
}

void recording_gl() {
  gfx_test_set_proc_loader(recording_loader);
  ASSERT_EQ(gfx_load_gl(), 1);
  gfx_test_set_proc_loader(nullptr);
  gfx_gl.VertexAttribPointer = gl_attrib_pointer;
  gfx_gl.DrawElementsInstanced = gl_draw_instanced;
  gfx_gl11.Enable = gl_enable;
  gfx_gl11.Disable = gl_disable;
  gfx_mesh_build();
}

}  // namespace

TEST(CullDrawBuckets, EachBucketIsOneDrawWithItsLevelAndSidednessPerPass) {
  recording_gl();
  ASSERT_EQ(gfx_lod_count[0], 1092);
  ASSERT_EQ(gfx_lod_count[1], 372);
  ASSERT_EQ(gfx_lod_count[2], 156);
  set_camera();
  all_switches_on();
  WallScene s = wall_scene();
  emit(-2.0f, 0.0f, -8.0f, 0.5f, 0.5f, 0.5f, 0.05f, 5);  // a two-sided one in the units
  mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = mdl_instance_count;
  cull_prepare(kSunAbove);
  int32_t units = mdl_mark_units, count = mdl_instance_count;
  ASSERT_LT(cull_bucket_of(s.beside), 3);
  ASSERT_GE(cull_bucket_of(s.hidden), 6);
  // Without any switch the plain path draws.
  for (int32_t& v : gfx_switches) v = 0;
  EXPECT_EQ(gfx_draw_buckets(1, units - 1), 0);
  all_switches_on();
  struct Case {
    int32_t shadow, cull_in_shadow;
  };
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{1, 0}}) {
    gfx_shadow_pass = c.shadow;
    gfx_switches[2] = c.cull_in_shadow;
    g_calls.clear();
    ASSERT_EQ(gfx_draw_buckets(1, count - 1), 1);
    int32_t drawn = 0, prev_end = 1;
    for (const DrawCall& d : g_calls) {
      EXPECT_GE(d.first, prev_end);  // buckets never overlap
      prev_end = d.first + d.count;
      drawn += d.count;
      for (int32_t i = d.first; i < d.first + d.count; i++) {
        int32_t stream_index = -1;
        for (int32_t k = 1; k < count; k++)
          if (mdl_instances[k].r0[3] == cull_sorted[i].r0[3] && mdl_instances[k].r2[3] == cull_sorted[i].r2[3] &&
              mdl_instances[k].ic[3] == cull_sorted[i].ic[3])
            stream_index = k;
        ASSERT_GE(stream_index, 1);
        int32_t b = cull_bucket_of(stream_index);
        EXPECT_EQ(d.indices, gfx_lod_count[b % 3]) << stream_index;
        EXPECT_EQ(d.culled, (b / 3) % 2 == 0 && (!c.shadow || c.cull_in_shadow)) << stream_index;
        EXPECT_TRUE(c.shadow || b < 6) << "shadow-only instance " << stream_index << " in the main pass";
      }
    }
    // The main pass leaves out the hidden box; the shadow pass draws everything.
    EXPECT_EQ(drawn, c.shadow ? count - 1 : count - 2);
  }
  // A range that cuts a segment is drawn plainly for its part: level 0, culling off.
  gfx_shadow_pass = 0;
  g_calls.clear();
  ASSERT_EQ(gfx_draw_buckets(2, units - 2), 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].first, 2);
  EXPECT_EQ(g_calls[0].count, units - 2);
  EXPECT_EQ(g_calls[0].indices, 1092);
  EXPECT_EQ(g_calls[0].culled, 0);
  EXPECT_EQ(g_cull_face, 0);
}

// ---- a real frame -----------------------------------------------------------------------------

namespace {

// A row of boxes of several roundings, a thick wall in front of a small box it hides, a lathe and a
// mirrored box, on a ground slab, with many far boxes outside the view.
void fill_scene() {
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  const float red[3] = {0.8f, 0.1f, 0.08f};
  const float green[3] = {0.1f, 0.6f, 0.15f};
  const float blue[3] = {0.15f, 0.25f, 0.85f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  for (int32_t i = 0; i < 6; i++) {
    mdl_place(6.0f + 3.0f * (float)i, 0.0f, 9.0f + (float)(i % 3), 0.3f * (float)i);
    mdl_box_at(0.0f, 0.8f, 0.0f, 0.6f, 0.8f, 0.5f, 0.04f + 0.08f * (float)i, i % 2 ? red : green, 3);
  }
  mdl_place(10.0f, 0.0f, 14.0f, 0.0f);
  mdl_box_at(0.0f, 2.0f, 0.0f, 3.0f, 2.0f, 1.2f, 0.05f, blue, 3);  // the wall
  mdl_place(11.0f, 0.0f, 12.4f, 0.0f);
  mdl_box_at(0.0f, 0.3f, 0.0f, 0.3f, 0.3f, 0.3f, 0.05f, red, 3);  // hidden behind it
  mdl_place(18.0f, 0.0f, 16.0f, 0.0f);
  mdl_shape = 70.0f;
  mdl_box_at(0.0f, 1.0f, 0.0f, 0.6f, 1.0f, 0.6f, 0.1f, green, 3);
  mdl_shape = 0.0f;
  mdl_place(15.0f, 0.0f, 18.0f, 0.0f);
  mdl_matrix.x_axis = vec3_scale(mdl_matrix.x_axis, -1.0f);
  mdl_box_at(0.0f, 0.7f, 0.0f, 0.7f, 0.7f, 0.4f, 0.1f, blue, 3);
  for (int32_t i = 0; i < 200; i++) {
    mdl_place(-60.0f - (float)(i % 20) * 3.0f, 0.0f, (float)(i / 20) * 3.0f - 60.0f, 0.0f);
    mdl_box_at(0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.1f, red, 3);
  }
  mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend =
      mdl_instance_count;
}

std::vector<uint8_t> render_once() {
  cam_update();
  fill_scene();
  gfx_frame_passes(gfx_sun_direction());
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb((size_t)screen_w * screen_h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, screen_w, screen_h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

}  // namespace

TEST(CullGl, EverySwitchOnDrawsTheSamePictureAsThePlainPath) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "cull test"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;
  test_battle_view_on_concrete();
  cfg_graphics_high = 0;  // no temporal accumulation

  for (int32_t& s : gfx_switches) s = 0;
  render_once();
  std::vector<uint8_t> plain = render_once();
  for (int32_t& s : gfx_switches) s = 1;
  render_once();
  std::vector<uint8_t> culled = render_once();
  ASSERT_EQ(plain.size(), culled.size());
  EXPECT_TRUE(test_save_png("render_cull_plain.png", screen_w, screen_h, 3, plain.data(), true));
  EXPECT_TRUE(test_save_png("render_cull_on.png", screen_w, screen_h, 3, culled.data(), true));
  // Something was sorted away: the far boxes are out of view and the box behind the wall is
  // hidden from the main pass.
  int32_t outside = 0;
  for (int32_t i = 1; i < mdl_instance_count; i++) outside += cull_bucket_of(i) >= 6;
  EXPECT_GE(outside, 200);
  const int32_t hidden = 8;  // the box behind the wall
  EXPECT_GE(cull_bucket_of(hidden), 6);
  EXPECT_LT(cull_bucket_of(hidden), 12);
  // The coarser meshes of small roundings may move a few edge pixels by a shade; nothing else.
  size_t differ = 0;
  for (size_t i = 0; i < plain.size(); i += 3) {
    int32_t d = 0;
    for (int32_t k = 0; k < 3; k++) d = std::max(d, std::abs((int32_t)plain[i + k] - (int32_t)culled[i + k]));
    if (d > 24) differ++;
  }
  EXPECT_LT(differ, plain.size() / 3 / 500) << differ << " pixels differ";
}
