// Ship flight: the hull table, the speeds the throttle settles at, the arena wall, ground impacts
// once per 1.2 s, the faster turns of a threatened ship, the falling wreck, the blending of
// reported states (jump beyond 40 units, glide within) and the heading code, the gun's damage per
// bullet with a rate of 0, and bullet hits against the hull's spheres.
#include <gtest/gtest.h>

#include <cstring>

#include "aircombat/arena.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"

namespace {

enum { FLIGHT_KEY_S = 0x53 };  // the throttle back

struct AirFlight : ::testing::Test {
  void SetUp() override {
    std::memset(data_rules, 0, sizeof data_rules);
    std::memset(input_keys, 0, sizeof input_keys);
    std::memset(air_ships, 0, sizeof air_ships);
    // Type 3 flies at 36 units per second, turns 42 degrees per second, accelerates 9.
    data_rules[2975 + 12 * 3 + 0] = 360;
    data_rules[2975 + 12 * 3 + 1] = 42;
    data_rules[2975 + 12 * 3 + 2] = 90;
    air_caves_on = 0;
    air_online = 1;
    air_build_world(21u);
    air_online = 0;
    for (float& h : air_heights) h = 10.0f;  // flat ground far below: only what a test puts there
    air_ship_count = 2;
    air_countdown = 0.0f;
    air_go_time = -99.0f;
    game_time = 50.0f;
    for (int32_t i = 0; i < 2; i++) {
      CombatShip& s = air_ships[i];
      s.type = 3;
      s.team = i;
      s.hp = s.hp_max = 100.0f;
      air_init_class(&s);
      s.x = 640.0f, s.z = 640.0f - 300.0f * (float)i, s.alt = 170.0f;
    }
  }
  void TearDown() override { std::memset(data_rules, 0, sizeof data_rules); }
  // Flies ship 0 for the seconds given at 60 frames a second with fixed inputs.
  void fly(float seconds, float throttle, float steer = 0.0f, float climb = 0.0f) {
    for (int32_t f = 0; f < (int32_t)(seconds * 60.0f); f++) {
      game_time += 1.0f / 60.0f;
      CombatShip& s = air_ships[0];
      s.throttle = throttle, s.steer = steer, s.climb = climb;
      s.idle = 0;
      air_fly_ship(0, 1.0f / 60.0f);
    }
  }
};

TEST_F(AirFlight, TheHullTableIsTranscribed) {
  float w = 0.0f, l = 0.0f, h = 0.0f;
  for (const AirHull& x : air_hulls) w += x.w, l += x.l, h += x.h;
  EXPECT_NEAR(w, 9.15f, 1e-4f);
  EXPECT_NEAR(l, 34.7f, 1e-4f);
  EXPECT_NEAR(h, 18.85f, 1e-4f);
  EXPECT_EQ(air_hulls[1].h, 2.35f);
  EXPECT_EQ(air_hulls[6].l, 5.4f);
  EXPECT_EQ(air_class_climb_factor(1), 1.35f);
  EXPECT_EQ(air_class_response_factor(0), 1.2f);
}

TEST_F(AirFlight, TheThrottleSettlesAtItsShareOfTopSpeed) {
  EXPECT_FLOAT_EQ(air_top_speed(&air_ships[0]), 36.0f);
  fly(20.0f, 0.0f);
  EXPECT_NEAR(air_ships[0].speed, 0.72f * 36.0f, 1e-3f);
  fly(20.0f, 1.0f);
  EXPECT_NEAR(air_ships[0].speed, 36.0f, 1e-3f);
  // S slows to 35 % and switches the boost off.
  air_ships[0].boost = 1;
  input_keys[FLIGHT_KEY_S] = 1;
  air_match_result = 0;
  air_read_input(1.0f / 60.0f);
  EXPECT_EQ(air_ships[0].throttle, -1.0f);
  EXPECT_EQ(air_ships[0].boost, 0);
  EXPECT_EQ(air_ships[0].idle, 1);
  air_ships[0].idle = 0;
  fly(20.0f, -1.0f);
  EXPECT_NEAR(air_ships[0].speed, 0.35f * 36.0f, 1e-3f);
}

TEST_F(AirFlight, TheArenaWallHoldsTheShipKeepingSpeedAndHeading) {
  CombatShip& s = air_ships[0];
  s.x = 640.0f + 520.0f, s.z = 640.0f, s.heading = 1.5707964f, s.speed = 36.0f;
  fly(3.0f, 1.0f);
  float dx = s.x - 640.0f, dz = s.z - 640.0f;
  EXPECT_LE(dx * dx + dz * dz, 530.0f * 530.0f * 1.0001f);
  EXPECT_NEAR(s.speed, 36.0f, 1e-3f);
  EXPECT_NEAR(s.heading, 1.5707964f, 1e-5f);
}

TEST_F(AirFlight, GroundImpactsCostOnceIn1point2Seconds) {
  CombatShip& s = air_ships[0];
  s.speed = 30.0f;
  s.alt = air_ground_height(s.x, s.z) - 5.0f;
  air_fly_ship(0, 1.0f / 60.0f);
  EXPECT_EQ(s.impact_time, game_time);
  EXPECT_NEAR(s.speed, 15.0f, 1.0f) << "the speed halves with the damage";
  float first = s.impact_time, speed = s.speed;
  game_time += 0.5f;
  s.alt = air_ground_height(s.x, s.z) - 5.0f;
  air_fly_ship(0, 1.0f / 60.0f);
  EXPECT_EQ(s.impact_time, first) << "a second impact within 1.2 s costs nothing";
  EXPECT_GT(s.speed, speed * 0.9f);
  EXPECT_GE(s.alt, air_ground_height(s.x, s.z));
  game_time += 1.0f;
  s.alt = air_ground_height(s.x, s.z) - 5.0f;
  air_fly_ship(0, 1.0f / 60.0f);
  EXPECT_EQ(s.impact_time, game_time);
}

TEST_F(AirFlight, AThreatenedShipTurnsFasterAndSooner) {
  // Type 1 is of type class 1: response 0.7, so 0.294 s normally and 0.105 s threatened.
  for (int32_t threatened = 0; threatened < 2; threatened++) {
    CombatShip& s = air_ships[0];
    s.type = 1;
    s.type_class = 1;
    data_rules[2975 + 12 + 1] = 60;
    s.turn_rate = 0.0f;
    s.threatened = threatened;
    s.steer = 1.0f;
    float dt = 0.01f;
    air_fly_ship(0, dt);
    float T = 60.0f * 3.14159265f / 180.0f * (threatened ? 1.4f : 1.0f);
    float response = threatened ? 0.105f : 0.294f;
    EXPECT_NEAR(s.turn_rate, T * dt / response, 1e-4f) << threatened;
  }
}

TEST_F(AirFlight, AWreckFallsAndExplodesOnceWithoutImpactDamage) {
  CombatShip& s = air_ships[0];
  s.death_timer = 0.001f;
  s.speed = 20.0f;
  s.alt = air_ground_height(s.x, s.z) + 40.0f;
  int32_t crashes = 0;
  for (int32_t f = 0; f < 600; f++) {
    game_time += 1.0f / 60.0f;
    int32_t was = s.crashed;
    air_fly_ship(0, 1.0f / 60.0f);
    crashes += s.crashed && !was;
    ASSERT_GE(s.alt, air_ground_height(s.x, s.z) + 3.0f - 1e-3f);
  }
  EXPECT_EQ(crashes, 1);
  EXPECT_EQ(s.impact_time, -10.0f);
  EXPECT_EQ(s.speed, 0.0f);
}

// A 17-byte state entry at a position (tenths of a unit) with a heading code.
void state_entry(uint8_t* e, float x, float alt, float z, uint16_t heading) {
  std::memset(e, 0, 17);
  uint16_t v[3] = {(uint16_t)(x * 10.0f + 0.5f), (uint16_t)(alt * 10.0f + 0.5f), (uint16_t)(z * 10.0f + 0.5f)};
  for (int i = 0; i < 3; i++) e[2 * i] = (uint8_t)v[i], e[2 * i + 1] = (uint8_t)(v[i] >> 8);
  e[6] = (uint8_t)heading, e[7] = (uint8_t)(heading >> 8);
  e[8] = 80;         // 20 units per second
  e[11] = 100;       // hp
  e[15] = 255;       // no target
}

TEST_F(AirFlight, ARemoteShipJumpsBeyond40UnitsAndGlidesWithin) {
  air_slot_of[0] = 0, air_slot_of[1] = 1;
  CombatShip& s = air_ships[1];
  s.remote = 1;
  struct Case {
    float off;
    bool jumps;
  } cases[] = {{41.0f, true}, {39.0f, false}};
  for (const Case& c : cases) {
    s.x = 600.0f, s.alt = 100.0f, s.z = 600.0f, s.heading = 0.0f;
    s.correction = vec3_make(0.0f, 0.0f, 0.0f);
    uint8_t e[17];
    state_entry(e, 600.0f + c.off, 100.0f, 600.0f, 16384);  // a quarter turn
    air_apply_ship_state(1, e);
    EXPECT_EQ(s.speed, 20.0f);
    EXPECT_EQ(s.target, -1);
    if (c.jumps) {
      EXPECT_NEAR(s.x, 600.0f + c.off, 1e-3f);
      EXPECT_EQ(s.correction.x, 0.0f);
      EXPECT_NEAR(s.heading, 1.5707964f, 1e-5f);
    } else {
      EXPECT_EQ(s.x, 600.0f);
      EXPECT_NEAR(s.correction.x, c.off, 1e-3f);
      EXPECT_NEAR(s.heading, 0.6f * 1.5707964f, 1e-5f);
      // The correction is blended in at min(1, 3 dt) a frame.
      s.speed = 0.0f, s.turn_rate = 0.0f;
      air_fly_ship(1, 0.1f);
      EXPECT_NEAR(s.x, 600.0f + 0.3f * c.off, 1e-3f);
      EXPECT_NEAR(s.correction.x, 0.7f * c.off, 1e-3f);
    }
  }
}

TEST_F(AirFlight, HeadingCodesAboveHalfATurnAreNegative) {
  EXPECT_FLOAT_EQ(air_decode_heading(0xFFFF), -6.28318531f / 65536.0f);
  EXPECT_FLOAT_EQ(air_decode_heading(0), 0.0f);
  EXPECT_FLOAT_EQ(air_decode_heading(32768), 3.14159265f);
  EXPECT_FLOAT_EQ(air_decode_heading(32769), -3.14159265f + 6.28318531f / 65536.0f);
}

TEST_F(AirFlight, BulletDamageStaysFiniteWithAZeroRate) {
  // Type 3's gun: 11 per second up to 80 units, 5.5 at its range of 270.
  int32_t* row = &data_rules[2975 + 12 * 3];
  row[3] = 110, row[4] = 80, row[5] = 55, row[6] = 270;
  air_ships[0].gun_level = air_base_level(3, 3);
  air_ships[0].gun_level2 = air_base_level(3, 6);
  struct Case {
    float d, dps;
  } cases[] = {{0.0f, 11.0f}, {80.0f, 11.0f}, {175.0f, 8.25f}, {270.0f, 5.5f}, {900.0f, 5.5f}};
  for (const Case& c : cases) EXPECT_NEAR(air_gun_dps(&air_ships[0], c.d), c.dps, 1e-4f) << c.d;
  AirBullet b = {};
  b.shooter = 0;
  b.life = 0.0f;  // at the end of its range
  data_rules[3078] = 0;
  float d = air_bullet_damage(&b);
  EXPECT_NEAR(d, 0.55f, 1e-5f) << "the shipped rate of 10 bullets a second stands in for 0";
  data_rules[3078] = 5;
  EXPECT_NEAR(air_bullet_damage(&b), 1.1f, 1e-5f);
  data_rules[3078] = -3;
  EXPECT_NEAR(air_bullet_damage(&b), 0.55f, 1e-5f);
  b.shooter = 40;
  EXPECT_EQ(air_bullet_damage(&b), 0.0f);
  // Module levels add their percent; the factor never falls below one half.
  data_rules[3068] = 10;
  air_ships[0].gun_level += 2.0f;
  EXPECT_NEAR(air_gun_dps(&air_ships[0], 0.0f), 11.0f * 1.2f, 1e-4f);
  air_ships[0].gun_level -= 12.0f;
  EXPECT_NEAR(air_gun_dps(&air_ships[0], 0.0f), 5.5f, 1e-4f);
}

TEST_F(AirFlight, BulletsHitTheHullNotTheAirBesideIt) {
  CombatShip& s = air_ships[1];
  s.x = 500.0f, s.alt = 100.0f, s.z = 500.0f, s.heading = 0.0f;
  s.type = 0;
  s.big = 0;
  auto across = [&](float along, float side) {
    Vec3 a = vec3_make(500.0f - 30.0f, 100.0f + 1.7f * 2.75f, 500.0f + along);
    Vec3 b = vec3_make(500.0f + 30.0f, 100.0f + 1.7f * 2.75f + side, 500.0f + along);
    return air_bullet_hits_ship(a, b, &s);
  };
  EXPECT_EQ(across(0.0f, 0.0f), 1);
  EXPECT_EQ(across(6.0f, 0.0f), 1) << "the sphere one section ahead";
  EXPECT_EQ(across(0.0f, 14.0f), 0);
  EXPECT_EQ(air_bullet_hits_ship(vec3_make(400.0f, 100.0f, 480.0f), vec3_make(600.0f, 100.0f, 480.0f), &s), 0)
      << "20 units off passes";
}

TEST_F(AirFlight, ACaveShipNeverEndsInsideRock) {
  air_caves_on = 1;
  air_online = 1;
  air_build_world(77u);
  air_online = 0;
  air_ship_count = 2;
  air_slot_of[0] = 0, air_slot_of[1] = 1;
  air_place_ships();
  CombatShip& s = air_ships[0];
  s.speed = 36.0f;
  // Fly straight and level, turning now and then, far longer than it takes to meet a wall.
  for (int32_t k = 0; k < 6; k++) {
    fly(3.0f, 1.0f, k % 2 ? 0.0f : 0.4f, k % 3 == 0 ? -0.5f : 0.2f);
    EXPECT_FALSE(air_blocked(s.x, s.alt, s.z, 0.0f)) << "leg " << k;
  }
  air_caves_on = 0;
}

}  // namespace
