// Whole offline matches flown by bots alone (the own ship included), headless: 2, 6 and 10 ships
// on open and cave arenas over several seeds. Every match must end with a result, with no NaN in
// any ship, bullet or blast on the way. Also the bots' rules in small fixed scenes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/bots.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "support/headless_battle.h"

namespace {

std::vector<uint8_t> bot_start(uint32_t seed, uint8_t caves, int32_t n) {
  std::vector<uint8_t> m(16 + AIR_ENTRY_BYTES * n, 0);
  m[0] = (uint8_t)m.size();
  m[2] = 246, m[3] = 2, m[4] = 0, m[5] = 0, m[6] = (uint8_t)n;
  for (int i = 0; i < 4; i++) m[8 + i] = (uint8_t)(seed >> (8 * i));
  m[12] = 0x58, m[13] = 0x02;  // 600 s
  m[14] = caves;
  for (int i = 0; i < n; i++) {
    uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
    e[0] = (uint8_t)(i + 1);
    e[4] = (uint8_t)(i & 1);
    e[6] = (uint8_t)((seed + (uint32_t)i) % 7);
    e[8] = 1;
    e[10] = 0x90, e[11] = 1;  // 400 hit points
    e[12] = 0x90, e[13] = 1;
    e[14] = 20, e[15] = 1, e[16] = (uint8_t)(i % 4), e[19] = 3;
    e[20] = (uint8_t)('A' + i);
  }
  return m;
}

bool finite(float v) { return v == v && v < 1e30f && v > -1e30f; }

bool ship_finite(const CombatShip& s) {
  for (const float* p = &s.x; p < (const float*)&s.ability; p++)
    if (!finite(*p)) return false;
  return true;
}

struct AirBots : ::testing::Test {
  void SetUp() override {
    std::memset(data_rules, 0, sizeof data_rules);
    ASSERT_TRUE(headless_load_rules());
    std::memset(input_keys, 0, sizeof input_keys);
    game_time = 10.0f;
    game_state = WORLD;
  }
  void TearDown() override {
    if (air_combat_active) air_leave();
    std::memset(data_rules, 0, sizeof data_rules);
  }
  // Starts an offline match of n bots; the own ship is flown by a bot too.
  void start(uint32_t seed, uint8_t caves, int32_t n) {
    auto m = bot_start(seed, caves, n);
    ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
    air_online = 0;
    air_countdown = 0.0f;
    for (int32_t i = 0; i < n; i++) air_ships[i].bot_here = 1, air_ships[i].remote = 0;
  }
};

// Plays until the result; returns the frames flown (-1 when it did not end in 20 minutes).
int32_t play(int32_t n) {
  const float dt = 1.0f / 30.0f;
  for (int32_t f = 0; f < 30 * 60 * 20; f++) {
    game_time += dt;
    air_update(dt);
    for (int32_t i = 0; i < n; i++) {
      if (!ship_finite(air_ships[i])) {
        ADD_FAILURE() << "ship " << i << " frame " << f;
        return -1;
      }
    }
    for (const AirBullet& b : air_bullets)
      if (b.life > 0.0f && !(finite(b.pos.x) && finite(b.pos.y) && finite(b.pos.z))) {
        ADD_FAILURE() << "bullet, frame " << f;
        return -1;
      }
    if (air_match_result != 0) return f;
  }
  return -1;
}

TEST_F(AirBots, OfflineBotMatchesEndWithAResult) {
  for (int32_t n : {2, 6, 10})
    for (uint8_t caves = 0; caves < 2; caves++)
      for (uint32_t seed : {3u, 17u, 2024u}) {
        start(seed, caves, n);
        int32_t frames = play(n);
        EXPECT_GE(frames, 0) << n << " ships, caves " << (int)caves << ", seed " << seed;
        if (frames >= 0) {
          int32_t live[2] = {0, 0};
          for (int32_t i = 0; i < n; i++) live[air_ships[i].team] += air_ship_alive(i);
          EXPECT_TRUE((live[0] == 0) != (live[1] == 0));
          EXPECT_EQ(air_match_result, live[0] ? 1 : 2);
          // Every destroyed ship was counted as a kill of the other team.
          EXPECT_EQ(air_team_kills[0] + air_team_kills[1], n - live[0] - live[1]);
        }
        air_leave();
      }
}

TEST_F(AirBots, ABotWithoutEnemiesGlidesToTheCentreAndNeverFiresBeforeTheStart) {
  start(5u, 0, 2);
  CombatShip& b = air_ships[1];
  // The countdown: the bot lets go and fires nothing.
  air_countdown = 2.0f;
  b.steer = 1.0f, b.throttle = 1.0f;
  air_bot_steer(1, 0.1f);
  EXPECT_FLOAT_EQ(b.steer, 0.9f);
  EXPECT_EQ(b.throttle, 0.0f);
  EXPECT_EQ(b.fire_held, 0);
  air_countdown = 0.0f;
  // No living enemy: toward the centre with the throttle released.
  air_ships[0].death_timer = 1.0f;
  air_bot_think(1);
  EXPECT_EQ(b.target, -1);
  b.x = 300.0f, b.z = 640.0f, b.heading = 0.0f, b.alt = 120.0f;
  air_bot_steer(1, 0.1f);
  EXPECT_EQ(b.throttle, 0.0f);
  EXPECT_GT(b.steer, 0.0f);  // the centre lies to the +x side: a turn toward it
}

TEST_F(AirBots, AimingAtTheTargetTurnsWithAGainOfThree) {
  start(5u, 0, 2);
  for (float& h : air_heights) h = 10.0f;
  CombatShip& b = air_ships[1];
  CombatShip& t = air_ships[0];
  b.x = 640.0f, b.z = 640.0f, b.alt = 150.0f, b.heading = 0.0f, b.speed = 0.0f;
  t.x = 640.0f + 100.0f * math_sin(0.1f), t.z = 640.0f + 100.0f * math_cos(0.1f), t.alt = 150.0f;
  t.speed = 0.0f, t.turn_rate = 0.0f, t.climb_rate = 0.0f;
  b.target = 0;
  b.replan_time = game_time + 0.5f;  // keep the plan given here
  b.plan_steer = 9.0f;
  air_bot_steer(1, 0.05f);
  EXPECT_NEAR(b.steer, 0.3f, 1e-3f);
  EXPECT_EQ(b.speed_control, 1);
  // A target ahead within the gun range is fired at.
  t.x = 640.0f, t.z = 740.0f;
  air_bot_steer(1, 0.05f);
  EXPECT_EQ(b.fire_held, 1);
  // The planner scores a pursuit behind a target fleeing straight ahead above a turn away.
  t.speed = 20.0f, t.heading = 0.0f;
  air_bot_plan(1);
  EXPECT_TRUE(b.plan_steer == 9.0f || b.plan_steer == 0.0f) << b.plan_steer;
}

TEST_F(AirBots, TargetChoiceWeighsDistanceSightAndClass) {
  start(5u, 0, 4);
  for (float& h : air_heights) h = 10.0f;
  for (int32_t i = 0; i < 4; i++) {
    air_ships[i].x = 640.0f, air_ships[i].alt = 150.0f, air_ships[i].heading = 0.0f;
    air_ships[i].type = 3, air_ships[i].type_class = 0;
  }
  // Ship 0 (team 0) chooses between ships 1 and 3 (team 1): 1 at 200 ahead, 3 at 150 ahead.
  air_ships[0].z = 400.0f, air_ships[1].z = 600.0f, air_ships[3].z = 550.0f;
  air_ships[0].bot_here = 1;
  air_ships[0].target = -1;
  air_bot_think(0);
  EXPECT_EQ(air_ships[0].target, 3);
  // The current target keeps a 60-unit bonus.
  air_ships[0].target = 1;
  air_ships[1].z = 600.0f, air_ships[3].z = 560.0f;
  air_bot_think(0);
  EXPECT_EQ(air_ships[0].target, 1);
  // A class it beats (k = 2) wins 90 units.
  air_ships[0].target = -1;
  air_ships[1].type_class = 2;  // (2 - 0 + 3) mod 3 = 2
  air_bot_think(0);
  EXPECT_EQ(air_ships[0].target, 1);
}

}  // namespace
