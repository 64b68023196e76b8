// The air encounter against the loopback server: the server's volleys shown step by step on the
// map, the player's retreat and the fight in real time, and the result back in the world; what
// the server's own reader finds in each message the client sends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "squad/squad.h"
#include "squad/airship.h"
#include "support/headless_battle.h"
#include "support/net_wire.h"
#include "support/test_encounter_server.h"
#include "ui/notify.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/encounter.h"
#include "world/world.h"

extern int32_t air_start_wounds_mode;

namespace {

constexpr uint32_t ENEMY = 0xF0000010u;

class AirEncounterServerWire : public NetWire {
 protected:
  std::unique_ptr<TestAirEncounterServer> enc;

  void SetUp() override {
    NetWire::SetUp();
    net_test_capture = 0;  // the messages go to the server
    game_time = 5.0f;
    battle_request_sent = 0;
    world_local_ship_battle = 0;
    squad_count = 3;
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
      unit_init_recruit(&squad_roster[i], i % 4);
      squad_roster[i].max_hp = squad_roster[i].hp = 30;
      squad_selected[i] = i < 3;
      profile_words[PROFILE_RECOVERY + i] = 0;
    }
    // The enemy one cell east of the own airship.
    uint8_t* r = world_ships[0];
    std::memset(r, 0, WORLD_SHIP_BYTES);
    uint32_t id = ENEMY;
    int32_t x = ship_cell_x + 1, y = ship_cell_y;
    std::memcpy(r, &id, 4);
    std::memcpy(r + 4, &x, 4);
    std::memcpy(r + 8, &y, 4);
    r[68] = 3;
    world_ship_count = 1;
  }
  void TearDown() override {
    if (enc) enc->stop();
    air_leave();
    air_enc_end();
    battle_request_sent = 0;
    world_local_ship_battle = 0;
    world_ship_count = 0;
    game_state = WORLD;
    NetWire::TearDown();
  }
  void serve(const TestAirEncounterSetup& setup) {
    enc = std::make_unique<TestAirEncounterServer>(setup);
    enc->install(server);
  }
  static TestAirEncounterSetup quick() {
    TestAirEncounterSetup s;
    s.enemy_id = ENEMY;
    s.step_ms = 120;
    s.end_ms = 300;
    return s;
  }
  // A frame of the world as the encounter draws it: the connection, the map's ships and effects.
  void frame(float dt = 0.05f) {
    net_pump(dt);
    game_time += dt;
    mdl_begin_frame();
    air_enc_draw_effects();
    if (air_enc_active) {
      air_enc_ship_pose(0);
      ship_enc_slots[0].drawn = 1;
      air_enc_ship_pose(ENEMY);
      ship_enc_slots[1].drawn = 1;
      air_enc_draw_volleys();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  template <typename F>
  bool until(F done, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) frame();
    return done();
  }
};

}  // namespace

TEST_F(AirEncounterServerWire, AnAttackIsFoughtOutAndItsResultReturnsToTheWorld) {
  TestAirEncounterSetup s = quick();
  s.enemy_damage = 25;  // the own airship (a hull of 60) goes down on the fourth volley
  serve(s);
  world_engage_ship(0);
  ASSERT_TRUE(server.wait_received(146, 1, 5000));
  std::string ask = last_received(146);
  ASSERT_EQ(ask.size(), 20u);
  EXPECT_EQ((uint8_t)ask[3], 11) << "the engagement of another airship";
  EXPECT_EQ((int32_t)test_read_u32(ask, 4), ship_cell_x + 1);

  ASSERT_TRUE(until([] { return air_enc_active == 1; })) << test_received_types(server);
  EXPECT_EQ(air_enc_id, ENEMY);
  EXPECT_EQ(air_enc_initiator, 1) << "the player's own request was out";
  EXPECT_EQ(cam_dist_target, 13.0f);
  float x, z;
  EXPECT_EQ(air_enc_ship_xz(1, &x, &z, nullptr), 1) << "the listed enemy has a place on the map";

  // Each volley is a new step the scene fires.
  int steps = 0;
  float last_volley = air_enc_volley_time;
  ASSERT_TRUE(until([&] {
    if (air_enc_volley_time != last_volley) {
      steps++;
      last_volley = air_enc_volley_time;
    }
    return air_enc[4] != 0;
  }));
  EXPECT_EQ(air_enc[4], 2);
  EXPECT_GE(steps, 2);
  EXPECT_EQ(air_enc_u16(8), 0);
  EXPECT_EQ(air_start_wounds_mode, 2) << "the next boarding battle's start wounds";
  // The own side is the player's airship as its page shows it: the starting type, its hull,
  // armour, guns, dodge, bombs and damage per gun (the report gave every player a hull of 200,
  // armour 10, class 0 and guns 4 × 3,5).
  ASSERT_TRUE(headless_load_rules());
  std::memset(base_airship_modules, 0, sizeof base_airship_modules);
  int32_t page[AIRSHIP_STATS];
  base_airship_stats(0, page);
  EXPECT_EQ(air_enc_u16(10), page[0]) << "hull";
  EXPECT_EQ(air_enc[12], page[1]) << "armour";
  EXPECT_EQ(air_enc[13], page[1]);
  EXPECT_EQ(air_enc[15], 0) << "type";
  EXPECT_EQ(air_enc[56], page[2]) << "guns";
  EXPECT_EQ(air_enc[57], page[1]) << "armour";
  EXPECT_EQ(air_enc[58], page[3]) << "dodge";
  EXPECT_EQ(air_enc[62], page[6]) << "bombs";
  EXPECT_EQ(air_enc[68], page[5]) << "damage per gun";
  EXPECT_EQ(air_enc_sink_time, air_enc_result_time);

  // The server ends the encounter and turns the attack down: the player is back in the world.
  ASSERT_TRUE(until([] { return air_enc_active == 0; })) << test_received_types(server);
  ASSERT_TRUE(until([] { return battle_request_sent == 0; }));
  EXPECT_EQ(game_state, WORLD);
  EXPECT_EQ(enc->result(), 2);
  EXPECT_EQ(cam_dist_target, 15.0f);
  EXPECT_EQ(server.count_received(146), 1) << "no second request";
}

TEST_F(AirEncounterServerWire, ThePlayerRetreatsFromAShipThatAttacked) {
  serve(quick());
  int notices = ui_notice_count;
  enc->start(*server.last_session());
  ASSERT_TRUE(until([] { return air_enc_active == 1; }));
  EXPECT_EQ(air_enc_initiator, 0);
  EXPECT_GE(ui_notice_count, notices + 1) << "a ship of no player attacked";

  air_enc_send_leave();
  ASSERT_TRUE(until([] { return (air_enc[73] & 1) != 0; }));
  ASSERT_TRUE(server.wait_received(57, 1, 1000));
  EXPECT_EQ(last_received(57), std::string("\x04\x00\x39\x04", 4));
  ASSERT_TRUE(until([] { return air_enc[4] != 0; }));
  EXPECT_EQ(air_enc[4], 3) << "got away";
  EXPECT_GT(air_enc[70], 0);
  ASSERT_TRUE(until([] { return air_enc_active == 0; }));
}

TEST_F(AirEncounterServerWire, TheEncounterIsFoughtInRealTime) {
  TestAirEncounterSetup s = quick();
  s.step_ms = 400;
  serve(s);
  enc->start(*server.last_session());
  ASSERT_TRUE(until([] { return air_enc_active == 1; }));
  ASSERT_EQ(air_enc[29] & 1, 1);
  // A volley first, so that the fight's result follows a step that fired.
  ASSERT_TRUE(until([] { return air_enc[3] >= 2; }));
  ASSERT_EQ(air_enc[6], 1);
  air_enc_request_combat();
  ASSERT_TRUE(server.wait_received(57, 1, 2000));
  EXPECT_EQ(last_received(57), std::string("\x05\x00\x39\x05\x03", 5));
  // The next report still offers it: the fight starts here, the server's volleys wait.
  ASSERT_TRUE(until([] { return air_combat_active == 1; })) << test_received_types(server);
  int reports = enc->reports();
  for (int i = 0; i < 20; i++) frame();
  EXPECT_EQ(enc->reports(), reports) << "no volleys while the player fights";

  // Leaving the fight reports it; the server names the ending and the encounter closes.
  air_on_key(27);
  ASSERT_TRUE(until([] { return air_enc[4] != 0; }));
  EXPECT_EQ(air_enc[4], 4);
  std::string result = last_received(57);
  ASSERT_EQ(result.size(), 12u);
  EXPECT_EQ((uint8_t)result[3], 6);
  // The result's step fired no volley: the hulls are those the fight left, and no volley of the
  // step before is reported (or played) again beside them.
  EXPECT_EQ(air_enc_u16(8), (int32_t)test_read_u16(result, 6));
  EXPECT_EQ(air_enc_u16(16), (int32_t)test_read_u16(result, 8));
  EXPECT_EQ(air_enc[6], 0);
  EXPECT_EQ(air_enc[7], 0);
  EXPECT_EQ(air_enc_u16(24), 0);
  EXPECT_EQ(air_enc_u16(26), 0);
  ASSERT_TRUE(until([] { return air_enc_active == 0; }));
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(game_state, WORLD);
}

// In a group encounter the list (73) follows every report with its hulls: at the verdict it
// shows the beaten enemy sunk, as the columns do.
TEST_F(AirEncounterServerWire, TheGroupListKeepsToTheReportedHulls) {
  TestAirEncounterSetup s = quick();
  s.own_damage = 80;  // the enemy goes down on the second volley
  s.wingmen = {0x5151u};
  serve(s);
  enc->start(*server.last_session());
  ASSERT_TRUE(until([] { return air_enc_active == 1 && air_enc_list_count == 3; }));
  auto entry = [](uint32_t flags) {
    for (int32_t i = 0; i < air_enc_list_count; i++)
      if (air_enc_list[i].d & flags) return (int32_t)air_enc_list[i].a;
    return -1;
  };
  ASSERT_TRUE(until([] { return air_enc[4] != 0; }));
  EXPECT_EQ(air_enc[4], 1);
  EXPECT_TRUE(until([&] { return entry(16) == air_enc_u16(16) && entry(8) == air_enc_u16(8); }))
      << "the list shows enemy " << entry(16) << " and own " << entry(8) << ", the result " << air_enc_u16(16)
      << " and " << air_enc_u16(8);
  EXPECT_EQ(entry(16), 0);
}

TEST_F(AirEncounterServerWire, AWonAttackGoesAboardWithoutAskingAgain) {
  world_ships[0][70] = 1;  // the big kind of airship of no player
  TestAirEncounterSetup s = quick();
  s.own_damage = 80;  // the enemy goes down on the second volley
  serve(s);
  ui_banner_text = nullptr;
  world_engage_ship(0);
  ASSERT_TRUE(until([] { return air_enc_active == 1; }));
  EXPECT_EQ(air_enc_extra_crew, 1) << "a big airship of no player carries extra crew";
  ASSERT_TRUE(until([] { return air_enc[4] != 0; }));
  EXPECT_EQ(air_enc[4], 1);
  // The server lets the engagement go ahead: the boarding battle (kind 4) starts here at once
  // instead of sending the request again, as far as its set-up, which needs the game's battle
  // rules (this fixture loads none) and refuses with its banner.
  ASSERT_TRUE(until([&] { return enc->ended() && battle_request_sent == 0; })) << test_received_types(server);
  ASSERT_TRUE(until([] { return ui_banner_text == data_text + 13633; }));
  for (int i = 0; i < 20; i++) frame();
  EXPECT_EQ(server.count_received(146), 1);
  EXPECT_EQ(battle_reply_ok, 0);
}
