// An outpost placed from the outposts page against the loopback server: the free-cell search asks
// about a cell, the server's answer finds it, the place button flies the airship there, the
// server's outpost record arrives with an alert that the radio tells, and the outpost panel's
// search reaches the server with the outpost's slot. The server reads every message itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_state.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/film/film.h"
#include "world/server_lists.h"
#include "worldui/outposts.h"
#include "worldui/panel_probe.h"
#include "worldui/world_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

class OutpostsWire : public NetWire {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    ship_cell_x = ship_cell_y = 0;
    ship_offset_x = ship_offset_y = 0.0f;
    std::memset(profile_words, 0, sizeof profile_words);
    profile_money = 100000;
    profile_parts = 1000;
    base_materials[0] = base_materials[1] = 1000;
    squad_count = 4;
    for (int32_t i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 0;
    }
    game_state = BASE;
    wmode = 1;
    base_tab = BASE_TAB_OUTPOSTS;
  }
  void TearDown() override {
    wmode = 0;
    NetWire::TearDown();
  }
  void tab() {
    ui_fake_clear();
    wui_outposts_tab(290.0f, 1300.0f);
  }
};

bool plain(int32_t x, int32_t y) {
  return world_cell_class(x, y) == CELL_EMPTY && !world_cell_is_water(x, y) && world_cell_scatter_kind(x, y) == 0 &&
         world_cell_resource_amount(x, y) == 0 && !world_site_exists(x, y);
}

TEST_F(OutpostsWire, AnOutpostIsPlacedOnTheFoundCellAndItsAlertIsTold) {
  // The rules: objects on, every kind but the outposts still to be claimed.
  deliver({test_rules_at(509, {12}), test_rules_at(1364, {300}), test_rules_at(1496, {1, 3}),
           test_rules_at(1501, {1000, 10, 10, 5, 0})});
  ASSERT_EQ(data_rules[1496], 1);
  // The claims' timer: the outposts are unlocked, no claim runs.
  deliver(TestWire().u8(0x40).u8(255).u32(0).u8(0).msg(189));
  ASSERT_EQ(wui_unlocked_bits(), 0x40);
  // One cell at spiral distance 3 where the player may act.
  int32_t cx = 0, cy = 0;
  bool found = false;
  for (int32_t n = 25; n < 49 && !found; n++) {
    wui_spiral_offset(n, &cx, &cy);
    found = plain(cx, cy);
  }
  ASSERT_TRUE(found);
  deliver(test_area_map(-64, -64, {{cx, cy, 0}}));
  world_explore_mark(cx, cy);
  ASSERT_NE(wui_cell_kind_mask(cx, cy) & (1 << WUI_KIND_OUTPOST), 0);

  // The page asks the server about the cell.
  tab();
  ASSERT_TRUE(server.wait_received(122, 1, 5000));
  std::string scan = last_received(122);
  ASSERT_EQ(scan.size(), 24u);
  EXPECT_EQ(test_read_u16(scan, 0), 24u);
  EXPECT_EQ((uint8_t)scan[3], 8);
  EXPECT_EQ((uint8_t)scan[4], 0);
  EXPECT_EQ((uint8_t)scan[5], 0);
  EXPECT_EQ((int32_t)test_read_u32(scan, 8), cx);
  EXPECT_EQ((int32_t)test_read_u32(scan, 12), cy);
  EXPECT_EQ(test_read_u32(scan, 16), 0u);
  EXPECT_EQ(test_read_u32(scan, 20), 0u);

  // The answer: the first flag says an outpost (and kind 0) may stand there.
  TestWire flags;
  flags.u8(0).i32(cx).i32(cy).u32(0).u8(1).zeros(23);
  deliver(flags.msg(151));
  int32_t fx, fy;
  ASSERT_EQ(wui_search_state(WUI_KIND_OUTPOST, &fx, &fy), 1);
  EXPECT_EQ(fx, cx);
  EXPECT_EQ(fy, cy);

  // The outposts' card comes first (the only unlocked kind); its place button flies there.
  tab();
  ASSERT_TRUE(panel_text(lang16(33644)));
  const float cw = (1100.0f - 48.0f) / 2.0f;
  panel_press(290.0f + 16.0f + cw - 100.0f, 136.0f + 20.0f);
  tab();
  EXPECT_EQ(game_state, WORLD);
  ASSERT_TRUE(server.wait_received(142, 1, 5000));
  std::string move = last_received(142);
  ASSERT_EQ(move.size(), 11u);
  EXPECT_EQ((int32_t)test_read_u32(move, 3), cx);
  EXPECT_EQ((int32_t)test_read_u32(move, 7), cy);
  EXPECT_EQ(wui_highlight.kind, WUI_KIND_OUTPOST);
  EXPECT_EQ(site_flag_answer.asked, 1);
  EXPECT_EQ(site_flag_answer.x, cx);

  // The server placed the outpost; its record brings a raid alert two cells away.
  TestBase b;
  b.x = cx, b.y = cy;
  b.routes.push_back(TestBaseRoute{cx + 2, cy, 90, 2, 1});
  deliver(test_market_base(b, 4));
  ASSERT_EQ(wui_outpost_count(), 1);
  ASSERT_EQ(market_notice_count, 1);
  catalog_ready = 1;
  snd_mute = 0;
  film_running = 0;
  voice_radio_last_time = -100.0f;
  wui_outpost_queue_pump();
  EXPECT_EQ(market_notice_count, 0);
  std::u16string told = voice_radio_line2;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d, %d", cx + 2, cy);
  std::u16string where(buf, buf + std::strlen(buf));
  EXPECT_EQ(told, lang16(62284) + u"1" + lang16(62324) + where + lang16(62362) + u"2" + cat16(1211));

  // The outpost's panel: its search reaches the server with the outpost's slot.
  ui_fake_clear();
  float below = wui_outpost_panel(100.0f, 130.0f, 700.0f, 0, cx, cy, 0);
  EXPECT_GT(below, 130.0f);
  float search_y = 130.0f + 188.0f + 4.0f * 38.0f + 42.0f + 32.0f;  // four members, the route switch, one route
  panel_press(130.0f, search_y + 10.0f);
  ui_fake_clear();
  wui_outpost_panel(100.0f, 130.0f, 700.0f, 0, cx, cy, 0);
  ASSERT_TRUE(server.wait_received(195, 1, 5000));
  std::string action = last_received(195);
  ASSERT_EQ(action.size(), 16u);
  EXPECT_EQ((uint8_t)action[3], 10);
  EXPECT_EQ((uint8_t)action[4], 0);
  EXPECT_EQ((uint8_t)action[5], 0);
  EXPECT_EQ(test_read_u32(action, 8), 0u);
}

}  // namespace
