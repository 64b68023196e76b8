// The screens a new player meets online, drawn in a real OpenGL context with the texts of
// content/ in both languages at 1280 x 720 and 1920 x 1080: the WORLD screen with an unexplored
// cell selected (the report button below its panel) and the goal's description open over the
// route line, the WORLD screen out of fuel with the air combat queue open below the fuel line,
// the joint events panel with a place left unnamed, the failure dialog over that panel, a goal
// claim on its way, and the update notice of a server without TLS on the menu; read back,
// checked where the point is, and saved as new_player_*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/updater.h"
#include "render/gfx.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/world_sim.h"
#include "support/x_session.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/cells.h"
#include "world/goals.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_picture.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

void put_nick(char16_t* dst, const char16_t* nick) {
  std::memset(dst, 0, 13 * sizeof(char16_t));
  for (int i = 0; nick[i] && i < 12; i++) dst[i] = nick[i];
}

// One frame with the pointer at (mx, my) units, read back and saved.
template <typename Draw>
std::vector<uint8_t> shot(const std::string& file, float mx, float my, Draw draw) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mouse_x = (int32_t)(mx * ui_scale), mouse_y = (int32_t)(my * ui_scale);
  input_click = 0;
  draw();
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

void pictures(const char* screen, const std::string& size) {
  XDisplay display(true, screen);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "new player test"), "");
  for (const char* lang : {"ru", "en"}) {
    std::string tail = std::string("_") + lang + size + ".png";
    ASSERT_TRUE(world_sim_reset(7));
    test_load_content_language(lang);
    cfg_language = std::string(lang) == "en";
    cfg_swap_texts();
    world_reveal_around();
    game_state = WORLD;
    wmode = online_mode = 1;
    net_state = NET_ONLINE;
    float W = (float)screen_w / ui_scale;

    // An unexplored cell selected, the goal's description open and the airship on its way.
    wui_selected = 1, wui_selected_x = 60, wui_selected_y = 60;
    ship_dest_set = 1, ship_dest_x = 2, ship_dest_y = 0;
    std::vector<uint8_t> image = shot("new_player_world" + tail, W / 2.0f, 60.0f, [] { wui_world_screen(); });
    EXPECT_TRUE(painted(image, W - 300.0f, 190.0f)) << lang << size << ": the report button below the panel";
    ship_dest_set = 0;
    wui_selected = 0;

    // Out of fuel with the air combat queue open: the panel stands below the goal panel and the
    // fuel line, and the refused step's notice, its wait cleared by the arrival, is left to
    // that line, which says the same.
    int32_t queue_rule = data_rules[2874];
    data_rules[2874] = 1;
    air_queue_open = 1;
    world_fuel = 0, world_fuel_tenth = 0;
    profile_words[PROFILE_TRAVEL_RESUME] = 0;
    char16_t refused[160];
    world_timer_text(wstr_copy(refused, catalog_text[1037]), refused + 160);
    ui_notify(refused);
    wui_world_screen();  // the queue icon's column is known from the first frame on
    image = shot("new_player_fuel" + tail, 2.0f, 2.0f, [] { wui_world_screen(); });
    EXPECT_TRUE(painted(image, W - 870.0f + 220.0f, 300.0f)) << lang << size << ": the queue panel";
    EXPECT_FALSE(painted(image, W / 2.0f - 150.0f, 200.0f)) << lang << size << ": no notice band under the line";
    ui_notice_time = 0.0f;
    air_queue_open = 0;
    data_rules[2874] = queue_rule;
    world_fuel = world_fuel_capacity();

    // The joint events panel: a row whose second place has no name.
    coop_event_count = 1;
    coop_events[0] = {};
    coop_events[0].x = 10, coop_events[0].y = -4, coop_events[0].count = 2, coop_events[0].difficulty = 1;
    put_nick(coop_events[0].nicks[0], u"Гром");
    put_nick(coop_events[0].nicks[1], u"");
    coop_event_own = -1;
    net_event_request_time = game_time;
    wui_event_panel_open = 1;
    shot("new_player_events" + tail, 2.0f, 2.0f, [] { ui_frame_and_event_panel(); });
    // The connection lost: the failure dialog lies over the panel.
    net_fail_modal = 1;
    net_status_text = u"связь потеряна / connection lost";
    image = shot("new_player_failure" + tail, 2.0f, 2.0f, [] { ui_frame_and_event_panel(); });
    EXPECT_TRUE(painted(image, W / 2.0f, 1080.0f / 2.0f + 40.0f)) << "the dialog's button";
    net_fail_modal = 0;
    net_status_text = u"";
    wui_event_panel_open = 0;
    coop_event_count = 0;

    // A reached goal claimed: on its way until the server answers.
    LevelGoal g;
    int32_t level = profile_words[PROFILE_LEVEL];
    for (int32_t l = 1; l < 300; l++) {
      profile_words[PROFILE_LEVEL] = l;
      profile_goal_for_level(&g);
      profile_words[PROFILE_GOAL_PROGRESS] = g.target;
      if (world_goal_progress(&g) >= g.target) break;
    }
    goal_claim_level = profile_words[PROFILE_LEVEL];
    goal_claim_time = game_time;
    image = shot("new_player_claim" + tail, 2.0f, 2.0f, [] { wui_world_screen(); });
    EXPECT_TRUE(painted(image, goal_panel_right - 40.0f, 116.0f)) << lang << size << ": the claim on its way";
    goal_claim_level = -1;
    profile_words[PROFILE_LEVEL] = level;

    // The menu's update notice of a server reached without TLS.
    game_state = MENU;
    data_ready = 1;
    update_state.store(UPDATE_FAILED);
    update_reason.store(UPDATE_REASON_PLAIN_HTTP);
    shot("new_player_update" + tail, 2.0f, 2.0f, [] { update_banner(); });
    update_state.store(UPDATE_IDLE);
  }
  cfg_language = 0;
  cfg_swap_texts();
  wmode = online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}

}  // namespace

TEST(NewPlayerPicture, ScreensAt1280x720) { pictures("1280x720x24", "_720"); }
TEST(NewPlayerPicture, ScreensAt1920x1080) { pictures("1920x1080x24", "_1080"); }
