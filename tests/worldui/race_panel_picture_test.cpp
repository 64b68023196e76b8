// Pictures of the race panel online (a lobby with the player's row and a scheduled live race at
// the cell, then the request form where none is scheduled), of the race display mid-race with
// water on the lens and speed streaks, in a photo finish and with the results of a live race (a
// reward and a grade), in both languages, saved under the build folder; 1280 x 720 always, the
// full-HD screen by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/net.h"
#include "net/pump.h"
#include "race/course_support.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "world/world.h"
#include "worldui/panel_picture.h"

namespace {

void set_name(char16_t* dst, const std::u16string& n) { memcpy(dst, n.c_str(), (n.size() + 1) * 2); }

void set_up_panel() {
  race_world_reset();
  const RaceStartCell c = k_race_long_river;
  race_test_world(c.world);
  race_open_panel_at(c.x, c.y);
  race_lobby_ready = 1;
  race_lobby_count = 3;
  race_lobby_a = 0, race_lobby_b = 2, race_lobby_c = 0;
  const char16_t* names[3] = {u"Halvard", u"Ysmay", u"Corbin"};
  for (int32_t i = 0; i < 3; i++) {
    race_lobby_rows[i] = {};
    set_name(race_lobby_rows[i].name, names[i]);
    race_lobby_rows[i].value = 61230 + 2400 * i;
    race_lobby_rows[i].byte = (uint8_t)(i == 0 ? 4 : 0);
  }
  race_schedule_count = 1;
  race_schedule_time = game_time;
  race_schedule[0] = {};
  race_schedule[0].x = c.x, race_schedule[0].y = c.y;
  race_schedule[0].seconds = 95;
  race_schedule[0].count_a = 6, race_schedule[0].count_b = 3;
  set_name(race_schedule[0].name, u"Halvard");
}

void set_racers() {
  race_racer_count = 4;
  const char16_t* names[4] = {u"Player", u"Brannock", u"Odalie", u"Fenwick"};
  for (int32_t i = 0; i < 4; i++) {
    race_racers[i] = {};
    set_name(race_racers[i].name, names[i]);
    race_racers[i].progress = 300.0f + 25.0f * (float)((i + 1) % 4);
    race_racers[i].z = race_racers[i].progress;
    race_racers[i].x = i == 1 ? 4.0f : i == 2 ? -6.0f : 0.0f;
    race_racers[i].speed = 18.0f;
  }
  // The camera behind the player looking down the course, so that the others carry name tags.
  race_origin_x = race_origin_z = race_height_base = 0.0f;
  cam_eye = vec3_make(race_racers[0].x, 3.0f, race_racers[0].z - 8.0f);
  cam_forward = vec3_make(0.0f, 0.0f, 1.0f);
  cam_right = vec3_make(1.0f, 0.0f, 0.0f);
  cam_up = vec3_make(0.0f, 1.0f, 0.0f);
  cam_tan_y = 0.55f;
  cam_tan_x = 0.55f * (float)screen_w / (float)screen_h;
}

void render_all(const char* size, const std::string& tag) {
  XDisplay display(true, size);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "race panel test"), "");
  game_state = WORLD;
  online_mode = 1;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  game_time = 100.0f;
  for (const char* lang : {"ru", "en"}) {
    std::string suffix = std::string("_") + lang + tag + ".png";
    test_load_content_language(lang);
    set_up_panel();
    float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
    float T = std::fmin(440.0f, H - 500.0f - 16.0f);
    std::vector<uint8_t> panel = panel_picture("race_panel" + suffix, [&] {
      race_panel(ui_scale, W);
      race_notice_panel(ui_scale, W);
    });
    EXPECT_TRUE(painted(panel, W / 2.0f, T + 5.0f)) << "the panel's top";
    EXPECT_FALSE(painted(panel, W / 2.0f - 440.0f, T + 160.0f)) << "left of the panel";

    // No race scheduled at the cell: the request form's three buttons, the notice gone.
    race_schedule_count = 0;
    race_create_count = 0;
    std::vector<uint8_t> form = panel_picture("race_schedule_form" + suffix, [&] {
      race_panel(ui_scale, W);
      race_notice_panel(ui_scale, W);
    });
    EXPECT_TRUE(painted(form, W / 2.0f - 400.0f, T + 290.0f + 30.0f)) << "the racer count button";

    set_racers();
    race_active = 1;
    race_state = RACE_RUNNING;
    race_clock = 4.2f;
    race_player_place = 2;
    race_racers[0].item = RACE_ITEM_BOOST;
    race_racers[0].charge = 0.6f;
    race_racers[0].speed = 26.0f;
    race_track_length = 2000.0f;
    race_vignette = 0.6f;
    race_screen_drops(4);
    std::vector<uint8_t> hud = panel_picture("race_hud" + suffix, [] { race_hud(); });
    EXPECT_TRUE(painted(hud, W / 2.0f, 20.0f)) << "the clock";
    race_vignette = 0.0f;
    for (RaceScreenDrop& d : race_screen_drop_pool) d.life = 0.0f;

    // The photo finish just after the line.
    race_state = RACE_FINISHED;
    race_timer = 0.5f;
    race_photo_timer = 1.2f;
    race_photo_gap = 0.04f;
    race_win_show = 2.0f;
    std::vector<uint8_t> photo = panel_picture("race_photo_finish" + suffix, [] { race_hud(); });
    EXPECT_TRUE(painted(photo, W / 2.0f, 0.74f * H + 50.0f)) << "the photo finish plate";
    race_photo_timer = 0.0f;

    // The results of a live race: a reward with both marks and a grade, the live list beside.
    race_live = 1;
    race_timer = 5.0f;
    race_racer_count = 1;
    race_racers[0].finished = 1, race_racers[0].place = 1, race_racers[0].finish_time = 71.37f;
    race_result_state = 3, race_result_number = 4, race_result_reward = 150;
    race_result_mark_a = race_result_mark_b = 1;
    race_result_grade = 4, race_result_grade_value = 1375;
    race_results_count = 3, race_results_own = 1;
    race_results_x = race_start_cell_x, race_results_y = race_start_cell_y;
    race_results_time = game_time - 1.0f;
    const char16_t* names[3] = {u"Player", u"Halvard", u"Ysmay"};
    for (int32_t i = 0; i < 3; i++) {
      race_results[i] = {};
      race_results[i].time_ms = 71370 + 2210 * i;
      race_results[i].reward = i == 0 ? 150 : 0;
      race_results[i].place = i + 1;
      set_name(race_results[i].name, names[i]);
    }
    std::vector<uint8_t> results = panel_picture("race_results" + suffix, [] { race_hud(); });
    EXPECT_TRUE(painted(results, W / 2.0f, 0.12f * H + 30.0f)) << "the results panel";
    race_live = 0;
    race_results_count = 0;
    race_result_reward = race_result_grade = race_result_mark_a = race_result_mark_b = 0;
    race_active = 0;
    world_substate = 0;
  }
  race_world_reset();
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}

}  // namespace

TEST(RacePanelPicture, PanelScheduleAndDisplayInBothLanguagesAt1280x720) { render_all("1280x720x24", ""); }
TEST(RacePanelPicture, PanelScheduleAndDisplayInBothLanguagesAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_all("1920x1080x24", "_1920");
}

