// The crew fight against the loopback server: started from the WORLD screen's dialog of a
// server airship, fought order by order with the keys and the display's buttons until the
// server names the result, then back in the world; what the server's own reader finds in each
// message the client sends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "support/test_account_server.h"
#include "support/test_crew_server.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/panel_probe.h"
#include "worldui/world_panels.h"

namespace {

class CrewFightWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    // Enemies of 2 hit points: a short fight; the account side grants a victory's spoils.
    accounts = std::make_unique<TestAccountServer>(server);
    test_crew_server_install(server, 2, accounts.get());
    game_time = 5.0f;
    squad_count = 3;
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
      unit_init_recruit(&squad_roster[i], i % 4);
      squad_roster[i].max_hp = squad_roster[i].hp = 30;
      squad_selected[i] = i < 3;
      profile_words[PROFILE_RECOVERY + i] = 0;
    }
    data_rules[2656] = 1;  // server airships may be boarded
  }
  void TearDown() override {
    crew_leave();
    world_substate = 0;
    world_ship_count = 0;
    NetWire::TearDown();
  }
  std::unique_ptr<TestAccountServer> accounts;
  // A frame of the fight: the connection's messages, the fight's step, its display.
  void frame(float dt = 0.05f) {
    net_pump(dt);
    game_time += dt;
    if (crew_fight_active) crew_update(dt);
    if (crew_fight_active) {
      ui_fake_clear();
      crew_draw_hud();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Frames until the condition holds or the wall-clock bound runs out.
  template <typename F>
  bool until(F done, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) frame();
    return done();
  }
  // A server airship beside the player, its dialog open.
  void open_ship_dialog(uint32_t id) {
    uint8_t* r = world_ships[0];
    std::memset(r, 0, WORLD_SHIP_BYTES);
    std::memcpy(r, &id, 4);
    const char16_t nick[] = u"Heron";
    for (int i = 0; nick[i]; i++) r[12 + 2 * i] = (uint8_t)nick[i];
    r[68] = 3;
    world_ship_count = 1;
    world_substate = 3;
    world_target_x = 0, world_target_y = 0;
  }
};

TEST_F(CrewFightWire, AFightStartedFromAnAirshipsDialogIsPlayedToItsResult) {
  const uint32_t id = 0xF0000010u;
  profile_money = 500, profile_parts = 7, world_fuel = 10;  // a tank far from full
  open_ship_dialog(id);
  ui_fake_clear();
  wui_object_dialog(1.0f, 1920.0f);
  panel_press(960.0f - 105.0f + 5.0f, 750.0f + 5.0f);  // the boarding button
  ui_fake_clear();
  wui_object_dialog(1.0f, 1920.0f);
  ASSERT_EQ(crew_fight_active, 1) << "the boarding button starts the fight";
  ASSERT_EQ(game_state, (uint32_t)FAC);
  EXPECT_EQ(world_substate, 0);

  ASSERT_TRUE(server.wait_received(240, 1, 5000));
  TestCrewOrder crew = test_parse_crew(server.received().back());
  ASSERT_TRUE(crew.ok);
  EXPECT_EQ(crew.sub, 0);
  EXPECT_EQ(crew.enemy_id, id);
  ASSERT_EQ(crew.members.size(), 3u);
  EXPECT_EQ(crew_enemy_class, 3);

  ASSERT_TRUE(until([] { return crew_phase >= 1 && !crew_playing; })) << test_received_types(server);
  ASSERT_EQ(crew_fighter_count, 6);
  EXPECT_EQ(crew_side_count(0), 3);
  EXPECT_EQ(crew_side_count(1), 3);

  // Orders until the server names a result: the first by the display's attack button and a
  // click on an enemy, the rest by the keys (attack, guard, the special, the once-action).
  int orders = 0;
  const int keys[] = {'3', '2', '4', '1'};
  while (crew_result == 0 && orders < 40) {
    ASSERT_TRUE(until([] { return crew_result != 0 || (!crew_playing && !crew_awaiting); })) << orders;
    if (crew_result != 0) break;
    int before = server.count_received(240);
    if (orders == 0) {
      float H = 1080.0f, W = 1920.0f, p = 340.0f, c = W - 2.0f * p - 60.0f;
      panel_press(p + 42.0f + 5.0f, H - 102.0f + 5.0f);
      frame();
      ASSERT_EQ(crew_target_mode, 1) << "the attack button opens the enemy choice";
      // The click on empty space is the choice's and sends nothing.
      panel_press(5.0f, 5.0f);
      frame();
      EXPECT_EQ(server.count_received(240), before);
      EXPECT_EQ(crew_target_mode, 1);
      (void)c;
      crew_send_action(CREW_ACT_ATTACK, 3);
    } else {
      int key = keys[orders % 4];
      if (key == '1') {
        crew_on_key('1');
        crew_send_action(CREW_ACT_ATTACK, 3);
      } else {
        crew_on_key(key);
        if (crew_target_mode == 2) crew_send_action(CREW_ACT_SPECIAL, 3);
        if (!crew_awaiting) crew_on_key('3');  // the special still cooling or the once-action used
      }
    }
    ASSERT_TRUE(server.wait_received(240, before + 1, 5000));
    TestCrewOrder o = test_parse_crew(server.received().back());
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.sub, 1);
    EXPECT_EQ(o.token, crew_turn_token) << "the order echoes the turn token";
    orders++;
  }
  ASSERT_NE(crew_result, 0) << orders;
  EXPECT_EQ(crew_result, CREW_RESULT_VICTORY);
  ASSERT_TRUE(until([] { return !crew_playing; }));
  EXPECT_EQ(crew_phase, 2);
  EXPECT_EQ(crew_reward.v1, 120u);
  EXPECT_EQ(crew_reward.v5, 255);
  // The spoils the result lists come with the server's figures: the money, the parts and the
  // fuel in the tank grow by them (the fuel had stayed as it was).
  EXPECT_EQ(crew_reward.v3, 4);
  EXPECT_EQ(crew_reward.v6, 6);
  ASSERT_TRUE(until([] { return profile_parts != 7; })) << test_received_types(server);
  EXPECT_EQ(profile_money, 620);
  EXPECT_EQ(profile_parts, 11);
  EXPECT_EQ(world_fuel, 16);
  EXPECT_EQ(server.count_received(28), 1) << "the figures asked for once";
  for (int32_t i = 0; i < crew_fighter_count; i++) {
    if (crew_fighters[i].side == 1) { EXPECT_GT(crew_fighters[i].death_time, 0.0f) << i; }
  }

  // The result panel shows 0.8 s after the end; its button leaves.
  for (int k = 0; k < 20; k++) frame();
  ui_fake_clear();
  crew_draw_hud();
  ASSERT_TRUE(panel_text(lang16(2 * CREW_TX_VICTORY)));
  panel_press(960.0f - 150.0f + 5.0f, 540.0f - 165.0f + 330.0f - 122.0f + 5.0f);
  ui_fake_clear();
  crew_draw_hud();
  EXPECT_EQ(crew_fight_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
}

// The centre banner that opens each of the server's states and the turn list's header name the
// same turn, in the same words, on every frame that shows both: orders given by the guard key,
// the server's states played back as they come.
TEST_F(CrewFightWire, TheBannerAndTheTurnListNameTheSameTurn) {
  open_ship_dialog(0xF0000012u);
  std::vector<uint8_t> record(world_ships[0], world_ships[0] + WORLD_SHIP_BYTES);
  crew_start(record.data());
  ASSERT_TRUE(until([] { return crew_phase >= 1 && !crew_playing; })) << test_received_types(server);
  int both = 0;
  for (int orders = 0; orders < 3; orders++) {
    ASSERT_EQ(crew_result, 0);
    int before = server.count_received(240);
    crew_on_key('3');
    ASSERT_TRUE(server.wait_received(240, before + 1, 5000)) << orders;
    ASSERT_TRUE(until([&] {
      // The banner over the deck and the header of the list at the right, as this frame drew them.
      std::u16string banner, header;
      for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
        if (o->glyphs.empty()) continue;
        if (crew_banner_text[0] && o->text() == crew_banner_text && o->glyphs[0].y > 200.0f) banner = o->text();
        if (o->glyphs[0].y < 60.0f && o->glyphs[0].x > 1700.0f) header = o->text();
      }
      if (!banner.empty() && !header.empty()) {
        both++;
        EXPECT_EQ(std::string(banner.begin(), banner.end()), std::string(header.begin(), header.end())) << orders;
      }
      return !crew_playing && !crew_awaiting;
    })) << orders;
  }
  EXPECT_GT(both, 10) << "the banner showed with the list";
}

TEST_F(CrewFightWire, AServerThatDoesNotAnswerKeepsTheFightWaiting) {
  server.on(240, [](TestGameSession&, const std::string&) {});
  open_ship_dialog(0xF0000011u);
  std::vector<uint8_t> record(world_ships[0], world_ships[0] + WORLD_SHIP_BYTES);
  crew_start(record.data());
  ASSERT_TRUE(server.wait_received(240, 1, 5000));
  ASSERT_EQ(crew_fight_active, 1);
  for (int k = 0; k < 400; k++) frame(0.1f);
  EXPECT_EQ(crew_fight_active, 1);
  EXPECT_EQ(crew_phase, 0);
  EXPECT_EQ(game_state, (uint32_t)FAC);
  EXPECT_EQ(server.count_received(240), 1) << "nothing more was sent while waiting";
}

}  // namespace
