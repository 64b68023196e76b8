// The server site dialog, the task panel and the point-of-interest box and dialog drawn in a real
// OpenGL context with the texts of content/ in both languages; read back, checked where the
// panels stand, and saved as site_task_panels_*.png to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/poi_dialog.h"
#include "worldui/task_panel.h"
#include "worldui/world_panels.h"

namespace {

// Copies the four bytes in the machine's own order, so a row of bytes can take a number at any
// offset without an aligned pointer.
void put_i32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// A held camp at (5, -3) with income tier 2 and a cell bonus; two points of interest; three
// tasks, the second reached, the third done; a roster of five with the second chosen.
void set_up_world() {
  // The wipe comes before the profile values below and runs for each language, so both passes
  // start from the same profile.
  std::memset(profile_words, 0, sizeof profile_words);
  profile_words[PROFILE_LEVEL] = 12;
  profile_words[PROFILE_CURRENCY2] = 180;
  profile_words[PROFILE_MONEY] = 3000;
  base_materials[0] = base_materials[1] = 40;
  squad_count = 5;
  // Seven recruits are initialised but only the first five are selected, which matches
  // squad_count; the last two are filled and left out.
  for (int32_t i = 0; i < 7; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = i < 5;
  }
  ship_cell_x = ship_cell_y = 0;
  // The table gets its room before row 0 is cleared and before the reference s is taken into it.
  net_grow_sites(4);
  std::memset(&server_sites[0], 0, sizeof(ServerSite));
  ServerSite& s = server_sites[0];
  // Tier 2 lies below the top tier of 3 set in data_rules[1427] further down, so the dialog
  // includes the next tier's block, 82 units high, which the bottom check in the test counts on.
  s.x = 5, s.y = -3, s.kind = 1, s.flags = 1, s.level = 4, s.client_byte = 2, s.timer_kind = 1, s.value = 90;
  server_site_count = 1;
  // Stamping the list with the current time makes the site's timer start now; an old stamp would
  // show it partly or wholly run out.
  server_sites_time = game_time;
  cell_bonus_x[0] = 5, cell_bonus_y[0] = -3, cell_bonus_level[0] = 2, cell_bonus_percent[0] = 10;
  cell_bonus_count = 1;
  for (int32_t i = 0; i < 2; i++) {
    uint8_t* r = world_pois[i];
    std::memset(r, 0, WORLD_POI_BYTES);
    put_i32(r, 3 + i), put_i32(r + 4, 4);
    // Byte 11 is packed: 3 in the top three bits plus bits 2 and 4, so 96 + 4 + 16 = 116.
    r[8] = 1, r[9] = 6, r[10] = 2, r[11] = (uint8_t)((3 << 5) | 4 | 16);
    put_i32(r + 12, 5400);
  }
  world_poi_count = 2;
  world_pois_time = game_time;
  net_poi_details_received = 1;
  net_poi_detail_count = 5;
  for (int32_t i = 0; i < 5; i++) net_poi_details[i][0] = (uint8_t)(i * 3);
  NetTaskPanel& t = net_task_panel;
  // Starts from an empty panel, so nothing from the previous language's pass remains in fields not
  // set here.
  t = NetTaskPanel{};
  t.count = 3;
  t.flags = 4;
  t.value10 = 60;
  t.value12 = 2;
  t.tasks[0] = ServerTask{0, 0, {2, 5, 20, 150}};
  t.tasks[1] = ServerTask{3, 0, {1, 1, 20, 150}};
  t.tasks[2] = ServerTask{4, 0, {3, 3, 20, 150}};
  t.received = 1;
  data_rules[1427] = 3;
  data_rules[1428] = 400;
  data_rules[1429] = 20;
  data_rules[1430] = 25;
  data_rules[236] = 10;
  data_rules[237] = 25;
  data_rules[238] = 10;
  data_rules[1129] = 10;
  // A running cool-down blocks request buttons such as the bonus one, so it is cleared before
  // drawing.
  net_request_cooldown = 0.0f;
}

// Draws the task panel in either case, then the point-of-interest box and dialog or the site
// dialog, saves the picture and returns its pixels for the checks.
std::vector<uint8_t> draw_scene(const std::string& file, bool dialog) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The pointer rests in the corner with no click pending, so drawing the panels presses no button
  // and changes no values.
  mouse_x = mouse_y = 2;
  input_click = 0;
  float W = (float)screen_w / ui_scale;
  wui_task_panel(ui_scale, 346.0f);
  if (dialog) {
    wui_poi_info(0, ui_scale, W);
    // The substate is 10 only while the dialog is prepared and drawn; going back to 0 keeps it out
    // of the next scene.
    world_substate = 10;
    wui_poi_dialog_index = 0;
    wui_poi_choose(1);
    wui_poi_dialog(ui_scale, W);
    world_substate = 0;
  } else {
    wui_site_dialog(&server_sites[0], ui_scale, W);
  }
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  // A failed save is reported without leaving the function, so the caller still gets the image to
  // check.
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

TEST(SiteTaskPicture, SiteDialogTaskPanelAndPointOfInterestInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "site and task panels test"), "");
  game_state = WORLD;
  online_mode = 1;
  wmode = 1;
  net_state = NET_ONLINE;
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_world();
    float W = (float)screen_w / ui_scale;
    std::vector<uint8_t> site = draw_scene(std::string("site_task_panels_site_") + lang + ".png", false);
    // The dialog's content starts 404 units from the right edge, so 410 falls just outside it on
    // the panel's margin, while 430 below must miss the panel.
    EXPECT_TRUE(painted(site, W - 410.0f, 100.0f));
    EXPECT_TRUE(painted(site, W - 410.0f, 92.0f + 82.0f + 364.0f - 6.0f)) << "the site dialog's bottom";
    EXPECT_FALSE(painted(site, W - 430.0f, 200.0f)) << "nothing left of the column";
    EXPECT_TRUE(painted(site, 30.0f, 346.0f)) << "the task panel";
    // Three task rows of 30 units: 346 - 8 + 90 + 96 = 524, and the probe sits 6 units lower, at
    // 530.
    EXPECT_FALSE(painted(site, 30.0f, 346.0f - 8.0f + 3.0f * 30.0f + 96.0f + 6.0f)) << "below the task panel";
    std::vector<uint8_t> poi = draw_scene(std::string("site_task_panels_poi_") + lang + ".png", true);
    EXPECT_TRUE(painted(poi, W - 410.0f, 240.0f)) << "the point-of-interest box";
    // The dialog's left edge: 10 units clear of the chat's column, which ends at 514.
    EXPECT_TRUE(painted(poi, 524.0f + 10.0f, 900.0f)) << "the joint dialog's bottom";
    EXPECT_FALSE(painted(poi, 524.0f - 10.0f, 700.0f)) << "left of the dialog";
  }
  // These globals are shared with the other tests in the program, so the offline menu state is put
  // back.
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}
