// The toolbar panels drawn in a real OpenGL context with the texts of content/ in both languages:
// the goal panel, the flag and autopilot icons with the autopilot's line, the open timed service
// panel with a full log, the pop-up of another player's airship with his cards, the boost and
// route option buttons; and the leave confirmation. Saved as toolbar_panels_*.png to be looked
// at for cut or overlapping text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/social.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/cards.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/world_sim.h"
#include "support/x_session.h"
#include "world/cells.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_screen.h"

namespace {

void put_u32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

void set_up(const char* lang) {
  world_sim_reset(21);
  test_load_content_language(lang);
  online_mode = 1, net_state = NET_ONLINE;
  account_id = 0x5150;
  profile_words[PROFILE_LEVEL] = 33;
  world_flag = 1;
  world_autopilot_on = 1;
  world_autopilot.battles = 2;
  world_boost_on = 1;
  data_rules[1250] = 20, data_rules[1251] = 5;
  cfg_world_option = 0;
  net_value_115 = 1;
  // The service: active, a full log of different kinds.
  NetService& sv = net_service;
  sv.active = 1, sv.variant = 1, sv.minutes_left = 185, sv.value_a = 3, sv.value_b = 12;
  const uint8_t kinds[8] = {3, 5, 9, 10, 11, 13, 17, 19};
  for (int32_t i = 0; i < 8; i++)
    sv.entries[i] = ServiceEntry{(uint16_t)(i * 37), kinds[i], (uint8_t)(i % 4), (uint16_t)(120 + i), (uint16_t)(7 + i)};
  sv.count = 8;
  service_known = 1;
  service_open = 1;
  service_sent = 0;
  // Another player's airship beside the own one, described, with three cards.
  uint8_t* s = world_ships[0];
  std::memset(s, 0, WORLD_SHIP_BYTES);
  put_u32(s, 0x00424242u);
  put_u32(s + 4, 1);
  put_u32(s + 8, 0);
  const char16_t* nick = u"Stormwarden";
  for (int i = 0; nick[i]; i++) s[12 + 2 * i] = (uint8_t)nick[i];
  world_ship_count = 1;
  world_ship_status[0] = 0x40;
  world_explore_mark(1, 0);
  world_sight_radius = 3;
  wui_focus_flag = 1, wui_selected = 1, wui_selected_x = 1, wui_selected_y = 0;
  data_rules[2697] = 1;
  card_deck_received = 1;
  card_player_lists[0].player_id = 0x00424242u;
  const uint8_t codes[CARD_ACTIVE_MAX] = {7, 64 | 18, 34, 0, 0, 0};
  std::memcpy(card_player_lists[0].codes, codes, sizeof codes);
  card_player_list_count = 1;
}

void clear_screen() {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<uint8_t> finish(const std::string& file) {
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

TEST(ToolbarPanelsPicture, PanelsAndTheLeaveConfirmationInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "toolbar panels test"), "");
  for (const char* lang : {"ru", "en"}) {
    set_up(lang);
    game_state = WORLD;
    float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
    // The pop-up's airship projected right of the screen's centre.
    std::memset(cam_viewproj, 0, sizeof cam_viewproj);
    cam_viewproj[15] = 1.0f, cam_viewproj[12] = 0.2f, cam_viewproj[13] = 0.1f;

    clear_screen();
    mouse_x = (int32_t)((W / 2.0f) * ui_scale), mouse_y = (int32_t)(60.0f * ui_scale);  // over the goal panel
    input_click = 0;
    world_leave_confirm = 0;
    wui_goal_panel(ui_scale, W);
    wui_world_flag_panel(ui_scale, W);
    wui_autopilot_button(ui_scale, W);
    wui_service_panel(ui_scale, W);
    wui_ship_popup();
    route_risky = 1;
    ship_dest_set = 1;
    wui_world_option_button(ui_scale, W, H);
    wui_boost_button(ui_scale, W, H);
    std::vector<uint8_t> image = finish(std::string("toolbar_panels_") + lang + ".png");
    EXPECT_TRUE(painted(image, goal_panel_right - 10.0f, 30.0f)) << "the goal panel";
    EXPECT_TRUE(painted(image, wui_toolbar_column2_x(W) - 400.0f, 84.0f + 430.0f)) << "the service panel's bottom";
    EXPECT_TRUE(painted(image, W - 200.0f, H - 80.0f)) << "the boost button";

    clear_screen();
    world_leave_confirm = 1;
    world_flag = 0;
    mouse_x = mouse_y = 2;
    wui_world_flag_panel(ui_scale, W);
    image = finish(std::string("toolbar_panels_leave_") + lang + ".png");
    EXPECT_TRUE(painted(image, W / 2.0f - 310.0f, H / 2.0f));
    world_leave_confirm = 0;
    route_risky = 0;
    ship_dest_set = 0;
  }
  service_open = service_known = 0;
  world_ship_count = 0;
  card_player_list_count = 0;
  card_deck_received = 0;
  world_autopilot_on = 0;
  world_flag = 0;
  wui_focus_flag = 0;
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}
