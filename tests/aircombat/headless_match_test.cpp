// A whole online match of two ships, headless, to the end of the clock, on an open and a cave
// arena: the own ship flown by keys, the server's bot flown here by a scripted pilot, both firing
// streams of bullets. Every frame: no NaN anywhere, no ship inside the rock, and every bullet
// accounted for (it hit a ship, struck the ground or roof, ran out of range, or is still flying).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "support/headless_battle.h"

namespace {

enum { MATCH_KEY_W = 0x57 };  // the throttle

std::vector<uint8_t> two_ship_start(uint32_t seed, uint8_t caves, uint16_t clock) {
  std::vector<uint8_t> m(16 + 88, 0);
  m[0] = (uint8_t)m.size();
  m[2] = 246, m[3] = 2, m[4] = 0, m[5] = 0, m[6] = 2;
  for (int i = 0; i < 4; i++) m[8 + i] = (uint8_t)(seed >> (8 * i));
  m[12] = (uint8_t)clock, m[13] = (uint8_t)(clock >> 8);
  m[14] = caves;
  for (int i = 0; i < 2; i++) {
    uint8_t* e = &m[16 + 44 * i];
    e[0] = (uint8_t)(i + 1);
    e[4] = (uint8_t)i;           // teams 0 and 1
    e[6] = i ? 1 : 3;            // a missile ship against a heavy one
    e[8] = (uint8_t)i;           // the second is the server's bot
    e[10] = 0x2C, e[11] = 1;     // 300 hit points
    e[12] = 0x2C, e[13] = 1;
    e[14] = 20, e[15] = 1, e[19] = 3;
  }
  return m;
}

bool finite(float v) { return v == v && v < 1e30f && v > -1e30f; }

bool ship_finite(const CombatShip& s) {
  const float* f = &s.x;
  // Every float field before the integer part of the record.
  for (const float* p = f; p < (const float*)&s.ability; p++)
    if (!finite(*p)) return false;
  return true;
}

struct Tally {
  int32_t fired = 0, hit = 0, ground = 0, spent = 0;
};

// Fires a bullet from the ship along its nose, the way the guns spawn them.
void fire(int32_t slot, Tally* t) {
  const CombatShip& s = air_ships[slot];
  for (int32_t k = 0; k < AIR_BULLETS; k++) {
    int32_t i = (air_bullet_cursor + k) % AIR_BULLETS;
    AirBullet& b = air_bullets[i];
    if (b.life > 0.0f) continue;
    float speed = air_param(44);
    b = AirBullet{};
    b.pos = vec3_make(s.x + math_sin(s.heading) * 6.0f, s.alt, s.z + math_cos(s.heading) * 6.0f);
    b.vel = vec3_make(math_sin(s.heading) * speed, 0.0f, math_cos(s.heading) * speed);
    b.life = air_type_rule(s.type, 6) / speed;
    b.brightness = 1.0f;
    b.size = 0.65f;
    b.shooter = slot;
    b.hits_here = air_hits_local(slot);
    b.plain = 1;
    b.plain_copy = 1;
    air_bullet_cursor = (i + 1) % AIR_BULLETS;
    t->fired++;
    return;
  }
}

void play_match(uint32_t seed, uint8_t caves) {
  auto m = two_ship_start(seed, caves, 45);
  game_state = WORLD;
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  ASSERT_EQ(air_ships[1].bot_here, 1);
  Tally t;
  const float dt = 1.0f / 30.0f;
  int32_t frames = 0;
  while (air_match_clock > 0.0f && frames < 60 * 30) {
    frames++;
    game_time += dt;
    // The own pilot: full throttle, weaving by keys, climbing and diving in turns.
    int32_t phase = (frames / 45) % 4;
    std::memset(input_keys, 0, sizeof input_keys);
    input_keys[MATCH_KEY_W] = 1;
    input_keys[phase == 0 ? 'A' : phase == 2 ? 'D' : 0] = 1;
    input_keys[phase == 1 ? 0x20 : phase == 3 ? 'C' : 0] = 1;
    // The bot: turns toward the own ship, holding its altitude.
    CombatShip& bot = air_ships[1];
    Vec3 to = vec3_sub(air_ship_pos(&air_ships[0]), air_ship_pos(&bot));
    bot.throttle = 1.0f;
    bot.idle = 0;
    bot.steer = math_clamp(3.0f * math_wrap_angle(math_atan2(to.x, to.z) - bot.heading), -1.0f, 1.0f);
    bot.climb = math_clamp(to.y * 0.05f, -1.0f, 1.0f);
    if (air_countdown <= 0.0f && frames % 3 == 0) {
      fire(0, &t);
      fire(1, &t);
    }
    AirBullet before[AIR_BULLETS];
    std::memcpy(before, air_bullets, sizeof before);
    air_update(dt);
    ASSERT_EQ(air_combat_active, 1) << "frame " << frames;
    for (int32_t i = 0; i < 2; i++) {
      const CombatShip& s = air_ships[i];
      ASSERT_TRUE(ship_finite(s)) << "ship " << i << " frame " << frames;
      ASSERT_FALSE(air_blocked(s.x, s.alt, s.z, 0.0f)) << "ship " << i << " in the rock, frame " << frames;
    }
    for (int32_t k = 0; k < AIR_BULLETS; k++) {
      const AirBullet& a = before[k];
      const AirBullet& b = air_bullets[k];
      if (a.life <= 0.0f) {
        t.fired += b.life > 0.0f;  // the bot's own gun fired it this frame
        continue;
      }
      ASSERT_TRUE(finite(b.pos.x) && finite(b.pos.y) && finite(b.pos.z));
      if (b.life > 0.0f) continue;
      // It ended this frame: one of the three ways.
      bool struck = false;
      for (int32_t i = 0; i < air_ship_count; i++)
        if (i != a.shooter && air_bullet_hits_ship(a.pos, b.pos, &air_ships[i])) struck = true;
      if (struck) t.hit++;
      else if (air_collides(b.pos, 0.0f)) t.ground++;
      else if (a.life - dt <= 0.0f) t.spent++;
      else FAIL() << "bullet " << k << " vanished, frame " << frames;
    }
  }
  EXPECT_EQ(air_match_clock, 0.0f);
  EXPECT_GT(frames, 40 * 30);
  int32_t flying = 0;
  for (const AirBullet& b : air_bullets) flying += b.life > 0.0f;
  EXPECT_GT(t.fired, 300);
  EXPECT_EQ(t.fired, t.hit + t.ground + t.spent + flying)
      << "hit " << t.hit << " ground " << t.ground << " spent " << t.spent << " flying " << flying;
  EXPECT_GT(t.spent, 0);
  if (!caves) {
    EXPECT_GT(t.hit, 0) << "the bot's stream finds the own ship in the open";
  }
  air_leave();
  EXPECT_EQ(game_state, (uint32_t)WORLD);
}

struct AirHeadlessMatch : ::testing::Test {
  void SetUp() override {
    std::memset(data_rules, 0, sizeof data_rules);
    ASSERT_TRUE(headless_load_rules());
    game_time = 10.0f;
  }
  void TearDown() override {
    std::memset(input_keys, 0, sizeof input_keys);
    std::memset(data_rules, 0, sizeof data_rules);
  }
};

TEST_F(AirHeadlessMatch, TwoShipsFlyAnOpenArenaToTheEndOfTheClock) { play_match(1234u, 0); }

TEST_F(AirHeadlessMatch, TwoShipsFlyACaveArenaToTheEndOfTheClock) { play_match(1234u, 1); }

}  // namespace

namespace {

// With every rules value 0 (a server that sent nothing usable) the ships cannot move, but the
// match still runs to the end of its clock without a NaN or a ship in the rock.
TEST_F(AirHeadlessMatch, EveryRuleAtZeroKeepsTheMatchSound) {
  std::memset(data_rules, 0, sizeof data_rules);
  for (uint8_t caves = 0; caves < 2; caves++) {
    auto m = two_ship_start(99u, caves, 12);
    game_state = WORLD;
    ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
    Tally t;
    for (int32_t f = 0; f < 600 && air_match_clock > 0.0f; f++) {
      game_time += 0.05f;
      input_keys[MATCH_KEY_W] = 1;
      if (air_countdown <= 0.0f) fire(1, &t);
      air_update(0.05f);
      for (int32_t i = 0; i < 2; i++) ASSERT_TRUE(ship_finite(air_ships[i])) << "ship " << i;
    }
    EXPECT_EQ(air_match_clock, 0.0f);
    EXPECT_GT(t.fired, 0);
    for (const AirBullet& b : air_bullets) {
      ASSERT_TRUE(finite(b.pos.x) && finite(b.life));
      EXPECT_TRUE(finite(air_bullet_damage(&b)));
    }
    air_leave();
  }
}

}  // namespace

namespace {

// A hostile rules table: every air combat value (the parameters, the per-type rows, the module
// base levels) at one extreme. The match must still run frame after frame in bounded time: a
// magazine, a salvo or a lead that a value asks to loop over is held to what the game can mean,
// and no value reaches a float-to-integer conversion out of range (the sanitizer build checks).
TEST_F(AirHeadlessMatch, HostileRulesValuesKeepEveryFrameBounded) {
  const int32_t values[] = {100000000, INT32_MAX, INT32_MIN, -1};
  for (int32_t v : values) {
    std::memset(data_rules, 0, sizeof data_rules);
    ASSERT_TRUE(headless_load_rules());
    for (int32_t i = 2818; i < RULES_COUNT; i++) data_rules[i] = v;
    for (int32_t t = 0; t < 6; t++)
      for (int32_t m : {3, 4, 6, 7}) data_rules[8 * t + m] = v;
    for (int32_t m : {3, 4, 6, 7}) data_rules[149 + m] = v;
    for (uint8_t caves = 0; caves < 2; caves++) {
      auto m = two_ship_start(7u, caves, 30);
      game_state = WORLD;
      ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1) << v;
      for (int32_t i = 0; i < 2; i++) {
        EXPECT_GE(air_ships[i].special_ammo, 0) << v;
        EXPECT_LE(air_ships[i].special_ammo, AIR_MAGAZINE_MAX) << v;
      }
      air_countdown = 0.0f;  // a hostile countdown would hold the ships for good
      for (int32_t f = 0; f < 90 && air_combat_active; f++) {
        game_time += 1.0f / 30.0f;
        input_keys[MATCH_KEY_W] = 1;
        if (f % 10 == 0) air_on_key('E');  // the special weapon
        air_fire_held = 1;
        air_update(1.0f / 30.0f);
      }
      if (air_combat_active) air_leave();
    }
  }
}

}  // namespace
