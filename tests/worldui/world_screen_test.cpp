// The WORLD screen through the recording backend of the interface kit, on an offline world at
// the origin: the first panel that uses the frame ends it (the event popup before the base
// button, the base button before everything below it, the approach and the centre message
// before any panel, a dialog and the details view before the map); the selection and the
// double click that sets the destination; the landing guards; the details request; the focus on
// near and far cells; the events list and the status and travel lines; the air combat queue
// panel below the out-of-fuel line, and the refused step's notice left to that line when the
// two say the same; where the map is hovered under panels and dialogs, also in a dialog's first
// frame and as one panel of the toolbar closes beside others; a click in the frame the race
// icon's trip reaches its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/duel.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "race/course.h"
#include "race/course_support.h"
#include "race/race.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "worldui/worldui_screen_test.h"
#include "support/world_sim.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/toolbar_panels.h"
#include "worldui/chat.h"
#include "worldui/holdings.h"
#include "worldui/social_panels.h"
#include "worldui/world_hud.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

constexpr float W = 1920.0f;

struct WorldScreen : WorldUiScreenTest {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    WorldUiScreenTest::SetUp();
    ASSERT_TRUE(world_sim_reset(7));
    world_reveal_around();
    wui_selected = wui_focus_flag = 0;
    wui_select_time = -9.0f;
    world_popup_cooldown_end = 0.0f;
    world_event_prompt = WorldEventPrompt{};
    ui_notice_time = ui_result_time = 0.0f;
  }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
  int32_t draw() override { return wui_world_screen(); }
  // A frame with a click at the pixel, pressed after the frame on the screen has ended.
  int32_t click_at(float x, float y) {
    ui_click_frame_end();
    return WorldUiScreenTest::click_at(x, y);
  }
  // The pixel at which the pick finds the cell (x, y) near the airship: the middle of the cell on
  // the ground, seen through the camera as the pick sees it.
  static bool cell_pixel(int32_t x, int32_t y, float* px, float* py) {
    cam_update();
    float gx = 11.0f + 1.5f * ((float)(x - ship_cell_x) - ship_offset_x);
    float gz = 11.0f + 1.5f * ((float)(y - ship_cell_y) - ship_offset_y);
    return gfx_project(vec3_make(gx, 0.0f, gz), px, py) && *px >= 0.0f && *px < W && *py >= 0.0f && *py < 1080.0f;
  }
  // The window's press and release of the left button at the pixel, between two frames: the frame
  // on the screen has ended (a click it left untaken ended with it), and the press picks what that
  // frame showed under the mouse and sets the click latch.
  static void press(float px, float py) {
    ui_click_frame_end();
    PlatEvent e;
    std::memset(&e, 0, sizeof e);
    e.kind = PLAT_EVENT_BUTTON_DOWN, e.button = PLAT_BUTTON_LEFT, e.x = (int32_t)px, e.y = (int32_t)py;
    app_wndproc(&e);
    e.kind = PLAT_EVENT_BUTTON_UP;
    app_wndproc(&e);
  }
  // A left click at the pixel as the game takes it: the press, then the pick before the next
  // frame and that frame.
  int32_t click_pixel(float px, float py) {
    press(px, py);
    input_pick();
    return frame();
  }
  // A click on the map at the cell (x, y), dt seconds after the last.
  void click_cell(int32_t x, int32_t y, float dt = 1.0f) {
    game_time += dt;
    float px, py;
    if (!cell_pixel(x, y, &px, &py)) {
      ADD_FAILURE() << "cell " << x << ", " << y << " is not on the screen";
      return;
    }
    click_pixel(px, py);
    EXPECT_EQ(world_hover_x * 1000 + world_hover_y, x * 1000 + y) << "the cell the pick found";
  }
  // The widest panel recorded in the last frame that holds the pixel (px, py); none (no width)
  // where no panel does.
  static UiClickArea widest_panel_at(float px, float py) {
    UiClickArea panel{0, 0, 0, 0, -1, {}, 0};
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if (a.kind == UI_CLICK_PANEL && a.w > panel.w && a.x <= px && px < a.x + a.w && a.y <= py && py < a.y + a.h)
        panel = a;
    }
    return panel;
  }
  // The first explored cell near the airship (not its own) that satisfies the test.
  template <typename F>
  bool find_cell(F wanted, int32_t* x, int32_t* y) const {
    for (int32_t r = 1; r <= 6; r++)
      for (int32_t dy = -r; dy <= r; dy++)
        for (int32_t dx = -r; dx <= r; dx++)
          if ((dx == -r || dx == r || dy == -r || dy == r) && world_cell_explored(dx, dy) && wanted(dx, dy)) {
            *x = dx, *y = dy;
            return true;
          }
    return false;
  }
};

// ---- the order of the panels ----

TEST_F(WorldScreen, TheFirstPanelThatUsesTheFrameEndsIt) {
  world_events[0] = WorldEvent{3, 1, 11, 2, 900};
  world_event_count = 1;
  const std::u16string events_header = catalog_text[1216];
  EXPECT_EQ(frame(), 0);
  EXPECT_NE(drawn(events_header), nullptr) << "the events list below the toolbar";

  // An open question takes the frame: the base button beneath it is not even drawn.
  WorldEventPrompt& p = world_event_prompt;
  p.active = 1, p.kind = 2, p.duration = 20, p.default_option = 1, p.start_time = game_time;
  EXPECT_EQ(click_at(W - 80.0f + 20.0f, 40.0f), 1);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(drawn(events_header), nullptr);
  EXPECT_NE(drawn(net_lang(65790)), nullptr);
  p.active = 0;

  // The base button, once a frame has shown it again: the base opens and nothing below the
  // toolbar is drawn in that frame.
  frame();
  EXPECT_EQ(click_at(W - 80.0f + 20.0f, 40.0f), 1);
  EXPECT_EQ(game_state, (uint32_t)BASE);
  EXPECT_EQ(drawn(events_header), nullptr);
}

// The race and queue icons come after the goal panel in the toolbar: on the world's first frame
// the panel already leaves them their columns instead of lying under them for a frame.
TEST_F(WorldScreen, TheGoalPanelLeavesTheIconsRoomFromTheFirstFrame) {
  ASSERT_TRUE(race_find_start_near_ship()) << "a race start near the airship";
  online_mode = 1, net_state = NET_ONLINE;
  int32_t queue_rule = data_rules[2874];
  data_rules[2874] = 1;
  game_state = WORLD;
  race_column_shown = air_queue_button_shown = 0;  // as before the world's first frame
  goal_panel_right = 0.0f;
  frame();
  EXPECT_EQ(race_column_shown, 1);
  EXPECT_EQ(air_queue_button_shown, 1);
  EXPECT_GT(goal_panel_right, 0.0f);
  EXPECT_LE(goal_panel_right, W - 656.0f - 64.0f) << "clear of the queue icon left of the race icon";
  data_rules[2874] = queue_rule;
  online_mode = 0, net_state = NET_OFFLINE;
}

TEST_F(WorldScreen, TheApproachAndTheCentreMessageSwallowEveryClick) {
  int32_t x, y;
  ASSERT_TRUE(find_cell([](int32_t, int32_t) { return true; }, &x, &y));
  world_events[0] = WorldEvent{3, 1, 11, 2, 900};
  world_event_count = 1;
  // The approach before an encounter: its caption, the screen fading to black at its end.
  world_encounter_pending = ENC_APPROACH;
  world_encounter.timer = 1.9f;
  world_encounter.big = 0;
  click_cell(x, y);
  EXPECT_FALSE(wui_selected);
  ASSERT_NE(drawn(catalog_text[1206]), nullptr);
  EXPECT_FLOAT_EQ(drawn(catalog_text[1206])->glyphs[0].a, 0.0f);
  const UiFakeOp* veil = ui_fake_state.rects().back();
  EXPECT_EQ(veil->w, W);
  EXPECT_FLOAT_EQ(veil->a, 1.0f);
  world_encounter.big = 1;  // the longer approach of a big building fades later
  frame();
  EXPECT_FLOAT_EQ(ui_fake_state.rects().back()->a, 0.0f);
  EXPECT_EQ(drawn(catalog_text[1216]), nullptr) << "nothing below the toolbar";
  world_encounter_pending = ENC_NONE;

  // The centre message: the destination is dropped and the time left is shown.
  ship_dest_set = 1, ship_dest_x = 5;
  world_popup_cooldown_end = game_time + 2.5f;
  world_center_text = u"Settling down";
  click_cell(x, y, 0.0f);
  EXPECT_FALSE(wui_selected);
  EXPECT_FALSE(ship_dest_set);
  EXPECT_NE(drawn(u"Settling down"), nullptr);
  char16_t left[64];
  fmt_duration(left, 3);
  EXPECT_NE(drawn(left), nullptr);
  // Its time over, the message is gone from the next frame on: a click on what that frame shows
  // is the map's.
  world_popup_cooldown_end = 0.0f;
  frame();
  click_cell(x, y);
  EXPECT_TRUE(wui_selected);
}

// The approach's fade is drawn over the energy gauge, laid out before it: the gauge's refill
// button took the click under the veil (and lit up under the mouse), black at the approach's end.
// Now nothing under the fade answers the mouse; once the approach is over the button buys again.
TEST_F(WorldScreen, NothingUnderTheApproachsFadeTakesTheClick) {
  online_mode = 1, net_state = NET_ONLINE, net_test_capture = 1;
  wui_energy_enabled = 1, wui_energy_base = 40, wui_energy_base_time = game_time;
  profile_money = 100000;
  const float bx = 28.0f + 94.0f, by = 316.0f + 13.0f;  // the refill button's middle
  world_encounter_pending = ENC_APPROACH;
  world_encounter.timer = 1.0f, world_encounter.big = 0;
  for (float t : {1.0f, 1.9f}) {
    world_encounter.timer = t;
    net_test_sent_count = 0, ui_hover = 0;
    mouse_x = (int32_t)bx, mouse_y = (int32_t)by;
    frame();
    EXPECT_EQ(ui_hover, 0) << "the button lit up under the fade at " << t << " s";
    click_pixel(bx, by);
    EXPECT_EQ(net_test_sent_count, 0) << "the refill was bought under the fade at " << t << " s";
  }
  world_encounter_pending = ENC_NONE;
  frame();
  net_test_sent_count = 0;
  click_pixel(bx, by);
  EXPECT_EQ(net_test_sent_count, 1) << "the refill button once the approach is over";
  EXPECT_EQ(net_test_sent[2], MSG_ENERGY_ACTION);
  wui_energy_enabled = 0, online_mode = 0, net_state = NET_OFFLINE, net_test_capture = 0;
}

TEST_F(WorldScreen, ADialogOrTheDetailsViewKeepsTheMapFromTheClick) {
  int32_t x, y;
  ASSERT_TRUE(find_cell([](int32_t, int32_t) { return true; }, &x, &y));
  world_substate = 8;
  click_cell(x, y);
  EXPECT_FALSE(wui_selected) << "the dialog takes the click";
  // Closed, the dialog is what the player saw until the next frame draws the map in its place:
  // the first click after that frame is the map's.
  world_substate = 0;
  frame();
  click_cell(x, y);
  ASSERT_TRUE(wui_selected) << "the first click after the dialog closed is the map's";
  frame();  // the screen asks about the new selection
  // The camera turned to the selected cell opens its details view: the map gets no click.
  EXPECT_EQ(wui_focus_cell(x, y), std::max(std::abs(x), std::abs(y)));
  int32_t fx, fy;
  ASSERT_TRUE(wui_focus_target(&fx, &fy));
  EXPECT_EQ(fx, x);
  int32_t ox = x == 1 ? 2 : 1;
  EXPECT_EQ(frame(), 1);
  click_cell(ox, 0);
  EXPECT_EQ(wui_selected_x, x) << "the details view keeps the selection";
  EXPECT_TRUE(wui_focus_flag);
  // A dialog that opens ends the details view.
  world_substate = 1;
  frame();
  EXPECT_FALSE(wui_focus_flag);
  world_substate = 0;
}

// ---- selection and travel ----

TEST_F(WorldScreen, ADoubleClickWithinTheTimeSetsTheDestination) {
  int32_t x, y;
  ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_EMPTY; }, &x, &y));
  cam_focus_x = cam_focus_z = 14.0f;
  click_cell(x, y);
  EXPECT_TRUE(wui_selected);
  EXPECT_EQ(wui_selected_x, x);
  EXPECT_EQ(wui_selected_y, y);
  EXPECT_FALSE(ship_dest_set);
  // Two clicks 0.45 s apart or more select the cell twice.
  click_cell(x, y, WUI_DOUBLE_CLICK_SECONDS + 0.01f);
  EXPECT_FALSE(ship_dest_set);
  EXPECT_FLOAT_EQ(wui_select_time, game_time);
  // Within the time: the destination, and the camera back on the airship.
  click_cell(x, y, 0.3f);
  EXPECT_TRUE(ship_dest_set);
  EXPECT_EQ(ship_dest_x, x);
  EXPECT_EQ(ship_dest_y, y);
  EXPECT_EQ(cam_focus_x, 11.0f);
  EXPECT_EQ(wui_select_time, -9.0f);
  // A third click right after does not pair with the second.
  ship_dest_set = 0;
  click_cell(x, y, 0.1f);
  EXPECT_FALSE(ship_dest_set);
  EXPECT_EQ(input_click, 0);
  // The travel line: cells left and the time at the airship's own step time.
  click_cell(x, y, 0.1f);
  ASSERT_TRUE(ship_dest_set);
  frame();
  std::u16string line = std::u16string(catalog_text[1214]) + (char16_t)(u'0' + std::max(std::abs(x), std::abs(y)));
  EXPECT_NE(drawn(line + catalog_text[1215]), nullptr);
}

// A click on a panel is the panel's where no control of it takes the click: on the cell panel's
// title or the status line it picks no cell behind the panel. A click on the open map still
// selects.
TEST_F(WorldScreen, AClickOnAPanelPicksNoCellBehindIt) {
  int32_t x, y, ox, oy;
  ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_EMPTY; }, &x, &y));
  ASSERT_TRUE(find_cell([&](int32_t cx, int32_t cy) { return cx != x || cy != y; }, &ox, &oy));
  click_cell(x, y);
  ASSERT_TRUE(wui_selected);
  struct Case {
    const char* what;
    float px, py;
  } cases[] = {{"the cell panel's title", W - 300.0f, 104.0f}, {"the status line", 100.0f, 36.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame();
    game_time += 1.0f;
    world_hover_x = ox, world_hover_y = oy, world_hover_valid = 1;
    click_at(c.px, c.py);
    EXPECT_EQ(input_click, 0) << "the panel keeps the click";
    EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, x * 100 + y) << "the cell behind it is not picked";
    EXPECT_FALSE(ship_dest_set);
  }
  click_cell(ox, oy);
  EXPECT_TRUE(wui_selected) << "the open map takes its click";
  EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, ox * 100 + oy);
}

// The radar at the top left owns the clicks on it: a click there picks no cell drawn behind it,
// and one within the double click's time of selecting a cell sends the airship nowhere. Its
// square is recorded as a panel's area, for the click-area check of every shape.
TEST_F(WorldScreen, AClickOnTheRadarPicksAndSendsToNoCellBehindIt) {
  int32_t x, y, ox, oy;
  ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_EMPTY; }, &x, &y));
  ASSERT_TRUE(find_cell([&](int32_t cx, int32_t cy) { return cx != x || cy != y; }, &ox, &oy));
  struct Case {
    const char* what;
    float px, py;
  } cases[] = {{"the own airship at the centre", 122.0f, 182.0f},
               {"near the rim", 40.0f, 170.0f},
               {"the scope's lower right", 190.0f, 250.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click_cell(x, y);
    ASSERT_TRUE(wui_selected);
    // Another cell behind the radar.
    game_time += 1.0f;
    world_hover_x = ox, world_hover_y = oy, world_hover_valid = 1;
    click_at(c.px, c.py);
    EXPECT_EQ(input_click, 0) << "the radar keeps the click";
    EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, x * 100 + y) << "the cell behind it is not picked";
    // The selected cell behind it, right after selecting it: no double click.
    click_cell(x, y);
    game_time += 0.1f;
    world_hover_x = x, world_hover_y = y, world_hover_valid = 1;
    click_at(c.px, c.py);
    EXPECT_FALSE(ship_dest_set) << "the airship is not sent to the cell behind the radar";
    ship_dest_set = 0;
  }
  ui_click_areas_reset();
  ui_click_recording = 1;
  frame();
  ui_click_recording = 0;
  bool scope = false;
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    scope |= a.kind == UI_CLICK_PANEL && a.x == 26.0f && a.y == 86.0f && a.w == 192.0f && a.h == 192.0f;
  }
  EXPECT_TRUE(scope) << "the scope's square is recorded";
  ui_click_areas_reset();
}

// A frame of the WORLD screen with the mouse at the pixel, picked first as the game's loop does
// (after the frame on the screen has ended, from what it showed): whether a cell was hovered, and
// the texts of the right-hand column (under the toolbar, above the buttons at the bottom) with
// their tops. The whole interface frame, with the layers over the screen, where whole is set.
struct ColumnLook {
  bool hovered;
  std::vector<std::u16string> texts;
  std::vector<float> tops;
};
ColumnLook look_at(WorldScreen& t, float px, float py, bool whole = false) {
  ui_click_frame_end();
  mouse_x = (int32_t)px, mouse_y = (int32_t)py;
  input_pick();
  ColumnLook l{world_hover_valid != 0, {}, {}};
  if (whole) {
    ui_fake_clear();
    ui_frame_and_event_panel();
  } else {
    t.frame();
  }
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (!o->glyphs.empty() && o->glyphs[0].x >= W - 420.0f && o->glyphs[0].y >= 92.0f && o->glyphs[0].y < 700.0f) {
      l.texts.push_back(o->text());
      l.tops.push_back(o->glyphs[0].y);
    }
  return l;
}

// Under a panel of the WORLD screen no cell of the map is hovered: the pick before the frame
// finds the panels of the frame on the screen there, so no cell lights up and, with nothing
// selected, the cell panel shows nothing, frame after frame, over the events list, the goal
// panel, the radar and three points of the race panel. The cell panel drawn for the cell under
// the mouse holds still while the mouse rests on it: it keeps describing that cell, where it would
// flicker between the cell behind it and nothing. Back on the map the cell under the mouse is
// hovered and described again.
TEST_F(WorldScreen, UnderAPanelNoCellIsHoveredAndTheCellPanelHoldsStill) {
  world_events[0] = WorldEvent{3, 1, 11, 2, 900};
  world_event_count = 1;
  auto look = [&](float px, float py) { return look_at(*this, px, py); };
  // The panels the frame at the pixel lays out, as the click-area record holds them.
  auto panels = [&](float px, float py) {
    ui_click_area_count = 0;
    ui_click_recording = 1;
    look(px, py);
    ui_click_recording = 0;
    std::vector<UiClickArea> out;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      if (ui_click_areas[i].kind == UI_CLICK_PANEL) out.push_back(ui_click_areas[i]);
    ui_click_area_count = 0;
    return out;
  };

  // The mouse rests on the map for a few frames (the column drawn for the cell under it), then
  // moves onto the column.
  const float map_x = 900.0f, map_y = 700.0f;
  look(map_x, map_y);
  ColumnLook on_map = look(map_x, map_y);
  ASSERT_TRUE(on_map.hovered) << "the open map is hovered";
  ASSERT_FALSE(on_map.texts.empty()) << "the cell panel describes the hovered cell";
  // Onto the cell panel itself: it keeps the cell it described, and no cell is hovered.
  for (int32_t f = 0; f < 4; f++) {
    ColumnLook l = look(W - 300.0f, 110.0f);
    EXPECT_FALSE(l.hovered) << "on the cell panel, frame " << f;
    EXPECT_EQ(l.texts, on_map.texts) << "on the cell panel, frame " << f;
  }
  // The other panels: nothing hovered, nothing described.
  UiClickArea goal{0, 0, 0, 0, -1, {}, 0};
  for (const UiClickArea& a : panels(map_x, map_y))
    if (a.y == 16.0f && a.h == 126.0f) goal = a;
  ASSERT_EQ(goal.kind, UI_CLICK_PANEL) << "the goal panel";
  struct Point {
    const char* what;
    float px, py;
  } points[] = {{"the events list", 100.0f, 370.0f},
                {"the goal panel", goal.x + goal.w - 60.0f, goal.y + goal.h - 20.0f},
                {"the radar", 122.0f, 182.0f}};
  for (const Point& p : points)
    for (int32_t f = 0; f < 3; f++) {
      ColumnLook l = look(p.px, p.py);
      EXPECT_FALSE(l.hovered) << p.what << ", frame " << f;
      EXPECT_TRUE(l.texts.empty()) << p.what << ", frame " << f;
    }
  race_test_world(k_race_long_river.world);
  race_open_panel_at(k_race_long_river.x, k_race_long_river.y);
  ASSERT_EQ(world_substate, 12);
  wui_selected = 0;
  std::vector<UiClickArea> shown = panels(map_x, map_y);
  ASSERT_FALSE(shown.empty());
  const UiClickArea race = shown.back();  // the panel drawn last
  for (int32_t k = 0; k < 3; k++)
    for (int32_t f = 0; f < 2; f++) {
      ColumnLook l = look(race.x + race.w * (0.2f + 0.3f * (float)k), race.y + race.h * (0.25f + 0.25f * (float)k));
      EXPECT_FALSE(l.hovered) << "the race panel, point " << k << ", frame " << f;
      EXPECT_TRUE(l.texts.empty()) << "the race panel, point " << k << ", frame " << f;
    }
  // Closed by its button, the race panel leaves the map under the mouse hovered from the next
  // frame on: the frame of the click still showed it, where it stood.
  const UiFakeOp* close = drawn(net_lang(71500), true);
  ASSERT_NE(close, nullptr) << "the race panel's close button";
  click_pixel(close->glyphs[0].x + 4.0f, close->glyphs[0].y + 8.0f);
  ASSERT_EQ(world_substate, 0);
  race_world_reset();
  ColumnLook closing = look(map_x, map_y);
  if (race.x <= map_x && map_x < race.x + race.w && race.y <= map_y && map_y < race.y + race.h) {
    EXPECT_FALSE(closing.hovered) << "the pick after the frame of the click, which still showed the panel";
  }
  ColumnLook back = look(map_x, map_y);
  EXPECT_TRUE(back.hovered);
  EXPECT_FALSE(back.texts.empty());
}

// Online, the links and the report button stand under the cell panel and own the clicks on them:
// the map behind them is not hovered, so they stay where they are when the mouse comes onto
// them, where the cell behind them would show its panel above them and push them from under the
// mouse. From the map, the mouse on a link keeps the cell panel of the cell it came from.
TEST_F(WorldScreen, TheLinksUnderTheCellPanelStandStillUnderTheMouse) {
  online_mode = 1, net_state = NET_ONLINE;
  world_events[0] = WorldEvent{3, 1, 11, 2, 900};
  world_event_count = 1;
  server_pending_items[0] = ServerPendingItem{2, 1, 1};
  server_pending_item_count = 1;
  // From the events list (the panels of a frame on the screen) onto the links' header, then onto
  // the report button under it.
  look_at(*this, 100.0f, 370.0f);
  ColumnLook before = look_at(*this, 100.0f, 370.0f);
  ASSERT_EQ(before.tops.size(), 2u) << "the header and the report button, with no cell panel";
  for (int32_t k = 0; k < 2; k++)
    for (int32_t f = 0; f < 3; f++) {
      ColumnLook l = look_at(*this, W - 220.0f, before.tops[k] + 8.0f);
      EXPECT_FALSE(l.hovered) << "row " << k << ", frame " << f;
      EXPECT_EQ(l.tops, before.tops) << "row " << k << ", frame " << f;
    }
  // From the map, where the mouse rests a few frames, onto the report button below the hovered
  // cell's panel.
  look_at(*this, 900.0f, 700.0f);
  ColumnLook on_map = look_at(*this, 900.0f, 700.0f);
  ASSERT_TRUE(on_map.hovered);
  ASSERT_GT(on_map.tops.size(), 2u);
  for (int32_t f = 0; f < 3; f++) {
    ColumnLook l = look_at(*this, W - 220.0f, on_map.tops.back() + 8.0f);
    EXPECT_FALSE(l.hovered) << "frame " << f;
    EXPECT_EQ(l.texts, on_map.texts) << "frame " << f;
  }
  server_pending_item_count = 0;
  online_mode = 0, net_state = NET_OFFLINE;
}

TEST_F(WorldScreen, OnlyExploredCellsOrEventCellsCanBeSelected) {
  int32_t far = 40;
  ASSERT_FALSE(world_cell_explored(far, 0));
  // The view dragged over to it.
  cam_focus_x = cam_focus_eased_x = 11.0f + 1.5f * (float)far;
  click_cell(far, 0);
  EXPECT_FALSE(wui_selected);
  EXPECT_EQ(input_click, 0) << "the click is taken all the same";
  world_events[0] = WorldEvent{far, 0, 5, 1, 600};
  world_event_count = 1;
  click_cell(far, 0);
  EXPECT_TRUE(wui_selected);
  // Without a cell under the cursor nothing happens.
  wui_selected = 0;
  world_hover_valid = 0;
  click_at(900.0f, 700.0f);
  EXPECT_FALSE(wui_selected);
}

TEST_F(WorldScreen, ADoubleClickOnTheOwnCellLandsOnlyOnAnUnclearedSite) {
  // Empty land: nothing, and no destination on the own cell.
  ASSERT_NE(world_cell_class(0, 0), CELL_SITE_GROUND);
  click_cell(0, 0);
  click_cell(0, 0, 0.2f);
  EXPECT_EQ(world_substate, 0);
  EXPECT_FALSE(ship_dest_set);
  // On an uncleared site the landing dialog opens.
  int32_t x, y;
  ASSERT_TRUE(find_cell(
      [](int32_t cx, int32_t cy) {
        return world_cell_class(cx, cy) == CELL_SITE_GROUND && !world_in_poi_radius(cx, cy) &&
               !world_cell_is_water(cx, cy);
      },
      &x, &y));
  ship_cell_x = x, ship_cell_y = y;
  world_reveal_around();
  EXPECT_TRUE(wui_can_land_here());
  // Not while the centre message runs, nor after a transport failure.
  world_popup_cooldown_end = game_time + 5.0f;
  wui_open_landing_dialog();
  EXPECT_EQ(world_substate, 0);
  world_popup_cooldown_end = 0.0f;
  net_fail_modal = 1;
  wui_open_landing_dialog();
  EXPECT_EQ(world_substate, 0);
  net_fail_modal = 0;
  // Online, a fresh player without a radio operator is told to choose one first.
  online_mode = 1;
  profile_words[PROFILE_LEVEL] = 0;
  wui_open_landing_dialog();
  EXPECT_EQ(world_substate, 0);
  EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(catalog_text[1034]));
  online_mode = 0;
  click_cell(x, y);
  click_cell(x, y, 0.2f);
  EXPECT_EQ(world_substate, 1);
  EXPECT_EQ(world_target_x, x);
  EXPECT_EQ(world_target_y, y);
  // A cleared site is no landing.
  world_substate = 0;
  world_cell_record(x, y, 1)->cleared = 1;
  EXPECT_FALSE(wui_can_land_here());
}

TEST_F(WorldScreen, AltPointsTheSmallGroupAtTheCell) {
  online_mode = 1;
  net_state = NET_ONLINE;
  world_party_count = 1;
  input_keys[0x12] = 1;
  click_cell(-3, 4);
  input_keys[0x12] = 0;
  world_party_count = 0;
  EXPECT_FALSE(wui_selected);
  Bytes m = sent();
  EXPECT_EQ(m, (Bytes{16, 0, 44, 7, 0, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0}));
}

// ---- the details of the selected cell ----

TEST_F(WorldScreen, TheDetailsAreAskedAtOnceThenEveryTwoSeconds) {
  online_mode = 1;
  net_state = NET_ONLINE;
  wui_selected = 1, wui_selected_x = -2, wui_selected_y = 70000;
  wui_request_cell_details(-2, 70000);
  Bytes want = {24, 0, 122, 8, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(sent(), want);
  EXPECT_EQ(net_test_sent_count, 1);
  game_time += 2.0f;
  wui_request_cell_details(-2, 70000);
  EXPECT_EQ(net_test_sent_count, 1);
  game_time += 0.01f;
  wui_request_cell_details(-2, 70000);
  EXPECT_EQ(net_test_sent_count, 2);
  // A new selection is asked about at once, and closes the details view.
  wui_focus_flag = 1, wui_details_received = 1;
  wui_selected_x = 5;
  wui_request_cell_details(5, 70000);
  EXPECT_EQ(net_test_sent_count, 3);
  EXPECT_FALSE(wui_focus_flag);
  EXPECT_FALSE(wui_details_received);
  // No selection, or a dialog: nothing is asked and the view stays closed.
  wui_focus_flag = 1;
  world_substate = 3;
  game_time += 5.0f;
  wui_request_cell_details(5, 70000);
  EXPECT_EQ(net_test_sent_count, 3);
  EXPECT_FALSE(wui_focus_flag);
  world_substate = 0;
  // Offline nothing is sent.
  online_mode = 0;
  wui_request_cell_details(5, 70000);
  EXPECT_EQ(net_test_sent_count, 3);
}

TEST_F(WorldScreen, TheFocusHoldsTheCameraNearTheAirshipForFarCells) {
  struct Case {
    int32_t ship_x, x, y;
    int32_t d;
    float fx, fz;
  } cases[] = {
      {0, 3, -2, 3, 11.0f + 4.5f, 11.0f - 3.0f},
      {0, 7, 7, 7, 11.0f + 10.5f, 11.0f + 10.5f},
      {0, 8, 4, 8, 11.0f + 10.5f, 11.0f + 5.25f},
      {0, -30, 15, 30, 11.0f - 10.5f, 11.0f + 5.25f},
      // Cells at the two ends of the axis: the offset does not fit 32 bits and is taken in 64.
      {INT32_MIN, INT32_MAX, 0, INT32_MAX, 11.0f + 10.5f, 11.0f},
  };
  for (const Case& c : cases) {
    ship_cell_x = c.ship_x, ship_cell_y = 0;
    EXPECT_EQ(wui_focus_cell(c.x, c.y), c.d) << c.x;
    EXPECT_NEAR(cam_focus_x, c.fx, 1e-3f) << c.x;
    EXPECT_NEAR(cam_focus_z, c.fz, 1e-3f) << c.x;
    EXPECT_TRUE(wui_focus_flag);
  }
  wui_camera_focus_release();
  int32_t x, y;
  EXPECT_FALSE(wui_focus_target(&x, &y));
  EXPECT_EQ(cam_focus_x, 11.0f);
}

// ---- the lines and the list ----

TEST_F(WorldScreen, TheFiveNearestEventsAreListedNearestFirst) {
  const int32_t xs[7] = {6, -2, 9, 3, -1, 12, 2};
  for (int32_t i = 0; i < 7; i++) world_events[i] = WorldEvent{xs[i], 0, (uint32_t)(2 * i + 1), i % 11, i == 4 ? 120 : 900};
  world_event_count = 7;
  frame();
  const UiFakeOp* header = drawn(catalog_text[1216]);
  ASSERT_NE(header, nullptr);
  EXPECT_NEAR(header->glyphs[0].y, 346.0f, 20.0f);
  // Rows by distance: -1, -2 / 2 (list order: -2 before 2), 3, 6; the farther ones are not listed.
  const int32_t want[5] = {4, 1, 6, 3, 0};
  std::vector<const UiFakeOp*> rows;  // the texts at the list's left edge below its header
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (o->glyphs[0].x < 60.0f && o->glyphs[0].y > 346.0f + 15.0f && o->glyphs[0].y < 346.0f + 27.0f + 25.0f * 6.0f)
      rows.push_back(o);
  ASSERT_EQ(rows.size(), 5u);
  for (int32_t k = 0; k < 5; k++) {
    const WorldEvent& e = world_events[want[k]];
    EXPECT_EQ(rows[k]->text().rfind(contract_title(e.id, e.kind), 0), 0u) << k;
    EXPECT_NEAR(rows[k]->glyphs[0].y, 346.0f + 27.0f + 25.0f * (float)k, 14.0f) << k;
  }
  // The event about to end stands out from the others.
  EXPECT_NE(rows[0]->r + rows[0]->g + rows[0]->b, rows[1]->r + rows[1]->g + rows[1]->b);
}

TEST_F(WorldScreen, TheStatusLineWarnsWhenTheFuelRunsLowOrTheLinkIsLost) {
  world_fuel = 1000;
  frame();
  std::u16string head = std::u16string(catalog_text[1202]) + u"1000 / ";
  const UiFakeOp* line = drawn(head);
  ASSERT_NE(line, nullptr);
  float calm = line->g;
  // Below six cells' fuel: the warning colour, and below one cell the fuel line.
  world_fuel = 0;
  world_fuel_tenth = 0;
  frame();
  line = drawn(std::u16string(catalog_text[1202]) + u"0 / ");
  ASSERT_NE(line, nullptr);
  EXPECT_LT(line->g, calm);
  EXPECT_NE(drawn(catalog_text[1213]), nullptr);
  // Online without the connection the line starts otherwise.
  world_fuel = 30;
  online_mode = 1;
  net_state = NET_CONNECTING;
  frame();
  EXPECT_NE(drawn(std::u16string(catalog_text[1201]) + u"30"), nullptr);
  online_mode = 0;
  net_state = NET_OFFLINE;
}

TEST_F(WorldScreen, LabelsAreKeptOutOfTheMinimapBlock) {
  EXPECT_TRUE(wui_in_minimap_area(455.0f, 289.0f, 1.0f));
  EXPECT_FALSE(wui_in_minimap_area(456.0f, 100.0f, 1.0f));
  EXPECT_FALSE(wui_in_minimap_area(100.0f, 290.0f, 1.0f));
  EXPECT_TRUE(wui_in_minimap_area(455.0f * 2.0f, 100.0f, 2.0f));
}

}  // namespace

namespace {

TEST_F(WorldScreen, TheReportButtonStandsBelowTheCellPanelOfAnUnexploredCell) {
  // A cell far out of sight: its panel reaches down to 170 units, below the button's fixed place.
  int32_t x = 60, y = 60;
  ASSERT_FALSE(world_cell_explored(x, y));
  online_mode = 1;
  wui_selected = 1, wui_selected_x = x, wui_selected_y = y;
  frame();
  const UiFakeOp* title = drawn(catalog_text[1245], true);
  const UiFakeOp* report = drawn(catalog_text[1248], true);
  online_mode = 0;
  ASSERT_NE(title, nullptr);
  ASSERT_NE(report, nullptr);
  ASSERT_FALSE(title->glyphs.empty());
  ASSERT_FALSE(report->glyphs.empty());
  EXPECT_GT(report->glyphs[0].y, 170.0f) << "the report button covers the cell panel";
  EXPECT_GT(report->glyphs[0].y, title->glyphs[0].y + 60.0f);
}

// A step refused for want of fuel is said by the notice while the fuel line shows the wait; the
// creep that brings the airship to its destination clears the wait while the notice still shows,
// and the fuel line then says the notice's very sentence: it is said once, by the line.
TEST_F(WorldScreen, OutOfFuelIsSaidOnceWhenTheWaitIsClearedUnderTheNotice) {
  world_fuel = 0, world_fuel_tenth = 0;
  ship_dest_set = 1, ship_dest_x = 1, ship_dest_y = 0;
  world_sim_frames(1, 0.1f);
  ASSERT_GT(ui_notice_time, 0.0f) << "the refused step's notice";
  ASSERT_NE(profile_words[PROFILE_TRAVEL_RESUME], 0) << "the wait began";
  const std::u16string out = catalog_text[1213];
  auto saying_out = [&] {
    std::vector<const UiFakeOp*> found;
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().rfind(out, 0) == 0) found.push_back(o);
    return found;
  };
  frame();
  EXPECT_EQ(saying_out().size(), 1u) << "the notice";
  EXPECT_NE(drawn(catalog_text[1212]), nullptr) << "and the fuel line with the wait, both";
  // The airship stands on its destination: the wait is cleared, the notice still shows.
  ship_dest_x = ship_cell_x, ship_dest_y = ship_cell_y;
  world_sim_frames(1, 0.1f);
  ASSERT_EQ(profile_words[PROFILE_TRAVEL_RESUME], 0);
  ASSERT_GT(ui_notice_time, 0.0f);
  frame();
  std::vector<const UiFakeOp*> said = saying_out();
  ASSERT_EQ(said.size(), 1u) << "once";
  EXPECT_LT(said[0]->glyphs[0].y, 190.0f) << "by the line under the goal panel, not the notice's band below it";
  // Another notice meanwhile is shown as ever.
  ui_notify(u"Another notice");
  frame();
  EXPECT_NE(drawn(u"Another notice"), nullptr);
  EXPECT_EQ(saying_out().size(), 1u);
}

// Out of fuel, the airship creeps two cells to its destination, one a minute by the wall clock,
// while the game's own clock runs with the frames: at full speed, and on frames so slow (2.3 s
// each, the step of 50 ms each) that a cell's flight outlasts the minute. Once the airship has
// taken the cell of its destination no wait lies ahead: the fuel line says "Out of fuel", never
// "Waiting for fuel" (which had counted down to 0 s and stayed there until the airship landed).
TEST_F(WorldScreen, TheCreepsLastCellLeavesNoWaitOnTheFuelLine) {
  struct Case {
    const char* what;
    int64_t wall_ms;  // wall-clock time of one frame of 50 ms
  } cases[] = {{"full speed", 50}, {"slow frames", 2300}};
  for (const Case& c : cases) {
    ASSERT_TRUE(world_sim_reset(7));
    world_reveal_around();
    for (int32_t x = 1; x <= 2; x++) world_cell_record(x, 0, 1)->visited = 1;  // no ambush on the way
    world_fuel = 0, world_fuel_tenth = 0;
    ship_dest_set = 1, ship_dest_x = 2, ship_dest_y = 0;
    int64_t ms = 0;
    int32_t waits = 0, outs_after_last = 0, waits_after_last = 0;
    for (int32_t f = 0; f < 20000 && (ship_dest_set || ship_arrival_pending); f++) {
      ms += c.wall_ms;
      world_sim_set_time(WORLD_SIM_EPOCH + ms / 1000);
      plat_test_advance_tick(50);
      app_update(0.05f);
      frame();
      const UiFakeOp* wait = drawn(catalog_text[1212]);
      const UiFakeOp* out = drawn(catalog_text[1213]);
      waits += wait ? 1 : 0;
      if (ship_cell_x == 2) {
        waits_after_last += wait ? 1 : 0;
        outs_after_last += out ? 1 : 0;
      }
    }
    EXPECT_EQ(ship_cell_x, 2) << c.what;
    EXPECT_FALSE(ship_dest_set) << c.what << ": the airship landed on its destination";
    EXPECT_GT(waits, 0) << c.what << ": the waits for the two cells were counted down";
    EXPECT_EQ(waits_after_last, 0) << c.what;
    EXPECT_GT(outs_after_last, 0) << c.what;
    frame();
    EXPECT_NE(drawn(catalog_text[1213]), nullptr) << c.what;
  }
  plat_test_set_file_time(false, 0);
}

// Online with the air combat queue open and the tank empty, in both languages at 1920 x 1080 and
// 1280 x 720 with the interface font's own advances: the queue panel stands below the goal panel
// and the red line under it ("Out of fuel: one cell every minute."), which it covered.
TEST_F(WorldScreen, TheQueuePanelLeavesTheOutOfFuelLineReadable) {
  static std::vector<uint8_t> atlas(1024 * 1024);
  ASSERT_EQ(ui_font_rasterise(atlas.data()), 1);
  online_mode = 1, net_state = NET_ONLINE;
  int32_t queue_rule = data_rules[2874];
  data_rules[2874] = 1;
  world_fuel = 0, world_fuel_tenth = 0;
  profile_words[PROFILE_TRAVEL_RESUME] = 0;
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    for (int32_t h : {1080, 720}) {
      screen_w = h * 16 / 9, screen_h = h, ui_scale = (float)h / 1080.0f;
      float sc = ui_scale;
      air_queue_open = 1;
      frame();
      frame();  // the queue icon's column is known from the first frame on
      ASSERT_EQ(air_queue_open, 1) << lang << " " << h;
      const UiFakeOp* line = drawn(catalog_text[1213]);
      ASSERT_NE(line, nullptr) << lang << " " << h;
      const UiFakeGlyph &first = line->glyphs.front(), &last = line->glyphs.back();
      float left = first.x, right = last.x + last.side, top = first.y, bottom = first.y + first.side;
      const UiFakeOp* panel = nullptr;
      for (const UiFakeOp* r : ui_fake_state.rects())
        if (std::fabs(r->w - 440 * sc) < 0.01f && std::fabs(r->h - 214 * sc) < 0.01f) panel = r;
      ASSERT_NE(panel, nullptr) << lang << " " << h;
      bool apart = panel->x >= right || panel->x + panel->w <= left || panel->y >= bottom || panel->y + panel->h <= top;
      EXPECT_TRUE(apart) << lang << " " << h << ": the line spans " << left << ".." << right << " x " << top << ".."
                         << bottom << ", the panel starts at " << panel->x << ", " << panel->y;
    }
  }
  air_queue_open = 0;
  data_rules[2874] = queue_rule;
  online_mode = 0, net_state = NET_OFFLINE;
}

// On a 4:3 screen with the race and air combat icons the goal panel stands in its own row under
// the toolbar: the route line and the notice band keep their places under it, one below the
// other, as they stand under the panel beside the toolbar on a wide screen.
TEST_F(WorldScreen, TheLinesUnderTheGoalPanelFollowItIntoItsOwnRow) {
  ASSERT_TRUE(race_find_start_near_ship());
  online_mode = 1, net_state = NET_ONLINE;
  int32_t queue_rule = data_rules[2874];
  data_rules[2874] = 1;
  ship_dest_set = 1, ship_dest_x = 2, ship_dest_y = 0;
  ui_notify(u"World event nearby");
  for (float width : {1920.0f, 1440.0f}) {
    SCOPED_TRACE(width);
    screen_w = (int32_t)width;
    frame();
    float goal_bottom = wui_goal_top(width) + 126.0f;
    EXPECT_FLOAT_EQ(goal_bottom, width == 1440.0f ? 226.0f : 142.0f);
    const UiFakeOp* route = drawn(catalog_text[1214]);
    const UiFakeOp* notice = drawn(u"World event nearby");
    ASSERT_NE(route, nullptr);
    ASSERT_NE(notice, nullptr);
    float route_top = route->glyphs[0].y, route_bottom = route_top + route->glyphs[0].side;
    EXPECT_GE(route_top, goal_bottom);
    EXPECT_GE(notice->glyphs[0].y - 7.0f, route_bottom) << "the band's top under the route line";
  }
  screen_w = 1920;
  data_rules[2874] = queue_rule;
  online_mode = 0, net_state = NET_OFFLINE;
  ship_dest_set = 0;
}

TEST_F(WorldScreen, TheRouteLineStandsBelowTheGoalsDescription) {
  ship_dest_set = 1, ship_dest_x = 2, ship_dest_y = 0;
  frame();
  const UiFakeOp* route = drawn(catalog_text[1214]);
  ASSERT_NE(route, nullptr);
  float alone = route->glyphs[0].y;
  // The pointer on the goal panel opens its description below it: the route line moves down
  // under the description instead of being drawn over it.
  mouse_x = (int32_t)(W / 2.0f), mouse_y = 60;
  frame();
  ASSERT_GT(goal_tip_bottom, 0.0f);
  route = drawn(catalog_text[1214]);
  ASSERT_NE(route, nullptr);
  EXPECT_GT(route->glyphs[0].y, alone);
  EXPECT_GE(route->glyphs[0].y, goal_tip_bottom);
  ship_dest_set = 0;
}

}  // namespace

namespace {

// One other airship, standing still on cell (x, y), as the server's list holds it.
void place_other_ship(uint32_t id, int32_t x, int32_t y) {
  uint8_t* ship = world_ships[0];
  std::memset(ship, 0, WORLD_SHIP_BYTES);
  std::memcpy(ship, &id, 4);
  std::memcpy(ship + 4, &x, 4);
  std::memcpy(ship + 8, &y, 4);
  ship[12] = 'H';
  world_ship_count = 1;
  world_ship_status[0] = 0;
  world_ship_motion[0] = WorldShipMotion{};
}

// The camera turned to a cell where another airship stands opens the cell's details view with
// the airship's pop-up; its approach button, the airship beside the own one, opens its dialog.
TEST_F(WorldScreen, TheDetailsViewOfACellWithAnAirshipShowsItsPopUp) {
  int32_t x, y;
  ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return std::abs(cx) <= 1 && std::abs(cy) <= 1; }, &x, &y));
  online_mode = 1, net_state = NET_ONLINE;
  place_other_ship(0x00123456u, x, y);
  wui_selected = 1, wui_selected_x = x, wui_selected_y = y;
  frame();  // the screen tracks the selected cell
  wui_focus_cell(x, y);
  EXPECT_EQ(frame(), 1);
  const UiFakeOp* approach = drawn(catalog_text[1733], true);
  ASSERT_NE(approach, nullptr) << "the details view shows the airship's pop-up";
  ASSERT_FALSE(approach->glyphs.empty());
  EXPECT_EQ(click_at(approach->glyphs[0].x + 2.0f, approach->glyphs[0].y + 2.0f), 1);
  EXPECT_EQ(world_substate, 3);
  EXPECT_EQ(world_target_x * 100 + world_target_y, x * 100 + y);
  world_substate = 0;
  world_ship_count = 0;
  online_mode = 0, net_state = NET_OFFLINE;
}

// A chat link or an alert turns the camera to a cell that need not be the selected one: the cell
// becomes the selection, its details are asked for at once, and its details view with the
// airship's pop-up stays open from frame to frame until Esc gives the map back, the selection kept.
TEST_F(WorldScreen, AFocusOnACellNotSelectedSelectsItAndKeepsItsDetailsView) {
  int32_t x, y;
  ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return std::abs(cx) <= 1 && std::abs(cy) <= 1; }, &x, &y));
  int32_t ox, oy;
  ASSERT_TRUE(find_cell([&](int32_t cx, int32_t cy) { return cx != x || cy != y; }, &ox, &oy));
  online_mode = 1, net_state = NET_ONLINE;
  place_other_ship(0x00123457u, x, y);
  const Bytes details = {24,   0, 122, 8, 0, 0, 0, 0, (uint8_t)x, (uint8_t)(x >> 8), (uint8_t)(x >> 16),
                         (uint8_t)(x >> 24), (uint8_t)y, (uint8_t)(y >> 8), (uint8_t)(y >> 16), (uint8_t)(y >> 24),
                         0, 0, 0, 0, 0, 0, 0, 0};
  for (bool selected_before : {false, true}) {
    SCOPED_TRACE(selected_before ? "another cell selected" : "nothing selected");
    wui_selected = wui_focus_flag = 0;
    if (selected_before) {
      click_cell(ox, oy);
      frame();  // the screen tracks the player's selection
      ASSERT_EQ(wui_selected_x * 100 + wui_selected_y, ox * 100 + oy);
    }
    game_time += 5.0f;
    net_test_sent_count = 0;
    wui_focus_cell(x, y);
    wui_request_cell_details(x, y);  // as the screen does first in its frame
    EXPECT_EQ(net_test_sent_count, 1);
    EXPECT_EQ(sent(), details) << "the focused cell's details are asked at once";
    for (int32_t k = 0; k < 3; k++) {
      game_time += 0.5f;
      EXPECT_EQ(frame(), 1) << "the details view stays open, frame " << k;
    }
    EXPECT_TRUE(wui_selected);
    EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, x * 100 + y);
    EXPECT_NE(drawn(catalog_text[1733], true), nullptr) << "the airship's pop-up shows";
    // The details view keeps map clicks away from the map; Esc gives the map back.
    click_cell(ox, oy);
    EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, x * 100 + y);
    // Esc goes to the details view the frame on the screen drew, which closes.
    ui_click_frame_end();
    ASSERT_TRUE(ui_window_shown(&wui_details_window));
    input_key_down(0x1B);
    EXPECT_FALSE(wui_focus_flag);
    EXPECT_EQ(game_state, (uint32_t)WORLD);
    EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, x * 100 + y) << "the selection outlives the view";
    // The focus starts no double click: the next click on the cell selects it again.
    click_cell(x, y, 0.1f);
    EXPECT_FALSE(ship_dest_set);
    click_cell(ox, oy);
    EXPECT_EQ(wui_selected_x * 100 + wui_selected_y, ox * 100 + oy) << "the map takes the click again";
  }
  world_ship_count = 0;
  online_mode = 0, net_state = NET_OFFLINE;
}

}  // namespace

// Over the map every panel of the interface frame is opaque: the goal panel, the group panel and
// an airship's pop-up hide the map's labels and the airships' names under them. Away from the
// map the panels keep the opacity they ask for.
TEST_F(WorldScreen, PanelsOverTheMapHideWhatTheyCover) {
  auto interface_frame = [] {
    ui_fake_clear();
    ui_frame_and_event_panel();
  };
  // The framed panel's background, by its colour: each one drawn, with its size and opacity.
  auto backgrounds = [] {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->r == 0.075f && r->g == 0.052f && r->b == 0.035f) out.push_back(r);
    return out;
  };
  auto has_panel = [&](float y, float h) {
    for (const UiFakeOp* r : backgrounds())
      if (r->y == y && r->h == h) return true;
    return false;
  };
  auto expect_opaque = [&](const char* what) {
    for (const UiFakeOp* r : backgrounds())
      EXPECT_EQ(r->a, 1.0f) << what << ": " << r->w << " x " << r->h << " at " << r->x << ", " << r->y;
  };
  online_mode = 1, net_state = NET_ONLINE;
  game_state = WORLD;
  wui_group_open = 1;
  interface_frame();
  EXPECT_TRUE(has_panel(120.0f, 640.0f)) << "the group panel";
  expect_opaque("the group panel open");
  wui_group_open = 0;
  interface_frame();
  EXPECT_TRUE(has_panel(16.0f, 126.0f)) << "the goal panel";
  EXPECT_TRUE(has_panel(20.0f, 32.0f)) << "the status line";
  expect_opaque("the map");
  int32_t x, y;
  ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return std::abs(cx) <= 1 && std::abs(cy) <= 1; }, &x, &y));
  place_other_ship(0x00123456u, x, y);
  wui_selected = 1, wui_selected_x = x, wui_selected_y = y;
  interface_frame();
  wui_focus_cell(x, y);
  interface_frame();
  ASSERT_NE(drawn(catalog_text[1733], true), nullptr) << "the airship's pop-up";
  expect_opaque("the airship's pop-up");

  // Off the map a panel asks its own opacity again.
  game_state = MENU;
  interface_frame();
  EXPECT_EQ(ui_panel_solid, 0);
  ui_fake_clear();
  ui_panel(10.0f, 10.0f, 200.0f, 100.0f, 0.9f);
  ASSERT_FALSE(backgrounds().empty());
  EXPECT_EQ(backgrounds()[0]->a, 0.9f);
  world_ship_count = 0;
  online_mode = 0, net_state = NET_OFFLINE;
}

namespace {
// The modal layers over the WORLD screen, each with its open flag.
struct ModalLayer {
  const char* what;
  int32_t* open;
};
const ModalLayer k_modal_layers[] = {{"the joint events panel", &wui_event_panel_open},
                                     {"the away summary", &wui_events_summary_open}};
}  // namespace

// Under the joint events panel and under the away summary nothing of the WORLD screen answers the
// mouse: over each of its controls outside the layer no button lights or raises the pointing
// cursor, no hint waits to be drawn, and the event cell under the mouse offers no cursor either.
// The layer's own controls answer as ever.
TEST_F(WorldScreen, UnderAModalLayerTheScreenBehindTakesNoHover) {
  game_state = WORLD;
  world_events[0] = WorldEvent{1, 1, 11, 2, 900};
  world_event_count = 1;
  // The mouse on the event cell.
  float ex, ey;
  ASSERT_TRUE(cell_pixel(1, 1, &ex, &ey));
  mouse_x = (int32_t)ex, mouse_y = (int32_t)ey;
  // One event the summary lists with a row that takes the click.
  net_list170 = NetList170{};
  net_list170.count = 1;
  net_list170.entries[0] = List170Entry{1, 3, 1, 40, 3, 2, {}};
  // The interface pass as the renderer makes it, recording the click areas laid out, after the
  // frame on the screen has ended and the pick of the map between the two frames.
  auto pass = [] {
    ui_click_frame_end();
    input_pick();
    ui_hover = 0, ui_hint_text = nullptr;
    ui_fake_clear();
    ui_click_recording = 1, ui_click_area_count = 0;
    ui_frame_and_event_panel();
    ui_click_recording = 0;
    ui_hover_cursor_kind();
  };
  pass();
  std::vector<UiClickArea> screen;
  for (int32_t i = 0; i < ui_click_area_count; i++)
    if (ui_click_areas[i].kind == UI_CLICK_CONTROL) screen.push_back(ui_click_areas[i]);
  ASSERT_GE(screen.size(), 3u) << "the WORLD screen's controls";
  EXPECT_EQ(ui_hover, 1) << "the event cell's cursor with no layer";
  for (const ModalLayer& layer : k_modal_layers) {
    SCOPED_TRACE(layer.what);
    *layer.open = 1;
    mouse_x = (int32_t)ex, mouse_y = (int32_t)ey;
    pass();
    // What the layer lays out: only its own areas are left in the record.
    std::vector<UiClickArea> own(ui_click_areas, ui_click_areas + ui_click_area_count);
    ASSERT_FALSE(own.empty());
    auto in = [](const UiClickArea& a, float x, float y) { return a.x <= x && x < a.x + a.w && a.y <= y && y < a.y + a.h; };
    // The event cell under the mouse offers no cursor under the layer, from its first frame on.
    bool on_own_control = false;
    for (const UiClickArea& a : own) on_own_control = on_own_control || (a.kind == UI_CLICK_CONTROL && in(a, ex, ey));
    if (!on_own_control) {
      EXPECT_EQ(ui_hover, 0) << "the event cell's cursor in the layer's first frame";
      pass();
      EXPECT_EQ(ui_hover, 0) << "the event cell's cursor under the layer";
    }
    int32_t checked = 0;
    for (const UiClickArea& c : screen) {
      float x = c.x + c.w / 2, y = c.y + c.h / 2;
      bool covered = false;
      for (const UiClickArea& a : own) covered = covered || in(a, x, y);
      if (covered) continue;
      mouse_x = (int32_t)x, mouse_y = (int32_t)y;
      pass();
      EXPECT_EQ(ui_hover, 0) << "the cursor over the control at " << x << ", " << y;
      EXPECT_EQ(ui_hint_text, nullptr) << "a hint over the control at " << x << ", " << y;
      ASSERT_EQ(*layer.open, 1);
      checked++;
    }
    EXPECT_GT(checked, 0);
    // The layer's own first control still lights.
    const UiClickArea* button = nullptr;
    for (const UiClickArea& a : own)
      if (!button && a.kind == UI_CLICK_CONTROL) button = &a;
    ASSERT_NE(button, nullptr);
    mouse_x = (int32_t)(button->x + button->w / 2), mouse_y = (int32_t)(button->y + button->h / 2);
    pass();
    EXPECT_EQ(ui_hover, 1) << "the layer's own control";
    *layer.open = 0;
    mouse_x = mouse_y = -100;
  }
  world_hover_valid = 0;
  net_list170 = NetList170{};
}

// Under a modal layer no cell of the map is hovered either: the pick before each frame finds the
// layer holding the whole screen, also where none of its own panels lies, so no cell lights up
// behind it and the cell panel describes nothing; once the layer has closed, the cell under the
// mouse is hovered again.
TEST_F(WorldScreen, UnderAModalLayerNoCellOfTheMapIsHovered) {
  game_state = WORLD;
  net_list170 = NetList170{};
  net_list170.count = 1;
  net_list170.entries[0] = List170Entry{1, 3, 1, 40, 3, 2, {}};
  // A frame as the game runs it, to its end, then the pick before the next one.
  auto hovered_after_a_frame = [] {
    ui_fake_clear();
    ui_frame_and_event_panel();
    ui_click_frame_end();
    input_pick();
    return world_hover_valid != 0;
  };
  for (const ModalLayer& layer : k_modal_layers) {
    SCOPED_TRACE(layer.what);
    // A point of the open map that no area of the layer covers.
    *layer.open = 1;
    ui_click_recording = 1, ui_click_area_count = 0;
    hovered_after_a_frame();
    ui_click_recording = 0;
    ASSERT_GT(ui_click_area_count, 0);
    float px = -1, py = -1;
    for (float y = 640; y <= 1000 && px < 0; y += 60)
      for (float x = 700; x <= 1300 && px < 0; x += 60) {
        bool covered = false;
        for (int32_t i = 0; i < ui_click_area_count; i++) {
          const UiClickArea& a = ui_click_areas[i];
          covered = covered || (a.x <= x && x < a.x + a.w && a.y <= y && y < a.y + a.h);
        }
        if (!covered) px = x, py = y;
      }
    ASSERT_GE(px, 0.0f) << "a point of the map beside the layer";
    mouse_x = (int32_t)px, mouse_y = (int32_t)py;
    *layer.open = 0;
    hovered_after_a_frame();
    ASSERT_TRUE(hovered_after_a_frame()) << "the map at " << px << ", " << py << " with no layer";
    *layer.open = 1;
    for (int32_t f = 0; f < 3; f++) {
      EXPECT_FALSE(hovered_after_a_frame()) << "frame " << f << " under the layer";
      ASSERT_EQ(*layer.open, 1);
    }
    *layer.open = 0;
    hovered_after_a_frame();
    EXPECT_TRUE(hovered_after_a_frame()) << "the map once the layer has closed";
    mouse_x = mouse_y = -100;
  }
  world_hover_valid = 0;
  net_list170 = NetList170{};
}

namespace {
// Whether a point lies on any area the frame recorded.
bool on_any_area(float x, float y) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.x <= x && x < a.x + a.w && a.y <= y && y < a.y + a.h) return true;
  }
  return false;
}

// The whole interface frame with the mouse away, recording what it lays out, to its end: the
// keys and the picks after it go to what it drew.
void record_interface_frame() {
  mouse_x = mouse_y = -100;
  input_pick();
  ui_fake_clear();
  ui_click_areas_reset();
  ui_click_recording = 1;
  ui_frame_and_event_panel();
  ui_click_recording = 0;
  ui_click_frame_end();
}

}  // namespace

// A dialog that holds every click on the map holds its hover too: beside the race panel, the
// object dialog of a site, a raid's "Under attack!", the windows under the toolbar (the contacts,
// the market, the row list, the group, the exchange), the engagement choice, the server's
// question, the leave confirmation, the new recovery code, the duel's pop-ups, the report form,
// the admin list, the centre message, the approach and the details view of a cell no cell is
// hovered, frame after frame, with the pick between the frames, and with nothing selected the cell
// panel describes none. That holds from the dialog's first frame: opened between two frames with
// the mouse resting on a lit cell, the pick before its first frame already finds none. Once the
// dialog has closed, the cell under the mouse is hovered again from the pick after the first frame
// that no longer draws it: until that frame the player still sees the dialog, and the pick before
// it finds the dialog. The landmark dialog leaves the map beside it to the map, its clicks and its
// hover.
TEST_F(WorldScreen, ADialogThatHoldsTheMapsClicksHoldsItsHoverToo) {
  game_state = WORLD;
  ASSERT_TRUE(race_find_start_near_ship());
  struct Case {
    const char* what;
    void (*open)();
    void (*close)();
    bool holds;
    bool online;  // the dialog is the online game's
  } cases[] = {
      {"the race panel", [] { race_open_panel_at(race_near_start_x, race_near_start_y); }, [] { world_substate = 0; },
       true, false},
      {"the object dialog of a site", [] { world_target_x = world_target_y = 0, world_substate = 1; },
       [] { world_substate = 0; }, true, false},
      {"a raid's Under attack!", [] { world_target_x = world_target_y = 0, world_substate = 4; },
       [] { world_substate = 0; }, true, false},
      {"the landmark dialog",
       [] {
         std::memset(world_pois[0], 0, WORLD_POI_BYTES);
         world_poi_count = 1, wui_poi_dialog_index = 0, world_substate = 10;
       },
       [] { world_substate = 0; }, false, false},
      {"the contacts window", [] { wui_players_open = 1; }, [] { wui_players_open = 0; }, true, true},
      {"the market", [] { wui_shop_open = 1; }, [] { wui_shop_open = 0; }, true, true},
      {"the row list", [] { wui_list70_open = 1; }, [] { wui_list70_open = 0; }, true, true},
      {"the group window", [] { wui_group_open = 1; }, [] { wui_group_open = 0; }, true, true},
      {"the exchange", [] { net_exchange.active = 1; }, [] { net_exchange.active = 0; }, true, true},
      {"the engagement choice", [] { wui_engage_pending = 1, wui_engage_variant = 1; }, [] { wui_engage_pending = 0; },
       true, true},
      {"the server's question",
       [] {
         world_event_prompt.active = 1, world_event_prompt.kind = 2, world_event_prompt.duration = 30;
         world_event_prompt.default_option = 1, world_event_prompt.start_time = game_time;
       },
       [] { world_event_prompt.active = 0; }, true, true},
      {"the leave confirmation", [] { world_leave_confirm = 1; }, [] { world_leave_confirm = 0; }, true, true},
      {"the new recovery code", [] { acct_code_dialog = 1; }, [] { acct_code_dialog = 0; }, true, true},
      {"a duel's call", [] { wui_duel_call_id = 9, wui_duel_call_end = game_time + 15.0f; },
       [] { wui_duel_call_id = 0; }, true, true},
      {"a duel agreed", [] { duel_invite_time = 15.0f; }, [] { duel_invite_time = 0.0f; }, true, true},
      {"the own challenge waiting", [] { duel_challenge_state = 1; }, [] { duel_challenge_state = 0; }, true, true},
      {"the report form", [] { ui_report_visible = 1; }, [] { ui_report_visible = 0; }, true, true},
      {"the admin list", [] { wui_admin_open = 1; }, [] { wui_admin_open = 0; }, true, true},
      {"the centre message", [] { world_popup_cooldown_end = game_time + 30.0f; },
       [] { world_popup_cooldown_end = 0.0f; }, true, false},
      {"the approach", [] { world_encounter_pending = ENC_APPROACH, world_encounter.timer = 0.0f; },
       [] { world_encounter_pending = ENC_NONE; }, true, false},
      {"the details view of a cell", [] { wui_focus_cell(1, 0); }, [] { input_key_down(0x1B); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.online) online_mode = 1, net_state = NET_ONLINE;
    c.open();
    record_interface_frame();
    float bx = -1, by = -1;
    for (float y = 300; y <= 1000 && bx < 0; y += 50)
      for (float x = 540; x <= 1400 && bx < 0; x += 50)
        if (!on_any_area(x, y)) bx = x, by = y;
    ASSERT_GE(bx, 0.0f) << "a point of the map beside the dialog";
    // The mouse rests there on a lit cell before the dialog opens; frame 0 is its first.
    c.close();
    look_at(*this, bx, by, true);
    ASSERT_TRUE(look_at(*this, bx, by, true).hovered) << "the map at " << bx << ", " << by << " with no dialog";
    c.open();
    for (int32_t f = 0; f < 3; f++) {
      ColumnLook beside = look_at(*this, bx, by, true);
      EXPECT_EQ(beside.hovered, !c.holds) << "at " << bx << ", " << by << ", frame " << f;
      EXPECT_EQ(beside.texts.empty(), c.holds) << "at " << bx << ", " << by << ", frame " << f;
    }
    c.close();
    EXPECT_EQ(look_at(*this, bx, by, true).hovered, !c.holds) << "the pick before the frame that no longer draws it";
    EXPECT_TRUE(look_at(*this, bx, by, true).hovered) << "the map once the dialog has closed";
    online_mode = 0, net_state = NET_OFFLINE;
  }
  race_world_reset();
  world_poi_count = 0, wui_poi_dialog_index = -1;
  online_mode = 0, net_state = NET_OFFLINE;
  wui_selected = 0;
  cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 11.0f;
  mouse_x = mouse_y = -100;
}

// A dialog that holds the screen and opens between two frames while the mouse rests on a lit cell
// (the leave confirmation by Esc, the duel's invitation by the server's message through the
// dispatcher, the race panel the race icon's trip opens as the airship's step reaches the start)
// shows no lit cell under it in its first frame: the pick before that frame finds none.
TEST_F(WorldScreen, ADialogOpenedBetweenTwoFramesShowsNoHoverFromItsFirstFrame) {
  game_state = WORLD;
  online_mode = 1, net_state = NET_ONLINE;
  ASSERT_FALSE(world_region_site_near(ship_cell_x, ship_cell_y)) << "Esc asks before leaving here";
  struct Case {
    const char* what;
    void (*open)();
    bool (*is_open)();
    void (*close)();
  } cases[] = {
      {"the leave confirmation", [] { input_key_down(0x1B); }, [] { return world_leave_confirm != 0; },
       [] { world_leave_confirm = 0; }},
      {"the duel's invitation",
       [] {
         std::vector<uint8_t> m(DUEL_INVITE_BYTES, 0);
         m[0] = DUEL_INVITE_BYTES, m[2] = MSG_DUEL_INVITE, m[3] = 9, m[7] = 'R';
         net_dispatch(m.data(), (int32_t)m.size());
       },
       [] { return duel_invite_time > 0.0f; }, [] { duel_invite_time = 0.0f; }},
      {"the race panel on the trip's arrival",
       [] {
         race_travel_target_x = race_near_start_x, race_travel_target_y = race_near_start_y;
         race_travel_target_set = 1;
         ship_cell_x = race_near_start_x, ship_cell_y = race_near_start_y, ship_dest_set = 0;
       },
       [] { return race_travel_target_set || world_substate == 12; }, [] { world_substate = 0; }},
  };
  ASSERT_TRUE(race_find_start_near_ship());
  const float px = 900.0f, py = 700.0f;  // the open map
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    look_at(*this, px, py, true);
    ASSERT_TRUE(look_at(*this, px, py, true).hovered) << "the lit cell under the resting mouse";
    c.open();
    ASSERT_TRUE(c.is_open());
    input_pick();
    EXPECT_FALSE(world_hover_valid) << "the pick before the dialog's first frame";
    ui_fake_clear();
    ui_frame_and_event_panel();
    ui_click_frame_end();
    input_pick();
    EXPECT_FALSE(world_hover_valid) << "the pick after its first frame";
    EXPECT_TRUE(c.is_open());
    c.close();
  }
  race_world_reset();
  online_mode = 0, net_state = NET_OFFLINE;
  mouse_x = mouse_y = -100;
}

// When one panel of the toolbar closes, or another opens in its place, the panels still drawn keep
// their places for the pick before the next frame: no cell lights up under the invitation over
// which the contacts window closed by its key (the invitation holds the window under it aside, its
// buttons and the icons with it, until it is answered), under the small group's box drawn once its
// icon has closed the window, or under the market its icon opened in place of the window. Once they
// have all closed, the map there is lit.
TEST_F(WorldScreen, APanelOfTheToolbarClosingLeavesThePanelsStillDrawnTheirPlaces) {
  game_state = WORLD;
  online_mode = 1, net_state = NET_ONLINE;
  struct Case {
    const char* what;
    void (*open)();
    float click_x, click_y;  // what the click closes the contacts window with
    float px, py;            // a point of the panel still drawn
    bool (*still)();         // that panel shows
    int32_t key;             // the key that closes the window instead of the click
  } cases[] = {
      {"the invitation, the window closed by its key",
       [] { net_invitation = NetInvitation{1, 77, u"Rook", game_time + 20.0f}; }, 0.0f, 0.0f,
       W / 2.0f - 200.0f, 200.0f, [] { return wui_invitation_place.shown != 0; }, 'F'},
      {"the small group's box, the window closed by its icon",
       [] {
         std::memset(world_party[0], 0, sizeof world_party[0]);
         const uint32_t member = account_id + 1;
         std::memcpy(world_party[0], &member, 4);
         world_party_count = 1;
       },
       W - 144.0f + 28.0f, 48.0f, W - 300.0f, 417.0f, [] { return world_party_count == 1; }, 0},
      {"the market, opened by its icon", [] {}, W - 208.0f + 28.0f, 48.0f, W / 2.0f + 450.0f, 700.0f,
       [] { return wui_shop_open != 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    wui_players_open = 1;
    record_interface_frame();
    if (c.key) input_key_down(c.key);
    else press(c.click_x, c.click_y);
    ui_fake_clear();
    ui_frame_and_event_panel();
    ASSERT_FALSE(wui_players_open) << "the contacts window closed";
    ASSERT_TRUE(c.still());
    mouse_x = (int32_t)c.px, mouse_y = (int32_t)c.py;
    input_pick();
    EXPECT_FALSE(world_hover_valid) << "the pick at " << c.px << ", " << c.py << " before the next frame";
    net_invitation = NetInvitation{};
    world_party_count = 0;
    wui_shop_open = 0;
    look_at(*this, c.px, c.py, true);
    EXPECT_TRUE(look_at(*this, c.px, c.py, true).hovered) << "the map there with every panel closed";
  }
  online_mode = 0, net_state = NET_OFFLINE;
  mouse_x = mouse_y = -100;
}

// The race icon's trip arrives at its start in a frame that has a click: the start's panel opens
// without taking it, and the click goes to what it was made on, the report button under the right
// column.
TEST_F(WorldScreen, AClickInTheFrameTheRaceStartIsReachedIsNotDropped) {
  game_state = WORLD;
  online_mode = 1, net_state = NET_ONLINE;
  ASSERT_TRUE(race_find_start_near_ship());
  const int32_t sx = race_near_start_x, sy = race_near_start_y;
  ship_cell_x = sx, ship_cell_y = sy, ship_dest_set = 0;
  record_interface_frame();
  const UiFakeOp* report = drawn(net_cat(1248), true);
  ASSERT_NE(report, nullptr) << "the report button";
  // The trip the race icon began has just reached the start.
  race_travel_target_x = sx, race_travel_target_y = sy, race_travel_target_set = 1;
  press(report->glyphs[0].x + 4.0f, report->glyphs[0].y + 8.0f);
  ASSERT_EQ(input_click, 1);
  look_at(*this, report->glyphs[0].x + 4.0f, report->glyphs[0].y + 8.0f, true);
  EXPECT_EQ(world_substate, 12) << "the start's panel opened on arrival";
  EXPECT_EQ(ui_report_visible, 1) << "the click was the report button's";
  ui_report_visible = 0;
  world_substate = 0;
  race_world_reset();
  online_mode = 0, net_state = NET_OFFLINE;
  mouse_x = mouse_y = -100;
}

// An airship of another player, a friend, on (x, y) under the camera's focus, so that its pop-up
// shows with the button of a private message, which closes it.
static void friend_airship_in_focus(int32_t x, int32_t y) {
  const uint32_t id = 0x00123456u;
  uint8_t* ship = world_ships[0];
  std::memset(ship, 0, WORLD_SHIP_BYTES);
  std::memcpy(ship, &id, 4);
  std::memcpy(ship + 4, &x, 4);
  std::memcpy(ship + 8, &y, 4);
  ship[12] = 'K', ship[14] = 'i', ship[16] = 't', ship[18] = 'e';
  world_ship_count = 1;
  world_ship_status[0] = 0;
  world_ship_motion[0] = WorldShipMotion{};
  world_contacts[0][0] = 0;
  std::memcpy(world_contacts[0] + 1, &id, 4);
  world_contact_count = 1;
  wui_focus_cell(x, y);
}

// A panel closed by its own button gives the map back from the next frame on: the frame of the
// click still showed it, so a click before the next frame is drawn lands on it and does nothing;
// with the pick between the frames, the first click after that frame where it stood selects the
// cell there, and the cell is hovered. The race panel,
// the object dialog of a site, the joint events panel and the away summary (which hold the whole
// screen while open), a window under the toolbar, the chat, an invitation answered, the new
// recovery code, a duel's call declined, the airship's pop-up closed by its message button and
// the engagement choice answered.
TEST_F(WorldScreen, APanelClosedByItsButtonGivesTheMapItsNextClick) {
  game_state = WORLD;
  ASSERT_TRUE(race_find_start_near_ship());
  // The land explored out to six cells, the chat's corner of the view too.
  for (int32_t cy = -6; cy <= 6; cy++)
    for (int32_t cx = -6; cx <= 6; cx++) world_cell_record(cx, cy, 1)->explored = 1;
  net_list170 = NetList170{};
  net_list170.count = 1;
  net_list170.entries[0] = List170Entry{1, 3, 1, 40, 3, 2, {}};
  struct Case {
    const char* what;
    void (*open)();
    bool (*is_open)();
    const char16_t* close;  // the label of its close button
  } cases[] = {
      {"the race panel", [] { race_open_panel_at(race_near_start_x, race_near_start_y); },
       [] { return world_substate == 12; }, net_lang(71500)},
      {"the object dialog of a site", [] { world_target_x = world_target_y = 0, world_substate = 1; },
       [] { return world_substate == 1; }, catalog_text[1280]},
      {"the joint events panel", [] { wui_event_panel_open = 1; }, [] { return wui_event_panel_open != 0; },
       catalog_text[1338]},
      {"the away summary", [] { wui_events_summary_open = 1; }, [] { return wui_events_summary_open != 0; },
       catalog_text[2235]},
      {"the contacts window", [] { online_mode = 1, net_state = NET_ONLINE, wui_players_open = 1; },
       [] { return wui_players_open != 0; }, catalog_text[1338]},
      {"the chat", [] { chat_ready = 1, chat_open = 1; }, [] { return chat_open != 0; }, catalog_text[1132]},
      {"an invitation",
       [] {
         online_mode = 1, net_state = NET_ONLINE;
         net_invitation = NetInvitation{1, 77, u"Rook", game_time + 20.0f};
       },
       [] { return net_invitation.deadline > game_time; }, catalog_text[1684]},
      {"the new recovery code", [] { online_mode = 1, net_state = NET_ONLINE, acct_code_dialog = 1; },
       [] { return acct_code_dialog != 0; }, catalog_text[1165]},
      {"a duel's call",
       [] { online_mode = 1, net_state = NET_ONLINE, wui_duel_call_id = 9, wui_duel_call_end = game_time + 15.0f; },
       [] { return wui_duel_call_id != 0; }, catalog_text[1820]},
      {"the airship's pop-up",
       [] {
         online_mode = 1, net_state = NET_ONLINE;
         friend_airship_in_focus(2, -1);
       },
       [] { return wui_ship_popup_due(); }, catalog_text[1664]},
      {"the engagement choice answered",
       [] { online_mode = 1, net_state = NET_ONLINE, wui_engage_pending = 1, wui_engage_variant = 1; },
       [] { return wui_engage_pending != 0; }, catalog_text[1295]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wui_selected = 0;
    c.open();
    record_interface_frame();
    ASSERT_TRUE(c.is_open());
    const UiFakeOp* button = drawn(c.close, true);
    ASSERT_NE(button, nullptr) << "the close button";
    const float bx = button->glyphs[0].x + 4.0f, by = button->glyphs[0].y + 8.0f;
    // The panel the button closes: the widest one it stands on.
    const UiClickArea panel = widest_panel_at(bx, by);
    ASSERT_GT(panel.w, 0.0f);
    // An explored cell where the panel stands, which a click selects.
    int32_t x = 0, y = 0;
    float px = -1, py = -1;
    ASSERT_TRUE(find_cell(
        [&](int32_t cx, int32_t cy) {
          return !race_is_start_cell(cx, cy) && !(wui_selected && cx == wui_selected_x && cy == wui_selected_y) &&
                 cell_pixel(cx, cy, &px, &py) && px >= panel.x && px < panel.x + panel.w && py >= panel.y &&
                 py < panel.y + panel.h;
        },
        &x, &y));
    press(bx, by);
    look_at(*this, bx, by, true);
    ASSERT_FALSE(c.is_open()) << "closed by its button";
    game_time += 1.0f;
    auto selection = [] { return wui_selected ? wui_selected_x * 1000 + wui_selected_y : INT32_MIN; };
    const int32_t selected = selection();  // the airship's pop-up keeps its airship's cell selected
    press(px, py);
    ColumnLook before = look_at(*this, px, py, true);
    EXPECT_FALSE(before.hovered) << "the frame of the click still showed the panel at " << px << ", " << py;
    EXPECT_EQ(selection(), selected) << "a click on the panel the frame of the click still showed";
    game_time += 1.0f;
    press(px, py);
    ColumnLook after = look_at(*this, px, py, true);
    EXPECT_TRUE(after.hovered) << "cell " << x << ", " << y << " at " << px << ", " << py;
    EXPECT_TRUE(wui_selected) << "the first click, on cell " << x << ", " << y << " at " << px << ", " << py;
    EXPECT_EQ(wui_selected_x * 1000 + wui_selected_y, x * 1000 + y);
    online_mode = 0, net_state = NET_OFFLINE, chat_ready = 0, chat_open = 0;
    world_ship_count = world_contact_count = 0, wui_focus_flag = 0;
    cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 11.0f;
  }
  wui_selected = 0;
  world_substate = 0;
  race_world_reset();
  mouse_x = mouse_y = -100;
  net_list170 = NetList170{};
}

// In the details view of a cell the removal's confirmation closed by its cancel button gives back
// its place: the view stays and holds the map (no cell is hovered where the confirmation stood),
// and once Esc has closed the view too, the cell there is hovered from the pick after the next
// frame; the pick before it still finds the view the frame on the screen showed.
TEST_F(WorldScreen, TheRemovalsConfirmationClosedGivesBackTheMapsHover) {
  game_state = WORLD;
  online_mode = 1, net_state = NET_ONLINE;
  const int32_t rule = data_rules[509];
  data_rules[509] = 1;
  wui_focus_cell(ship_cell_x, ship_cell_y);
  object_dialog = 2;
  record_interface_frame();
  const UiFakeOp* button = drawn(net_cat(2334), true);
  ASSERT_NE(button, nullptr) << "the cancel button";
  const float bx = button->glyphs[0].x + 4.0f, by = button->glyphs[0].y + 8.0f;
  const UiClickArea panel = widest_panel_at(bx, by);
  ASSERT_GT(panel.w, 0.0f);
  int32_t x = 0, y = 0;
  float px = -1, py = -1;
  ASSERT_TRUE(find_cell(
      [&](int32_t cx, int32_t cy) {
        return cell_pixel(cx, cy, &px, &py) && px >= panel.x && px < panel.x + panel.w && py >= panel.y &&
               py < panel.y + panel.h;
      },
      &x, &y));
  EXPECT_FALSE(look_at(*this, px, py, true).hovered) << "under the confirmation";
  press(bx, by);
  look_at(*this, bx, by, true);
  ASSERT_EQ(object_dialog, 0) << "closed by its button";
  ASSERT_TRUE(wui_focus_flag) << "the details view stays";
  // The frame after the click draws the view without the confirmation: the view holds the map
  // where the confirmation stood.
  look_at(*this, px, py, true);
  EXPECT_FALSE(look_at(*this, px, py, true).hovered) << "the details view holds the map where the confirmation stood";
  ui_click_frame_end();
  input_key_down(0x1B);  // Esc, to the view the frame on the screen drew: back to the map
  ASSERT_FALSE(wui_focus_flag);
  input_pick();
  EXPECT_FALSE(world_hover_valid) << "the pick before the next frame finds the view the frame on the screen showed";
  look_at(*this, px, py, true);
  EXPECT_TRUE(look_at(*this, px, py, true).hovered) << "cell " << x << ", " << y << " at " << px << ", " << py;
  data_rules[509] = rule;
  online_mode = 0, net_state = NET_OFFLINE;
  wui_selected = wui_focus_flag = 0;
  cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 11.0f;
  mouse_x = mouse_y = -100;
}
