// The cell panel's upgrade buttons and the object dialog's challenge and fight, clicked against
// the loopback server: what the server's own reader finds in each message, and a site fight that
// goes from the dialog through the encounter and the server's answers into the battle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "app/game_state.h"
#include "battle/duel.h"
#include "battle/start.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "worldui/panel_probe.h"
#include "worldui/world_panels.h"

namespace {

const float TX = 1920.0f - 404.0f;
const float X = 960.0f;

class WorldPanelsWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    ship_cell_x = ship_cell_y = 0;
    ship_offset_x = ship_offset_y = 0.0f;
    world_substate = 0;
    wui_selected = 0;
    world_encounter_pending = ENC_NONE;
    std::memset(profile_words, 0, sizeof profile_words);
    profile_words[PROFILE_LEVEL] = 12;
    profile_words[PROFILE_CURRENCY2] = 5000;
    profile_words[PROFILE_MONEY] = 5000;
    base_materials[0] = base_materials[1] = 500;
    net_request_cooldown = 0.0f;
    squad_count = 4;
    for (int32_t i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
    }
  }
  void TearDown() override {
    world_substate = 0;
    wui_selected = 0;
    NetWire::TearDown();
  }
  void frame() {
    ui_fake_clear();
    float W = 1920.0f;
    if (world_substate != 0) wui_object_dialog(1.0f, W);
    else wui_cell_panel(1.0f, W);
  }
  void click(float x, float y) {
    panel_press(x, y);
    frame();
  }
  void select(int32_t x, int32_t y) {
    wui_selected = 1;
    wui_selected_x = x, wui_selected_y = y;
    world_explore_mark(x, y);
  }
};

TEST_F(WorldPanelsWire, TheUpgradeButtonsSendWhatTheServerReads) {
  // Two of the server's buildings, one captured by the player at level 2.
  deliver({test_cell_list(1, {{10, -7, 1}, {12, -7, 1}}),
           test_world_update({}, {TestSite{10, -7, account_id, u"Me", 2, 0, 1}})});
  ASSERT_EQ(world_cell_class(10, -7), CELL_BUILDING);
  ASSERT_EQ(world_captured_site_at(10, -7), 0);
  select(10, -7);
  frame();
  ASSERT_TRUE(panel_text(cat16(1182)));
  click(TX + 10.0f, 250.0f + 10.0f);
  ASSERT_TRUE(server.wait_received(20, 1, 5000));
  std::string up = last_received(20);
  ASSERT_EQ(up.size(), 13u);
  EXPECT_EQ((int32_t)test_read_u32(up, 3), 10);
  EXPECT_EQ((int32_t)test_read_u32(up, 7), -7);
  EXPECT_EQ((uint8_t)up[11], 3);
  EXPECT_EQ((uint8_t)up[12], base_building_level(0));

  // Its cell bonus entry: the bonus button orders level 1.
  ASSERT_EQ(net_grow_sites(4), 1);
  cell_bonus_x[0] = 10, cell_bonus_y[0] = -7, cell_bonus_level[0] = 0, cell_bonus_percent[0] = 5;
  cell_bonus_count = 1;
  frame();
  click(TX + 10.0f, 328.0f + 10.0f);
  ASSERT_TRUE(server.wait_received(105, 1, 5000));
  std::string order = last_received(105);
  ASSERT_EQ(order.size(), 12u);
  EXPECT_EQ((int32_t)test_read_u32(order, 3), 10);
  EXPECT_EQ((int32_t)test_read_u32(order, 7), -7);
  EXPECT_EQ((uint8_t)order[11], 1);

  // A wreck field of the server's on the player's other building, kept at income level 1.
  deliver({test_array_size(1, 1), test_world_objects({TestServerSite{12, -7, 2}}, {}, {}), test_array_size(1, 0)});
  ASSERT_EQ(server_site_count, 1);
  server_sites[0].client_byte = 1;
  world_cell_record(12, -7, 1)->owner = account_id;
  net_request_cooldown = 0.0f;
  select(12, -7);
  frame();
  ASSERT_TRUE(panel_text(lang16(50066)));
  click(TX + 10.0f, 322.0f + 10.0f);
  ASSERT_TRUE(server.wait_received(193, 1, 5000));
  std::string tier = last_received(193);
  ASSERT_EQ(tier.size(), 12u);
  EXPECT_EQ((int32_t)test_read_u32(tier, 3), 12);
  EXPECT_EQ((int32_t)test_read_u32(tier, 7), -7);
  EXPECT_EQ((uint8_t)tier[11], 2);
}

TEST_F(WorldPanelsWire, AChallengeAndASiteFightReachTheServerAndTheBattleBegins) {
  const uint32_t id = 0x00ABCDEFu;
  deliver(test_world_update({TestShip{id, 1, 0, u"Heron"}}, {}));
  ASSERT_NE(world_ship_at(1, 0), nullptr);
  world_substate = 3;
  world_target_x = 1, world_target_y = 0;
  frame();
  ASSERT_TRUE(panel_text(cat16(1259)));
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  ASSERT_TRUE(server.wait_received(6, 1, 5000));
  std::string challenge = last_received(6);
  ASSERT_EQ(challenge.size(), 8u);
  EXPECT_EQ(test_read_u32(challenge, 3), id);
  EXPECT_EQ((uint8_t)challenge[7], 0);
  EXPECT_EQ(world_substate, 0);

  // An uncleared site next to the airship: the dialog's fight goes through the encounter.
  duel_challenge_state = 0;
  deliver(test_world_update({}, {}));
  int32_t sx = 0, sy = 0;
  bool found = false;
  for (int32_t r = 1; r < 200 && !found; r++)
    for (int32_t dx = -r; dx <= r && !found; dx++)
      for (int32_t dy = -r; dy <= r && !found; dy++)
        if (world_cell_class(dx, dy) == CELL_SITE_GROUND && world_site_exists(dx, dy) && !world_in_poi_radius(dx, dy))
          sx = dx, sy = dy, found = true;
  ASSERT_TRUE(found);
  ship_cell_x = sx - 1, ship_cell_y = sy;
  data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
      data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  world_substate = 1;
  world_target_x = sx, world_target_y = sy;
  frame();
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  ASSERT_NE(world_encounter_pending, ENC_NONE);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (game_state == WORLD && std::chrono::steady_clock::now() < until) {
    // The simulated clock runs far ahead of the wall clock, and the loopback server sends no
    // sign of life of its own: the link counts as alive.
    world_sim_frames(1, 0.05f);
    net_last_rx = plat_tick_count();
    net_pump(0.05f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
      data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 0;
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(server.count_received(135), 1) << "a site battle also asks the encounter query";
  std::string start = last_received(146);
  ASSERT_EQ(start.size(), 20u);
  EXPECT_EQ((uint8_t)start[3], 1) << "a site battle";
  EXPECT_EQ((int32_t)test_read_u32(start, 4), sx);
  EXPECT_EQ((int32_t)test_read_u32(start, 8), sy);
  EXPECT_EQ(battle_cell_x, sx);
}

}  // namespace
