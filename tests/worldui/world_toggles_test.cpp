// The autopilot icon and its toggle, the boost and route option buttons and the world flag with
// the leave confirmation, through the recording backend: what each draws where, what a click
// changes, the notices, the bytes the flag icon sends, and a route option that cannot be saved.
#include <gtest/gtest.h>

#include <string>

#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/world_sim.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/route.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_probe.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

namespace {

const float W = 1920.0f, H = 1080.0f;

struct WorldToggles : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ASSERT_TRUE(world_sim_reset(77));
    panel_probe_setup();
    ui_theme = 0;
    ui_notice_text[0] = 0;
    world_flag = 0;
    world_leave_confirm = 0;
    world_boost_on = 0;
    cfg_world_option = 0;
    net_value_115 = -1;
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    net_test_capture = 0;
    online_mode = 0;
    net_state = NET_OFFLINE;
    world_autopilot_on = 0;
    world_leave_confirm = 0;
    world_flag = 0;
    ui_theme = 1;
    game_state = MENU;
    wmode = 0;
  }
  static std::u16string notice() { return ui_notice_text; }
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
  static int32_t option_button() { return wui_world_option_button(1.0f, W, H); }
  static int32_t flag_panel() { return wui_world_flag_panel(1.0f, W); }
  static const UiFakeOp* rect_at(float x, float y) {
    for (const UiFakeOp* o : ui_fake_state.rects())
      if (o->x == x && o->y == y) return o;
    return nullptr;
  }
};

TEST_F(WorldToggles, TheAutopilotNeedsLevel12AndRefusesWhileTheWorldIsBusy) {
  profile_words[PROFILE_LEVEL] = 11;
  ui_fake_clear();
  EXPECT_EQ(wui_autopilot_button(1.0f, W), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  wui_autopilot_toggle();
  EXPECT_EQ(world_autopilot_on, 0);
  EXPECT_EQ(notice(), u"");

  profile_words[PROFILE_LEVEL] = 12;
  struct Case {
    const char* what;
    int32_t flag, sub, encounter, slot;
  } cases[] = {{"world flag", 1, 0, ENC_NONE, 2290}, {"dialog", 0, 3, ENC_NONE, 2291}, {"encounter", 0, 0, ENC_WAIT, 2291}};
  for (const Case& c : cases) {
    world_flag = c.flag, world_substate = c.sub, world_encounter_pending = c.encounter;
    wui_autopilot_toggle();
    EXPECT_EQ(world_autopilot_on, 0) << c.what;
    EXPECT_EQ(notice(), cat16(c.slot)) << c.what;
  }
}

TEST_F(WorldToggles, StartingKeepsATravelsDestinationAndMarksWhatIsInSight) {
  world_home_x = world_home_y = 0;  // home is near: fuel for the way back is no concern
  world_reveal_around();
  struct Case {
    bool travel;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    world_autopilot_on = 0;
    world_autopilot = WorldAutopilot{};
    world_autopilot.battles = 3;
    world_autopilot_interrupted = 1;
    ship_dest_set = c.travel;
    ship_dest_x = 5, ship_dest_y = -4;
    wui_autopilot_toggle();
    ASSERT_EQ(world_autopilot_on, 1) << c.travel << " " << std::string(notice().begin(), notice().end());
    EXPECT_EQ(notice(), cat16(2292));
    EXPECT_EQ(world_autopilot.battles, 0);
    EXPECT_EQ(world_autopilot_interrupted, 0);
    EXPECT_EQ(world_autopilot.planned, c.travel ? 1 : 0);
    if (c.travel) { EXPECT_EQ(world_autopilot.planned_x * 100 + world_autopilot.planned_y, 5 * 100 - 4); }
    // What is already in sight is announced before the run: none is left to find.
    EXPECT_EQ(world_find_interesting_cell(), nullptr);
    ship_dest_set = 0;
  }
  // Running: the status line counts the battles against 5; a click on the icon stops it.
  world_autopilot.battles = 2;
  ui_fake_clear();
  wui_autopilot_button(1.0f, W);
  auto line = panel_text(cat16(2313));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, cat16(2313) + u"2 / 5");
  EXPECT_FLOAT_EQ(line->x, 34.0f);
  EXPECT_FLOAT_EQ(line->y, 284.0f);
  EXPECT_TRUE(rect_at(W - 530.0f, 18.0f)) << "the pulse behind the icon";
  panel_press(W - 528.0f + 20.0f, 40.0f);
  ui_fake_clear();
  EXPECT_EQ(wui_autopilot_button(1.0f, W), 1);
  EXPECT_EQ(world_autopilot_on, 0);
  EXPECT_EQ(notice(), cat16(2289));
}

TEST_F(WorldToggles, TheBoostShowsItsSquareDimWhenItCannotBeUsedAndItsBarsWhenItCan) {
  data_rules[1250] = 20, data_rules[1251] = 5;
  struct Case {
    int32_t on, fuel;
    float alpha_low, alpha_high;  // the square's alpha range (0: no square)
    size_t bars;
  } cases[] = {{0, 50, 0.0f, 0.0f, 0}, {1, 0, 0.25f, 0.25f, 0}, {1, 50, 0.25f, 0.85f, 3}};
  for (const Case& c : cases) {
    world_boost_on = c.on;
    world_fuel = c.fuel;
    world_fuel_tenth = 0;
    ui_fake_clear();
    EXPECT_EQ(wui_boost_button(1.0f, W, H), 0);
    const UiFakeOp* sq = rect_at(W - 224.0f, H - 104.0f);
    EXPECT_EQ(sq != nullptr, c.on != 0) << c.on << " " << c.fuel;
    if (sq) {
      EXPECT_GE(sq->a, c.alpha_low);
      EXPECT_LE(sq->a, c.alpha_high);
    }
    size_t bars = 0;
    for (const UiFakeOp* o : ui_fake_state.rects())
      if (o->w == 5.0f && o->x >= W - 206.0f && o->x <= W - 188.0f) bars++;
    EXPECT_EQ(bars, c.bars) << c.on << " " << c.fuel;
  }
  EXPECT_TRUE(panel_text(lang16(50150)));
  panel_press(W - 220.0f + 10.0f, H - 100.0f + 10.0f);
  EXPECT_EQ(wui_boost_button(1.0f, W, H), 1);
  EXPECT_EQ(world_boost_on, 0);
}

TEST_F(WorldToggles, TheRouteOptionIsSavedOrLeftAsItWasOnDisk) {
  // Saved: the option flips, the file holds it and the notice says so.
  EXPECT_EQ(click(W - 454.0f + 10.0f, H - 100.0f + 10.0f, option_button), 1);
  EXPECT_EQ(cfg_world_option, 1);
  EXPECT_EQ(notice(), lang16(50266));
  EXPECT_EQ(read_whole_file(dir.file("dunvarrowick.cfg")).substr(1, 1), "1");
  // The file cannot be written: the option stays as the file has it, and the notice says that.
  plat_test_fail_writes(1);
  EXPECT_EQ(click(W - 454.0f + 10.0f, H - 100.0f + 10.0f, option_button), 1);
  EXPECT_EQ(cfg_world_option, 1);
  EXPECT_EQ(notice(), lang16(2 * 4884));
  EXPECT_EQ(read_whole_file(dir.file("dunvarrowick.cfg")).substr(1, 1), "1");
  // The label follows the option; the hint shows while the safe route is blocked on a travel.
  route_risky = 1;
  ship_dest_set = 1;
  cfg_world_option = 0;
  ui_fake_clear();
  wui_world_option_button(1.0f, W, H);
  EXPECT_TRUE(panel_text(lang16(50238)));
  EXPECT_TRUE(panel_text(lang16(50164)));
  cfg_world_option = 1;
  ui_fake_clear();
  wui_world_option_button(1.0f, W, H);
  EXPECT_TRUE(panel_text(lang16(50214)));
  EXPECT_FALSE(panel_text(lang16(50164)));
  route_risky = 0;
  ship_dest_set = 0;
}

TEST_F(WorldToggles, TheFlagIconSendsTheOppositeFlagOnlyOnline) {
  world_flag = 1;
  EXPECT_EQ(click(W - 400.0f + 20.0f, 40.0f, flag_panel), 0);
  EXPECT_EQ(net_test_sent_count, 0) << "offline: nothing";
  EXPECT_TRUE(rect_at(W - 402.0f, 18.0f)) << "the pulse of a raised flag";
  online_mode = 1, net_state = NET_ONLINE;
  EXPECT_EQ(click(W - 400.0f + 20.0f, 40.0f, flag_panel), 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{4, 0, 61, 0}));
  world_flag = 0;
  click(W - 400.0f + 20.0f, 40.0f, flag_panel);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{4, 0, 61, 1}));
}

TEST_F(WorldToggles, TheNearestExploredHarbourIsFoundWithinSevenBlocks) {
  int32_t hx, hy;
  EXPECT_FALSE(wui_nearest_harbour(&hx, &hy)) << "nothing explored";
  // Explore every harbour of the 7 x 7 blocks, then find the nearest by hand.
  int64_t best = -1;
  int32_t bx = 0, by = 0;
  for (int32_t j = -3; j <= 3; j++)
    for (int32_t i = -3; i <= 3; i++) {
      int32_t sx, sy;
      if (!world_region_site(i, j, &sx, &sy)) continue;
      world_explore_mark(sx, sy);
      int64_t d = std::max(std::abs((int64_t)sx), std::abs((int64_t)sy));
      if (best < 0 || d < best) best = d, bx = sx, by = sy;
    }
  ASSERT_GE(best, 0);
  ASSERT_TRUE(wui_nearest_harbour(&hx, &hy));
  EXPECT_EQ(hx, bx);
  EXPECT_EQ(hy, by);
  // One beyond the blocks searched does not count.
  world_explore_clear();
  int32_t fx, fy;
  for (int32_t i = 4; i < 12; i++)
    if (world_region_site(i, 0, &fx, &fy)) {
      world_explore_mark(fx, fy);
      break;
    }
  EXPECT_FALSE(wui_nearest_harbour(&hx, &hy));
  // The tooltip says so, after the flag's state and the day's count.
  net_value_115 = 2;
  data_rules[302] = 5;
  // The icon shows its hint from the frame after the one that first drew it under the mouse.
  mouse_x = (int32_t)(W - 380.0f), mouse_y = 40;
  ui_fake_clear();
  wui_world_flag_panel(1.0f, W);
  ui_hint_text = nullptr;
  ui_fake_clear();
  wui_world_flag_panel(1.0f, W);
  ASSERT_NE(ui_hint_text, nullptr);
  EXPECT_EQ(std::u16string(ui_hint_text),
            cat16(1155) + cat16(1156) + u"2" + cat16(1157) + u"5" + cat16(1158) + lang16(35958) + cat16(1161));
}

TEST_F(WorldToggles, TheLeaveConfirmationTakesTheFrameAndItsButtonsAct) {
  const float C = W / 2.0f, M = H / 2.0f;
  online_mode = 1;
  world_leave_confirm = 1;
  // No explored harbour: the second button does nothing.
  EXPECT_EQ(click(C - 95.0f + 10.0f, M + 30.0f, flag_panel), 1);
  EXPECT_EQ(world_leave_confirm, 1);
  EXPECT_EQ(ship_dest_set, 0);
  EXPECT_EQ(input_click, 0) << "the dialog swallows every click";
  auto title = panel_text(cat16(1148));
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->y, M - 116.0f);
  // With one, it starts the travel there and closes.
  int32_t sx, sy;
  ASSERT_TRUE(world_region_site(0, 0, &sx, &sy) || world_region_site(1, 0, &sx, &sy) || world_region_site(0, 1, &sx, &sy));
  world_explore_mark(sx, sy);
  click(C - 95.0f + 10.0f, M + 30.0f, flag_panel);
  EXPECT_EQ(world_leave_confirm, 0);
  EXPECT_EQ(ship_dest_set, 1);
  EXPECT_EQ(ship_dest_x * 1000 + ship_dest_y, sx * 1000 + sy);
  // The third closes it.
  ship_dest_set = 0;
  world_leave_confirm = 1;
  click(C + 140.0f + 10.0f, M + 30.0f, flag_panel);
  EXPECT_EQ(world_leave_confirm, 0);
  // The first leaves the world at once, even with a travel under way (which Escape would cancel).
  ship_dest_set = 1;
  ship_dest_x = 30;
  world_leave_confirm = 1;
  wmode = 1;
  game_state = WORLD;
  click(C - 300.0f + 10.0f, M + 30.0f, flag_panel);
  EXPECT_EQ(game_state, (uint32_t)MENU);
  EXPECT_EQ(wmode, 0);
  EXPECT_EQ(world_leave_confirm, 0);
}

// Online, away from a harbour and with the flag down, the first Esc opens the confirmation and
// the second closes it: neither leaves the world.
TEST_F(WorldToggles, EscOpensTheLeaveConfirmationAndASecondEscClosesIt) {
  online_mode = 1;
  game_state = WORLD;
  int32_t x = 0;
  while (world_region_site_near(x, 0)) x += 3;
  ship_cell_x = x, ship_cell_y = 0;
  input_key_down(27);
  EXPECT_EQ(world_leave_confirm, 1);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  // The WORLD screen's frame draws the confirmation; the next Esc goes to it first.
  ui_fake_clear();
  ui_frame_and_event_panel();
  ui_click_frame_end();
  ASSERT_TRUE(ui_window_shown(&wui_leave_window));
  input_key_down(27);
  EXPECT_EQ(world_leave_confirm, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(wmode, 1);
}

}  // namespace
