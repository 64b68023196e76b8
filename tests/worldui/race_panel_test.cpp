// The race on the WORLD screen through the recording backend: the panel offline (its seeded
// course, the start that enters the race and Esc back to WORLD), online before the lobby answers
// (the requests it sends and the keep-alive every 3 s, 10 s with the panel closed), the live
// race form's cycles, a full and a joined scheduled race, and the toolbar trip to a start cell,
// also to one on uncleared site ground whose battle dialog the panel replaces.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "net/handlers.h"
#include "net/net.h"
#include "race/course.h"
#include "race/course_support.h"
#include "race/race_world.h"
#include "support/test_race_server.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_probe.h"

namespace {

const float W = 1920.0f;

std::u16string lang_str(int32_t byte_at) { return lang16(byte_at); }

struct RacePanel : RaceCourseTest {
  void SetUp() override {
    RaceCourseTest::SetUp();
    panel_probe_setup();
    race_world_reset();
    game_state = WORLD;
    world_substate = 0;
    game_time = 100.0f;
    race_live = 0;
    race_live_scheduled = 0;
  }
  void TearDown() override {
    if (race_active) race_leave();
    online_mode = 0;
    net_state = 0;
    world_substate = 0;
    ship_dest_set = 0;
    race_world_reset();
    RaceCourseTest::TearDown();
  }
  // One frame of the panel: the frame before it is the one the player saw.
  static void frame() {
    ui_fake_clear();
    race_panel(1.0f, W);
  }
  // A press on the centre of the first button whose label begins with the text, as the last frame
  // showed it: that frame ends (a click it left untaken ended with it), then the button goes
  // down, for the next frame to take.
  static bool click_button(const std::u16string& label) {
    std::optional<DrawnText> t = panel_text(label);
    if (!t) return false;
    ui_click_frame_end();
    panel_press(t->x + 4.0f, t->y + 8.0f);
    return true;
  }
  static int sent_sub() { return net_test_sent_length >= 4 ? net_test_sent[3] : -1; }
};

TEST_F(RacePanel, OfflineShowsTheSeededCourseAndStartsTheRaceThenEscReturnsToWorld) {
  const RaceStartCell c = k_race_long_river;
  ASSERT_TRUE(race_is_start_cell(c.x, c.y));
  race_open_panel_at(c.x, c.y);
  EXPECT_EQ(world_substate, 12);
  EXPECT_EQ(race_keep_seed, 1);
  EXPECT_NE(race_track_seed, 0);
  EXPECT_GT(race_lobby_length, 100);
  EXPECT_EQ(net_test_sent_count, 0);  // offline nothing is sent
  frame();
  EXPECT_TRUE(panel_text(lang_str(70992)));  // title
  std::optional<DrawnText> len = panel_text(lang_str(71042));
  ASSERT_TRUE(len);
  std::u16string km = lang_str(71160);
  EXPECT_EQ(len->text.substr(len->text.size() - km.size()), km);
  // The length's tenths follow the interface language's decimal mark: "0.3 km", "0,3 км".
  for (int32_t language : {1, 0}) {
    cfg_language = language;
    frame();
    len = panel_text(lang_str(71042));
    ASSERT_TRUE(len);
    size_t mark_at = len->text.size() - km.size() - 2;
    EXPECT_EQ(len->text[mark_at], language == 1 ? u'.' : u',') << "language " << language;
  }
  EXPECT_TRUE(panel_text(lang_str(71194)));
  EXPECT_FALSE(panel_text(lang_str(69636)));  // no live-race form offline

  int32_t shown_seed = race_track_seed;
  ASSERT_TRUE(click_button(lang_str(71484)));
  frame();
  EXPECT_EQ(race_active, 1);
  EXPECT_EQ(game_state, FAC);
  EXPECT_EQ(race_track_seed, shown_seed);  // the course shown is the course raced
  EXPECT_EQ(input_click, 0);
  race_leave();
  EXPECT_EQ(game_state, WORLD);
  EXPECT_EQ(race_active, 0);
}

TEST_F(RacePanel, CloseButtonAndSwallowedClicks) {
  race_open_panel_at(k_race_long_river.x, k_race_long_river.y);
  frame();
  ui_click_frame_end();
  panel_press(5.0f, 5.0f);  // beside the panel: nothing takes it, the panel stays open
  frame();
  ui_click_frame_end();
  EXPECT_EQ(input_click, 0) << "the click ends with its frame";
  EXPECT_EQ(world_substate, 12);
  ASSERT_TRUE(click_button(lang_str(71500)));
  frame();
  EXPECT_EQ(world_substate, 0);
  EXPECT_EQ(race_active, 0);
}

TEST_F(RacePanel, OnlineBeforeTheLobbyAnswersAsksKeepsAliveAndStillStarts) {
  online_mode = 1, net_state = NET_ONLINE;
  ship_cell_x = 3, ship_cell_y = -4;
  const RaceStartCell c = k_race_long_river;
  race_open_panel_at(c.x, c.y);
  ASSERT_EQ(net_test_sent_count, 2);  // subs 1 then 7, the last one kept
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 12u);
  int32_t x, y;
  memcpy(&x, &m[4], 4);
  memcpy(&y, &m[8], 4);
  EXPECT_EQ(m[0], 12);
  EXPECT_EQ(m[2], 176);
  EXPECT_EQ(m[3], 7);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
  EXPECT_EQ(race_keep_seed, 0);

  // Asking for the lobby is no keep-alive: the first frame sends one, with the airship's cell,
  // and then one every 3 s while the panel is open.
  frame();
  EXPECT_TRUE(panel_text(lang_str(71332)));
  EXPECT_TRUE(panel_text(lang_str(69636)));  // the live-race form
  ASSERT_EQ(net_test_sent_count, 3);
  EXPECT_EQ(sent_sub(), 10);
  memcpy(&x, &net_test_sent[4], 4);
  EXPECT_EQ(x, 3);
  game_time += 2.9f;
  frame();
  EXPECT_EQ(net_test_sent_count, 3);
  game_time += 0.2f;
  frame();
  ASSERT_EQ(net_test_sent_count, 4);
  EXPECT_EQ(sent_sub(), 10);
  // With the panel closed the notice keeps it alive every 10 s, while the start markers' area
  // and site requests (subs 3, 4 and 6, every 5 s) hold nothing back.
  world_substate = 0;
  int32_t keep_alives = 0;
  for (int32_t s = 1; s <= 35; s++) {
    game_time += 1.0f;
    if (s % 5 == 0) {
      race_send_msg(s % 10 == 0 ? 3 : 6, ship_cell_x, ship_cell_y);
      ASSERT_NE(sent_sub(), 10);
    }
    int32_t before = net_test_sent_count;
    race_notice_panel(1.0f, W);
    if (net_test_sent_count > before && sent_sub() == 10) keep_alives++;
  }
  EXPECT_EQ(keep_alives, 3);

  world_substate = 12;
  frame();
  ASSERT_TRUE(click_button(lang_str(71484)));
  frame();
  EXPECT_EQ(race_active, 1);
}

// The lobby as the server sends it (177 sub 1): each row shows its racer's result, the player's
// own row is marked by its number, and the own best shows below only without an own row.
TEST_F(RacePanel, LobbyRowsShowTheirResultsAndTheOwnBestOnlyWithoutAnOwnRow) {
  online_mode = 1, net_state = NET_ONLINE;
  const RaceStartCell c = k_race_long_river;
  race_open_panel_at(c.x, c.y);
  auto take = [](const std::string& m) { race_on_msg177((const uint8_t*)m.data(), (int32_t)m.size()); };
  auto fmt = [](int32_t ms) {
    char16_t t[32];
    race_fmt_time(t, (float)ms / 1000.0f);
    return std::u16string(t);
  };
  take(test_race_lobby(c.x, c.y, 0, 0, 171230, {{167050, 0, u"Halvard"}, {0, 0, u"Ysmay"}}));
  ASSERT_EQ(race_lobby_ready, 1);
  frame();
  std::optional<DrawnText> row = panel_text(u"1. Halvard");
  ASSERT_TRUE(row);
  EXPECT_NE(row->text.find(fmt(167050)), std::u16string::npos);
  std::optional<DrawnText> best = panel_text(lang_str(71456));
  ASSERT_TRUE(best);
  EXPECT_NE(best->text.find(fmt(171230)), std::u16string::npos);
  // With its own row the player's best is that row's.
  take(test_race_lobby(c.x, c.y, 0, 2, 171230, {{167050, 0, u"Halvard"}, {171230, 0, u"Ysmay"}}));
  frame();
  EXPECT_FALSE(panel_text(lang_str(71456)));
  row = panel_text(u"2. Ysmay");
  ASSERT_TRUE(row);
  EXPECT_NE(row->text.find(fmt(171230)), std::u16string::npos);
}

TEST_F(RacePanel, LiveFormCyclesAndRequestsTheRace) {
  // The racer count 3, 5, 10, 15, 1, 3 and the second value 4 .. 8, 2, 3 with the built-in values.
  int32_t count = race_lobby_param(10), option = 4;
  const int32_t counts[] = {3, 5, 10, 15, 1, 3};
  const int32_t options[] = {4, 5, 6, 7, 8, 2, 3};
  for (int32_t expect : counts) {
    EXPECT_EQ(count, expect);
    count = race_next_create_count(count);
  }
  for (int32_t expect : options) {
    EXPECT_EQ(option, expect);
    option = race_next_create_option(option);
  }
  online_mode = 1, net_state = NET_ONLINE;
  race_open_panel_at(k_race_long_river.x, k_race_long_river.y);
  frame();
  ASSERT_TRUE(click_button(lang_str(69636)));
  frame();
  EXPECT_EQ(race_create_count, 5);
  ASSERT_TRUE(click_button(lang_str(69650)));
  frame();
  EXPECT_EQ(race_create_option, 5);
  ASSERT_TRUE(click_button(lang_str(69662)));
  frame();
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 14u);
  EXPECT_EQ(m[3], 8);
  EXPECT_EQ(m[12], 5);
  EXPECT_EQ(m[13], 5);

  // Rules values past a byte: the form's numbers stay within the byte each is sent in.
  data_rules[1471 + 2] = 100000000;  // the smallest racer count
  data_rules[1471 + 4] = -7;         // the largest second value
  data_rules[1471 + 10] = 70000;     // the first racer count
  EXPECT_EQ(race_next_create_count(15), 255);
  EXPECT_EQ(race_next_create_option(2), 2);
  race_create_count = 0;
  frame();
  EXPECT_EQ(race_create_count, 255);
  for (int32_t i = 1471; i < 1482; i++) data_rules[i] = 0;
}

TEST_F(RacePanel, AFullRaceDisablesJoinAndAJoinedRacerSeesLeave) {
  online_mode = 1, net_state = NET_ONLINE;
  race_open_panel_at(k_race_long_river.x, k_race_long_river.y);
  race_schedule_count = 1;
  race_schedule_time = game_time;
  RaceScheduleEntry& e = race_schedule[0];
  e = {};
  e.x = k_race_long_river.x, e.y = k_race_long_river.y;
  e.seconds = 75;
  e.count_a = 4, e.count_b = 4;
  std::u16string name = u"Halvard";
  memcpy(e.name, name.c_str(), (name.size() + 1) * 2);
  frame();
  std::optional<DrawnText> line = panel_text(lang_str(69468));
  ASSERT_TRUE(line);
  EXPECT_NE(line->text.find(u"Halvard"), std::u16string::npos);
  EXPECT_NE(line->text.find(u"1:15"), std::u16string::npos);
  EXPECT_NE(line->text.find(u"4/4"), std::u16string::npos);
  int32_t before = net_test_sent_count;
  ASSERT_TRUE(click_button(lang_str(69614)));
  frame();
  EXPECT_EQ(net_test_sent_count, before);  // full: the join button does nothing

  e.flags = 1;
  frame();
  EXPECT_FALSE(panel_text(lang_str(69614)));
  ASSERT_TRUE(click_button(lang_str(69592)));
  frame();
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 13u);
  EXPECT_EQ(m[3], 9);
  EXPECT_EQ(m[12], 0);
  // A list older than 30 s is forgotten: the form shows again.
  game_time += 31.0f;
  frame();
  EXPECT_TRUE(panel_text(lang_str(69636)));
}

TEST_F(RacePanel, TheToolbarTripOpensThePanelOnArrivalUnlessRedirected) {
  race_test_world(1);
  ship_cell_x = 0, ship_cell_y = 0;
  ship_dest_set = 0;
  ui_fake_state.ops.clear();
  EXPECT_EQ(race_start_button(1.0f, W), 0);
  ASSERT_EQ(race_toolbar_shown, 1);
  int32_t sx = race_near_start_x, sy = race_near_start_y;
  race_go_to_start();
  EXPECT_EQ(ship_dest_set, 1);
  EXPECT_EQ(ship_dest_x, sx);
  EXPECT_EQ(world_substate, 0);
  // Arrival: the airship stands on the start with its destination reached.
  ship_cell_x = sx, ship_cell_y = sy;
  ship_dest_set = 0;
  EXPECT_EQ(race_start_button(1.0f, W), 0) << "the panel opens without taking a click";
  EXPECT_EQ(world_substate, 12);
  EXPECT_EQ(race_lobby_cell_x, sx);

  // A second trip redirected on the way: no panel on arrival.
  world_substate = 0;
  ship_cell_x = 0, ship_cell_y = 0;
  race_find_start_near_ship();
  race_go_to_start();
  ship_dest_x = 5, ship_dest_y = 5;  // the player sends the airship elsewhere
  race_start_button(1.0f, W);
  EXPECT_EQ(race_travel_target_set, 0);
  ship_cell_x = sx, ship_cell_y = sy;
  ship_dest_set = 0;
  race_start_button(1.0f, W);
  EXPECT_EQ(world_substate, 0);
}

// A start on uncleared site ground: the trip's last step meets the cell's battle dialog and leaves
// the airship beside the start, and the race panel opens in the dialog's place, on the first trip
// and on the next one after it was closed.
TEST_F(RacePanel, TheToolbarTripToAStartOnSiteGroundOpensThePanelInPlaceOfTheBattleDialog) {
  race_test_world(1);
  world_popup_cooldown_end = 0.0f;
  // A start on site ground, and a plain neighbour of it whose nearest start it is.
  int32_t sx = 0, sy = 0;
  bool found = false;
  for (int32_t r = 1; r <= 80 && !found; r++)
    for (int32_t y = -r; y <= r && !found; y++)
      for (int32_t x = -r; x <= r && !found; x++) {
        if ((x != -r && x != r && y != -r && y != r) || world_cell_class(x, y) != CELL_SITE_GROUND ||
            world_cell_cleared(x, y) || !race_is_start_cell(x, y))
          continue;
        for (int32_t d = 0; d < 8 && !found; d++) {
          static const int32_t k_dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, k_dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
          ship_cell_x = x + k_dx[d], ship_cell_y = y + k_dy[d];
          if (world_cell_class(ship_cell_x, ship_cell_y) != CELL_EMPTY) continue;
          found = race_find_start_near_ship() && race_near_start_x == x && race_near_start_y == y;
          if (found) sx = x, sy = y;
        }
      }
  ASSERT_TRUE(found);
  int32_t ax = ship_cell_x, ay = ship_cell_y;
  ship_offset_x = ship_offset_y = 0.0f;
  for (int trip = 0; trip < 2; trip++) {
    ui_fake_state.ops.clear();
    EXPECT_EQ(race_start_button(1.0f, W), 0);
    race_go_to_start();
    world_travel_update();
    ASSERT_EQ(world_substate, 1) << "the step onto the start opens its battle dialog";
    ASSERT_EQ(ship_cell_x, ax);
    ASSERT_EQ(ship_cell_y, ay);
    EXPECT_EQ(race_start_button(1.0f, W), 0) << "trip " << trip << ": the panel opens without taking a click";
    EXPECT_EQ(world_substate, 12);
    EXPECT_EQ(race_lobby_cell_x, sx);
    EXPECT_EQ(race_lobby_cell_y, sy);
    EXPECT_EQ(race_travel_target_set, 0);
    world_substate = 0;  // the panel closed
  }
  // A battle dialog of the same cell reached by the map, not by the race icon, stays.
  world_target_x = sx, world_target_y = sy;
  world_substate = 1;
  race_start_button(1.0f, W);
  EXPECT_EQ(world_substate, 1);
}

}  // namespace
