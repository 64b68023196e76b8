// Missiles and countermeasures: the lock builds over the type class's lock time and breaks
// behind terrain, the special trigger refuses without a lock, a homing missile finds a crossing
// target and damages it once, and flares divert a near missile but not a far one.
#include <gtest/gtest.h>

#include <cstring>

#include "aircombat/arena.h"
#include "aircombat/bots.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/missiles.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "data/rules.h"
#include "support/catalogue_file.h"

namespace {

struct AirMissiles : ::testing::Test {
  void SetUp() override {
    test_load_content_language("en");
    air_caves_on = 0;
    air_online = 1;
    air_build_world(21u);
    air_online = 0;
    air_encounter_mode = 0;
    for (float& h : air_heights) h = 10.0f;
    for (AirCloud& c : air_clouds) c.y = -900.0f;
    std::memset(air_ships, 0, sizeof air_ships);
    air_pools_clear();
    air_ship_count = 2;
    air_countdown = 0.0f;
    air_match_result = 0;
    game_time = 50.0f;
    for (int32_t i = 0; i < 2; i++) {
      CombatShip& s = air_ships[i];
      s.type = 1;  // type class 1 carries homing missiles
      s.team = i;
      s.hp = s.hp_max = 400.0f;
      air_init_class(&s);
      s.x = 640.0f, s.z = 500.0f + 150.0f * (float)i, s.alt = 150.0f;
      s.target = 1 - i;
      s.special_ammo = 2;
    }
    ASSERT_EQ(air_ships[0].type_class, 1);
    ASSERT_TRUE(air_has_special(&air_ships[0]));
  }
};

TEST_F(AirMissiles, TheLockBuildsOverTheLockTimeAndBreaksBehindTerrain) {
  CombatShip& s = air_ships[0];
  const float T = (float)data_rules[3060] * 0.001f;
  int32_t frames = 0;
  while (!s.locked && frames < 1000) {
    air_update_lock(0, 1.0f / 60.0f);
    frames++;
  }
  EXPECT_NEAR((float)frames / 60.0f, T, 0.03f);
  EXPECT_EQ(s.in_cone, 1);
  // The refusal without a lock, then the launch with one.
  s.lock = 0.5f;
  air_fire_special(0);
  EXPECT_EQ(s.special_ammo, 2);
  s.lock = 1.0f;
  air_fire_special(0);
  EXPECT_EQ(s.special_ammo, 1);
  EXPECT_EQ(s.lock, 0.0f);
  EXPECT_GT(s.special_reload, 0.0f);
  // A ridge between the ships breaks a lock at once.
  s.lock = 0.6f;
  for (int32_t i = 0; i < AIR_GRID_POINTS; i++) {
    float z = (float)(i / AIR_GRID) * 1280.0f / (float)(AIR_GRID - 1);
    if (z > 560.0f && z < 590.0f) air_heights[i] = 400.0f;
  }
  air_update_lock(0, 1.0f / 60.0f);
  EXPECT_EQ(s.lock, 0.0f);
  EXPECT_EQ(s.in_sight, 0);
}

TEST_F(AirMissiles, AHomingMissileFindsACrossingTargetAndHitsOnce) {
  CombatShip& t = air_ships[1];
  t.z = 800.0f, t.speed = 20.0f, t.heading = 1.5707963f;  // crossing to +x
  air_ships[0].lock = 1.0f;
  air_ships[0].special_reload = 0.0f;
  air_fire_special(0);
  ASSERT_EQ(air_projectiles[0].active, 1);
  float hp = t.hp;
  int32_t frames = 0;
  while (air_projectiles[0].active && frames < 600) {
    game_time += 1.0f / 60.0f;
    t.x += math_sin(t.heading) * t.speed / 60.0f;
    air_update_projectiles(0, 1.0f / 60.0f);
    frames++;
  }
  EXPECT_FALSE(air_projectiles[0].active);
  EXPECT_LT(t.hp, hp);
  float dealt = hp - t.hp;
  EXPECT_LE(dealt, air_special_damage(&air_ships[0]) + 1e-3f);
  EXPECT_GE(dealt, 0.35f * air_special_damage(&air_ships[0]) - t.armour_max);
  EXPECT_EQ(air_own_hits >= 1, true);
}

TEST_F(AirMissiles, FlaresDivertANearMissileButNotAFarOne) {
  AirProjectile& near = air_projectiles[0];
  AirProjectile& far = air_projectiles[1];
  air_projectile_init(&near, 0, 1, AIR_SHOT_MISSILE, 1);
  air_projectile_init(&far, 0, 1, AIR_SHOT_MISSILE, 2);
  Vec3 p = air_ship_pos(&air_ships[1]);
  near.pos = vec3_make(p.x, p.y, p.z - 50.0f);
  far.pos = vec3_make(p.x, p.y, p.z - 2.6f * far.max_speed);
  air_use_countermeasure(1);
  EXPECT_EQ(near.guidance, AIR_GUIDE_DECOYED);
  EXPECT_EQ(far.guidance, AIR_GUIDE_HOMING);
  int32_t flares = 0;
  for (const AirFlare& f : air_flares) flares += f.life > 0.0f;
  EXPECT_EQ(flares, 8);
  EXPECT_GT(air_ships[1].cm_cooldown, 0.0f);
  // While cooling down a second throw does nothing.
  air_use_countermeasure(1);
  flares = 0;
  for (const AirFlare& f : air_flares) flares += f.life > 0.0f;
  EXPECT_EQ(flares, 8);
}

}  // namespace
