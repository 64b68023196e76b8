// Boats against boats, traps, pickups, shots and sentries, and the AI drivers' choices, on a
// straight course laid by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "race/race_support.h"

namespace {

using RaceHazards = RaceSimTest;
using RaceDrivers = RaceSimTest;

TEST_F(RaceHazards, BoatsSideBySideCollideUnlessOneFliesOverTheOther) {
  struct Case {
    float height_b;
    bool contact;
  } cases[] = {{0.0f, true}, {1.1f, true}, {1.3f, false}};
  for (const Case& c : cases) {
    SetUp();
    Racer* a = put(0, 40.0f, -0.8f, 10.0f);
    Racer* b = put(1, 40.0f, 0.8f, 10.0f);
    a->vx = 3.0f;   // closing sideways
    b->vx = -3.0f;
    b->height = c.height_b;
    race_collide_racers();
    EXPECT_EQ(a->x < -0.85f, c.contact) << c.height_b;
    EXPECT_EQ(a->vx < 3.0f, c.contact) << c.height_b;
    EXPECT_EQ(b->vx > -3.0f, c.contact) << c.height_b;
    EXPECT_LE(math_sqrt(a->vx * a->vx + a->vz * a->vz), math_fmax(a->speed, b->speed) + 0.5f + 1e-4f);
  }
}

TEST_F(RaceHazards, TheTrapSparesItsOwnerForOnePointFiveSecondsAndEverybodyForHalfASecond) {
  struct Case {
    int32_t victim;
    float after;
    bool fires;
  } cases[] = {{1, 0.45f, false}, {1, 0.55f, true}, {0, 0.55f, false}, {0, 1.45f, false}, {0, 1.55f, true}};
  for (const Case& c : cases) {
    SetUp();
    Racer* p = put(0, 100.0f, 0.0f, 0.0f);
    put(1, 60.0f, 6.0f, 0.0f);
    race_use_item(p, RACE_ITEM_TRAP, 0);
    ASSERT_TRUE(race_traps[0].active);
    // The victim waits on the trap; everybody else is far away.
    p->z = 300.0f, p->point = p->prev_point = 75;
    int32_t steps = (int32_t)(c.after * 20.0f + 0.5f);  // frames of 0.05 s, the last one on the trap
    for (int32_t i = 0; i + 1 < steps; i++) race_update_objects(0.05f);
    Racer* v = &race_racers[c.victim];
    v->x = race_traps[0].x;
    v->z = race_traps[0].z;
    v->point = (int32_t)(v->z / 4.0f);
    race_update_objects(0.05f);
    EXPECT_EQ(race_traps[0].active == 0, c.fires) << c.victim << " at " << c.after;
    EXPECT_EQ(v->hit_wait > 0.0f, c.fires) << c.victim << " at " << c.after;
  }
}

TEST_F(RaceHazards, ABoxGivesTheSameItemToTheSameSlotWhateverCameBefore) {
  int32_t items[2][2];
  for (int32_t run = 0; run < 2; run++) {
    for (int32_t slot = 0; slot < 2; slot++) {
      SetUp();
      race_seed = 0xC0FFEEu;
      race_pickup_count = 3;
      for (int32_t b = 0; b < 3; b++) race_pickups[b] = RacePickup{0.0f, 200.0f + 40.0f * (float)b, 0.0f, 1, 50 + 10 * b, 0.0f};
      // Other uses of the generator in between must not change the item.
      for (int32_t k = 0; k < run * 17; k++) race_rng_track();
      Racer* r = put(slot, 279.0f, 0.0f, 0.0f);
      if (slot == 1) put(0, 20.0f, 0.0f, 0.0f);
      race_update_objects(0.001f);
      ASSERT_FALSE(race_pickups[2].active);
      items[run][slot] = r->item;
      EXPECT_GE(r->item, 1);
      EXPECT_LE(r->item, 3);
    }
  }
  EXPECT_EQ(items[0][0], items[1][0]);
  EXPECT_EQ(items[0][1], items[1][1]);
}

TEST_F(RaceHazards, GroupsOfTwoBoxesAreThreeUnitsApartAndIslandBoxesSitFourInsideTheBank) {
  int32_t pairs = 0, island_boxes = 0;
  for (uint32_t seed = 1; seed < 40; seed++) {
    SetUp();
    for (int32_t i = 0; i < race_seg_count; i += 2) race_seg_flags[i] = RSF_ISLANDS;
    race_seed = seed * 7919u;
    race_place_pickups();
    ASSERT_LE(race_pickup_count, RACE_PICKUPS);
    for (int32_t b = 0; b < race_pickup_count; b++) {
      const RacePickup* pk = &race_pickups[b];
      if (race_seg_flags[pk->point] & RSF_ISLANDS) {
        EXPECT_NEAR(math_fabs(pk->x), 12.0f - 4.0f, 1e-3f);
        island_boxes++;
      } else {
        EXPECT_LE(math_fabs(pk->x), 12.0f - 3.0f);
      }
      if (b > 0 && math_fabs(pk->z - race_pickups[b - 1].z - 3.0f) < 1e-3f) pairs++;
      EXPECT_GE(pk->z, 70.0f);
      EXPECT_LE(pk->z, race_track_length - 50.0f + 3.0f);
    }
  }
  EXPECT_GT(pairs, 0);
  EXPECT_GT(island_boxes, 0);
}

// The number of pickup groups: the rules value, one less or one more by the first draw, on a
// seeded course that many per 1500 units of its length (at most ten), and never more than the 16
// boxes a course holds, held once scaled: a large value gives a short seeded course its full ten.
// Each row's count is the same whatever the first draw; a group is one box or two 3 units apart.
TEST_F(RaceHazards, TheGroupCountFollowsTheRulesValueScaledToASeededCourseAndHeldAtSixteen) {
  struct Case {
    uint32_t track_seed;  // 0: a course traced from world cells
    int32_t points;       // course length (points - 1) x 4 - 12 units
    int32_t value;        // the rules value of the group count
    int32_t groups;
  } cases[] = {
      {1, 154, 40, 10},         // 600 units: 39..41 x 600 / 1500 is 15.6..16.4, held at 10
      {1, 79, 100, 10},         // 300 units
      {1, 154, INT32_MAX, 10},
      {1, 41, 12, 1},           // 148 units: 11..13 x 148 / 1500 is 1.09..1.28
      {1, 1000, 5, 10},         // 3984 units: 4..6 x 3984 / 1500 is 10.6..15.9
      {1, 154, -5, 0},
      {0, 154, -5, 0},          // -6..-4 groups: none
      {0, 154, 40, 16},         // 39..41 groups: the 16 boxes
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 24; seed++) {
      SetUp();
      race_straight_course(c.points, 12.0f);
      race_track_seed = c.track_seed;
      data_rules[1202 + 42] = c.value;
      race_seed = seed * 7919u;
      race_place_pickups();
      int32_t boxes = race_pickup_count, groups = 0;
      for (int32_t b = 0; b < boxes; b++)
        if (b == 0 || math_fabs(race_pickups[b].z - race_pickups[b - 1].z - 3.0f) > 1e-3f) groups++;
      EXPECT_GE(boxes, math_imin(c.groups, RACE_PICKUPS)) << c.points << " " << c.value << " seed " << seed;
      EXPECT_LE(boxes, math_imin(2 * c.groups, RACE_PICKUPS)) << c.points << " " << c.value << " seed " << seed;
      // Once the 16 boxes are placed, the groups after them place none.
      if (boxes < RACE_PICKUPS) {
        EXPECT_EQ(groups, c.groups) << c.points << " " << c.value << " seed " << seed;
      }
    }
  }
}

TEST_F(RaceHazards, AShotBurstsBeyondTheBankExceptAcrossAMouth) {
  for (int32_t mouth = 0; mouth < 2; mouth++) {
    SetUp();
    if (mouth)
      for (int32_t i = 0; i < race_seg_count; i++) race_seg_flags[i] = RSF_MOUTH;
    Racer* r = put(0, 100.0f, 0.0f, 0.0f);
    r->heading = 1.5707963f;  // across the course toward +x
    race_fire_shot(r, 0);
    ASSERT_TRUE(race_shots[0].active);
    float last_x = 0.0f;
    for (int32_t i = 0; i < 200 && race_shots[0].active; i++) {
      last_x = race_shots[0].x;
      race_update_objects(1.0f / 60.0f);
    }
    if (mouth) {
      EXPECT_GT(last_x, 150.0f) << "it flies until its life ends";
    } else {
      EXPECT_GT(last_x, 12.0f + 3.5f - 1.5f);
      EXPECT_LT(last_x, 12.0f + 3.5f + 0.1f);
    }
  }
}

TEST_F(RaceHazards, ASentryShotNeedsToPassCloserToABoostingBoat) {
  struct Case {
    float miss;
    bool boosting;
    bool hit;
  } cases[] = {{1.2f, false, true}, {1.3f, false, false}, {0.9f, true, true}, {1.0f, true, false}};
  for (const Case& c : cases) {
    SetUp();
    Racer* r = put(0, 100.0f, 0.0f, 0.0f);
    r->vx = r->vz = 0.0f;
    if (c.boosting) r->boost_time = 5.0f;
    RaceShot* s = &race_shots[0];
    *s = RaceShot{c.miss, 1.0f, 94.0f, 0.0f, 0.0f, 30.0f, 1.0f, 1, -1, 1};
    race_update_objects(0.6f);
    EXPECT_EQ(r->hit_wait > 0.0f, c.hit) << c.miss << (c.boosting ? " boosting" : "");
  }
}

TEST_F(RaceDrivers, OnAClearStraightTheNearestLaneWinsPulledTowardTheCentre) {
  race_state = RACE_COUNTDOWN;
  Racer* r = put(1, 100.0f, 3.7f, 0.0f);
  put(0, 20.0f, 0.0f, 0.0f);
  float throttle, steer;
  race_ai_drive(r, &throttle, &steer);
  // Lanes lie every (12 - 2.3) / 3 = 3.233 units: from 3.7 the lane at 3.233 is nearest.
  float ax, az;
  race_track_point(0.55f * r->speed + 100.0f + 10.0f, 3.2333f, &ax, &az, nullptr);
  float want = math_clamp(2.8f * math_atan2(ax - r->x, az - r->z), -1.0f, 1.0f);
  EXPECT_NEAR(steer, want, 1e-3f);
  EXPECT_LT(steer, 0.0f) << "toward the centre line";
}

TEST_F(RaceDrivers, TheRubberBandSetsTheSpeedWhateverTheSkill) {
  struct Case {
    float player_progress, speed, throttle;
  } cases[] = {
      {600.0f, 30.5f, 1.0f},  // far behind the player: 1.02 x 30
      {150.0f, 30.5f, 0.2f},  // beside the player: its own skill 0.9 x 30
      {20.0f, 24.5f, 0.2f},   // far ahead: 0.8 x 30
      {20.0f, 23.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    put(0, c.player_progress, 8.0f, 0.0f);
    Racer* r = put(1, 150.0f, 0.0f, 0.0f);
    r->skill = 0.9f;
    r->speed = c.speed;
    float throttle, steer;
    race_ai_drive(r, &throttle, &steer);
    EXPECT_FLOAT_EQ(throttle, c.throttle) << c.player_progress << " " << c.speed;
  }
}

TEST_F(RaceDrivers, AStalledDriverBacksOutWithTheSteeringInverted) {
  put(0, 20.0f, 0.0f, 0.0f);
  Racer* r = put(1, 150.0f, 0.0f, 0.0f);
  r->heading = 0.5f;
  r->speed = 0.2f;
  float throttle = 0.0f, steer = 0.0f;
  int32_t calls = 0;
  while (throttle >= 0.0f && calls < 200) {
    race_ai_drive(r, &throttle, &steer);
    calls++;
  }
  EXPECT_NEAR(calls, 71, 1);  // about 1.2 s of calls at 60 a second
  EXPECT_FLOAT_EQ(throttle, -1.0f);
  EXPECT_LT(steer, 0.0f) << "it points right of its aim and steers left";
  EXPECT_NEAR(r->ai_reverse_time, 1.2f - 1.0f / 60.0f, 1e-4f);
  race_ai_drive(r, &throttle, &steer);
  EXPECT_FLOAT_EQ(throttle, -1.0f);
  EXPECT_GT(steer, 0.0f) << "backing out it steers the other way";
}

// Shadowing lasts 2.5 s of calls; the aim follows the player's line for the first 59 of them,
// the call that starts it among them.
TEST_F(RaceDrivers, AShadowFollowsThePlayersLineForFiftyNineCalls) {
  Racer* p = put(0, 150.0f, 4.0f, 0.0f);
  p->finished = 1;  // no new shadow starts once this one ends
  Racer* r = put(1, 150.0f, 0.0f, 0.0f);
  r->speed = 20.0f;
  float throttle, own_line;
  race_ai_drive(r, &throttle, &own_line);
  r->ai_side_time = 2.5f;
  int32_t following = 0;
  for (int32_t call = 0; call < 150; call++) {
    float steer;
    race_ai_drive(r, &throttle, &steer);
    if (steer != own_line) following++;
  }
  EXPECT_EQ(following, 59);
}

TEST_F(RaceDrivers, AHeldShotIsFiredAfterAboutNineSecondsWithoutATarget) {
  put(0, 20.0f, 0.0f, 0.0f);
  Racer* r = put(1, 150.0f, 0.0f, 0.0f);
  r->speed = 20.0f;
  r->item = RACE_ITEM_SHOT;
  float throttle, steer;
  int32_t calls = 0;
  while (r->item != RACE_ITEM_NONE && calls < 1000) {
    race_ai_drive(r, &throttle, &steer);
    calls++;
  }
  EXPECT_NEAR(calls, 540, 1);
  EXPECT_TRUE(race_shots[0].active);
}

TEST_F(RaceDrivers, WithNothingAroundTheChargeIsReleasedOnAboutThreePercentOfFrames) {
  put(0, 20.0f, 0.0f, 0.0f);
  race_rng_play_state = 99u;
  int32_t boosts = 0, frames = 4000;
  for (int32_t i = 0; i < frames; i++) {
    Racer* r = put(1, 150.0f, 0.0f, 25.0f);
    r->charge = 1.0f;
    r->boost_time = 0.0f;
    float throttle, steer;
    race_ai_drive(r, &throttle, &steer);
    if (r->boost_time > 0.0f) boosts++;
  }
  EXPECT_NEAR((float)boosts / (float)frames, 0.03f, 0.008f);
}

}  // namespace
