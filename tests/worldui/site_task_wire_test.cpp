// The server site dialog, the task panel and the point-of-interest entry against the loopback
// server: a site listed by the server is raised a level, a task the server set is claimed, and
// an entry the server allows leads to the factory's stand-in screen and back; what the server's
// own reader finds in each message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "factory/factory.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "support/world_sim.h"
#include "world/encounter.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/panel_probe.h"
#include "worldui/poi_dialog.h"
#include "worldui/task_panel.h"
#include "worldui/world_panels.h"

namespace {

const float TX = 1920.0f - 404.0f;

std::string u16le(uint32_t v) { return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF)}; }
std::string u32le(uint32_t v) { return u16le(v & 0xFFFF) + u16le(v >> 16); }
std::string head(size_t length, int type) { return u16le((uint32_t)length) + std::string(1, (char)type); }

class SiteTaskWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    ship_cell_x = ship_cell_y = 0;
    wui_selected = 0;
    world_substate = 0;
    std::memset(profile_words, 0, sizeof profile_words);
    profile_words[PROFILE_CURRENCY2] = 5000;
    profile_words[PROFILE_MONEY] = 5000;
    net_request_cooldown = 0.0f;
  }
  void TearDown() override {
    wui_selected = 0;
    world_substate = 0;
    wui_poi_dialog_index = -1;
    NetWire::TearDown();
  }
  // A click as the player makes it: the frame on the screen with the pointer there (what draw
  // draws, as it stands now), the press once that frame has ended, and the frame that takes it;
  // that frame's result.
  template <typename Draw>
  static auto click(float x, float y, Draw draw) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    ui_fake_clear();
    draw();
    ui_click_frame_end();
    panel_press(x, y);
    ui_fake_clear();
    return draw();
  }
};

TEST_F(SiteTaskWire, AServerSiteIsRaisedALevel) {
  TestServerSite camp{7, 3, 1};
  camp.flags = 1;
  camp.level = 4;
  deliver({test_array_size(1, 1), test_world_objects({camp}, {}, {}), test_array_size(1, 0)});
  ASSERT_EQ(server_site_count, 1);
  wui_selected = 1;
  wui_selected_x = 7, wui_selected_y = 3;
  ui_fake_clear();
  wui_cell_panel(1.0f, 1920.0f);
  ASSERT_TRUE(panel_text(cat16(1181) + u"4 / 10")) << "the site dialog shows the listed level";
  panel_press(TX + 10.0f, 266.0f);
  ui_fake_clear();
  wui_cell_panel(1.0f, 1920.0f);
  ASSERT_TRUE(server.wait_received(20, 1, 5000));
  std::string up = last_received(20);
  ASSERT_EQ(up.size(), 13u);
  EXPECT_EQ(test_read_u32(up, 0) & 0xFFFF, 13u);
  EXPECT_EQ((int32_t)test_read_u32(up, 3), 7);
  EXPECT_EQ((int32_t)test_read_u32(up, 7), 3);
  EXPECT_EQ((uint8_t)up[11], 5);
  EXPECT_EQ((uint8_t)up[12], base_building_level(0));
  EXPECT_EQ(server_sites[0].level, 5) << "raised at once until the next list";
}

TEST_F(SiteTaskWire, ATaskIsClaimed) {
  // Two tasks, the second reached: its claim goes to the server with its index.
  std::string m = head(14 + 24, 171) + std::string(1, 0) + std::string(1, 2) + std::string(1, 0) + u32le(3600) +
                  u16le(40) + u16le(1);
  m += std::string(1, 0) + std::string(1, 0) + u16le(1) + u16le(5) + u16le(10) + u16le(100) + std::string(2, 0);
  m += std::string(1, 6) + std::string(1, 0) + u16le(2) + u16le(2) + u16le(10) + u16le(100) + std::string(2, 0);
  deliver(m);
  ASSERT_EQ(net_task_panel.count, 2);
  EXPECT_EQ(click(314.0f + 10.0f, 346.0f + 60.0f + 5.0f, [] { return wui_task_panel(1.0f, 346.0f); }), 1);
  ASSERT_TRUE(server.wait_received(172, 1, 5000));
  std::string claim = last_received(172);
  ASSERT_EQ(claim.size(), 4u);
  EXPECT_EQ((uint8_t)claim[0], 4);
  EXPECT_EQ((uint8_t)claim[1], 0);
  EXPECT_EQ((uint8_t)claim[3], 1);
  // The server's next block clears the sent mark.
  deliver(m);
  EXPECT_EQ(net_task_panel.claimed, 0);
}

TEST_F(SiteTaskWire, AnAllowedEntryRunsTheFactoryAndReportsOnLeaving) {
  std::string list = head(4 + 24, 81) + std::string(1, 1);
  list += u32le(1) + u32le(0) + std::string{1, 3, 0, (char)(0x20 | 4)} + u32le(600) + u32le(0) + u32le(0);
  deliver(list);
  ASSERT_EQ(world_poi_count, 1);
  game_state = WORLD;
  wmode = 1;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  world_substate = 10;
  wui_poi_dialog_index = 0;
  wui_poi_choose(0);
  for (int32_t step = 0; step < 2; step++)  // the confirmation page, then the request
    click(974.0f - 320.0f + 10.0f, 766.0f, [] { return wui_poi_dialog(1.0f, 1920.0f); });  // Enter, 10 units clear of the chat
  ASSERT_TRUE(server.wait_received(80, 1, 5000));
  std::string entry = last_received(80);
  ASSERT_EQ(entry.size(), 20u);
  EXPECT_EQ((uint8_t)entry[3], 1);
  EXPECT_EQ((int32_t)test_read_u32(entry, 4), 1);
  EXPECT_EQ((int32_t)test_read_u32(entry, 8), 0);

  // The server lets the soldier in: the encounter approaches, then the factory level starts.
  std::string reply = head(20, 123) + std::string(1, 1) + u32le(1) + u32le(0) + u32le(0xC0FFEE) + std::string(4, 0);
  world_target_x = 1, world_target_y = 0;
  deliver(reply);
  EXPECT_EQ(poi_request, 0);
  EXPECT_EQ(net_site_session.value, 0xC0FFEEu);
  for (int32_t i = 0; i < 200 && game_state == WORLD; i++) world_sim_frames(1, 0.05f);
  ASSERT_EQ(game_state, (uint32_t)FAC);
  EXPECT_EQ(poi_factory_run, 1);
  // The run is on the site's record: its cell and seed, online.
  EXPECT_EQ(fac_site_session.x, 1);
  EXPECT_EQ(fac_site_session.online, 1);
  EXPECT_EQ(fac_seed, 0xC0FFEEu);
  EXPECT_EQ(world_site_member, 0);  // the soldier chosen in the dialog goes in, with his weapon
  EXPECT_EQ(fac_weapon_slot, item_is_stockable(squad_roster[0].weapon) ? squad_roster[0].weapon : 4);
  for (int32_t i = 0; i < 20; i++) fac_update(0.05f);
  EXPECT_EQ(game_state, (uint32_t)FAC);
  // Esc leaves: back in the world, and the result goes to the server once.
  input_fac_key(0x1B);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(poi_factory_run, 0);
  ASSERT_TRUE(server.wait_received(80, 2, 5000));
  std::string result = last_received(80);
  ASSERT_EQ(result.size(), 20u);
  EXPECT_EQ((uint8_t)result[3], 2);
  EXPECT_EQ((int32_t)test_read_u32(result, 4), 1);
  EXPECT_EQ(test_read_u32(result, 16), 0xC0FFEEu);
  wmode = 0;
  game_state = MENU;
}

}  // namespace
