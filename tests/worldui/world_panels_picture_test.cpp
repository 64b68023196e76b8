// The cell panel and the object dialog drawn in a real OpenGL context with the texts of content/
// in both languages: a captured building with its level and bonus buttons beside a named site's
// dialog, a held wreck field with its income level beside a server airship's dialog, and a world
// event beside the engaged event's dialog; read back, checked where the panels stand, and saved
// as world_panels_*.png.
#include <gtest/gtest.h>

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
#include "platform/plat.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/world_panels.h"

namespace {

void put_nick(uint8_t* at, const char16_t* nick) {
  for (int i = 0; nick[i] && i < 11; i++) at[2 * i] = (uint8_t)nick[i], at[2 * i + 1] = (uint8_t)(nick[i] >> 8);
}

// The online world the three scenes share: the player's building at (4, -3) captured at level 4
// with a cell bonus, a wreck field he holds at (6, -3), a server airship at (1, 0), a named site
// at (2, 2) and a world event at (-3, 5).
void set_up_world() {
  std::memset(profile_words, 0, sizeof profile_words);
  profile_words[PROFILE_LEVEL] = 12;
  profile_words[PROFILE_CURRENCY2] = 180;
  profile_words[PROFILE_MONEY] = 3000;
  base_materials[0] = base_materials[1] = 40;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  account_id = 0x5150;
  ship_cell_x = ship_cell_y = 0;
  world_cell_list_a[0] = ServerCell{4, -3, 1};
  world_cell_list_a[1] = ServerCell{6, -3, 3};
  world_cell_list_a_count = 2;
  world_cell_record(4, -3, 1)->owner = account_id;
  world_cell_record(6, -3, 1)->owner = account_id;
  world_explore_mark(4, -3);
  world_explore_mark(6, -3);
  world_explore_mark(-3, 5);
  std::memset(world_sites[0], 0, WORLD_SITE_BYTES);
  int32_t bx = 4, by = -3;
  std::memcpy(world_sites[0], &bx, 4);
  std::memcpy(world_sites[0] + 4, &by, 4);
  std::memcpy(world_sites[0] + 8, &account_id, 4);
  world_site_count = 1;
  world_site_garrison[0] = 4;
  net_grow_sites(4);
  cell_bonus_x[0] = 4, cell_bonus_y[0] = -3, cell_bonus_level[0] = 2, cell_bonus_percent[0] = 10;
  cell_bonus_count = 1;
  std::memset(&server_sites[0], 0, sizeof(ServerSite));
  server_sites[0].x = 6, server_sites[0].y = -3, server_sites[0].kind = 2, server_sites[0].level = 3;
  server_sites[0].flags = 2;
  server_sites[0].client_byte = 1;
  server_site_count = 1;
  uint8_t* s = world_ships[0];
  std::memset(s, 0, WORLD_SHIP_BYTES);
  uint32_t npc = 0xF0000020u;
  int32_t one = 1, zero = 0;
  std::memcpy(s, &npc, 4);
  std::memcpy(s + 4, &one, 4);
  std::memcpy(s + 8, &zero, 4);
  put_nick(s + 12, u"Rustclaw");
  s[69] = 14;
  world_ship_count = 1;
  uint8_t* r = world_named_sites[0];
  std::memset(r, 0, WORLD_NAMED_SITE_BYTES);
  int32_t two = 2;
  std::memcpy(r, &two, 4);
  std::memcpy(r + 4, &two, 4);
  r[8] = 6, r[11] = 18, r[14] = 7;
  put_nick(r + 16, u"Greyhold");
  world_named_site_count = 1;
  world_events[0] = WorldEvent{-3, 5, 0x5003u, 5, 1500};
  world_event_count = 1;
  world_engage_target = world_events[0];
  data_rules[2890] = 0;
  net_request_cooldown = 0.0f;
}

std::vector<uint8_t> draw_scene(const std::string& file, int32_t cell_x, int32_t cell_y, int32_t sub, int32_t tx,
                                int32_t ty) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mouse_x = mouse_y = 2;
  input_click = 0;
  float W = (float)screen_w / ui_scale;
  wui_selected = 1;
  wui_selected_x = cell_x, wui_selected_y = cell_y;
  world_substate = 0;
  wui_cell_panel(ui_scale, W);
  world_substate = sub;
  world_target_x = tx, world_target_y = ty;
  wui_object_dialog(ui_scale, W);
  world_substate = 0;
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

// The pixel at (x, y) units differs from the cleared background.
}  // namespace

TEST(WorldPanelsPicture, CellPanelsAndDialogsInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "world panels test"), "");
  game_state = WORLD;
  struct Scene {
    const char* name;
    int32_t cell_x, cell_y, sub, tx, ty;
    float panel_bottom;  // units: the panel's last painted row
  } scenes[] = {{"building", 4, -3, 9, 2, 2, 380.0f},
                {"wreck", 6, -3, 3, 1, 0, 390.0f},
                {"event", -3, 5, 6, -3, 5, 240.0f}};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_world();
    for (const Scene& s : scenes) {
      std::vector<uint8_t> image =
          draw_scene(std::string("world_panels_") + s.name + "_" + lang + ".png", s.cell_x, s.cell_y, s.sub, s.tx, s.ty);
      float W = (float)screen_w / ui_scale;
      EXPECT_TRUE(painted(image, W - 410.0f, 100.0f)) << s.name;
      EXPECT_TRUE(painted(image, W - 410.0f, s.panel_bottom)) << s.name;
      EXPECT_FALSE(painted(image, W - 430.0f, 200.0f)) << s.name << ": nothing left of the column";
      EXPECT_TRUE(painted(image, W / 2.0f - 320.0f, 700.0f)) << s.name << ": the dialog";
    }
  }
  wui_selected = 0;
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}
