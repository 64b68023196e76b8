// Boats on the water: the speeds the engine settles at, jumps at rapids entries, landings,
// backing up, the stuck rescue and the wakes, on a straight course laid by hand.
#include <gtest/gtest.h>

#include "race/race_support.h"

namespace {

using RacePhysics = RaceSimTest;

// Full throttle, steering straight, for 30 s of 1/120 s steps.
float settle(Racer* r, float* over_ground) {
  for (int32_t i = 0; i < 3600; i++) race_physics_step(r, 1.0f / 120.0f, 1.0f, 0.0f);
  *over_ground = r->vz;
  return RaceSimTest::forward(r);
}

TEST_F(RacePhysics, FullThrottleSettlesAtTheTunedSpeeds) {
  struct Case {
    const char* what;
    bool boost;
    bool run;
    float water, ground;
  } cases[] = {
      {"still water", false, false, 24.5f, 26.5f},
      {"boosting with strength 55", true, false, 39.0f, 41.0f},
      {"obstacle run", false, true, 24.5f, 31.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.run)
      for (int32_t i = 0; i < race_seg_count; i++) race_seg_flags[i] = RSF_OBSTACLE_RUN;
    Racer* r = put(0, 20.0f, 0.0f, 0.0f);
    race_state = RACE_COUNTDOWN;  // no charge and no stuck rescue: only the engine
    if (c.boost) r->boost_time = 1000.0f;
    float ground = 0.0f;
    float water = settle(r, &ground);
    EXPECT_NEAR(water, c.water, 0.1f) << c.what;
    EXPECT_NEAR(ground, c.ground, 0.15f) << c.what;
    EXPECT_NEAR(r->lateral, 0.0f, 1e-3f) << c.what;
  }
}

TEST_F(RacePhysics, ARapidsEntryLaunchesOnlyAboveTheJumpSpeed) {
  struct Case {
    float speed;
    int32_t airborne;
    float climb;
  } cases[] = {{14.0f, 0, 0.0f}, {14.1f, 1, 5.056f}, {20.0f, 1, 0.16f * 20.0f + 2.8f}};
  for (const Case& c : cases) {
    SetUp();
    race_seg_flags[10] = RSF_RUN_ENTRY | RSF_OBSTACLE_RUN;
    Racer* r = put(0, 40.5f, 0.0f, c.speed);
    r->prev_point = 9;  // the last step started before the entry
    race_physics_step(r, 1e-4f, 0.0f, 0.0f);
    EXPECT_EQ(r->airborne, c.airborne) << c.speed;
    if (c.airborne) {
      EXPECT_NEAR(r->climb, c.climb, 2e-3f) << c.speed;
    }
    // A boat too slow hits the step: its velocity over ground (current 6.5 on the run) drops by a fifth.
    if (!c.airborne) {
      EXPECT_NEAR(r->vz, 0.8f * (c.speed + 6.5f), 0.05f);
    }
  }
}

TEST_F(RacePhysics, LandingImpactIsCappedAtOnePointFive) {
  struct Case {
    float climb, pitch;
  } cases[] = {{-14.0f, 0.08f * 1.5f}, {-10.5f, 0.08f * 1.5f}, {-3.5f, 0.08f * 0.5f}};
  for (const Case& c : cases) {
    SetUp();
    Racer* r = put(0, 40.0f, 0.0f, 10.0f);
    r->airborne = 1;
    r->height = 0.0001f;
    r->climb = c.climb;
    race_physics_step(r, 1e-3f, 0.0f, 0.0f);
    EXPECT_EQ(r->airborne, 0);
    EXPECT_NEAR(r->pitch, c.pitch, 2e-3f) << c.climb;
  }
}

TEST_F(RacePhysics, BackingUpSteersTheOtherWay) {
  Racer* fwd = put(0, 40.0f, 0.0f, 5.0f);
  Racer* back = put(1, 40.0f, 6.0f, -5.0f);
  for (int32_t i = 0; i < 30; i++) {
    race_physics_step(fwd, 1.0f / 120.0f, 0.0f, 1.0f);
    race_physics_step(back, 1.0f / 120.0f, 0.0f, 1.0f);
  }
  EXPECT_GT(fwd->heading, 0.01f);
  EXPECT_LT(back->heading, -0.01f);
}

TEST_F(RacePhysics, ARisingStepStopsABoatFromDownstreamAndADropLaunchesOneFromUpstream) {
  // The surface steps down by 2 after point 20.
  race_drop_count = 1;
  for (int32_t i = 0; i <= 20; i++) race_seg_height[i] = 0.0f;
  for (int32_t i = 21; i < race_seg_count; i++) race_seg_height[i] = -2.0f;
  Racer* up = put(0, 83.5f, 0.0f, 15.0f);
  for (int32_t i = 0; i < 12; i++) race_physics_step(up, 1.0f / 120.0f, 1.0f, 0.0f);
  EXPECT_EQ(up->airborne, 1) << "over the drop the boat flies";
  Racer* down = put(1, 84.5f, 0.0f, -15.0f);
  down->heading = 3.14159265f;
  down->vz = -15.0f;
  float before = down->progress;
  for (int32_t i = 0; i < 12; i++) race_physics_step(down, 1.0f / 120.0f, 1.0f, 0.0f);
  EXPECT_GE(down->progress, before - 0.5f) << "the rising step refuses the move";
  EXPECT_GT(down->vz, -1.0f) << "and throws the boat back downstream";
}

TEST_F(RacePhysics, AStuckBoatIsRescuedOnTheClearestLineAfterFiveSeconds) {
  Racer* r = put(0, 200.0f, 0.0f, 0.0f);
  // Rocks across the left half of the course ahead: the clearest line is on the right.
  for (int32_t k = 0; k < 4; k++) race_put_object(TOK_ROCK, 50, -10.0f + 3.0f * (float)k, 0.0f, 1.5f, 0.0f);
  // Held in place against nothing: no progress for 5 s.
  float mark = r->progress;
  bool rescued = false;
  for (int32_t i = 0; i < 1000 && !rescued; i++) {
    race_physics_step(r, 1.0f / 120.0f, 0.0f, 0.0f);
    rescued = r->stuck_time == 0.0f && i > 10;
    if (!rescued) r->x = 0.0f, r->z = 200.0f, r->vx = r->vz = 0.0f;
  }
  ASSERT_TRUE(rescued);
  EXPECT_NEAR(r->progress, mark + 1.0f, 0.3f);
  EXPECT_EQ(r->speed, 0.0f);
  EXPECT_GT(r->lateral, 4.0f) << "the right side of the course is clear";
}

TEST_F(RacePhysics, WakeOfAStandingBoatHasNoStrengthAndLivesOnePointThreeSeconds) {
  race_wake_emit(0, 0.0f, 10.0f, 0.0f, 0.0f, 2);
  ASSERT_EQ(race_wake_count[0], 1);
  EXPECT_FLOAT_EQ(race_wake_life(&race_wakes[0][0]), 1.3f);
  race_wake_update(1.29f);
  EXPECT_EQ(race_wake_count[0], 1);
  race_wake_update(0.02f);
  EXPECT_EQ(race_wake_count[0], 0);
  // A new point within 0.8 of the newest adds nothing; a jump beyond 5 starts the wake anew.
  race_wake_emit(0, 0.0f, 10.0f, 10.0f, 1.0f, 2);
  race_wake_emit(0, 0.5f, 10.0f, 10.0f, 1.0f, 2);
  EXPECT_EQ(race_wake_count[0], 1);
  race_wake_emit(0, 0.0f, 12.0f, 10.0f, 1.0f, 2);
  EXPECT_EQ(race_wake_count[0], 2);
  race_wake_emit(0, 0.0f, 30.0f, 10.0f, 1.0f, 2);
  EXPECT_EQ(race_wake_count[0], 1);
}

TEST_F(RacePhysics, AWakeEdgeJoltsABoatOnlyWhileTheWakeIsStrongAndOfTheRightAge) {
  struct Case {
    float strength, age;
    bool jolt;
  } cases[] = {{1.0f, 0.5f, true}, {0.2f, 0.5f, false}, {1.0f, 0.1f, false}, {1.0f, 2.7f, false}};
  for (const Case& c : cases) {
    SetUp();
    Racer* a = put(0, 100.0f, 0.0f, 0.0f);
    put(1, 20.0f, 0.0f, 0.0f);
    // Racer 1's wake along the centre line past racer 0, laid at speed 20.
    race_wake_count[1] = 3;
    for (int32_t k = 0; k < 3; k++)
      race_wakes[1][k] = WakePoint{0.0f, 102.0f - 2.0f * (float)k, 0.0f, 0.0f, c.age, 20.0f, c.strength};
    // Its edge lies 0.36 x age x speed + 0.8 to the side.
    a->x = 0.36f * c.age * 20.0f + 0.8f;
    race_wake_hits(0.0f);
    EXPECT_EQ(a->jolt_wait > 0.0f, c.jolt) << c.strength << " " << c.age;
    EXPECT_EQ(a->spring_b_vel < 0.0f, c.jolt) << c.strength << " " << c.age;
  }
}

TEST_F(RacePhysics, BodySpringsSettleAndStayInTheirLimits) {
  Racer* r = put(0, 40.0f, 0.0f, 0.0f);
  race_body_kick(r, 50.0f, -50.0f, 50.0f);
  race_body_springs(r, 0.05f);
  EXPECT_LE(r->spring_a, 0.4f);
  EXPECT_GE(r->spring_b, -0.35f);
  EXPECT_LE(r->spring_c, 0.35f);
  for (int32_t i = 0; i < 600; i++) race_body_springs(r, 1.0f / 60.0f);
  EXPECT_NEAR(r->spring_a, 0.0f, 1e-3f);
  EXPECT_NEAR(r->spring_b, 0.0f, 1e-3f);
  EXPECT_NEAR(r->spring_c, 0.0f, 1e-3f);
}

}  // namespace
