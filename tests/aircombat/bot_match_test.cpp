// Whole offline matches flown by bots alone (the own ship included), headless: 2, 6 and 10 ships
// on open and cave arenas over several seeds. Every match must end with a result, with no NaN in
// any ship, bullet or blast on the way. Also the bots' rules in small fixed scenes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/bots.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/missiles.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "support/headless_battle.h"
#include "support/sanitized.h"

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

// One finished match as a number, bit for bit: the frames flown, the result, and every ship's
// place, hit points, kills and damage dealt. Two builds that play a match differently in any
// float give different numbers.
struct Fnv {
  uint32_t h = 2166136261u;
  void bytes(const void* p, size_t n) {
    for (size_t i = 0; i < n; i++) {
      h ^= ((const uint8_t*)p)[i];
      h *= 16777619u;
    }
  }
};
void fingerprint(Fnv* f, int32_t frames, int32_t n) {
  f->bytes(&frames, 4);
  f->bytes(&air_match_result, 4);
  for (int32_t i = 0; i < n; i++) {
    const CombatShip& s = air_ships[i];
    for (const float* v : {&s.x, &s.alt, &s.z, &s.hp, &s.damage_dealt}) f->bytes(v, 4);
    f->bytes(&s.kills, 4);
  }
}

// Plays the seeds for 2, 6 and 10 ships on the open and the cave arena: every match ends with a
// result, one side all down, every loss counted as a kill; the fingerprints of each shape's
// matches are returned in the order (2 open, 2 caves, 6 open, ...).
// The matches the bots do not decide within 20 minutes (shape and seed), with where each ship
// was then, for the report; the fingerprints cover them too.
std::string undecided;

std::vector<uint32_t> play_seeds(AirBots* t, const std::vector<uint32_t>& seeds) {
  std::vector<uint32_t> prints;
  for (int32_t n : {2, 6, 10})
    for (uint8_t caves = 0; caves < 2; caves++) {
      Fnv f;
      for (uint32_t seed : seeds) {
        t->start(seed, caves, n);
        int32_t frames = play(n);
        if (frames < 0) {
          char line[160];
          std::snprintf(line, sizeof line, "%d ships caves %d seed %u:", n, caves, seed);
          undecided += line;
          for (int32_t i = 0; i < n; i++) {
            const CombatShip& s = air_ships[i];
            std::snprintf(line, sizeof line, " [%d hp %.0f at %.0f %.0f %.0f speed %.0f target %d sight %d]", i, s.hp, s.x,
                          s.alt, s.z, s.speed, s.target, s.in_sight);
            undecided += line;
          }
          undecided += "\n";
        }
        if (frames >= 0) {
          int32_t live[2] = {0, 0};
          for (int32_t i = 0; i < n; i++) live[air_ships[i].team] += air_ship_alive(i);
          EXPECT_TRUE((live[0] == 0) != (live[1] == 0)) << n << " ships, caves " << (int)caves << ", seed " << seed;
          EXPECT_EQ(air_match_result, live[0] ? 1 : 2);
          // Every destroyed ship was counted as a kill of the other team.
          EXPECT_EQ(air_team_kills[0] + air_team_kills[1], n - live[0] - live[1]);
        }
        fingerprint(&f, frames, n);
        air_leave();
      }
      prints.push_back(f.h);
    }
  return prints;
}

std::string hex(const std::vector<uint32_t>& v) {
  std::string s;
  char b[16];
  for (uint32_t x : v) std::snprintf(b, sizeof b, "0x%08Xu ", x), s += b;
  return s;
}

TEST_F(AirBots, OfflineBotMatchesEndWithAResult) {
  undecided.clear();
  std::vector<uint32_t> prints = play_seeds(this, {3u, 17u, 2024u});
  EXPECT_EQ(undecided, "");
  const std::vector<uint32_t> want = {0x250257C4u, 0x329526F9u, 0xE00E10F8u, 0xC1A6D958u, 0x4F24E68Du, 0xD1F28A6Bu};
  EXPECT_EQ(prints, want) << hex(prints);
}

// Fifty seeds of every shape: every match ends, with the same results in every build. Under the
// address checker every 25th seed only (two), pinned on its own: each shape's number folds all its
// matches, and the bots' timers read the game clock, which runs on from one match to the next.
TEST_F(AirBots, FiftySeedsOfEveryShapeEndWithTheSameResults) {
  const bool fewer = test_fewer_repeats();
  std::vector<uint32_t> seeds;
  for (uint32_t k = 0; k < 50; k += fewer ? 25 : 1) seeds.push_back(1000u + 7919u * k);
  undecided.clear();
  std::vector<uint32_t> prints = play_seeds(this, seeds);
  EXPECT_EQ(undecided, "");
  const std::vector<uint32_t> want = {0xDEC4C2D5u, 0x42E057D0u, 0x0E64CD40u, 0xF851D83Eu, 0x66669309u, 0x3F9F6BE3u};
  const std::vector<uint32_t> want_share = {0xA76DD2EBu, 0x8CCEE53Eu, 0xDB2AE394u, 0xE0343DD4u, 0x52EDBD12u, 0xCF6C6895u};
  EXPECT_EQ(prints, fewer ? want_share : want) << hex(prints);
}

// A match played right after another plays as the first did: the launch counter that picks
// each shell's side starts again, whatever count the last match left.
TEST_F(AirBots, ASecondMatchPlaysLikeTheFirstWhateverTheFirstLaunched) {
  auto one_match = [this] {
    game_time = 10.0f;
    start(17u, 1, 2);
    Fnv f;
    fingerprint(&f, play(2), 2);
    return f.h;
  };
  const uint32_t first = one_match();
  ASSERT_GT(air_shot_seq, 0);  // the match launched shells
  air_leave();
  air_shot_seq = 1;  // an odd count left over
  EXPECT_EQ(one_match(), first);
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

// A cave bot brakes after a wall warning with the throttle held back, which slows every type only
// to 35 % of its top speed (above 12 for all of them): the brake lets go there instead of holding
// for good. A duel of two bots stuck braking circled each other out of the gun cone forever.
TEST_F(AirBots, ACaveBotsBrakeLetsGoAtItsHeldBackSpeed) {
  start(16838u, 1, 2);
  for (float& h : air_heights) h = 10.0f;  // one open hall, walls nowhere near
  for (float& c : air_ceilings) c = 300.0f;
  air_ships[0].x = 400.0f, air_ships[1].x = 800.0f;
  for (int32_t i = 0; i < 2; i++) {
    CombatShip& s = air_ships[i];
    s.z = 640.0f, s.alt = 80.0f, s.heading = 0.0f, s.turn_rate = 0.0f, s.climb_rate = 0.0f;
    s.speed = air_top_speed(&s), s.brake = 1, s.target = 1 - i;
  }
  CombatShip& b = air_ships[1];
  float held_back = 0.35f * air_top_speed(&b);
  ASSERT_GT(held_back, 12.0f);
  float released_at = -1.0f;
  for (int32_t f = 0; f < 30 * 8 && released_at < 0.0f; f++) {
    float speed = b.speed;  // the bots decide before their ships fly
    game_time += 1.0f / 30.0f;
    air_update(1.0f / 30.0f);
    if (!b.brake) released_at = speed;
  }
  EXPECT_GT(released_at, 12.0f);
  EXPECT_LE(released_at, held_back + 0.5f);
}

// A cave bot's look-ahead warns of the rock only inside the blocked margins (0.6 of the
// margin): 6 below the roof or above the floor for the probe ahead, whose margin is 10.
TEST_F(AirBots, ACaveBotsWallWarningKeepsToTheBlockedMargins) {
  start(16838u, 1, 2);
  for (float& h : air_heights) h = 10.0f;
  for (float& c : air_ceilings) c = 300.0f;
  CombatShip& b = air_ships[1];
  struct Case {
    float alt;
    int32_t brake;
  } cases[] = {{17.0f, 0}, {15.0f, 1}, {293.0f, 0}, {295.0f, 1}};
  for (const Case& c : cases) {
    b.x = 640.0f, b.z = 640.0f, b.alt = c.alt, b.heading = 0.0f, b.turn_rate = 0.0f, b.climb_rate = 0.0f;
    b.steer = 0.0f, b.speed = 20.0f, b.brake = 0;
    air_cave_avoid(&b);
    EXPECT_EQ(b.brake, c.brake) << c.alt;
  }
}

// The cave steering's rays climb toward the goal's altitude by a quarter of their length: a ridge
// ahead that such a ray clears leaves the way straight on open, toward a far goal beyond it.
TEST_F(AirBots, TheCaveSteeringRaysClimbOverARidgeTowardTheGoal) {
  start(16838u, 1, 2);
  for (int32_t i = 0; i < AIR_GRID * AIR_GRID; i++) {
    float z = (float)(i / AIR_GRID) * 16.0f / 3.0f;
    air_heights[i] = z >= 656.0f && z <= 700.0f ? 56.0f : 10.0f;  // a ridge across the hall
  }
  for (float& c : air_ceilings) c = 300.0f;
  CombatShip& b = air_ships[1];
  b.x = 640.0f, b.z = 640.0f, b.alt = 62.0f, b.heading = 0.0f, b.turn_rate = 0.0f, b.speed = 20.0f;
  b.route_time = game_time + 0.5f, b.route_x = 0.0f;  // no route search: the goal stays
  air_cave_steer(&b, 640.0f, 150.0f, 1140.0f);
  EXPECT_NEAR(b.steer, 0.0f, 0.01f);
  EXPECT_GT(b.climb, 0.0f);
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
