// What the air combat says to the server and what it takes from the queue and match control:
// ship states, damage reports and actions byte by byte, the queue status, a host change and the
// result; then the pickups and abilities, offline and as the server relays them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/messages.h"
#include "aircombat/pickups.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "support/catalogue_file.h"
#include "ui/notify.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes sent() { return Bytes(net_test_sent, net_test_sent + net_test_sent_length); }

// Three ships; the own ship is second in the server's list and hosts the third, a bot.
struct AirWire : ::testing::Test {
  void SetUp() override {
    test_load_content_language("en");
    Bytes m(16 + 3 * AIR_ENTRY_BYTES, 0);
    m[0] = (uint8_t)m.size();
    m[2] = 246, m[3] = 2, m[4] = 1, m[5] = 1, m[6] = 3, m[8] = 7, m[12] = 60;
    for (int i = 0; i < 3; i++) {
      uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
      e[0] = (uint8_t)(i + 1), e[4] = (uint8_t)(i == 1), e[6] = 1, e[8] = (uint8_t)(i == 2), e[10] = 100, e[12] = 100;
      e[20] = (uint8_t)('P' + i);
    }
    game_state = WORLD;
    game_time = 20.0f;
    ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
    air_countdown = 0.0f;
    online_mode = 1;
    net_test_capture = 1;
    net_test_sent_count = 0;
  }
  void TearDown() override {
    if (air_combat_active) air_leave();
    net_test_capture = 0;
    online_mode = 0;
    air_encounter_mode = 0;
  }
  static void deliver(Bytes m) {
    m[0] = (uint8_t)m.size(), m[1] = (uint8_t)(m.size() >> 8);
    air_on_message(m.data(), (int32_t)m.size());
  }
};

TEST_F(AirWire, StatesGoOutForTheShipsFlownHereAtTheSendRate) {
  ASSERT_EQ(air_slot_of[0], 1);
  ASSERT_EQ(air_ships[2].bot_here, 1);
  CombatShip* s = &air_ships[0];
  s->x = 123.45f, s->alt = 150.0f, s->z = -5.0f;
  s->heading = -0.0001f;  // just below 0: 65534, not a wrap to 65535 - 1
  s->speed = 70.0f, s->climb_rate = -40.0f, s->turn_rate = 0.5f;
  s->fire_held = 1, s->throttle = -0.5f;
  s->target = 2, s->lock = 0.5f;
  CombatShip* bot = &air_ships[2];
  *bot = CombatShip{};
  bot->server_index = 2, bot->bot_here = 1, bot->target = -1, bot->hp_max = 1.0f;
  bot->death_timer = 1.0f;  // the bot's wreck still falls: still sent
  bot->x = 7000.0f;
  air_send_timer = 0.0f;
  air_send_states(0.016f);
  ASSERT_EQ(net_test_sent_count, 1);
  Bytes want = {35, 0, 57, 8, 2,
                1, 0xD2, 0x04, 0xDC, 0x05, 0, 0, 0xFE, 0xFF, 255, 0x81, 25, 3, 255, 127,
                2, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0};
  EXPECT_EQ(sent(), want);
  // The timer holds the next message back; a crashed wreck and remote ships are never sent.
  air_send_states(1.0f / air_param(62) - 0.01f);
  EXPECT_EQ(net_test_sent_count, 1);
  air_ships[2].crashed = 1;
  air_send_states(0.02f);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent[4], 1);
  EXPECT_EQ(net_test_sent_length, 20);
}

TEST_F(AirWire, DamageReportsAccumulateAndSendWholeParts) {
  air_report_damage(0, 1, 2.6f, 0);
  air_report_damage(0, 1, 2.6f, 0);
  air_report_damage(2, 0, 0.4f, 2);
  air_report_damage(0, 7, 5.0f, 0);  // no such slot
  ASSERT_EQ(air_damage_count, 2);
  air_send_timer = 0.0f;
  air_send_states(0.0f);
  ASSERT_EQ(net_test_sent_count, 2);  // states, then the reports
  Bytes want = {10, 0, 57, 9, 6, 1, 0, 5, 0, 0};
  EXPECT_EQ(sent(), want);
  EXPECT_NEAR(air_damage_amounts[0], 0.2f, 1e-4f);
  // The fraction carries: 0.2 + 0.9 makes the next whole point.
  air_report_damage(0, 1, 0.9f, 0);
  air_send_timer = 0.0f;
  air_send_states(0.0f);
  EXPECT_EQ(sent(), (Bytes{10, 0, 57, 9, 6, 1, 0, 1, 0, 0}));
}

TEST_F(AirWire, DamageReportsStopAt96EntriesAndSplitAt48) {
  for (int k = 0; k < 100; k++) air_report_damage(0, 1, 1.0f, k);
  ASSERT_EQ(air_damage_count, AIR_DAMAGE_REPORTS);
  air_send_timer = 0.0f;
  air_send_states(0.0f);
  EXPECT_EQ(net_test_sent_count, 3);
  EXPECT_EQ(net_test_sent_length, 5 + 5 * 48);
  EXPECT_EQ(net_test_sent[5 + 5 * 47 + 4], 95);
}

TEST_F(AirWire, ActionsAndTheEncounterResultByteByByte) {
  AirProjectile p{};
  p.shooter = 2, p.target = 0, p.shot_id = 0x9123;
  p.pos = vec3_make(-1.0f, 6553.6f, 12.34f);
  p.dir = vec3_make(1.0f, -1.0f, 0.5f);
  air_send_shot(&p);
  EXPECT_EQ(sent(), (Bytes{18, 0, 57, 9, 1, 2, 1, 0x23, 0x91, 0, 0, 0xFF, 0xFF, 123, 0, 127, 0x81, 63}));
  p.target = -1;
  air_send_shot(&p);
  EXPECT_EQ(net_test_sent[6], 255);
  air_send_countermeasure(1);
  EXPECT_EQ(sent(), (Bytes{6, 0, 57, 9, 2, 0}));
  air_send_ability(0, -1);
  EXPECT_EQ(sent(), (Bytes{7, 0, 57, 9, 7, 1, 255}));
  air_send_leave();
  EXPECT_EQ(sent(), (Bytes{5, 0, 57, 9, 5}));
  air_ships[0].hp = 123.6f, air_ships[1].hp = -3.0f;
  air_own_shots = 300, air_own_hits = 7;
  air_result_sent = 0;
  air_send_encounter_result(1);
  EXPECT_EQ(sent(), (Bytes{12, 0, 57, 6, 1, 0, 124, 0, 0, 0, 255, 7}));
  EXPECT_EQ(air_result_sent, 1);
  // Offline nothing goes out, yet the result counts as sent.
  online_mode = 0;
  int before = net_test_sent_count;
  air_result_sent = 0;
  air_send_encounter_result(2);
  EXPECT_EQ(net_test_sent_count, before);
  EXPECT_EQ(air_result_sent, 1);
}

// Logging out ends the queue the session waited in: the next login starts in none.
TEST_F(AirWire, LoggingOutLeavesTheQueue) {
  deliver({0, 0, 246, 1, 6, 40, 1, 1});
  ASSERT_EQ(air_queue_joined, 1);
  ASSERT_EQ(air_queue_mode, 1);
  net_reset();
  EXPECT_EQ(air_queue_joined, 0);
  EXPECT_EQ(air_queue_size, 0);
  EXPECT_EQ(air_queue_wait, 0);
  EXPECT_EQ(air_queue_mode, -1);
}

TEST_F(AirWire, QueueStatusHostChangeAndResult) {
  air_queue_joined = 1;
  int notices = ui_notice_count;
  deliver({0, 0, 246, 0, 3});
  EXPECT_EQ(air_queue_joined, 0);
  EXPECT_EQ(ui_notice_count, notices + 1);
  deliver({0, 0, 246, 1, 6, 40, 1, 5});
  EXPECT_EQ(air_queue_size, 6);
  EXPECT_EQ(air_queue_wait, 40);
  EXPECT_EQ(air_queue_joined, 1);
  EXPECT_EQ(air_queue_mode, -1);
  deliver({0, 0, 246, 1, 6, 40, 1});  // short: kept as it was
  EXPECT_EQ(air_queue_size, 6);

  // Another client hosts: the bot here becomes remote; a host index beyond the ships is dropped.
  air_ships[2].correction = vec3_make(1.0f, 2.0f, 3.0f);
  deliver({0, 0, 246, 3, 9, 0x04, 0});
  EXPECT_EQ(air_ships[2].bot_here, 1);
  deliver({0, 0, 246, 3, 0, 0x04, 0});
  EXPECT_EQ(air_host_index, 0);
  EXPECT_EQ(air_ships[2].bot_here, 0);
  EXPECT_EQ(air_ships[2].remote, 1);
  EXPECT_EQ(air_ships[2].correction.x, 0.0f);
  EXPECT_EQ(air_ships[1].remote, 1);
  deliver({0, 0, 246, 3, 1, 0x04, 0});
  EXPECT_EQ(air_ships[2].bot_here, 1);
  EXPECT_EQ(air_ships[2].remote, 0);
  EXPECT_EQ(air_ships[1].bot_here, 0);

  // The result: the own team (1) won; the kills of a third entry the length does not cover stay.
  air_ships[2].kills = 9;
  deliver({0, 0, 246, 4, 1, 42, 0, 3, 2, 0x10, 0x01, 0, 5, 0x20, 0, 0});
  EXPECT_EQ(air_match_result, 1);
  EXPECT_EQ(air_result_extra, 42);
  EXPECT_EQ(air_result_sent, 1);
  EXPECT_EQ(air_ships[1].kills, 2);
  EXPECT_EQ(air_ships[1].damage_dealt, 272.0f);
  EXPECT_EQ(air_ships[0].kills, 5);
  EXPECT_EQ(air_ships[2].kills, 9);
  deliver({0, 0, 246, 4, 2, 0, 0, 0});  // a second result changes nothing
  EXPECT_EQ(air_match_result, 1);
}

// ---- pickups and abilities ----

struct AirPickups : AirWire {
  void SetUp() override {
    AirWire::SetUp();
    air_online = 0;
    data_rules[2965] = 20, data_rules[2966] = 35, data_rules[2967] = 4, data_rules[2968] = 30;
    data_rules[2969] = 22, data_rules[2970] = 260, data_rules[2972] = 1500, data_rules[2973] = 6;
    for (int i = 0; i < 3; i++) {
      air_ships[i].x = 300.0f + 100.0f * (float)i, air_ships[i].alt = 150.0f, air_ships[i].z = 300.0f;
      air_ships[i].bot_here = 0, air_ships[i].remote = 0;
    }
    air_pickup_count = 1;
    air_pickups[0] = AirPickup{400.0f, 152.0f, 303.0f, 0.0f, AIR_ABILITY_BURST};
  }
};

TEST_F(AirPickups, AShipHoldingAnAbilityLeavesThePickupForTheNext) {
  air_ships[1].x = 400.0f;  // ship 1 lies on the pickup too, after ship 0 in slot order
  air_ships[0].x = 401.0f, air_ships[0].ability = AIR_ABILITY_REPAIR;
  air_update_pickups(0.016f);
  EXPECT_EQ(air_ships[0].ability, AIR_ABILITY_REPAIR);
  EXPECT_EQ(air_ships[1].ability, AIR_ABILITY_BURST);
  EXPECT_EQ(air_pickups[0].kind, 0);
  EXPECT_EQ(air_pickups[0].respawn_time, game_time + 20.0f);
  // Out of vertical reach (1.4 r) nothing is taken; after the respawn time it has a kind again.
  air_ships[1].ability = 0, air_ships[1].alt = 161.0f, air_ships[0].x = 300.0f;
  game_time += 21.0f;
  air_update_pickups(0.016f);
  EXPECT_GE(air_pickups[0].kind, 1);
  EXPECT_LE(air_pickups[0].kind, 4);
  EXPECT_EQ(air_ships[1].ability, 0);
}

TEST_F(AirPickups, RepairIsRefusedAtFullHealthAndCappedInTheEncounter) {
  CombatShip* s = &air_ships[0];
  s->ability = AIR_ABILITY_REPAIR;
  s->hp = s->hp_max;
  EXPECT_EQ(air_use_ability(0), 0);
  EXPECT_EQ(s->ability, AIR_ABILITY_REPAIR);
  air_encounter_mode = 1;
  air_ref_hp = 60.0f;
  s->hp = 50.0f, s->ability_ready_time = 0.0f;
  EXPECT_EQ(air_use_ability(0), 1);
  EXPECT_EQ(s->hp, 60.0f);
  EXPECT_EQ(s->ability, 0);
}

TEST_F(AirPickups, StrikeDamageStaysANumberWhateverTheEncounterPercent) {
  CombatShip* s = &air_ships[0];
  air_ships[1].x = 300.0f, air_ships[1].z = 400.0f;  // straight ahead along +z
  s->heading = 0.0f, s->speed = 40.0f, s->climb_rate = 0.0f;
  air_encounter_mode = 1;
  for (int32_t pct : {0, 50}) {
    data_rules[3076] = pct;
    air_ships[1].hp = air_ships[1].hp_max, air_ships[1].armour = 0.0f, air_ships[1].death_timer = 0.0f;
    s->ability = AIR_ABILITY_STRIKE, s->ability_ready_time = 0.0f;
    ASSERT_EQ(air_use_ability(0), 1) << pct;
    EXPECT_TRUE(std::isfinite(air_ships[1].hp)) << pct;
    EXPECT_LT(air_ships[1].hp, air_ships[1].hp_max) << pct;
  }
  data_rules[3076] = 100;
  // Without a ship in the cone the strike is refused and stays held.
  air_ships[1].z = 100.0f;
  s->ability = AIR_ABILITY_STRIKE, s->ability_ready_time = 0.0f;
  EXPECT_EQ(air_use_ability(0), 0);
  EXPECT_EQ(s->ability, AIR_ABILITY_STRIKE);
}

TEST_F(AirPickups, OnlineAUseWaitsForTheServer) {
  air_online = 1;
  CombatShip* s = &air_ships[0];
  s->ability = AIR_ABILITY_BURST;
  EXPECT_EQ(air_use_ability(0), 1);
  EXPECT_EQ(sent(), (Bytes{7, 0, 57, 9, 7, 1, 255}));
  EXPECT_EQ(s->ability, AIR_ABILITY_BURST);
  EXPECT_LT(s->burst_until, game_time);
  deliver({0, 0, 247, 7, 1, 4, 255, 0, 0});
  EXPECT_EQ(s->ability, 0);
  EXPECT_NEAR(s->burst_until, game_time + 1.5f, 1e-4f);
  // A user or target beyond the match's ships, or a kind outside 1..4, is dropped.
  air_ships[2].ability = AIR_ABILITY_ROCKETS;
  deliver({0, 0, 247, 7, 3, 2, 255, 0, 0});
  deliver({0, 0, 247, 7, 2, 2, 7, 0, 0});
  deliver({0, 0, 247, 7, 2, 5, 255, 0, 0});
  EXPECT_EQ(air_ships[2].ability, AIR_ABILITY_ROCKETS);
  deliver({0, 0, 247, 7, 2, 2, 1, 0, 0});
  EXPECT_EQ(air_ships[2].ability, 0);
  EXPECT_EQ(air_ships[2].bonus_rockets, 4);
  EXPECT_EQ(air_ships[2].target, 0);
}

TEST_F(AirPickups, ThePickupListAndItsGrant) {
  air_online = 1;
  // Grant a strike to the own ship (index 1); two pickups: the first taken, the second a repair.
  Bytes m = {0, 0, 247, 6, 1, 3, 2,
             0, 0x10, 0x27, 0xDC, 0x05, 0x20, 0x4E,
             1, 0xFF, 0xFF, 0, 0, 0x01, 0};
  deliver(m);
  EXPECT_EQ(air_ships[0].ability, AIR_ABILITY_STRIKE);
  ASSERT_EQ(air_pickup_count, 2);
  EXPECT_EQ(air_pickups[0].kind, 0);
  EXPECT_FLOAT_EQ(air_pickups[0].x, 1000.0f);
  EXPECT_FLOAT_EQ(air_pickups[0].y, 150.0f);
  EXPECT_FLOAT_EQ(air_pickups[0].z, 2000.0f);
  EXPECT_EQ(air_pickups[1].kind, AIR_ABILITY_REPAIR);
  EXPECT_FLOAT_EQ(air_pickups[1].x, 6553.5f);
  // Short, over 12 entries, or a grant to a ship beyond the match: the list stays.
  Bytes shorter(m.begin(), m.end() - 1);
  deliver(shorter);
  Bytes many(7 + 7 * 13, 0);
  many[2] = 247, many[3] = 6, many[4] = 255, many[6] = 13;
  deliver(many);
  m[4] = 5;
  deliver(m);
  EXPECT_EQ(air_pickup_count, 2);
  m[4] = 255, m[6] = 0;
  deliver(Bytes(m.begin(), m.begin() + 7));
  EXPECT_EQ(air_pickup_count, 0);
}

}  // namespace
