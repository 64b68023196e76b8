// The race's camera feel and the moving render origin: the zoom at rest and at full boost, the
// roll of the two views, and particles that keep their place in the world while the origin
// follows the player.
#include <gtest/gtest.h>

#include "race/race_support.h"
#include "render/camera.h"
#include "scene/fx.h"

namespace {

using RaceEffects = RaceSimTest;

TEST_F(RaceEffects, ZoomSettlesAtOneAtRestAndNearOneOverOnePointSevenTwoAtFullBoost) {
  struct Case {
    float speed;
    bool boost;
    float zoom;
  } cases[] = {{0.0f, false, 1.0f}, {60.0f, true, 1.0f / 1.72f}, {30.0f, false, 1.0f / 1.3f}};
  for (const Case& c : cases) {
    SetUp();
    Racer* p = put(0, 100.0f, 0.0f, 0.0f);
    p->speed = c.speed;
    if (c.boost) p->boost_time = 100.0f;
    fac_cam_zoom = 1.0f;
    for (int32_t i = 0; i < 900; i++) {
      if (c.boost) race_boost_kick = 1.0f;
      race_camera_values(1.0f / 60.0f, 1.0f / 60.0f);
    }
    EXPECT_NEAR(fac_cam_zoom, c.zoom, 2e-3f) << c.speed;
  }
}

TEST_F(RaceEffects, TheChaseViewRollsWithTheTurnTheCloseViewWithTheHullAndNeitherInTheAir) {
  struct Case {
    int32_t view;
    int32_t airborne;
    float roll;
  } cases[] = {
      {1, 0, 0.05f * 0.6f},  // turning 0.6 rad a second
      {0, 0, 0.45f * (0.2f + 0.1f)},
      {1, 1, 0.0f},
      {0, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    race_active = 1;
    race_view_option = c.view;
    Racer* p = put(0, 100.0f, 0.0f, 10.0f);
    p->airborne = c.airborne;
    p->spring_c = 0.2f;
    p->lean = 0.1f;
    race_effects_reset();
    for (int32_t i = 0; i < 600; i++) {
      race_effects_frame(0.0f, 0.0f);  // remembers the heading of this frame
      p->heading += 0.6f / 60.0f;
      race_camera_values(1.0f / 60.0f, 1.0f / 60.0f);
    }
    EXPECT_NEAR(race_cam_roll, c.roll, 2e-3f) << c.view << " " << c.airborne;
  }
}

TEST_F(RaceEffects, ParticlesKeepTheirWorldPlaceWhileTheOriginFollowsThePlayer) {
  Racer* p = put(0, 200.0f, 10.0f, 0.0f);
  race_update_origin();
  EXPECT_FLOAT_EQ(race_origin_x, 50.0f);
  EXPECT_FLOAT_EQ(race_origin_z, -140.0f);
  float pos[3] = {5.0f + race_origin_x, 1.0f, 210.0f + race_origin_z}, vel[3] = {0.0f, 0.0f, 0.0f};
  fx_particle_add(pos, vel, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
  p->x = 13.0f;
  p->z = 260.0f;
  race_update_origin();
  EXPECT_FLOAT_EQ(race_origin_x, 47.0f);
  EXPECT_FLOAT_EQ(race_origin_z, -200.0f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].x - race_origin_x, 5.0f);
  EXPECT_FLOAT_EQ(fx_particle_pool[0].z - race_origin_z, 210.0f);
}

// A splash leaves the hull's sides at its bow, the hull's length ahead of its centre.
TEST_F(RaceEffects, ASplashLeavesTheHullAtItsBow) {
  const float lengths[3] = {2.4f, 2.7f, 2.6f};
  for (int32_t kind = 0; kind < 3; kind++) {
    fx_particle_count = 0;
    Racer* r = put(1, 100.0f, 0.0f, 0.0f);
    r->kind = kind;
    race_update_origin();
    race_splash(r, 0.5f, 3);
    ASSERT_GT(fx_particle_count, 0);
    for (int32_t i = 0; i < fx_particle_count; i++) {
      EXPECT_NEAR(fx_particle_pool[i].z - race_origin_z, 100.0f + lengths[kind], 1e-3f) << kind;
      EXPECT_NEAR(math_fabs(fx_particle_pool[i].x - race_origin_x), 0.8f, 1e-3f) << kind;
    }
  }
}

TEST_F(RaceEffects, AShockRingKicksEachBoatOnceAsItsFrontPasses) {
  Racer* p = put(0, 100.0f, 0.0f, 0.0f);
  race_shock_rings[0] = RaceShockRing{0.0f, 90.0f, 0.001f};  // 10 units behind the player
  int32_t kicks = 0;
  float before = p->spring_a_vel;
  for (int32_t i = 0; i < 200; i++) {
    race_effects_frame(1.0f / 60.0f, 1.0f / 60.0f);
    if (p->spring_a_vel != before) kicks++;
    p->spring_a_vel = before = 0.0f;
    p->spring_b_vel = p->spring_c_vel = 0.0f;
    p->spring_a = p->spring_b = p->spring_c = 0.0f;
    p->x = 0.0f, p->z = 100.0f, p->vx = p->vz = 0.0f, p->speed = 0.0f;
  }
  EXPECT_EQ(kicks, 1);
  EXPECT_EQ(race_shock_rings[0].age, 0.0f) << "the ring dies after 2.6 s";
}

}  // namespace
