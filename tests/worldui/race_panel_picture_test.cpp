// Pictures of the race panel online (a lobby with the player's row and a scheduled live race at
// the cell) and of the race display mid-race, in both languages, saved under the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/net.h"
#include "race/course_support.h"
#include "race/race_world.h"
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

}  // namespace

TEST(RacePanelPicture, PanelAndDisplayInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "race panel test"), "");
  game_state = WORLD;
  online_mode = 1;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  game_time = 100.0f;
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_panel();
    float W = (float)screen_w / ui_scale;
    std::vector<uint8_t> panel = panel_picture(std::string("race_panel_") + lang + ".png", [&] {
      race_panel(ui_scale, W);
      race_notice_panel(ui_scale, W);
    });
    EXPECT_TRUE(painted(panel, W / 2.0f, 445.0f)) << "the panel's top";
    EXPECT_FALSE(painted(panel, W / 2.0f - 440.0f, 600.0f)) << "left of the panel";

    race_racer_count = 4;
    race_active = 1;
    race_state = RACE_RUNNING;
    race_clock = 4.2f;
    race_player_place = 2;
    for (int32_t i = 0; i < 4; i++) {
      race_racers[i].progress = 300.0f + 25.0f * (float)((i + 1) % 4);
      race_racers[i].speed = 18.0f;
    }
    race_racers[0].item = RACE_ITEM_BOOST;
    race_racers[0].charge = 0.6f;
    race_track_length = 2000.0f;
    std::vector<uint8_t> hud = panel_picture(std::string("race_hud_") + lang + ".png", [] { race_hud(); });
    EXPECT_TRUE(painted(hud, W / 2.0f, 20.0f)) << "the clock";
    race_active = 0;
    world_substate = 0;
  }
  race_world_reset();
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}
