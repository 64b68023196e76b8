// The toolbar panels against the loopback server: the server's own messages set the world flag,
// the timed service's state and another airship, the panels are clicked, and the server's reader
// checks what each button sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/input.h"
#include "net/net.h"
#include "net/social.h"
#include "render/camera.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "ui/ui.h"
#include "world/cells.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/panel_probe.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

const float W = 1920.0f;

class ToolbarPanelsWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the messages go to the server
    ship_cell_x = ship_cell_y = 0;
    world_substate = 0;
    service_open = 0;
    std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  }
  void TearDown() override {
    wui_focus_flag = 0;
    service_open = 0;
    NetWire::TearDown();
  }
  // A click as the player makes it, with the draw of the panel that takes it: the frame drawn so
  // far ends, the pointer moves there and a frame of the panel as it stands shows what lies under
  // it, then the press and the frame that takes it (whose draw's result comes back).
  template <typename Draw>
  static int32_t click_on(float x, float y, Draw draw) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    ui_fake_clear();
    draw();
    ui_click_frame_end();
    input_click = 1;
    ui_fake_clear();
    return draw();
  }
  static void click_service(float x, float y) {
    click_on(x, y, [] { return wui_service_panel(1.0f, W); });
  }
};

TEST_F(ToolbarPanelsWire, TheServiceAndTheFlagSendWhatTheServerReads) {
  // The server's service state: inactive, one log entry.
  std::string state;
  state += (char)0;
  state += (char)1;
  state += test_u16(0) + test_u16(3) + test_u16(4);
  state += (char)1;
  state += test_u16(12) + (char)2 + (char)0 + test_u16(0) + test_u16(0);
  deliver({test_msg(243, state), test_msg(62, std::string("\x01\x00", 2))});
  ASSERT_EQ(service_known, 1);
  ASSERT_EQ(world_flag, 1);

  click_service(W - 656.0f + 20.0f, 40.0f);
  ASSERT_TRUE(server.wait_received(242, 1, 5000));
  std::string ask = last_received(242);
  ASSERT_EQ(ask.size(), 5u);
  EXPECT_EQ(test_read_u16(ask, 0), 5u);
  EXPECT_EQ((uint8_t)ask[3], 0);
  EXPECT_EQ((uint8_t)ask[4], 0);
  ui_fake_clear();
  wui_service_panel(1.0f, W);
  auto entry = panel_text(u"12" + lang16(59690));
  ASSERT_TRUE(entry) << "the server's log entry";
  EXPECT_EQ(entry->text, u"12" + lang16(59690) + lang16(35958) + lang16(58874));
  float x = std::max(8.0f, std::min(W - 656.0f - 464.0f, W - 958.0f));
  click_service(x + 40.0f, 232.0f + 30.0f + 22.0f + 10.0f);
  ASSERT_TRUE(server.wait_received(242, 2, 5000));
  std::string start = last_received(242);
  EXPECT_EQ((uint8_t)start[3], 1);
  EXPECT_EQ((uint8_t)start[4], 1);

  // The raised flag: the icon lowers it.
  EXPECT_EQ(click_on(W - 400.0f + 20.0f, 40.0f, [] { return wui_world_flag_panel(1.0f, W); }), 1);
  ASSERT_TRUE(server.wait_received(61, 1, 5000));
  std::string flag = last_received(61);
  ASSERT_EQ(flag.size(), 4u);
  EXPECT_EQ((uint8_t)flag[3], 0);
}

TEST_F(ToolbarPanelsWire, TheAirshipPopUpsRequestsCarryTheOtherPlayersId) {
  const uint32_t id = 0x00ABCDEFu;
  deliver(test_world_update({TestShip{id, 1, 0, u"Heron"}}, {}));
  ASSERT_NE(world_ship_at(1, 0), nullptr);
  world_explore_mark(1, 0);
  struct Case {
    float dy;
    int type, sub;
    size_t length;
  } cases[] = {{62.0f, 40, 1, 32}, {150.0f, 46, 1, 32}, {194.0f, 44, 1, 16}};
  for (const Case& c : cases) {
    wui_focus_flag = 1, wui_selected = 1, wui_selected_x = 1, wui_selected_y = 0;
    // The pop-up shows in the details view of the focused cell, which the WORLD screen draws with
    // it (a frame without the view would close it).
    auto details_view = [] {
      ui_window_drawn(&wui_details_window);
      return wui_ship_popup();
    };
    ASSERT_EQ(click_on(50.0f + 30.0f, 152.0f + c.dy + 10.0f, details_view), 1) << c.type;
    ASSERT_TRUE(server.wait_received(c.type, 1, 5000)) << c.type;
    std::string m = last_received(c.type);
    ASSERT_EQ(m.size(), c.length) << c.type;
    EXPECT_EQ(test_read_u16(m, 0), c.length);
    EXPECT_EQ((uint8_t)m[3], c.sub) << c.type;
    EXPECT_EQ(test_read_u32(m, 4), id) << c.type;
    EXPECT_EQ(m.substr(8), std::string(c.length - 8, '\0')) << c.type;
  }
}

TEST_F(ToolbarPanelsWire, AReachedGoalIsClaimedWithTheLevel) {
  // A level whose goal counts the profile's progress.
  int32_t level = 300;
  for (;; level++) {
    LevelGoal g;
    profile_goal_for(level, &g);
    if (g.type != 4 && g.type != 8 && g.type != 10 && (g.type < 16 || g.type > 22)) break;
  }
  std::memset(profile_words, 0, sizeof profile_words);
  profile_words[PROFILE_LEVEL] = level;
  LevelGoal g;
  profile_goal_for_level(&g);
  profile_words[PROFILE_GOAL_PROGRESS] = g.target;
  net_request_cooldown = 0.0f;
  ASSERT_EQ(wui_goal_claim(), 1);
  ASSERT_TRUE(server.wait_received(27, 1, 5000));
  std::string claim = last_received(27);
  ASSERT_EQ(claim.size(), 6u);
  EXPECT_EQ((uint8_t)claim[3], 5);
  EXPECT_EQ((uint8_t)claim[4] | (uint8_t)claim[5] << 8, level);
}

}  // namespace
