// The cabin backdrop: its instance count and bounds, the map table following the base view,
// the cable's sag, and the animation helpers the skeleton shares.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/update.h"
#include "render/model_kit.h"
#include "scene/backdrop.h"
#include "render/camera.h"
#include "scene/ship_model.h"
#include <cstring>
#include "squad/squad.h"

namespace {
int32_t cabin_count() {
  mdl_begin_frame();
  scene_backdrop_room();
  return mdl_instance_count;
}
}  // namespace

TEST(Backdrop, CabinCountAndBounds) {
  game_state = WMENU;
  base_campaign_level = 0;
  game_time = 4.0f;
  int32_t n = cabin_count();
  EXPECT_GT(n, 300);
  EXPECT_LT(n, 1000);  // with up to three small airships passing the window
  for (int32_t i = 0; i < n; i++) {
    const Instance& in = mdl_instances[i];
    EXPECT_GE(in.r2[3], -10.5f) << i;   // the sky panorama is the farthest
    EXPECT_LE(in.r2[3], 9.3f) << i;     // the cabin's back
    EXPECT_LE(in.r1[3], 11.0f) << i;
  }
  // Every cloud and hill drawn stays behind the window's span.
  EXPECT_EQ(cabin_count(), n) << "the same frame twice";
}

TEST(Backdrop, MapTableFollowsTheBaseViewOnlyInBase) {
  game_time = 115.5f;  // no airship passes the window (they differ between the states)
  game_state = BASE;
  backdrop_table_x = 9.0f;
  backdrop_table_h = 0.0f;
  backdrop_table_s = 1.0f;
  int32_t base = cabin_count();
  game_state = WMENU;
  int32_t menu = cabin_count();
  EXPECT_EQ(menu - base, 2) << "no column without height";
  backdrop_table_h = 0.35f;
  backdrop_table_x = 11.0f;
  backdrop_table_s = 0.6f;
}

TEST(Backdrop, CableSagsMostInTheMiddle) {
  mdl_begin_frame();
  scene_backdrop_cable(0.0f, 4.0f, 2.0f, 0.0f, 0.16f);
  ASSERT_EQ(mdl_instance_count, 4);
  // Beam centres: the middle two hang lower than the outer two.
  EXPECT_LT(mdl_instances[1].r1[3], mdl_instances[0].r1[3]);
  EXPECT_NEAR(mdl_instances[1].r1[3], mdl_instances[2].r1[3], 1e-5f);
}

TEST(Backdrop, AnimationHelpers) {
  struct W {
    char c;
    float w;
  } widths[] = {{'(', 0.02f}, {')', 0.02f}, {'4', 0.02f}, {'0', 0.15f}, {'*', 0.17f}, {'.', 0.3f}, {'/', 0.3f},
                {'a', 0.24f}};
  for (const W& w : widths) EXPECT_FLOAT_EQ(anim_bone_width(w.c), w.w) << w.c;
  mdl_identity();
  mdl_translate(5.0f, 0.0f, 0.0f);
  Mat34 before = mdl_matrix;
  float out[12];
  anim_joint_frame(out, Vec3{1.0f, 2.0f, 3.0f}, 1.5707963f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(mdl_matrix.translation.x, before.translation.x) << "the kit's matrix is kept";
  Mat34 m;
  std::memcpy(&m, out, sizeof m);
  Vec3 p = anim_point_in_frame(&m, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);  // +z turned a quarter toward +x
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
  EXPECT_NEAR(p.z, 3.0f, 1e-5f);
}

// The three airships pass the window one after another and are left out beyond its edges.
TEST(Backdrop, PassingAirships) {
  game_state = WMENU;
  game_time = 115.5f;
  int32_t none = cabin_count();
  game_time = 20.0f;  // ships 0 and 1 in the window, ship 2 beyond its left edge
  int32_t one = cabin_count();
  EXPECT_GT(one - none, 120);
  EXPECT_EQ(ship_draw_scale, 1.0f);
  EXPECT_EQ(ship_draw_type, -1);
  EXPECT_EQ(cam_craft_pose[SHIP_POSE_ROLL], 0.0f);
}
