// The air combat's guns and damage: banked shots after a rest, overheating after 6.7 s of fire
// and the 1.44 s cool-down, the aim assist's range and terrain limits, damage through armour and
// plating with the encounter's percentages (an unset one counts as 100), kills and the offline
// end of a match, and online damage left to the server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "aircombat/arena.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "support/catalogue_file.h"

namespace {

struct AirWeapons : ::testing::Test {
  void SetUp() override {
    test_load_content_language("en");
    air_caves_on = 0;
    air_online = 1;
    air_build_world(21u);
    air_online = 0;
    air_encounter_mode = 0;
    for (float& h : air_heights) h = 10.0f;
    std::memset(air_ships, 0, sizeof air_ships);
    air_pools_clear();
    air_ship_count = 2;
    air_countdown = 0.0f;
    air_match_result = 0;
    air_team_kills[0] = air_team_kills[1] = 0;
    game_time = 50.0f;
    for (int32_t i = 0; i < AIR_SHIPS_MAX; i++) {
      CombatShip& s = air_ships[i];
      s.type = 3;
      s.team = i & 1;
      s.hp = s.hp_max = 100.0f;
      air_init_class(&s);
      s.x = 640.0f + 40.0f * (float)i, s.z = 640.0f - 300.0f * (float)(i & 1), s.alt = 170.0f;
      s.heading = (i & 1) ? 3.14159265f : 0.0f;
      s.target = -1;
      s.name[0] = u'S', s.name[1] = (char16_t)(u'0' + i);
    }
  }
  int32_t live_bullets() {
    int32_t n = 0;
    for (const AirBullet& b : air_bullets) n += b.life > 0.0f;
    return n;
  }
  std::u16string notice() { return std::u16string(air_notice_text); }
  std::u16string text(int32_t pos) { return std::u16string(data_text + pos); }
};

TEST_F(AirWeapons, ARestedGunFiresItsTwoBankedShotsWithTheFramesShare) {
  CombatShip& s = air_ships[0];
  air_update_weapons(0, 1.0f);  // resting banks up to two shots
  EXPECT_FLOAT_EQ(s.gun_charge, 2.0f);
  s.fire_held = 1;
  air_update_weapons(0, 0.25f);  // rate 10: 2 + 2.5 shots
  EXPECT_EQ(s.gun_shots, 4);
  EXPECT_EQ(live_bullets(), 4);
  // Every fourth bullet bursts on the ground; each starts at the muzzle and flies the gun range.
  int32_t plain = 0;
  for (const AirBullet& b : air_bullets)
    if (b.life > 0.0f) {
      plain += b.plain;
      EXPECT_NEAR(b.life, air_type_rule(3, 6) / 320.0f, 1e-5f);
      EXPECT_GT(b.vel.z, 300.0f);
      EXPECT_EQ(b.shooter, 0);
    }
  EXPECT_EQ(plain, 3);
}

TEST_F(AirWeapons, TheGunOverheatsAfterSixPointSevenSecondsAndFiresAgainAboutOnePointFourFourLater) {
  CombatShip& s = air_ships[1];  // not the own ship: no assist target in reach matters here
  s.fire_held = 1;
  const float dt = 1.0f / 60.0f;
  float t = 0.0f, hot_at = -1.0f, again_at = -1.0f;
  for (int32_t f = 0; f < 60 * 12 && again_at < 0.0f; f++) {
    for (AirBullet& b : air_bullets) b.life = 0.0f;  // the pool never runs dry in this test
    int32_t shots = s.gun_shots;
    air_update_weapons(1, dt);
    t += dt;
    if (hot_at < 0.0f && s.overheated) hot_at = t;
    if (hot_at > 0.0f && s.gun_shots > shots) again_at = t;
  }
  EXPECT_NEAR(hot_at, 6.67f, 0.03f);
  EXPECT_NEAR(again_at - hot_at, 1.44f, 0.05f);
  // It fires again only once the heat has fallen below 0.35.
  EXPECT_LT(s.gun_heat, 0.36f);
}

TEST_F(AirWeapons, NoShotBeforeTheStartOrAfterTheResult) {
  CombatShip& s = air_ships[0];
  s.fire_held = 1;
  air_countdown = 1.0f;
  air_update_weapons(0, 0.5f);
  air_countdown = 0.0f;
  air_match_result = 1;
  air_update_weapons(0, 0.5f);
  EXPECT_EQ(s.gun_shots, 0);
  EXPECT_FLOAT_EQ(s.gun_heat, 0.0f);
}

TEST_F(AirWeapons, TheAimAssistLeadsOnlyTargetsInReachAndInSight) {
  CombatShip& own = air_ships[0];
  CombatShip& t = air_ships[1];
  Vec3 o = air_ship_pos(&own);
  float range = 300.0f, cone = air_gun_assist_cone();
  struct Case {
    float dx, dz;
    bool wall;
    bool bent;
  } cases[] = {
      {3.0f, 120.0f, false, true},   // 1.4 degrees off: taken whole
      {3.0f, 6.0f, false, false},    // closer than 8
      {9.0f, 310.0f, false, false},  // beyond the range
      {3.0f, 120.0f, true, false},   // behind a ridge
      {40.0f, 120.0f, false, false}, // outside the cone
  };
  for (const Case& c : cases) {
    for (float& h : air_heights) h = 10.0f;
    t.x = o.x + c.dx, t.z = o.z + c.dz, t.alt = o.y;
    t.speed = 0.0f, t.climb_rate = 0.0f, t.turn_rate = 0.0f;
    if (c.wall) {
      for (int32_t i = 0; i < AIR_GRID_POINTS; i++) air_heights[i] = 10.0f;
      for (float z = o.z + 20.0f; z < o.z + 40.0f; z += 1.0f)
        for (float x = o.x - 10.0f; x < o.x + 20.0f; x += 1.0f) {
          // Raise the ground between the two ships well above their altitude.
          int32_t gx = (int32_t)(x / 1280.0f * (AIR_GRID - 1) + 0.5f), gz = (int32_t)(z / 1280.0f * (AIR_GRID - 1) + 0.5f);
          if (gx >= 0 && gx < AIR_GRID && gz >= 0 && gz < AIR_GRID) air_heights[gz * AIR_GRID + gx] = 400.0f;
        }
      ASSERT_FALSE(air_line_of_sight(o, air_ship_pos(&t)));
    }
    Vec3 aim = vec3_make(0.0f, 0.0f, 1.0f);
    Vec3 r = air_aim_assist(0, o, aim, 320.0f, 0.5f, range, cone);
    Vec3 direct = vec3_normalize(vec3_sub(air_ship_pos(&t), o));
    if (c.bent) {
      EXPECT_NEAR(vec3_dot(r, direct), 1.0f, 1e-5f) << c.dx << "," << c.dz;
    } else {
      EXPECT_NEAR(vec3_dot(r, aim), 1.0f, 1e-6f) << c.dx << "," << c.dz;
    }
  }
}

TEST_F(AirWeapons, DamageGoesThroughArmourThenPlating) {
  struct Case {
    float armour, plating, amount;
    int32_t kind;
    int32_t encounter;
    float hp, armour_left;
  } cases[] = {
      {30.0f, 0.0f, 20.0f, AIR_DAMAGE_BULLET, 0, 100.0f, 10.0f},  // armour takes it all
      {30.0f, 5.0f, 50.0f, AIR_DAMAGE_BULLET, 0, 84.0f, 0.0f},    // 20 through, x 0.8
      {0.0f, 30.0f, 50.0f, AIR_DAMAGE_BULLET, 0, 85.0f, 0.0f},    // plating never below 30 %
      {0.0f, -4.0f, 50.0f, AIR_DAMAGE_BULLET, 0, 50.0f, 0.0f},    // negative plating counts as none
      {10.0f, 5.0f, 50.0f, AIR_DAMAGE_BLAST, 0, 60.0f, 0.0f},     // blasts ignore plating
      {30.0f, 5.0f, 50.0f, AIR_DAMAGE_DIRECT, 0, 50.0f, 30.0f},   // burning bypasses armour
      {0.0f, 0.0f, 50.0f, AIR_DAMAGE_BLAST, 1, 70.0f, 0.0f},      // encounter: the own ship 60 %
      {0.0f, 0.0f, 50.0f, AIR_DAMAGE_DIRECT, 1, 50.0f, 0.0f},     // not scaled when direct
  };
  for (const Case& c : cases) {
    SetUp();
    data_rules[3075] = 60;
    CombatShip& s = air_ships[0];
    s.armour = s.armour_max = c.armour;
    s.plating = c.plating;
    air_encounter_mode = c.encounter;
    air_damage_ship(0, c.amount, c.kind, 1);
    EXPECT_NEAR(s.hp, c.hp, 1e-4f) << c.armour << " " << c.plating << " " << c.kind;
    EXPECT_NEAR(s.armour, c.armour_left, 1e-4f);
    EXPECT_FLOAT_EQ(s.last_hit_time, 50.0f);
    EXPECT_NEAR(air_ships[1].damage_dealt, 100.0f - c.hp, 1e-4f);
  }
}

TEST_F(AirWeapons, AnUnsetEncounterPercentLeavesEnemiesDestructible) {
  air_encounter_mode = 1;
  for (int32_t v : {0, -5, 50}) {
    SetUp();
    air_encounter_mode = 1;
    data_rules[3076] = v;
    air_ships[1].armour = 0.0f, air_ships[1].plating = 0.0f;
    air_damage_ship(1, 60.0f, AIR_DAMAGE_BULLET, 0);
    float expected = v > 0 ? 100.0f - 0.6f * (float)v : 40.0f;
    EXPECT_NEAR(air_ships[1].hp, expected, 1e-4f) << v;
    air_damage_ship(1, 500.0f, AIR_DAMAGE_BULLET, 0);
    EXPECT_GT(air_ships[1].death_timer, 0.0f) << v;
    EXPECT_EQ(air_ships[1].hp, 0.0f);
  }
  data_rules[3076] = 100;
}

TEST_F(AirWeapons, KillsCountTellAndEndTheOfflineMatch) {
  // Two ships: the two-ship notice, the kill and the won match.
  air_damage_ship(1, 500.0f, AIR_DAMAGE_BULLET, 0);
  EXPECT_EQ(notice(), text(36464));
  EXPECT_EQ(air_ships[0].kills, 1);
  EXPECT_EQ(air_team_kills[0], 1);
  EXPECT_EQ(air_match_result, 1);
  EXPECT_FLOAT_EQ(air_match_end_time, 50.0f);
  EXPECT_FLOAT_EQ(air_ships[1].turn_rate, -0.45f);
  // Further damage to the wreck changes nothing.
  air_damage_ship(1, 500.0f, AIR_DAMAGE_BULLET, 0);
  EXPECT_EQ(air_ships[0].kills, 1);

  // Four ships: named notices, the match goes on while both teams fly.
  SetUp();
  air_ship_count = 4;
  air_damage_ship(3, 500.0f, AIR_DAMAGE_BLAST, 0);
  EXPECT_EQ(notice(), text(36496) + u"S3");
  air_damage_ship(2, 500.0f, AIR_DAMAGE_BLAST, -1);
  EXPECT_EQ(notice(), text(36485) + u"S2");
  EXPECT_EQ(air_team_kills[1], 1);
  EXPECT_EQ(air_match_result, 0);
  air_damage_ship(0, 500.0f, AIR_DAMAGE_BLAST, 1);
  EXPECT_EQ(notice(), text(36443));
  EXPECT_EQ(air_match_result, 2);
  EXPECT_FALSE(text(36443).empty());
}

TEST_F(AirWeapons, OnlineDamageIsLeftToTheServer) {
  air_online = 1;
  air_damage_ship(1, 500.0f, AIR_DAMAGE_BULLET, 0);
  EXPECT_FLOAT_EQ(air_ships[1].hp, 100.0f);
  EXPECT_FLOAT_EQ(air_ships[1].death_timer, 0.0f);
  air_online = 0;
}

TEST_F(AirWeapons, PredictionFollowsTheTurnAndExplosionsReuseTheOldestSlot) {
  CombatShip& s = air_ships[0];
  s.speed = 20.0f, s.turn_rate = 0.0f, s.climb_rate = 2.0f, s.heading = 0.0f;
  Vec3 p = air_predict_pos(&s, 1.0f);
  EXPECT_NEAR(p.z - s.z, 20.0f, 1e-3f);
  EXPECT_NEAR(p.y - s.alt, 2.0f, 1e-3f);
  EXPECT_EQ(air_predict_pos(&s, -0.5f).z, s.z);
  s.turn_rate = 3.14159265f;  // half a circle in a second: radius 20 / pi
  p = air_predict_pos(&s, 1.0f);
  EXPECT_NEAR(p.z - s.z, 0.0f, 1.5f);  // each step turns before it moves
  EXPECT_NEAR(p.x - s.x, 2.0f * 20.0f / 3.14159265f, 1.5f);
  for (int32_t i = 0; i < AIR_BLASTS; i++) air_explosion(vec3_make(1.0f, 2.0f, 3.0f), 1.0f, 1);
  for (int32_t i = 0; i < AIR_BLASTS; i++) air_blasts[i].age = (float)i * 0.01f;
  air_blasts[7].age = 2.0f;
  air_explosion(vec3_make(5.0f, 5.0f, 5.0f), 2.0f, 0);
  EXPECT_EQ(air_blasts[7].size, 2.0f);
  EXPECT_EQ(air_blasts[7].age, 0.0f);
}

}  // namespace
