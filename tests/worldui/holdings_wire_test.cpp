// The panels of what the player holds, driven over the wire from the loopback server: the server's
// lists and answers arrive as messages, the panels are clicked, and the server reads what they
// sent: the airship's move from the own objects list, a world object removed, an outpost placed
// after the server's yes, a squad sent from the home outpost; and the away summary that the
// server's message opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "support/net_wire.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/panel_probe.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

// MSG_WORLD_ENTRIES: world objects of 48 bytes (owner, cell, kind, level; the rest zero).
struct WireObject {
  uint32_t owner;
  int32_t x, y;
  uint8_t kind, level;
};
std::string world_entries(const std::vector<WireObject>& objects) {
  TestWire w;
  w.u8((uint32_t)objects.size()).u8(0);
  for (const WireObject& o : objects) w.u32(o.owner).i32(o.x).i32(o.y).u8(o.kind).u8(o.level).zeros(34);
  return w.msg(124);
}

// MSG_SITE_FLAGS for a cell: the code, the value and the four bytes of each of six kinds.
std::string site_flags(int32_t x, int32_t y, int code, uint32_t value) {
  TestWire w;
  w.u8((uint32_t)code).i32(x).i32(y).u32(value);
  for (int k = 0; k < 6; k++) w.u8(1).u8(0).u8(0).u8(5);
  return w.msg(151);
}

class HoldingsWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    ship_cell_x = ship_cell_y = 0;
    world_substate = 0;
    world_object_count = 0;
    for (Outpost& o : outposts) o = Outpost{};
    objects_open = 0;
    object_dialog = 0;
    wui_outpost_home = 0;
    world_base_selected = 0;
    goal_panel_right = 600.0f;
    // Enough of every currency for any kind's cost.
    profile_money = profile_parts = 1000000;
    base_materials[0] = base_materials[1] = 1000000;
    profile_words[PROFILE_CURRENCY3] = 1000000;
    world_action_points = world_fuel = 1000000;
    std::memcpy(saved_rules, data_rules, sizeof saved_rules);
  }
  void TearDown() override {
    std::memcpy(data_rules, saved_rules, sizeof saved_rules);
    wui_focus_flag = 0;
    wui_events_summary_open = 0;
    NetWire::TearDown();
  }
  // The details view of a cell: selected, the camera's focus on it, drawn as the view draws it at
  // the top of the right-hand column.
  float cell_frame(int32_t x, int32_t y) {
    ui_fake_clear();
    wui_focus_cell(x, y);
    ui_window_drawn(&wui_details_window);
    float below = wui_object_buttons(1500.0f, 92.0f, 396.0f, x, y);
    input_click = 0;
    return below;
  }
  // A press as the player makes it: the frame on the screen ends first (a click it left untaken
  // ended with it), then the button goes down, and the next frame takes it.
  static void press(float x, float y) {
    ui_click_frame_end();
    panel_press(x, y);
  }
  // A click on the details view: the frame the player sees with the pointer there, the press and
  // the frame that takes it.
  float cell_click(float px, float py, int32_t x, int32_t y) {
    mouse_x = (int32_t)px, mouse_y = (int32_t)py;
    cell_frame(x, y);
    press(px, py);
    return cell_frame(x, y);
  }
  int32_t saved_rules[RULES_COUNT];
};

TEST_F(HoldingsWire, TheAwaySummaryOpensAndARowTurnsTheCamera) {
  TestWire w;
  w.u8(2).u32(125);
  const int32_t changes[7] = {300, 0, 0, -2, 0, 0, 0};
  for (int32_t c : changes) w.i32(c);
  w.u8(3).u8(1).u8(1).u8(0).i32(0).i32(9).i32(-4).nick(u"Raider");
  w.u8(20).u8(0).u8(0).u8(0).i32(-15).i32(0).i32(0).nick(u"");
  deliver(w.msg(170));
  ASSERT_EQ(wui_events_summary_open, 1);
  ui_fake_clear();
  wui_events_summary();
  EXPECT_TRUE(panel_text(u"2" + cat16(2236) + u"05" + cat16(2237)));
  EXPECT_TRUE(panel_text(u"+300"));
  EXPECT_TRUE(panel_text(u"-2"));
  EXPECT_TRUE(panel_text(cat16(2247)));
  EXPECT_TRUE(panel_text(lang16(62070) + u"-15"));
  press(960.0f - 450.0f + 252.0f + 40.0f, 214.0f);
  ui_fake_clear();
  wui_events_summary();
  EXPECT_EQ(wui_events_summary_open, 0);
  EXPECT_EQ(wui_selected_x, 9);
  EXPECT_EQ(wui_selected_y, -4);
}

TEST_F(HoldingsWire, TheOwnObjectsListFliesTheAirship) {
  TestBase base;
  base.x = 7, base.y = -3;
  deliver(test_market_base(base));
  deliver(world_entries({{account_id, 2, 2, 1, 4}}));
  ASSERT_EQ(world_object_count, 1);
  ui_fake_clear();
  wui_own_objects_panel(1.0f, 1920.0f);  // the icon as the player sees it
  press(1920.0f - 592.0f + 5.0f, 25.0f);
  ui_fake_clear();
  EXPECT_EQ(wui_own_objects_panel(1.0f, 1920.0f), 1);
  ui_fake_clear();
  wui_own_objects_panel(1.0f, 1920.0f);
  ASSERT_TRUE(panel_text(cat16(2116) + cat16(2129) + u"4"));
  press(620.0f, 88.0f + 46.0f + 10.0f);
  ui_fake_clear();
  EXPECT_EQ(wui_own_objects_panel(1.0f, 1920.0f), 1);
  ASSERT_TRUE(server.wait_received(142, 1, 5000));
  std::string m = last_received(142);
  ASSERT_EQ(m.size(), 11u);
  EXPECT_EQ((int32_t)test_read_u32(m, 3), 2);
  EXPECT_EQ((int32_t)test_read_u32(m, 7), 2);
}

TEST_F(HoldingsWire, AWorldObjectIsRemovedWithTheServersValue) {
  data_rules[509] = 5;
  int32_t x = 3, y = -2;
  deliver(world_entries({{account_id, x, y, 4, 2}}));
  cell_frame(x, y);  // asks for the cell's answer
  deliver(site_flags(x, y, 1, 4242));
  ASSERT_EQ(site_flag_answer.received, 1);
  cell_click(1505.0f, 97.0f, x, y);
  ASSERT_EQ(object_dialog, 2);
  cell_click((1920.0f - 600.0f) / 2.0f + 25.0f, 355.0f, x, y);
  ASSERT_TRUE(server.wait_received(122, 1, 5000));
  std::string m = last_received(122);
  ASSERT_EQ(m.size(), 24u);
  EXPECT_EQ((uint8_t)m[3], 7);
  EXPECT_EQ((uint8_t)m[4], 4);
  EXPECT_EQ((uint8_t)m[5], 2);
  EXPECT_EQ((int32_t)test_read_u32(m, 8), x);
  EXPECT_EQ((int32_t)test_read_u32(m, 12), y);
  EXPECT_EQ(test_read_u32(m, 16), 4242u);
  EXPECT_EQ(test_read_u32(m, 20), 0u);
}

TEST_F(HoldingsWire, AnOutpostIsPlacedAfterTheServersYes) {
  data_rules[509] = 5;
  data_rules[1496] = 1;
  data_rules[1364] = 0;
  int32_t x = 6, y = 1;
  object_dialog = 1;
  cell_frame(x, y);
  ASSERT_TRUE(server.wait_received(195, 1, 5000));
  std::string q = last_received(195);
  ASSERT_EQ(q.size(), 16u);
  EXPECT_EQ((uint8_t)q[3], 6) << "the outpost question";
  EXPECT_EQ((int32_t)test_read_u32(q, 8), x);
  EXPECT_EQ((int32_t)test_read_u32(q, 12), y);
  deliver(TestWire().u8(1).u8(1).i32(x).i32(y).msg(196));
  const float X = (1920.0f - 680.0f) / 2.0f, T = 92.0f;
  panel_press(X + 680.0f - 175.0f, T + 56.0f + 6 * 98.0f + 60.0f);
  cell_frame(x, y);
  EXPECT_EQ(object_dialog, 0);
  ASSERT_TRUE(server.wait_received(195, 2, 5000));
  std::string m = last_received(195);
  EXPECT_EQ((uint8_t)m[3], 1);
  EXPECT_EQ((uint8_t)m[4], 0);
  EXPECT_EQ((int32_t)test_read_u32(m, 8), x);
  EXPECT_EQ((int32_t)test_read_u32(m, 12), y);
}

TEST_F(HoldingsWire, ASquadGoesFromTheHomeOutpostToAMarkedCell) {
  data_rules[509] = 5;
  data_rules[2651] = 4, data_rules[2652] = 3, data_rules[2653] = 12;
  TestBase first, second;
  second.index = 1;
  second.x = -5, second.y = 0;
  second.bytes[3] = 2;  // its range
  deliver({test_market_base(first), test_market_base(second)});
  deliver(test_world_objects({}, {{3, 0, 0}}, {}));
  ASSERT_TRUE(world_is_server_marked_cell(3, 0));
  wui_outpost_home = 2;
  cell_frame(3, 0);
  // 8 cells from the second outpost, 6 beyond its range: 4 + 6 x 3 minutes.
  ASSERT_TRUE(panel_text(lang16(33494) + u"2" + lang16(58270) + u"22" + cat16(1211)));
  panel_press(1500.0f + 20.0f, 92.0f + 45.0f);
  cell_frame(3, 0);
  ASSERT_TRUE(server.wait_received(195, 1, 5000));
  std::string m = last_received(195);
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ((uint8_t)m[3], 8);
  EXPECT_EQ((uint8_t)m[4], 0);
  EXPECT_EQ((uint8_t)m[5], 1) << "the home outpost's slot";
  EXPECT_EQ((int32_t)test_read_u32(m, 8), 3);
  EXPECT_EQ((int32_t)test_read_u32(m, 12), 0);
  EXPECT_EQ(world_base_selected, 0);
  EXPECT_EQ(wui_outpost_home, 0);
}

}  // namespace
