// The panels of what the player holds, through the recording backend: the own objects list with
// its pages and the airship's move, the alert list's rows and scan countdowns, the build and
// remove buttons with the kind selection, the outpost question and the squad target panel, the
// squad labels, the away summary popup, and the world event texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/game_state.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "platform/plat.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/world_sim.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/panel_probe.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

std::u16string text16(const char16_t* t) { return t; }
int32_t sent_i32(int32_t at) { return (int32_t)data_read_u32(net_test_sent + at); }

void put_object(int32_t i, uint32_t owner, int32_t x, int32_t y, int32_t kind, int32_t level) {
  uint8_t* r = world_objects[i];
  std::memset(r, 0, WORLD_OBJECT_BYTES);
  std::memcpy(r, &owner, 4);
  std::memcpy(r + 4, &x, 4);
  std::memcpy(r + 8, &y, 4);
  r[12] = (uint8_t)kind;
  r[13] = (uint8_t)level;
}

void put_outpost(int32_t i, int32_t x, int32_t y, int32_t level, int32_t range) {
  Outpost& o = outposts[i];
  o = Outpost{};
  o.present = 1;
  o.x = x, o.y = y;
  o.level = level;
  o.bytes[3] = (uint8_t)range;
}

class Holdings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    panel_probe_setup();
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());  // a base entered saves the game here
    world_base_selected = 0;
    online_mode = 1;
    net_state = NET_ONLINE;
    account_id = 0x5150;
    ship_cell_x = ship_cell_y = 0;
    world_object_count = 0;
    for (Outpost& o : outposts) o = Outpost{};
    objects_open = 0;
    service_open = 0;
    goal_panel_right = 600.0f;
    object_dialog = 0;
    wui_outpost_home = 0;
    world_substate = 0;
    wui_focus_flag = 0;
    server_site_count = 0;
    server_pending_item_count = 0;
    wui_scan_record_count = 0;
    alerts_open = 0;
    world_squad_label_count = 0;
    site_flag_answer = SiteFlagAnswer{};
    net_market_lists = NetMarketLists{};
    wui_highlight_request = WuiHighlightRequest{0, WUI_HIGHLIGHT_CARD, 0, -1.0f};
    wui_events_summary_open = 0;
    net_list170 = NetList170{};
    std::memcpy(saved_rules, data_rules, sizeof saved_rules);
  }
  void TearDown() override {
    std::memcpy(data_rules, saved_rules, sizeof saved_rules);
    online_mode = 0;
    net_state = NET_OFFLINE;
    wui_focus_flag = 0;
    game_state = MENU;
  }
  // A press as the player makes it: the frame on the screen has ended (a click it left untaken
  // ended with it) before the button goes down, and the next frame takes it.
  static void press(float x, float y) {
    ui_click_frame_end();
    panel_press(x, y);
  }
  int32_t saved_rules[RULES_COUNT];
  TempDir dir;
};

// ---- own objects list ----------------------------------------------------------------------

class OwnObjects : public Holdings {
 protected:
  int32_t frame() {
    ui_fake_clear();
    return wui_own_objects_panel(1.0f, 1920.0f);
  }
  // A click at the pixel: the frame the player sees with the pointer there (the state as it is
  // now), then the press and the frame that takes it.
  int32_t click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    press(x, y);
    return frame();
  }
  // Three outposts and the player's 64 world objects: 67, of which the list keeps 65.
  void fill() {
    for (int32_t i = 0; i < 3; i++) put_outpost(i, 10 + i, 20, i + 1, 2);
    for (int32_t i = 0; i < WORLD_OBJECTS_MAX; i++) put_object(i, account_id, i, -5, i % 6, 3);
    world_object_count = WORLD_OBJECTS_MAX;
  }
  static constexpr float L = 608.0f, ICON_X = 1920.0f - 592.0f;
};

TEST_F(OwnObjects, CollectsOutpostsThenOwnObjectsUpToSixtyFive) {
  put_outpost(1, 7, 8, 2, 3);
  put_object(0, 0x777, 1, 1, 0, 9);  // another player's
  put_object(1, account_id, 2, 3, 1, 4);
  put_object(2, account_id, 4, 5, 3, 6);
  world_object_count = 3;
  data_rules[1380] = 0;
  int32_t cells[WUI_OWN_OBJECTS_MAX][2], levels[WUI_OWN_OBJECTS_MAX], kinds[WUI_OWN_OBJECTS_MAX];
  ASSERT_EQ(wui_own_objects(cells, levels, kinds), 3);
  EXPECT_EQ(kinds[0], 6);
  EXPECT_EQ(levels[0], 2);
  EXPECT_EQ(cells[0][0], 7);
  EXPECT_EQ(levels[1], 4) << "kinds 0 and 1 always show their level";
  EXPECT_EQ(levels[2], -1) << "kinds 2 and above only while rules[1380] is above 0";
  data_rules[1380] = 1;
  wui_own_objects(cells, levels, kinds);
  EXPECT_EQ(levels[2], 6);
  fill();
  EXPECT_EQ(wui_own_objects(cells, levels, kinds), WUI_OWN_OBJECTS_MAX);
}

TEST_F(OwnObjects, PagesTheListAndFliesToAClickedRow) {
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(ui_fake_state.rects().empty()) << "no objects: no icon";
  fill();
  service_open = 1;
  EXPECT_EQ(click(ICON_X + 5.0f, 25.0f), 1);
  EXPECT_EQ(objects_open, 1);
  EXPECT_EQ(service_open, 0) << "opening the list closes the timed service panel";
  frame();
  // 65 entries on 10 pages: the page button names page 1 of 10.
  std::u16string page = cat16(2148) + lang16(35958) + u"1 / 10";
  auto button = panel_text(page);
  ASSERT_TRUE(button);
  auto first = panel_text(lang16(33644) + cat16(2129) + u"1");
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->x, L + 10.0f);
  EXPECT_FLOAT_EQ(first->y, 91.0f);
  EXPECT_FLOAT_EQ(first->size, 17.0f);
  EXPECT_FLOAT_EQ(first->g, 0.88f) << "the selected entry is gold";
  // The button stands in the bottom strip: 46 x 7 + 92.
  for (int32_t p = 1; p < 10; p++) EXPECT_EQ(click(L + 20.0f, 46.0f * 7.0f + 92.0f + 5.0f), 1);
  frame();
  ASSERT_TRUE(panel_text(cat16(2148) + lang16(35958) + u"10 / 10"));
  EXPECT_TRUE(panel_text(wui_object_kind_name(1)));
  // The last page holds 2 rows: the button moves up to 46 x 2 + 92 and wraps to the first page.
  EXPECT_EQ(click(L + 20.0f, 46.0f * 2.0f + 92.0f + 5.0f), 1);
  frame();
  ASSERT_TRUE(panel_text(page));

  // A click on the third row (entry 2, the third outpost at (12, 20)) flies there.
  net_test_sent_count = 0;
  EXPECT_EQ(click(L + 20.0f, 88.0f + 46.0f * 2.0f + 10.0f), 1);
  EXPECT_EQ(objects_open, 0);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{11, 0, 142, 12, 0, 0, 0, 20, 0, 0, 0}));
  EXPECT_EQ(wui_selected_x, 12);
  EXPECT_EQ(wui_selected_y, 20);
}

TEST_F(OwnObjects, OpensOnThePageOfTheSelectedEntryAndClosesOnAClickElsewhere) {
  fill();
  click(ICON_X + 5.0f, 25.0f);
  // Select entry 15: page 3 (index 2), row 1.
  click(L + 20.0f, 46.0f * 7.0f + 92.0f + 5.0f);
  click(L + 20.0f, 46.0f * 7.0f + 92.0f + 5.0f);
  click(L + 20.0f, 88.0f + 46.0f + 10.0f);
  ASSERT_EQ(objects_open, 0);
  click(ICON_X + 5.0f, 25.0f);
  frame();
  EXPECT_TRUE(panel_text(cat16(2148) + lang16(35958) + u"3 / 10"));
  auto selected = panel_text(wui_object_kind_name((15 - 3) % 6));
  ASSERT_TRUE(selected);
  EXPECT_FLOAT_EQ(selected->y, 91.0f + 46.0f);
  EXPECT_FLOAT_EQ(selected->g, 0.88f);
  // A click beside the list closes it and is left to the screen.
  EXPECT_EQ(click(100.0f, 700.0f), 0);
  EXPECT_EQ(objects_open, 0);
  EXPECT_EQ(input_click, 1);
  // Offline the icon is gone.
  online_mode = 0;
  EXPECT_EQ(click(ICON_X + 5.0f, 25.0f), 0);
}

// ---- alert list ----------------------------------------------------------------------------

class AlertList : public Holdings {
 protected:
  float frame(float bottom = 1080.0f) {
    ui_fake_clear();
    return wui_alert_list(X, 300.0f, 396.0f, bottom);
  }
  // A click at the pixel: the frame the player sees with the pointer there, the press and the
  // frame that takes it.
  float click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    press(x, y);
    return frame();
  }
  // n server sites, each open with an active part.
  void sites(int32_t n) {
    ASSERT_EQ(net_grow_sites(n), 1);
    for (int32_t i = 0; i < n; i++) {
      ServerSite& s = server_sites[i];
      s = ServerSite{};
      s.x = 30 + i, s.y = 30;
      s.kind = (uint8_t)(i & 3);
      s.part_count = 1;
      s.parts[0][0] = 1;
      s.part_state[0] = 1;
    }
    server_site_count = n;
  }
  void alerts(int32_t n) {
    for (int32_t i = 0; i < n; i++) server_pending_items[i] = ServerPendingItem{i + 1, 2, i == 0 ? 2 + 8 : 0};
    server_pending_item_count = n;
  }
  int32_t site_rows() {
    int32_t n = 0;
    for (const DrawnText& t : panel_texts())
      if (t.text.find(u" (") != std::u16string::npos && t.text.find(text16(net_lang(2 * 11940))) != std::u16string::npos) n++;
    return n;
  }
  static constexpr float X = 1500.0f;
};

TEST_F(AlertList, FoldsAndCountsSitesAndAlertRows) {
  alerts_open = 1;
  EXPECT_EQ(frame(), 300.0f) << "nothing to show";
  EXPECT_EQ(alerts_open, 0);
  sites(10);
  EXPECT_EQ(wui_count_active_sites(), 10);
  EXPECT_EQ(frame(), 344.0f) << "folded: the header alone";
  ASSERT_TRUE(panel_text(lang16(55244) + u"10"));
  click(X + 5.0f, 305.0f);
  ASSERT_EQ(alerts_open, 1);
  // No alerts: six site rows and the rest counted under them.
  EXPECT_EQ(frame(), 344.0f + 44.0f + 6 * 36.0f + 24.0f);
  EXPECT_EQ(site_rows(), 6);
  auto more = panel_text(lang16(55432) + u"4");
  ASSERT_TRUE(more);
  EXPECT_FLOAT_EQ(more->x, X + 8.0f);
  // Four alerts or more: four alert rows and three site rows.
  alerts(5);
  frame();
  ASSERT_TRUE(panel_text(lang16(55244) + u"10" + lang16(35958) + lang16(55262) + u"5"));
  EXPECT_EQ(site_rows(), 3);
  auto first = panel_text(cat16(859) + lang16(55362));
  ASSERT_TRUE(first) << "kind 2 alert: its name, then the raid text";
  EXPECT_NE(first->text.find(text16(net_lang(2 * 11996))), std::u16string::npos) << "bits 2-3 choose the suffix";
  alerts(1);
  frame();
  EXPECT_EQ(site_rows(), 6);
}

// Under the list stand the report button and the small group's box: the list ends above the
// bottom it is given. Its site rows give way first, then its alerts, each counted in the line
// under the last row shown; with no room for that line the open list shows its header alone, and
// with none for the header nothing.
TEST_F(AlertList, EndsAboveItsBottomCountingTheRowsLeftOut) {
  sites(10);
  alerts(4);
  alerts_open = 1;
  struct Case {
    float bottom, y;  // the bottom given, the y below the list
    int32_t site_rows, more;  // the site rows shown, the number in the line under them (0: none)
  } cases[] = {
      {1080.0f, 344.0f + 44.0f + 7 * 36.0f + 24.0f, 3, 7},
      {664.0f, 664.0f, 3, 7},
      {663.0f, 344.0f + 44.0f + 6 * 36.0f + 24.0f, 2, 8},
      {600.0f, 344.0f + 44.0f + 5 * 36.0f + 24.0f, 1, 9},
      {560.0f, 344.0f + 44.0f + 4 * 36.0f + 24.0f, 0, 10},
      {450.0f, 344.0f + 44.0f + 36.0f + 24.0f, 0, 13},
      {430.0f, 344.0f + 44.0f + 24.0f, 0, 14},
      {411.0f, 344.0f, 0, 0},
      {343.0f, 300.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottom);
    EXPECT_EQ(frame(c.bottom), c.y);
    EXPECT_EQ(site_rows(), c.site_rows);
    int32_t lines = 0;
    for (const DrawnText& t : panel_texts()) lines += t.text.rfind(lang16(55432), 0) == 0;
    EXPECT_EQ(lines, c.more > 0 ? 1 : 0) << "the line of the rows left out";
    if (c.more > 0) {
      const std::string n = std::to_string(c.more);
      EXPECT_TRUE(panel_text(lang16(55432) + std::u16string(n.begin(), n.end())));
    }
  }
  EXPECT_EQ(alerts_open, 1) << "still open, to show its rows where the room comes back";
}

TEST_F(AlertList, CountsAtMostTheFirstFourThousandSites) {
  sites(SERVER_SITES_MAX);
  EXPECT_EQ(wui_count_active_sites(), 4000);
}

TEST_F(AlertList, TheSitesButtonsEnterTheBaseTabs) {
  sites(1);
  alerts_open = 1;
  game_time = 50.0f;
  click(X + 5.0f, 344.0f + 5.0f);
  EXPECT_EQ(base_tab, BASE_TAB_OUTPOSTS);
  EXPECT_EQ(wui_highlight_request.kind, 1);
  EXPECT_EQ(wui_highlight_request.x, WUI_HIGHLIGHT_CARD);
  EXPECT_FLOAT_EQ(wui_highlight_request.end_time, 56.0f);
  game_state = WORLD;
  click(X + 396.0f - 5.0f, 344.0f + 5.0f);
  EXPECT_EQ(base_tab, BASE_TAB_SHIPYARD);
  // A site row turns the camera to the active part for 10 s.
  game_state = WORLD;
  click(X + 5.0f, 344.0f + 44.0f + 5.0f);
  EXPECT_EQ(wui_selected_x, 31);
  EXPECT_FLOAT_EQ(wui_look_until, 60.0f);
}

TEST_F(AlertList, AScanButtonSendsAndCountsDownInWholeSeconds) {
  alerts(1);
  alerts_open = 1;
  wui_scan_records[0] = WuiScanRecord{1, 2, 40, 3, WUI_SCAN_IDLE, 0.0f};
  wui_scan_record_count = 1;
  game_time = 100.0f;
  frame();
  ASSERT_TRUE(panel_text(lang16(55400) + u"40%"));
  float bx = X + 396.0f - 124.0f + 5.0f, by = 344.0f + 5.0f;
  click(bx, by);
  ASSERT_EQ(net_test_sent_count, 1);
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[2], 195);
  EXPECT_EQ(m[3], 11);
  EXPECT_EQ(m[4], 0);
  EXPECT_EQ(sent_i32(8), 1);
  EXPECT_EQ(sent_i32(12), 2);
  EXPECT_EQ(wui_scan_records[0].state, 3);
  struct Case {
    float left;
    const char16_t* shown;
  } cases[] = {{60.0f, u"1:00"}, {0.2f, u"0:01"}, {61.0f, u"1:01"}, {9.0f, u"0:09"}, {-3.0f, u"0:00"}};
  for (const Case& c : cases) {
    wui_scan_records[0].end_time = game_time + c.left;
    frame();
    EXPECT_TRUE(panel_text(lang16(55416) + c.shown)) << c.left;
  }
  click(bx, by);
  EXPECT_EQ(net_test_sent_count, 1) << "busy: disabled";
}

// ---- placement and squad targets -------------------------------------------------------------

// Enough of every currency for any kind's cost.
void give_every_currency() {
  profile_money = profile_parts = 1000000;
  base_materials[0] = base_materials[1] = 1000000;
  profile_words[PROFILE_CURRENCY3] = 1000000;
  world_action_points = world_fuel = 1000000;
}

class Placement : public Holdings {
 protected:
  void SetUp() override {
    Holdings::SetUp();
    data_rules[509] = 5;
    data_rules[1496] = 0;
    wui_focus_flag = 1;
    give_every_currency();
  }
  // The buttons as the details view of the cell draws them at the top of the right-hand column
  // (with the focus on): the view is drawn with them, so that the frame's end leaves it open.
  float frame(int32_t cx, int32_t cy) {
    ui_fake_clear();
    wui_selected = 1, wui_selected_x = cx, wui_selected_y = cy;
    if (wui_focus_flag) ui_window_drawn(&wui_details_window);
    return wui_object_buttons(1500.0f, 92.0f, 396.0f, cx, cy);
  }
  // A click: the frame the player sees with the pointer there, the press and the frame that takes
  // it; what no button took is gone with the frame.
  float click(float x, float y, int32_t cx, int32_t cy) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame(cx, cy);
    press(x, y);
    float below = frame(cx, cy);
    input_click = 0;
    return below;
  }
  // The area map lets the player act on the listed cells.
  void allow(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    WorldAreaMap& a = world_area_map;
    std::memset(a.bits, 0, sizeof a.bits);
    a.x = a.y = -64;
    a.received = 1;
    for (auto c : cells) {
      int32_t i = c.first + 64, j = c.second + 64;
      a.bits[(i + j * WORLD_AREA_SIDE) / 8] |= (uint8_t)(1 << (i % 8));
      world_explore_mark(c.first, c.second);
    }
  }
  void answer(int32_t cx, int32_t cy, int32_t code, uint32_t value) {
    site_flag_answer = SiteFlagAnswer{1, cx, cy, 1, (uint8_t)code, value, {}};
    for (int32_t k = 0; k < 6; k++) site_flag_answer.bytes[4 * k] = 1, site_flag_answer.bytes[4 * k + 3] = 9;
  }
};

bool plain_land(int32_t x, int32_t y) {
  return world_cell_class(x, y) == CELL_EMPTY && !world_cell_is_water(x, y) && !world_site_exists(x, y);
}
bool water(int32_t x, int32_t y) { return world_cell_is_water(x, y) != 0 && world_cell_class(x, y) != 3; }

TEST_F(Placement, TheBuildButtonNeedsACellThePlayerMayActOn) {
  int32_t lx, ly, wx, wy;
  ASSERT_TRUE(panel_find_cell(40, plain_land, &lx, &ly));
  ASSERT_TRUE(panel_find_cell(60, water, &wx, &wy));
  allow({});
  EXPECT_EQ(frame(lx, ly), 92.0f);
  allow({{lx, ly}});
  EXPECT_EQ(frame(lx, ly), 92.0f + 46.0f);
  ASSERT_TRUE(panel_text(cat16(2335)));
  EXPECT_EQ(frame(wx, wy), 92.0f) << "water with no neighbour the player may act on";
  int32_t nx = 0, ny = 0;
  ASSERT_TRUE(panel_find_cell(1, [&](int32_t dx, int32_t dy) { return plain_land(wx + dx, wy + dy); }, &nx, &ny));
  allow({{wx + nx, wy + ny}});
  EXPECT_EQ(frame(wx, wy), 92.0f + 46.0f) << "water beside such land";
  // Without the details view (the focus) nothing is offered.
  wui_focus_flag = 0;
  EXPECT_EQ(frame(wx, wy), 92.0f);
}

TEST_F(Placement, TheKindSelectionPlacesAnUnlockedKindAndLeadsToTheTabForALockedOne) {
  int32_t lx, ly;
  ASSERT_TRUE(panel_find_cell(40, plain_land, &lx, &ly));
  allow({{lx, ly}});
  click(1505.0f, 97.0f, lx, ly);
  ASSERT_EQ(object_dialog, 1);
  frame(lx, ly);
  const float X = (1920.0f - 680.0f) / 2.0f, T = 92.0f;
  auto title = panel_text(cat16(2335));
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->x, X + 16.0f);
  EXPECT_FLOAT_EQ(title->y, T + 12.0f);
  data_rules[1364] = 60;  // kinds need unlocking
  // Kinds are locked until the outposts tab unlocks them: kind 3's button goes there.
  game_time = 10.0f;
  game_state = WORLD;
  click(X + 505.0f, T + 56.0f + 3 * 110.0f + 63.0f, lx, ly);
  EXPECT_EQ(object_dialog, 0);
  EXPECT_EQ(base_tab, BASE_TAB_OUTPOSTS);
  EXPECT_EQ(wui_highlight_request.kind, 3);
  EXPECT_EQ(wui_highlight_request.x, WUI_HIGHLIGHT_CARD);
  EXPECT_EQ(wui_tab_object, -1);
}

TEST_F(Placement, AnUnlockedKindIsPlacedOnceTheServerAllowsIt) {
  int32_t lx, ly;
  ASSERT_TRUE(panel_find_cell(40, plain_land, &lx, &ly));
  allow({{lx, ly}});
  data_rules[1364] = 0;  // no kind needs unlocking
  data_rules[1496] = 1;  // outposts offered: rows 98 apart, the outpost row last
  data_rules[1027] = 4;
  put_object(0, account_id, 50, 50, 3, 1);
  put_object(1, account_id, 51, 50, 3, 1);
  world_object_count = 2;
  object_dialog = 1;
  const float X = (1920.0f - 680.0f) / 2.0f, T = math_fmin(92.0f, (1080.0f - 758.0f) / 2.0f);
  const float y3 = T + 56.0f + 3 * 98.0f;
  frame(lx, ly);
  // Before the server's answer: the count and the rules' limit, the place button disabled.
  auto count = panel_text(cat16(2337) + u"2" + cat16(2338) + u"4");
  ASSERT_TRUE(count);
  EXPECT_FLOAT_EQ(count->x, X + 16.0f);
  EXPECT_FLOAT_EQ(count->y, y3 + 65.0f);
  click(X + 505.0f, y3 + 63.0f, lx, ly);
  EXPECT_EQ(net_test_sent_count, 1) << "only the outpost question went out";
  // The answer: kind 3 allowed, counts 2 and 5, limit 9.
  answer(lx, ly, 1, 0);
  site_flag_answer.bytes[13] = 2, site_flag_answer.bytes[14] = 5;
  frame(lx, ly);
  EXPECT_TRUE(panel_text(cat16(2337) + u"2" + cat16(2338) + u"9" + cat16(2339) + u"5"));
  click(X + 505.0f, y3 + 63.0f, lx, ly);
  ASSERT_EQ(net_test_sent_count, 2);
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 24u);
  EXPECT_EQ(m[2], 122);
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(m[4], 3);
  EXPECT_EQ(m[5], 0);
  EXPECT_EQ(sent_i32(8), lx);
  EXPECT_EQ(sent_i32(12), ly);
  EXPECT_EQ(sent_i32(16), 0);
  EXPECT_EQ(object_dialog, 0);

  // The outpost row: placed once the server says yes for this very cell.
  object_dialog = 1;
  const float yo = T + 56.0f + 6 * 98.0f;
  frame(lx, ly);
  ASSERT_TRUE(panel_text(cat16(2337) + u"0" + cat16(2338) + u"1" + lang16(58402)));
  click(X + 680.0f - 175.0f, yo + 60.0f, lx, ly);
  EXPECT_EQ(object_dialog, 1) << "no answer yet";
  net_market_lists.byte1 = 1;
  net_market_lists.value1a = (uint32_t)lx, net_market_lists.value1b = (uint32_t)ly;
  net_test_sent_count = 0;
  click(X + 680.0f - 175.0f, yo + 60.0f, lx, ly);
  ASSERT_EQ(net_test_sent_count, 1);
  m = sent_message();
  EXPECT_EQ(m[2], 195);
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(sent_i32(8), lx);
  EXPECT_EQ(sent_i32(12), ly);
  EXPECT_EQ(object_dialog, 0);
}

TEST_F(Placement, TheRemoveConfirmationSendsThePendingValue) {
  int32_t lx, ly;
  ASSERT_TRUE(panel_find_cell(40, plain_land, &lx, &ly));
  put_object(0, account_id, lx, ly, 2, 4);
  world_object_count = 1;
  frame(lx, ly);
  ASSERT_TRUE(panel_text(cat16(2341)));
  click(1505.0f, 97.0f, lx, ly);
  EXPECT_EQ(object_dialog, 0) << "no answer from the server: disabled";
  answer(lx, ly, 1, 777);
  click(1505.0f, 97.0f, lx, ly);
  ASSERT_EQ(object_dialog, 2);
  EXPECT_EQ(frame(lx, ly), 458.0f);
  const float X = (1920.0f - 600.0f) / 2.0f;
  // The server's value moved on: the confirmation waits for it to match again.
  site_flag_answer.value = 778;
  click(X + 25.0f, 355.0f, lx, ly);
  EXPECT_EQ(net_test_sent_count, 0);
  site_flag_answer.value = 777;
  click(X + 25.0f, 355.0f, lx, ly);
  ASSERT_EQ(net_test_sent_count, 1);
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 24u);
  EXPECT_EQ(m[2], 122);
  EXPECT_EQ(m[3], 7);
  EXPECT_EQ(m[4], 2);
  EXPECT_EQ(m[5], 4);
  EXPECT_EQ(sent_i32(8), lx);
  EXPECT_EQ(sent_i32(12), ly);
  EXPECT_EQ(sent_i32(16), 777);
  EXPECT_EQ(object_dialog, 0);
  EXPECT_EQ(site_flag_answer.received, 0);
  // Another player's object: nothing to remove.
  put_object(0, 0x999, lx, ly, 2, 4);
  EXPECT_EQ(frame(lx, ly), 92.0f);
}

TEST_F(Placement, TheOutpostQuestionRepeatsEveryTwoSecondsAndAtOnceOnAMove) {
  game_time = 100.0f;
  ui_fake_clear();
  wui_outpost_row(600.0f, 500.0f, 680.0f, 3, 4);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{16, 0, 195, 6, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
  game_time = 102.0f;
  EXPECT_EQ(wui_outpost_row(600.0f, 500.0f, 680.0f, 3, 4), 598.0f);
  EXPECT_EQ(net_test_sent_count, 1);
  game_time = 102.1f;
  wui_outpost_row(600.0f, 500.0f, 680.0f, 3, 4);
  EXPECT_EQ(net_test_sent_count, 2);
  wui_outpost_row(600.0f, 500.0f, 680.0f, 3, 5);
  EXPECT_EQ(net_test_sent_count, 3);
  EXPECT_EQ(sent_i32(12), 5);
}

class SquadTarget : public Placement {
 protected:
  void SetUp() override {
    Placement::SetUp();
    put_outpost(0, 0, 0, 1, 2);
    put_outpost(1, 4, 0, 1, 3);
    wui_outpost_home = 2;
    data_rules[2651] = 5;
    data_rules[2652] = 2;
    data_rules[2653] = 10;
  }
  float panel(int32_t cx, int32_t cy) {
    ui_fake_clear();
    return wui_squad_target_panel(1500.0f, 200.0f, 396.0f, cx, cy);
  }
};

TEST_F(SquadTarget, TravelTimeAndTheGreatestDistance) {
  // Travel minutes: rules[2651] within the range, rules[2652] more per cell beyond.
  struct Case {
    int64_t d;
    int32_t minutes;
  } cases[] = {{0, 5}, {3, 5}, {4, 7}, {10, 19}};
  for (const Case& c : cases) EXPECT_EQ(wui_squad_travel_minutes(1, c.d), c.minutes) << c.d;
  data_rules[2652] = 2000000000;
  EXPECT_EQ(wui_squad_travel_minutes(1, 1000), INT32_MAX) << "held within int32, never wrapped";
  data_rules[2652] = 2;

  // A marked cell exactly 10 cells from the second outpost can be sent to; 11 cannot.
  world_marked_cells[0] = WorldCellXY{14, 0};
  world_marked_cells[1] = WorldCellXY{15, 0};
  world_marked_cell_count = 2;
  ASSERT_TRUE(world_is_server_marked_cell(14, 0));
  EXPECT_EQ(panel(14, 0), 296.0f);
  ASSERT_TRUE(panel_text(lang16(33494) + u"2" + lang16(58270) + u"19" + cat16(1211)));
  world_base_selected = 0;
  panel_press(1500.0f + 20.0f, 245.0f);
  panel(14, 0);
  ASSERT_EQ(net_test_sent_count, 1);
  std::vector<uint8_t> m = sent_message();
  EXPECT_EQ(m, (std::vector<uint8_t>{16, 0, 195, 8, 0, 1, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(world_base_selected, 0) << "the selection is restored after the send";
  EXPECT_EQ(wui_outpost_home, 0);
  EXPECT_EQ(text16(ui_notice_text), lang16(58336));
  EXPECT_EQ(panel(14, 0), 200.0f) << "the home cleared: no panel";

  wui_outpost_home = 2;
  panel(15, 0);
  ASSERT_TRUE(panel_text(lang16(33494) + u"2" + lang16(58212) + u"10" + lang16(58232)));
  panel_press(1500.0f + 20.0f, 245.0f);
  panel(15, 0);
  EXPECT_EQ(net_test_sent_count, 1) << "too far: disabled";
  // A cell that is no target.
  panel(20, 20);
  EXPECT_TRUE(panel_text(lang16(33494) + u"2" + lang16(58154)));
  // Cancel clears the home.
  panel_press(1500.0f + 396.0f - 140.0f, 245.0f);
  panel(20, 20);
  EXPECT_EQ(wui_outpost_home, 0);
}

TEST_F(SquadTarget, AMarchingSquadsLabelSelectsItsBase) {
  world_squad_labels[0] = SquadLabel{400.0f, 300.0f, 1, 2, 75};
  world_squad_label_count = 1;
  mouse_x = 500, mouse_y = 300;
  ui_fake_clear();
  EXPECT_EQ(wui_squad_labels(1.0f), 0) << "100 units away";
  mouse_x = 410, mouse_y = 320;
  EXPECT_EQ(wui_squad_labels(1.0f), 1);
  auto label = panel_texts();
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].text, lang16(58458) + u" 2" + lang16(58556) + u"1:15");
  EXPECT_FLOAT_EQ(label[0].y, 300.0f - 46.0f);
  input_click = 1;
  EXPECT_EQ(wui_squad_labels(1.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(world_base_selected, 1);
  // The label's round area is a click area of the map, asked with the mouse off it too.
  click_areas_begin();
  mouse_x = 500, mouse_y = 300;
  wui_squad_labels(1.0f);
  EXPECT_TRUE(click_areas_recorded_control_at(410.0f, 320.0f));
  ui_click_areas_reset();
  EXPECT_EQ(wui_selected_x, 4);
  EXPECT_EQ(wui_outpost_home, 0);
}

// ---- away summary ------------------------------------------------------------------------------

class AwaySummary : public Holdings {
 protected:
  void frame() {
    ui_fake_clear();
    wui_events_summary();
  }
  void change(int32_t k, int32_t v) { std::memcpy(net_list170.bytes + 4 * k, &v, 4); }
  void event(int32_t i, int32_t kind, int32_t count, int32_t flag, int32_t value, int32_t x, int32_t y) {
    List170Entry& e = net_list170.entries[i];
    e = List170Entry{};
    e.a = (uint8_t)kind, e.b = (uint8_t)count, e.flag = (uint8_t)flag;
    e.v1 = (uint32_t)value, e.v2 = (uint32_t)x, e.v3 = (uint32_t)y;
  }
  const UiFakeOp* panel_rect() {
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->y == 136.0f && r->h > 50.0f) return r;
    return nullptr;
  }
};

TEST_F(AwaySummary, AnEmptySummaryIsSmallAndTheTimeReadsInMinutesAndSeconds) {
  wui_events_summary_open = 1;
  net_list170.value = 59;
  frame();
  const UiFakeOp* r = panel_rect();
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->x, 960.0f - 280.0f);
  EXPECT_FLOAT_EQ(r->w, 560.0f);
  EXPECT_FLOAT_EQ(r->h, 100.0f);
  auto title = panel_text(cat16(2235));
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->x, 960.0f - 280.0f + 22.0f);
  EXPECT_TRUE(panel_text(u"59" + cat16(2237)));
  net_list170.value = 61;
  frame();
  EXPECT_TRUE(panel_text(u"1" + cat16(2236) + u"01" + cat16(2237)));
  net_list170.value = 3600 + 5;
  frame();
  EXPECT_TRUE(panel_text(u"60" + cat16(2236) + u"05" + cat16(2237)));
}

TEST_F(AwaySummary, ShowsChangesAndSixOfTwelveEventsAndAClickCloses) {
  wui_events_summary_open = 1;
  change(0, 1500);
  change(3, -7);
  for (int32_t i = 0; i < 12; i++) event(i, 1, 1, i == 1, 0, 5 + i, 6);
  net_list170.count = 12;
  frame();
  const UiFakeOp* r = panel_rect();
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->w, 900.0f);
  EXPECT_FLOAT_EQ(r->h, 48.0f * 6 + 88.0f);
  auto gain = panel_text(u"+1500");
  ASSERT_TRUE(gain);
  EXPECT_GT(gain->g, gain->r) << "a gain is green";
  auto loss = panel_text(u"-7");
  ASSERT_TRUE(loss);
  EXPECT_GT(loss->r, loss->g) << "a loss is red";
  EXPECT_FLOAT_EQ(loss->y, 242.0f);
  int32_t rows = 0;
  for (const DrawnText& t : panel_texts()) rows += t.text == cat16(2245);
  EXPECT_EQ(rows, 6);
  const float x0 = 960.0f - 450.0f + 230.0f + 22.0f;
  // A click on a row without a place closes the popup and leaves the camera.
  wui_focus_flag = 0;
  press(x0 + 50.0f, 204.0f + 10.0f);
  frame();
  EXPECT_EQ(wui_events_summary_open, 0);
  EXPECT_EQ(wui_focus_flag, 0);
  EXPECT_EQ(input_click, 0);
  // On the row with a place it turns the camera there, once the player sees it again.
  wui_events_summary_open = 1;
  frame();
  press(x0 + 50.0f, 204.0f + 48.0f + 10.0f);
  frame();
  EXPECT_EQ(wui_events_summary_open, 0);
  EXPECT_EQ(wui_focus_flag, 1);
  EXPECT_EQ(wui_selected_x, 6);
  // The largest loss is written whole.
  change(3, INT32_MIN);
  wui_events_summary_open = 1;
  frame();
  EXPECT_TRUE(panel_text(u"-2147483648"));
  // Anywhere else closes it too.
  wui_events_summary_open = 1;
  press(5.0f, 5.0f);
  frame();
  EXPECT_EQ(wui_events_summary_open, 0);
}

TEST_F(AwaySummary, EventTextsByKind) {
  struct Case {
    int32_t kind, count, value;
    std::u16string text;
  } cases[] = {
      {0, 3, 0, u""},
      {25, 3, 0, u""},
      {1, 1, 0, cat16(2245)},
      {1, 2, 0, cat16(2260) + u"2"},
      {4, 3, 0, cat16(2263) + u"3"},
      {9, 5, 0, cat16(2265) + u"5"},
      {5, 5, 0, cat16(2249)},
      {10, 5, 0, cat16(2254)},
      {16, 1, 0, cat16(2652)},
      {17, 1, 0, cat16(2646)},
      {18, 1, 0, cat16(2647)},
      {19, 0, 40, lang16(62220) + u"40"},
      {20, 0, -15, lang16(62070) + u"-15"},
      {23, 0, 0, lang16(61932)},
      {24, 0, 0, lang16(61992)},
  };
  for (const Case& c : cases) {
    char16_t buf[300] = {0};
    wui_summary_event_text(buf, buf + 300, c.kind, c.count, c.value);
    EXPECT_EQ(text16(buf), c.text) << c.kind << " x " << c.count;
  }
  int32_t losses = 0;
  for (int32_t k = 0; k < 40; k++) losses += wui_summary_loss_kind(k);
  EXPECT_EQ(losses, 12);
  EXPECT_EQ(wui_summary_loss_kind(14), 0);
  EXPECT_EQ(wui_summary_loss_kind(24), 1);
}

// ---- world event texts -------------------------------------------------------------------------

class EventTexts : public Holdings {
 protected:
  // The gain or loss row of a kind: type, amount, end value.
  void row(int32_t kind, int32_t r, int32_t type, int32_t amount, int32_t end) {
    int32_t* p = &data_rules[1252 + 10 * kind + 5 * r];
    p[0] = type, p[1] = amount, p[4] = end;
  }
  std::u16string reward(int32_t kind, int32_t r) {
    char16_t buf[WUI_EVENT_LINE_UNITS] = {0};
    wui_event_reward_text(buf, buf + WUI_EVENT_LINE_UNITS, kind, r);
    return buf;
  }
};

TEST_F(EventTexts, RewardRowsByType) {
  std::u16string end = u"9" + cat16(2201);
  struct Case {
    int32_t type, r;
    std::u16string text;
  } cases[] = {
      {1, 0, cat16(2200) + end},
      {2, 1, cat16(2654) + cat16(2655) + end},
      {7, 0, cat16(2653) + cat16(2661) + end},
      {3, 0, cat16(2653) + cat16(2656) + u"4, " + end},
      {3, 1, cat16(2654) + cat16(2657) + u"4, " + end},
      {4, 1, cat16(2654) + cat16(2658) + u"-4%, " + end},
      {5, 0, cat16(2653) + cat16(2659) + u"+4%, " + end},
      {6, 0, cat16(2653) + cat16(2660) + u"+4, " + end},
      {9, 0, cat16(2653) + end},
  };
  for (const Case& c : cases) {
    row(2, c.r, c.type, 4, 9);
    EXPECT_EQ(reward(2, c.r), c.text) << c.type;
  }
  row(0, 0, 1, 0, 3);
  EXPECT_EQ(reward(14, 0), cat16(2200) + u"3" + cat16(2201)) << "kinds beyond 10 read as kind 0";
}

TEST_F(EventTexts, LabelLinesStateThenRewards) {
  for (int32_t k = 0; k < 11; k++) row(k, 0, 0, 0, 0), row(k, 1, 0, 0, 0);
  world_event_state_count = 0;
  WorldEvent e{3, 4, 0x11, 5, 100};
  char16_t lines[2 * WUI_EVENT_LINE_UNITS];
  int32_t has_state = 7;
  EXPECT_EQ(wui_event_label_lines(&e, lines, &has_state), 0) << "no rows, no state: no lines";
  EXPECT_EQ(has_state, 0);
  row(5, 1, 1, 0, 2);
  ASSERT_EQ(wui_event_label_lines(&e, lines, &has_state), 1);
  EXPECT_EQ(text16(lines), cat16(2200) + u"2" + cat16(2201)) << "the loss row alone is line 1";
  EXPECT_EQ(has_state, 0);
  world_event_states[0] = WorldEventState{0x11, 3, 4, 2, 2};
  world_event_state_count = 1;
  ASSERT_EQ(wui_event_label_lines(&e, lines, &has_state), 2);
  EXPECT_EQ(text16(lines), cat16(2206));
  EXPECT_EQ(text16(lines + WUI_EVENT_LINE_UNITS), cat16(2200) + u"2" + cat16(2201));
  EXPECT_EQ(has_state, 1);
  world_event_state_count = 0;
}

TEST_F(EventTexts, ConditionsSentence) {
  int32_t mixed[] = {1, 3, 8, 9, 5};
  char16_t buf[400] = {0};
  wui_event_conditions_text(buf, buf + 400, mixed, 5);
  std::u16string first = lang16(29686);
  first[0] = (char16_t)(first[0] - 32);
  EXPECT_EQ(text16(buf), first + u", " + lang16(29648) + u", " + lang16(29810) + u".");
  int32_t five_first[] = {0, 2, 5, 6};
  buf[0] = 0;
  wui_event_conditions_text(buf, buf + 400, five_first, 4);
  EXPECT_EQ(text16(buf).substr(1), lang16(29466).substr(1) + u", " + lang16(29520) + u".");
  // A count beyond the record is held to it.
  int32_t short_record[] = {0, 1000, 9};
  buf[0] = 0;
  wui_event_conditions_text(buf, buf + 400, short_record, 3);
  EXPECT_EQ(text16(buf).substr(1), lang16(29648).substr(1) + u".");
}

TEST_F(EventTexts, TheEngagedEventsCell) {
  game_time = 10.0f;
  net_engaged_event = NetEngagedEvent{};
  net_engaged_event.state = 1;
  net_engaged_event.x = 2, net_engaged_event.y = 3;
  net_engaged_event.end_time = 30.0f;
  EXPECT_TRUE(wui_is_engaged_event_cell(2, 3));
  EXPECT_FALSE(wui_is_engaged_event_cell(2, 4));
  net_engaged_event.end_time = 10.5f;
  EXPECT_FALSE(wui_is_engaged_event_cell(2, 3)) << "under a second left";
  net_engaged_event = NetEngagedEvent{};
}

}  // namespace
