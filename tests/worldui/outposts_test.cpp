// The outposts page, the world object panel and the outpost panel through the recording backend:
// the spiral and the free-cell search it drives, the kind cards with their claims and limits,
// the object panel's owner lines and buttons, and the outpost panel's members, search, routes and
// radio alerts, with the bytes each click sends.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "app/clock.h"
#include "app/game_state.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "squad/squad.h"
#include "support/world_sim.h"
#include "ui/ui.h"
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

const float TAB_X = 290.0f;
const float CW = (1100.0f - 48.0f) / 2.0f;  // two columns on a 1920-wide screen

// The top-left of card i.
float card_x(int32_t i) { return TAB_X + 16.0f + (float)(i % 2) * (CW + 16.0f); }
float card_y(int32_t i) { return 136.0f + 116.0f * (float)(i / 2); }

void put_object(int32_t i, uint32_t owner, int32_t x, int32_t y, int32_t kind, int32_t level, int32_t level2, int32_t ready) {
  uint8_t* r = world_objects[i];
  std::memset(r, 0, WORLD_OBJECT_BYTES);
  std::memcpy(r, &owner, 4);
  std::memcpy(r + 4, &x, 4);
  std::memcpy(r + 8, &y, 4);
  r[12] = (uint8_t)kind, r[13] = (uint8_t)level, r[14] = (uint8_t)level2, r[15] = (uint8_t)ready;
  if (world_object_count <= i) world_object_count = i + 1;
}

class Outposts : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_probe_setup();
    online_mode = 1;
    net_state = NET_ONLINE;
    account_id = 0x4242;
    game_time = 100.0f;
    world_object_count = 0;
    world_object_b_count = 0;
    for (Outpost& o : outposts) o = Outpost{};
    for (SiteFlagSlot& s : site_flag_slots) s = SiteFlagSlot{};
    site_flag_candidate_count = 0;
    wui_search = WuiCellSearch{};
    net_timer = NetTimer{0, 255, 0.0f, 1, 0};
    std::memset(profile_words, 0, sizeof profile_words);
    profile_money = 100000;
    profile_parts = 1000;
    profile_words[PROFILE_CURRENCY2] = 1000;
    base_materials[0] = base_materials[1] = 1000;
    world_resource = 1000;
    wui_tab_object = -1, wui_tab_outpost = 0, wui_tab_page = 0;
    wui_outpost_search_open = 0, wui_outpost_home = 0, wui_outpost_abandon = 0;
    market_full_records = 0;
    market_notice_count = 0;
    net_market_lists.entry6_count = 0;
    ship_cell_x = ship_cell_y = 0;
    data_rules[509] = 0;    // no search unless a test asks for it
    data_rules[1364] = 0;   // no kind needs claiming
    data_rules[1496] = 1;
    data_rules[2650] = 0;
  }
  void TearDown() override {
    online_mode = 0;
    net_state = NET_OFFLINE;
    wmode = 0;
    game_state = MENU;
  }
  void tab() {
    ui_fake_clear();
    wui_outposts_tab(TAB_X, 1300.0f);
  }
  // A press as the player makes it: the frame on the screen has ended (a click it left untaken
  // ended with it) before the button goes down, and the next frame takes it.
  static void press_after_frame(float x, float y) {
    ui_click_frame_end();
    panel_press(x, y);
  }
  // A click: the frame the player sees with the pointer there (the state as it is now), the press
  // and the frame that takes it.
  void click_tab(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    tab();
    press_after_frame(x, y);
    tab();
  }
  static int32_t count_texts(const std::u16string& t) {
    int32_t n = 0;
    for (const DrawnText& d : panel_texts()) n += d.text == t;
    return n;
  }
  static bool drawn_containing(const std::u16string& part) {
    for (const DrawnText& d : panel_texts())
      if (d.text.find(part) != std::u16string::npos) return true;
    return false;
  }
  static int32_t sent_i32(int32_t at) {
    int32_t v;
    std::memcpy(&v, net_test_sent + at, 4);
    return v;
  }
};

// ---- the spiral and the search ----

TEST(OutpostSpiral, WalksRingsFromTheTopLeftAndCoversRadiusTwentyOnce) {
  struct Case {
    int32_t n, dx, dy;
  } cases[] = {{0, 0, 0}, {1, -1, -1}, {2, 0, -1}, {3, 1, -1}, {4, 1, 0}, {5, 1, 1},
               {6, 0, 1}, {7, -1, 1}, {8, -1, 0}, {9, -2, -2}, {24, -2, -1}, {1680, -20, -19}};
  for (const Case& c : cases) {
    int32_t dx, dy;
    wui_spiral_offset(c.n, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.n;
    EXPECT_EQ(dy, c.dy) << c.n;
  }
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int32_t n = 0; n <= WUI_SPIRAL_LAST; n++) {
    int32_t dx, dy;
    wui_spiral_offset(n, &dx, &dy);
    ASSERT_LE(std::max(std::abs(dx), std::abs(dy)), 20);
    seen.insert({dx, dy});
  }
  EXPECT_EQ(seen.size(), 41u * 41u);
}

class OutpostSearch : public Outposts {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    Outposts::SetUp();
    data_rules[509] = 12;
    data_rules[1496] = 0;
    world_area_map = WorldAreaMap{};
    world_area_map.x = world_area_map.y = -64;
    world_area_map.received = 1;
  }
  // The player may act on the cell, and it is explored.
  void permit(int32_t x, int32_t y) {
    int32_t i = x + 64, j = y + 64;
    world_area_map.bits[(i + j * WORLD_AREA_SIDE) / 8] |= (uint8_t)(1 << (i % 8));
    world_explore_mark(x, y);
  }
  static bool plain(int32_t x, int32_t y) {
    return world_cell_class(x, y) == CELL_EMPTY && !world_cell_is_water(x, y) && world_cell_scatter_kind(x, y) == 0 &&
           world_cell_resource_amount(x, y) == 0 && !world_site_exists(x, y);
  }
  // The first plain land cells at spiral index from on.
  int32_t plain_index(int32_t from) {
    for (int32_t n = from; n <= WUI_SPIRAL_LAST; n++) {
      int32_t dx, dy;
      wui_spiral_offset(n, &dx, &dy);
      if (plain(dx, dy)) return n;
    }
    return -1;
  }
};

TEST_F(OutpostSearch, AsksAboutTheSuitableCellsInSpiralOrderOneRequestAFrame) {
  int32_t a = plain_index(10), b = plain_index(a + 30);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  int32_t ax, ay, bx, by;
  wui_spiral_offset(a, &ax, &ay);
  wui_spiral_offset(b, &bx, &by);
  permit(bx, by);  // permitted out of order: the spiral decides
  permit(ax, ay);
  ASSERT_EQ(wui_cell_kind_mask(ax, ay), 79);
  wui_free_cell_search();
  ASSERT_EQ(net_test_sent_count, 1);
  ASSERT_EQ(net_test_sent_length, 24);
  EXPECT_EQ(net_test_sent[2], 122);
  EXPECT_EQ(net_test_sent[3], 8);
  EXPECT_EQ(sent_i32(8), ax);
  EXPECT_EQ(sent_i32(12), ay);
  // Within 0.05 s no second request; then the next cell.
  game_time += 0.02f;
  wui_free_cell_search();
  EXPECT_EQ(net_test_sent_count, 1);
  game_time += 0.04f;
  wui_free_cell_search();
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(sent_i32(8), bx);
  EXPECT_EQ(sent_i32(12), by);
  EXPECT_EQ(site_flag_candidate_count, 2);
  // The answer for the first cell finds kinds 0 and 1 there (the handler fills the slots).
  site_flag_slots[0] = SiteFlagSlot{ax, ay, 1};
  site_flag_slots[1] = SiteFlagSlot{ax, ay, 1};
  int32_t x, y;
  EXPECT_EQ(wui_search_state(0, &x, &y), 1);
  EXPECT_EQ(x, ax);
  EXPECT_EQ(wui_search_state(2, &x, &y), 0);
  // The airship moves: everything is looked for again from the start.
  ship_cell_x = 1;
  game_time += 0.1f;
  wui_free_cell_search();
  EXPECT_EQ(wui_search_state(0, &x, &y), 0);
}

TEST_F(OutpostSearch, NothingWithinRadiusTwentyEndsTheSearchUntilTheAirshipMoves) {
  // Only a cell just outside the square of radius 20 would do.
  int32_t far = -1;
  for (int32_t y = -21; y <= 21 && far < 0; y++)
    if (plain(21, y)) far = y;
  ASSERT_GE(far, -21);
  permit(21, far);
  for (int32_t f = 0; f < 4; f++) {
    wui_free_cell_search();
    game_time += 0.1f;
  }
  EXPECT_EQ(net_test_sent_count, 0);
  int32_t x, y;
  for (int32_t k = 0; k < 4; k++) EXPECT_EQ(wui_search_state(k, &x, &y), 2) << k;
  tab();
  EXPECT_EQ(count_texts(cat16(2667)), 4) << "kinds 0 to 3";
  EXPECT_EQ(count_texts(cat16(2668)), 1);
  EXPECT_EQ(count_texts(cat16(2669)), 1);
}

// ---- the kind cards ----

TEST_F(Outposts, TheOutpostCardShowsOnlyWhileOutpostsAreOn) {
  tab();
  EXPECT_EQ(count_texts(lang16(33644)), 1);
  auto first = panel_text(cat16(2115));
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->x, card_x(0) + 16.0f);
  EXPECT_FLOAT_EQ(first->y, card_y(0) + 10.0f);
  auto fifth = panel_text(cat16(2344));
  ASSERT_TRUE(fifth);
  EXPECT_FLOAT_EQ(fifth->x, card_x(4) + 16.0f);
  EXPECT_FLOAT_EQ(fifth->y, card_y(4) + 10.0f);
  data_rules[1496] = 0;
  tab();
  EXPECT_EQ(count_texts(lang16(33644)), 0);
  EXPECT_EQ(count_texts(cat16(2662)), 6) << "six place buttons";
}

TEST_F(Outposts, AClaimBlocksTheOtherClaimsUntilItFinishes) {
  data_rules[1364] = 90;   // kind 0: a minute and a half
  data_rules[1367] = 120;  // kind 1: two minutes
  data_rules[1362] = data_rules[1365] = 10;
  data_rules[1363] = data_rules[1366] = 10;
  data_rules[1496] = 0;
  tab();
  EXPECT_TRUE(drawn_containing(u"90" + cat16(1332)));
  EXPECT_TRUE(drawn_containing(u"2" + cat16(1211)));
  click_tab(card_x(0) + CW - 100.0f, card_y(0) + 20.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[3], 9);
  EXPECT_EQ(net_test_sent[4], 0);
  EXPECT_EQ(sent_i32(8), 0);
  // The server's timer: kind 0 is being claimed for 90 s.
  net_timer.b = 0;
  net_timer.expiry = game_time + 90.0f;
  tab();
  EXPECT_TRUE(drawn_containing(cat16(2674) + u"1:30"));
  EXPECT_EQ(count_texts(cat16(2675) + cat16(2115)), 5) << "every other card names the kind being claimed";
  click_tab(card_x(1) + CW - 100.0f, card_y(1) + 20.0f);
  EXPECT_EQ(net_test_sent_count, 1) << "the second claim's button is disabled";
  // The end: one finish request, not one a frame.
  game_time += 91.0f;
  tab();
  tab();
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent[3], 0);
}

TEST_F(Outposts, AKindAtItsLimitCannotBePlacedEvenWithACellFound) {
  data_rules[509] = 1;
  put_object(0, account_id, 3, 3, 0, 1, 0, 1);
  net_state = NET_OFFLINE;  // the search stays as it is
  site_flag_slots[1] = SiteFlagSlot{4, 4, 1};
  site_flag_slots[0] = SiteFlagSlot{5, 5, 1};
  tab();
  EXPECT_TRUE(panel_text(cat16(2678) + u"1" + cat16(2338) + u"1"));
  EXPECT_GE(count_texts(cat16(2664)), 2);
  uint32_t before = game_state;
  click_tab(card_x(0) + CW - 100.0f, card_y(0) + 20.0f);
  EXPECT_EQ(game_state, before);
  EXPECT_NE(wui_highlight.x, 5);
}

// ---- the world object panel ----

class ObjectPanel : public Outposts {
 protected:
  int32_t draw(int32_t i, int32_t base_tab = 0) {
    ui_fake_clear();
    return wui_object_panel(100.0f, 130.0f, 600.0f, i, base_tab);
  }
  // A click: the frame the player sees with the pointer there, the press and the frame that takes it.
  int32_t press(int32_t i, float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    draw(i);
    press_after_frame(x, y);
    return draw(i);
  }
};

TEST_F(ObjectPanel, AForeignObjectShowsOnlyItsFirstLines) {
  put_object(0, 0x999, 2, -3, 1, 2, 0, 1);
  EXPECT_EQ(draw(0), 644);
  EXPECT_TRUE(panel_text(cat16(2116) + cat16(2129) + u"2 [2, -3]"));
  EXPECT_TRUE(panel_text(cat16(2130)));
  EXPECT_FALSE(panel_text(cat16(1424)));
  EXPECT_FALSE(panel_text(cat16(2139)));
}

TEST_F(ObjectPanel, TheButtonsWaitForTheObjectAndTheSecondLevelRisesAtOnce) {
  data_rules[510] = 5, data_rules[526] = 5, data_rules[527] = 10;
  put_object(0, account_id, 2, -3, 0, 2, 1, 0);
  draw(0);
  EXPECT_TRUE(panel_text(cat16(2132)));
  press(0, 130.0f, 130.0f + 150.0f);  // the level button
  press(0, 130.0f, 130.0f + 226.0f);  // the second level button
  EXPECT_EQ(net_test_sent_count, 0) << "not ready: every button is disabled";
  world_objects[0][15] = 1;
  press(0, 130.0f, 130.0f + 226.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[2], 122);
  EXPECT_EQ(net_test_sent[3], 3);
  EXPECT_EQ(net_test_sent[4], 0);  // kind
  EXPECT_EQ(net_test_sent[5], 2);  // level
  EXPECT_EQ(sent_i32(8), 2);
  EXPECT_EQ(sent_i32(12), -3);
  EXPECT_EQ(sent_i32(16), 0);
  draw(0);
  EXPECT_TRUE(panel_text(cat16(2137) + u"2 / 5"));
}

TEST_F(ObjectPanel, WithoutLevelsTheLargeKindsShowOneOfOne) {
  data_rules[1380] = 0;
  data_rules[1029] = 5;
  put_object(0, account_id, 0, 0, 3, 4, 0, 1);
  EXPECT_EQ(draw(0), 400);
  EXPECT_TRUE(panel_text(u"1 / 5"));
  EXPECT_FALSE(panel_text(cat16(2681)));
  EXPECT_FALSE(panel_text(cat16(1424)));
  data_rules[1380] = 1, data_rules[1392] = 5, data_rules[1394] = 10;
  EXPECT_EQ(draw(0), 504);
  EXPECT_TRUE(panel_text(cat16(2681) + u"4" + cat16(2682) + cat16(2319) + u"+30"));
}

TEST_F(ObjectPanel, AFarKindOneObjectCannotBeMoved) {
  data_rules[517] = 3;
  put_object(0, account_id, 9, 0, 1, 1, 0, 1);
  draw(0);
  EXPECT_TRUE(panel_text(cat16(2141)));
  press(0, 130.0f, 130.0f + 456.0f);
  EXPECT_EQ(net_test_sent_count, 0);
  ship_cell_x = 7;
  press(0, 130.0f, 130.0f + 456.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[3], 4);
}

// ---- the outpost panel ----

class OutpostPanel : public Outposts {
 protected:
  const float PX = 100.0f, PY = 130.0f, PW = 700.0f;
  void SetUp() override {
    Outposts::SetUp();
    wmode = 1;
    Outpost& o = outposts[0];
    o.present = 1;
    o.bytes[0] = 1;  // active
    o.bytes[2] = 4;  // four may be stationed
    o.x = 5, o.y = 6;
    o.level = 1;
    o.limit = o.limit2 = 3;
    data_rules[1497] = 3;
    squad_count = 3;
    for (int32_t i = 0; i < 3; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 0;
    }
    world_bases_lock_update();
  }
  float draw() {
    ui_fake_clear();
    return wui_outpost_panel(PX, PY, PW, 0, 5, 6, 1);
  }
  // A click: the frame the player sees with the pointer there, the press and the frame that takes it.
  void press(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    draw();
    press_after_frame(x, y);
    draw();
  }
  // The member row i's button.
  void press_member(int32_t row) { press(PX + PW - 100.0f, PY + 188.0f + 38.0f * (float)row + 10.0f); }
};

TEST_F(OutpostPanel, StationingNeedsTwoFreeMembersAndNoWoundButWithdrawingAlwaysWorks) {
  squad_count = 2;
  world_set_base_flags(1);  // member 0 stationed here
  draw();
  EXPECT_TRUE(panel_text(lang16(57108) + u"1 / 4"));
  press_member(1);
  EXPECT_EQ(net_test_sent_count, 0) << "only member 1 is free";
  press_member(0);
  ASSERT_EQ(net_test_sent_count, 1);
  ASSERT_EQ(net_test_sent_length, 16);
  EXPECT_EQ(net_test_sent[2], 195);
  EXPECT_EQ(net_test_sent[3], 3);
  EXPECT_EQ(net_test_sent[4], 0);
  EXPECT_EQ(net_test_sent[5], 0);
  EXPECT_EQ(outposts[0].bytes[1], 0) << "withdrawn at once";
  // Three free members, member 2 still recovering.
  squad_count = 3;
  profile_words[PROFILE_RECOVERY + 2] = (int32_t)(app_server_clock() + 600u);
  draw();
  EXPECT_TRUE(drawn_containing(lang16(57166)));
  press_member(2);
  EXPECT_EQ(net_test_sent_count, 1);
  press_member(1);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent[3], 2);
  EXPECT_EQ(net_test_sent[4], 1);
  EXPECT_EQ(outposts[0].bytes[1], 2);
}

TEST_F(OutpostPanel, TheSearchRefreshesAtOnceAndEveryTenSecondsWhileOpen) {
  float y = PY + 188.0f + 3.0f * 38.0f;  // under three member rows
  press(PX + 30.0f, y + 10.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[3], 10);
  draw();  // the search's list shows from the frame after the click
  EXPECT_TRUE(panel_text(lang16(57600)));
  game_time += 5.0f;
  draw();
  EXPECT_EQ(net_test_sent_count, 1);
  game_time += 5.0f;
  draw();
  EXPECT_EQ(net_test_sent_count, 2);
  press(PX + 30.0f, y + 10.0f);
  game_time += 20.0f;
  draw();
  EXPECT_EQ(net_test_sent_count, 2) << "switched off: nothing more";
}

// The search and the abandoning's confirmation open and close by the panel's own buttons, and the
// panel is drawn to its new height from the next frame. Between the two frames, where the pick of
// the map behind runs, what the player sees decides: the panel as the frame of the click drew it,
// and from the next frame on as it is drawn to its new height.
TEST_F(OutpostPanel, BetweenTheFramesThePanelHoldsTheHeightItWasDrawnWith) {
  struct Case {
    const char* what;
    int32_t search, abandon;  // open before the click
    std::u16string button;    // what the click presses
  } cases[] = {{"the search opened", 0, 0, lang16(57452)},
               {"the search closed", 1, 0, lang16(57452)},
               {"the abandoning asked", 0, 0, lang16(58038)},
               {"the abandoning cancelled", 0, 1, cat16(2334)}};
  // One whole frame (draw begins it), ended before the test looks between the frames.
  auto frame = [&] {
    float bottom = draw() - 8.0f;  // the panel's bottom
    ui_click_frame_end();
    return bottom;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wui_outpost_search_open = c.search, wui_outpost_abandon = c.abandon;
    mouse_x = mouse_y = -100;
    const float before = frame();
    std::optional<DrawnText> button = panel_text(c.button);
    ASSERT_TRUE(button.has_value());
    panel_press(button->x + 4.0f, button->y + 6.0f);
    const float after = frame();
    ASSERT_NE(after, before) << "the panel's height changed";
    // The middle of the band the panel gains or gives up, asked between the frames: the frame of
    // the click drew the panel as it was, the next one draws it to its new height.
    mouse_x = (int32_t)(PX + PW / 2.0f), mouse_y = (int32_t)((before + after) / 2.0f);
    EXPECT_EQ(ui_pointer_on_interface(), after < before ? 1 : 0)
        << "at " << mouse_y << ", between " << before << " and " << after;
    frame();
    EXPECT_EQ(ui_pointer_on_interface(), after > before ? 1 : 0) << "the next frame";
  }
  wui_outpost_search_open = wui_outpost_abandon = 0;
}

TEST_F(OutpostPanel, ARemovedRouteGoesAtOnce) {
  data_rules[2650] = 1;
  market_full_records = 1;
  Outpost& o = outposts[0];
  o.route_count = 2;
  o.routes[0] = OutpostRoute{10, 11, game_time + 125.0f, 2, 0};
  o.routes[1] = OutpostRoute{12, 13, game_time + 5.0f, 1, 0};
  draw();
  EXPECT_TRUE(panel_text(lang16(57374) + u" [10, 11]" + lang16(57418) + u"2:05"));
  EXPECT_TRUE(panel_text(lang16(57394) + u" [12, 13]" + lang16(57418) + u"0:05"));
  float first = PY + 188.0f + 3.0f * 38.0f + 42.0f;
  press(PX + PW - 80.0f, first + 10.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[3], 8);
  EXPECT_EQ(net_test_sent[4], 1);
  EXPECT_EQ(sent_i32(8), 10);
  EXPECT_EQ(sent_i32(12), 11);
  draw();
  EXPECT_EQ(o.route_count, 1);
  EXPECT_FALSE(panel_text(lang16(57374)));
}

TEST_F(OutpostPanel, ARefusedAlertStaysFirstAndIsToldLater) {
  game_state = WORLD;
  catalog_ready = 1;
  snd_mute = 0;
  film_running = 0;
  market_notice_count = 1;
  market_notice_x[0] = 7, market_notice_y[0] = -8;
  market_notice_end[0] = game_time + 150.0f;
  market_notice_base[0] = 0;
  market_notice_byte[0] = 9;
  voice_radio_last_time = game_time - 1.0f;  // another message a second ago
  wui_outpost_queue_pump();
  EXPECT_EQ(market_notice_count, 1);
  EXPECT_EQ(voice_radio_detail[0], 0);
  game_time += 6.0f;
  wui_outpost_queue_pump();
  EXPECT_EQ(market_notice_count, 0);
  std::u16string want = lang16(62284) + u"1" + lang16(62324) + u"7, -8" + lang16(62362) + u"3" + cat16(1211);
  EXPECT_EQ(std::u16string(voice_radio_line2), want);
  EXPECT_EQ(voice_radio_values[0], 7);
  EXPECT_EQ(voice_radio_values[1], -8);
}

}  // namespace
