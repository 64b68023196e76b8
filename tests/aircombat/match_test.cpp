// The air combat match: the built-in air parameters, the match start message checked whole before
// anything changes, the slot map that always puts the own ship in slot 0, the fields of each entry
// bounded, the countdown, the mouse's steering, the Tab target choice and Esc back to WORLD.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "support/headless_battle.h"
#include "world/server_lists.h"

namespace {

// One ship of a start message. The defaults describe a valid ship with 100 of 100 hp, so a test
// sets just the fields it is about. Ids may repeat: several tests leave them all at 0 and the
// match still starts.
struct Entry {
  uint32_t id = 0;
  uint8_t team = 0, type = 0, rank = 0, bot = 0, big = 0;
  uint16_t hp_max = 100, hp = 100;
  uint8_t armour = 10, gun = 1, plating = 0, skill = 0, level = 0, gun2 = 3;
  const char16_t* name = u"";
};

// A match start (246 sub 2) with the given entries.
std::vector<uint8_t> start_message(const std::vector<Entry>& ships, uint8_t own, uint8_t host, uint32_t seed,
                                   uint16_t clock, uint8_t caves) {
  // 16 header bytes plus 44 for each ship, zero-filled, so bytes not written below, and the rest
  // of a short name, go out as 0. Two ships make 104 bytes.
  std::vector<uint8_t> m(16 + 44 * ships.size(), 0);
  // Multi-byte numbers go low byte first, whatever the host's byte order. The length counts the
  // whole message, its own two bytes included.
  m[0] = (uint8_t)m.size();
  m[1] = (uint8_t)(m.size() >> 8);
  m[2] = 246;
  m[3] = 2;
  m[4] = own;
  m[5] = host;
  m[6] = (uint8_t)ships.size();
  for (int i = 0; i < 4; i++) m[8 + i] = (uint8_t)(seed >> (8 * i));
  m[12] = (uint8_t)clock;
  m[13] = (uint8_t)(clock >> 8);
  m[14] = caves;
  for (size_t i = 0; i < ships.size(); i++) {
    uint8_t* e = &m[16 + 44 * i];
    const Entry& s = ships[i];
    for (int k = 0; k < 4; k++) e[k] = (uint8_t)(s.id >> (8 * k));
    e[4] = s.team;
    e[6] = s.type;
    e[7] = s.rank;
    e[8] = s.bot;
    e[9] = s.big;
    e[10] = (uint8_t)s.hp_max, e[11] = (uint8_t)(s.hp_max >> 8);
    e[12] = (uint8_t)s.hp, e[13] = (uint8_t)(s.hp >> 8);
    e[14] = s.armour, e[15] = s.gun, e[16] = s.plating, e[17] = s.skill, e[18] = s.level, e[19] = s.gun2;
    // Twelve UTF-16 units fill bytes 20 to 43 exactly, so a name of full length carries no
    // terminator. A longer one is cut here.
    for (int k = 0; k < 12 && s.name[k]; k++) e[20 + 2 * k] = (uint8_t)s.name[k], e[21 + 2 * k] = (uint8_t)(s.name[k] >> 8);
  }
  return m;
}

struct AirMatch : ::testing::Test {
  void SetUp() override {
    // With the rules at zero, air_param answers from its built-in table, so the results don't
    // depend on rules an earlier test loaded.
    std::memset(data_rules, 0, sizeof data_rules);
    game_state = WORLD;
    game_time = 100.0f;
  }
  void TearDown() override {
    // Runs also after a failed ASSERT, so a match still under way doesn't reach the next test.
    air_leave();
    std::memset(data_rules, 0, sizeof data_rules);
  }
};

TEST_F(AirMatch, ParametersFallBackToTheirBuiltInDefaults) {
  EXPECT_EQ(air_param(44), 320.0f);
  EXPECT_EQ(air_param(62), 10.0f);
  EXPECT_EQ(air_param(63), 5.0f);
  // The whole table as written: its sum and a few rows catch a slip anywhere.
  int32_t sum = 0;
  // The sum alone would miss two swapped rows, which is why single rows are checked too. Changing
  // a default means changing this total.
  for (int16_t d : air_param_defaults) sum += d;
  EXPECT_EQ(sum, 29828);
  EXPECT_EQ(air_param(0), 1.0f);
  EXPECT_EQ(air_param(15), 12000.0f);
  EXPECT_EQ(air_param(71), 150.0f);
  // A rules value in force wins; indices outside the table read 0.
  data_rules[2818 + 44] = 250;
  // Parameter i is overridden by rule 2818 + i, here rule 2862. A rule of 0 counts as not set and
  // leaves the default in place.
  EXPECT_EQ(air_param(44), 250.0f);
  EXPECT_EQ(air_param(72), 0.0f);
  EXPECT_EQ(air_param(-1), 0.0f);
}

TEST_F(AirMatch, TheStartMessageIsCheckedWholeBeforeAnythingChanges) {
  const std::vector<Entry> two = {Entry{}, Entry{}};
  struct Case {
    const char* what;
    int ships;
    uint8_t own;
    // Cut after the message is built, so the length and ship count in the header still claim the
    // full list. A cut of 88 removes both 44-byte entries and leaves a bare header that promises
    // two ships.
    int cut;  // bytes taken off the end
  } cases[] = {{"one ship", 1, 0, 0}, {"eleven ships", 11, 0, 0}, {"own index past the list", 2, 2, 0},
               {"one byte short", 2, 0, 1}, {"no entries at all", 2, 0, 88}};
  for (const Case& c : cases) {
    std::vector<Entry> list((size_t)c.ships);
    auto m = start_message(list, c.own, 0, 5, 60, 0);
    m.resize(m.size() - (size_t)c.cut);
    EXPECT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 0) << c.what;
    EXPECT_EQ(air_combat_active, 0) << c.what;
    EXPECT_EQ(game_state, (uint32_t)WORLD) << c.what;
  }
  // Outside WORLD the message is taken but starts nothing.
  auto m = start_message(two, 0, 0, 5, 60, 0);
  game_state = BASE;
  // The return value 1 means the message was recognised, not that a match began; air_combat_active
  // tells that.
  EXPECT_EQ(air_on_message(m.data(), (int32_t)m.size()), 1);
  EXPECT_EQ(air_combat_active, 0);
}

TEST_F(AirMatch, TheOwnShipTakesSlotZeroAndEveryFieldIsBounded) {
  Entry a, b;
  // Each value lies outside its range: hp_max 0 is raised to 1, and hp 500 is then held to that
  // new maximum, ending at 1. The gun levels 0 and 1 rise to their minimums 1 and 3.
  a.id = 1001, a.team = 0, a.type = 9, a.rank = 57, a.hp_max = 0, a.hp = 500, a.gun = 0, a.gun2 = 1, a.bot = 1;
  // A \x escape swallows all hex digits that follow it. The \n between \x01 and A keeps the A a
  // letter of its own.
  a.name = u"Bot\x01\nA";
  b.id = 2002, b.team = 3, b.type = 6, b.rank = 56, b.hp_max = 300, b.hp = 0, b.big = 3, b.armour = 40;
  b.name = u"Pilot";
  // Own index and host index are both 1, so the second entry is the player's ship and this client
  // flies the bots.
  auto m = start_message({a, b}, 1, 1, 77, 90, 0);
  ASSERT_EQ(air_on_message(m.data(), (int32_t)m.size()), 1);
  ASSERT_EQ(air_combat_active, 1);
  EXPECT_EQ(game_state, (uint32_t)FAC);
  EXPECT_EQ(air_ship_count, 2);
  // air_slot_of leads from the message's index to the local slot, and server_index leads back.
  // Here the two ships trade places.
  EXPECT_EQ(air_slot_of[0], 1);
  EXPECT_EQ(air_slot_of[1], 0);
  const CombatShip& own = air_ships[0];
  const CombatShip& other = air_ships[1];
  EXPECT_EQ(own.player_id, 2002u);
  EXPECT_EQ(own.server_index, 1);
  EXPECT_EQ(own.team, 1);
  EXPECT_EQ(own.hp, 1.0f);  // clamped up to 1
  EXPECT_EQ(own.big, 1);
  EXPECT_EQ(own.rank, 56);
  EXPECT_EQ(own.remote, 0);
  EXPECT_EQ(other.player_id, 1001u);
  EXPECT_EQ(other.type, 2);  // 9 mod 7
  EXPECT_EQ(other.rank, 0);  // above 56
  EXPECT_EQ(other.hp_max, 1.0f);
  EXPECT_EQ(other.hp, 1.0f);
  EXPECT_EQ(other.gun_level, 1.0f);
  EXPECT_EQ(other.gun_level2, 3.0f);
  // The own client is the host: the server's bot is flown here, not reported by another client.
  EXPECT_EQ(other.bot_here, 1);
  EXPECT_EQ(other.remote, 0);
  // A name is text only: control units become blanks.
  EXPECT_EQ(std::u16string(other.name), u"Bot  A");
  EXPECT_EQ(other.target, -1);
  EXPECT_EQ(other.last_damage_time, -10.0f);
  EXPECT_EQ(air_countdown, 5.0f);
  EXPECT_EQ(air_match_clock, 90.0f);
  EXPECT_EQ(air_seed, 77u);
}

TEST_F(AirMatch, ANonHostSeesEveryOtherShipAsRemote) {
  Entry a, b, c;
  a.bot = 1, b.team = 1, c.team = 1, c.bot = 1;
  auto m = start_message({a, b, c}, 0, 1, 3, 60, 0);
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  // The last ship is a bot in the message, yet bot_here stays 0: the host is entry 1 and this
  // client is entry 0.
  for (int32_t i = 1; i < 3; i++) {
    EXPECT_EQ(air_ships[i].remote, 1);
    EXPECT_EQ(air_ships[i].bot_here, 0);
  }
  // A second start while running leaves the first match and starts the new one.
  auto again = start_message({a, b}, 1, 1, 4, 30, 0);
  ASSERT_EQ(air_start_from_message(again.data(), (int32_t)again.size()), 1);
  EXPECT_EQ(air_ship_count, 2);
  EXPECT_EQ(air_seed, 4u);
  EXPECT_EQ(air_combat_active, 1);
}

TEST_F(AirMatch, TheCountdownHoldsTheShipsThenTheyFly) {
  ASSERT_TRUE(headless_load_rules());
  Entry a, b;
  b.team = 1;
  auto m = start_message({a, b}, 0, 0, 11, 60, 0);
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  float x0 = air_ships[0].x, z0 = air_ships[0].z;
  // 160 frames of 1/30 s are 5.33 s, enough for the countdown to run out inside the loop.
  for (int32_t f = 0; f < 160; f++) {
    // air_update gets its step as an argument while game_time is a separate global, so the test
    // moves both by the same amount.
    game_time += 1.0f / 30.0f;
    air_update(1.0f / 30.0f);
    // Looked at after the update, so the frame in which the countdown reaches 0 is exempt and the
    // ship may already move in it.
    if (air_countdown > 0.0f) {
      ASSERT_EQ(air_ships[0].speed, 0.0f) << "frame " << f;
      ASSERT_EQ(air_ships[0].x, x0) << "frame " << f;
    }
  }
  EXPECT_EQ(air_countdown, 0.0f);
  for (int32_t f = 0; f < 30; f++) {
    game_time += 1.0f / 30.0f;
    air_update(1.0f / 30.0f);
  }
  EXPECT_GT(air_ships[0].speed, 0.0f);
  EXPECT_NE(air_ships[0].z, z0);
  // The match clock runs during the countdown too: 160 + 30 frames take 6.33 s off the 60.
  EXPECT_NEAR(air_match_clock, 60.0f - 190.0f / 30.0f, 1e-3f);
}

// The ship steers by the mouse's motion only: while the raw mode holds the cursor, where the
// click that joined the match left it is no motion; without the raw mode the cursor's distance is
// taken once and the cursor put back.
TEST_F(AirMatch, TheMouseSteersOnlyWhenItMoves) {
  ASSERT_TRUE(headless_load_rules());
  Entry a, b;
  b.team = 1;
  auto m = start_message({a, b}, 0, 0, 11, 60, 0);
  screen_w = 1920;
  screen_h = 1080;
  plat_test_set_foreground(1);
  for (int32_t raw_mode : {1, -1}) {
    SCOPED_TRACE(raw_mode);
    ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
    input_raw_registered = raw_mode;
    // No raw motion has arrived yet, so in raw mode the cursor standing 250 pixels right of the
    // centre must not steer.
    input_raw_seen = 0;
    mouse_x = 960 + 250;
    mouse_y = 540 - 150;
    air_update(1.0f / 30.0f);
    float first = air_mouse_steer_x;
    // Without raw mode the cursor right of the centre gives the full pull of -1, less 5/30 of
    // easing for this one frame, which leaves about -0.833.
    EXPECT_NEAR(first, raw_mode == 1 ? 0.0f : -(1.0f - 5.0f / 30.0f), 1e-5f);
    for (int32_t f = 0; f < 30; f++) air_update(1.0f / 30.0f);
    // Back at the middle of the 1920-wide screen in both modes. Left where it was, the cursor
    // would pull again in the next frame.
    EXPECT_EQ(mouse_x, 960);
    EXPECT_LE(std::fabs(air_mouse_steer_x), std::fabs(first));  // only easing back, no new pull
    air_leave();
  }
  plat_test_set_foreground(-1);
  input_raw_seen = 0;
}

TEST_F(AirMatch, TabCyclesThroughLivingEnemiesOnly) {
  Entry own, friend_ship, dead, enemy;
  friend_ship.team = 0, dead.team = 1, enemy.team = 1;
  auto m = start_message({own, friend_ship, dead, enemy}, 0, 0, 1, 60, 0);
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  // A running death timer alone rules a ship out as a target; its hp is still 100 here.
  air_ships[2].death_timer = 0.5f;
  // Preset to nonzero values so the checks below show that a new target drops the lock gained on
  // the old one.
  air_ships[0].lock = 0.7f;
  air_ships[0].locked = 1;
  air_on_key(9);
  EXPECT_EQ(air_ships[0].target, 3);
  EXPECT_EQ(air_ships[0].lock, 0.0f);
  EXPECT_EQ(air_ships[0].locked, 0);
  air_on_key(9);
  EXPECT_EQ(air_ships[0].target, 3);  // the only candidate stays
  air_ships[3].death_timer = 0.5f;
  // A lock of 0.4 that survives tells "no change" apart from choosing ship 3 again, since the
  // target would read 3 either way.
  air_ships[0].lock = 0.4f;
  air_on_key(9);
  EXPECT_EQ(air_ships[0].target, 3);  // nobody qualifies: nothing changes
  EXPECT_EQ(air_ships[0].lock, 0.4f);
}

TEST_F(AirMatch, EscLeavesAtOnceAndAfterTheResultOnlyLate) {
  Entry a, b;
  b.team = 1;
  auto m = start_message({a, b}, 0, 0, 2, 60, 0);
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  air_match_result = 1;
  air_match_end_time = game_time;
  game_time += 0.5f;
  air_on_key(27);
  EXPECT_EQ(air_combat_active, 1) << "within 0.8 s of the result keys wait";
  // Half a second after the result this key falls in the waiting time. The same key a full second
  // after it is past the 0.8 s and is refused for being the wrong key.
  air_on_key('W');
  game_time += 0.5f;
  air_on_key('W');
  EXPECT_EQ(air_combat_active, 1) << "only Enter, Esc and Space leave after the result";
  air_on_key(32);
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);

  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  // No result exists and no time has passed since the start, so Esc needs no wait, even during the
  // countdown.
  air_on_key(27);
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(air_online, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
}

TEST_F(AirMatch, TheOwnGeneratorsRunTheirOwnSequences) {
  rng_air_state = 1;
  float a = air_rng_next();
  EXPECT_EQ(rng_air_state, 270369u);  // 1 -> xorshift32 once
  // The top 24 bits divided by 2^24: 270369 >> 8 is 1056, giving about 0.000063. A float holds 24
  // bits exactly, so the result can't round up to 1.
  EXPECT_FLOAT_EQ(a, (float)(270369u >> 8) / 16777216.0f);
  air_lcg_state = 0;
  // From state 0 one step leaves just the increment 1013904223. Its upper half is 15470, and 15470
  // mod 4 is 2.
  EXPECT_EQ(air_rand_below(4), (int32_t)((1013904223u >> 16) % 4u));
  // A limit of 0 or below must be caught before the modulo, as a remainder by zero is undefined.
  EXPECT_EQ(air_rand_below(0), 0);
  EXPECT_EQ(air_rand_below(-3), 0);
}

}  // namespace

namespace {

// Writes v low byte first, at any alignment.
void air_test_u16(uint8_t* p, uint16_t v) { p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8); }

TEST_F(AirMatch, AWorldEncounterFoughtInRealTimeStartsAndEndsWithItsRecord) {
  ASSERT_TRUE(headless_load_rules());
  std::memset(air_enc, 0, sizeof air_enc);
  air_test_u16(air_enc + 8, 120), air_test_u16(air_enc + 10, 150);   // own hp of 150
  air_enc[12] = 9, air_enc[13] = 12, air_enc[15] = 10;     // own armour, type 10 -> 3
  air_test_u16(air_enc + 16, 400), air_test_u16(air_enc + 18, 90);   // enemy hp above its maximum
  air_enc[20] = 5, air_enc[21] = 5, air_enc[23] = 1;
  // The zeros at 56 and 68 come out as the lowest levels 1 and 3, while the enemy's 4 and 7 pass
  // unchanged.
  air_enc[56] = 0, air_enc[68] = 0, air_enc[59] = 4, air_enc[69] = 7;
  air_enc[29] = 1;
  air_enc_id = 0xABCDu;
  world_ship_count = 2;
  std::memset(world_ships, 0, sizeof world_ships[0] * 2);
  for (int32_t i = 0; i < 2; i++) {
    // Both records carry the id 0xABCD, low byte first, but different names, so the name found
    // shows which record won.
    world_ships[i][0] = 0xCD, world_ships[i][1] = 0xAB;
    const char16_t* nick = i ? u"Raider" : u"Older";
    for (int32_t k = 0; nick[k]; k++) air_test_u16(world_ships[i] + 12 + 2 * k, nick[k]);
  }
  // Without the player's request nothing starts.
  air_enc_combat_requested = 0;
  air_enc_sync_combat(air_enc);
  EXPECT_EQ(air_combat_active, 0);
  air_enc_combat_requested = 1;
  air_enc_sync_combat(air_enc);
  ASSERT_EQ(air_combat_active, 1);
  EXPECT_EQ(air_online, 0);
  EXPECT_EQ(air_encounter_mode, 1);
  EXPECT_EQ(air_enc_combat_requested, 0);
  // Derived from the encounter's id with 32-bit wraparound, so the same encounter gives the same
  // seed again.
  EXPECT_EQ(air_seed, 0xABCDu * 0x9E3779B1u ^ 0x5EEDu);
  const CombatShip& own = air_ships[0];
  const CombatShip& foe = air_ships[1];
  EXPECT_EQ(own.hp, 120.0f);
  EXPECT_EQ(own.hp_max, 150.0f);
  EXPECT_EQ(own.type, 3);
  EXPECT_EQ(own.gun_level, 1.0f);
  EXPECT_EQ(own.gun_level2, 3.0f);
  EXPECT_EQ(own.special_reload, 1.0f);
  EXPECT_EQ(foe.hp, 90.0f);
  EXPECT_EQ(foe.gun_level, 4.0f);
  EXPECT_EQ(foe.gun_level2, 7.0f);
  EXPECT_EQ(foe.team, 1);
  EXPECT_EQ(foe.bot_here, 1);
  EXPECT_EQ(foe.target, 0);
  EXPECT_EQ(own.target, 1);
  EXPECT_EQ(foe.special_reload, 2.5f);
  EXPECT_EQ(std::u16string(foe.name), u"Raider") << "the last world record with the id names the enemy";
  EXPECT_GT(own.speed, 0.0f) << "ships start at 72 % of their top speed";
  // The record reporting a result ends the fight.
  air_enc[4] = 1;
  // The same call starts and ends the fight. Byte 4 of the record, nonzero here, makes it leave.
  air_enc_sync_combat(air_enc);
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  // TearDown doesn't clear the world records, and the next test keeps the same air_enc_id. With
  // the count left at 2, its enemy would be named Raider.
  world_ship_count = 0;
}

TEST_F(AirMatch, EscInTheOfflineFightReportsTheRetreatOnce) {
  ASSERT_TRUE(headless_load_rules());
  std::memset(air_enc, 0, sizeof air_enc);
  // Just the two maximums are set; a current hp of 0 in the record doesn't keep the fight from
  // starting.
  air_test_u16(air_enc + 10, 100), air_test_u16(air_enc + 18, 100);
  air_enc[29] = 1;
  air_enc_combat_requested = 1;
  air_enc_sync_combat(air_enc);
  ASSERT_EQ(air_combat_active, 1);
  EXPECT_EQ(std::u16string(air_ships[1].name).size(), 1u) << "a one-character stand-in without a world record";
  // The record still shows no result, so here it is the key alone that ends the fight and marks
  // the result as sent.
  air_on_key(27);
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(air_result_sent, 1);
}

}  // namespace
