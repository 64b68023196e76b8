// The airship base frame drawn in a real OpenGL context with the texts of content/ in both
// languages and stand-in server data: every tab the frame draws itself, the shipyard with the
// card deck bar and the emblem picker, the card screen, and the airship page's three sub-tabs;
// read back, checked where the picture is the point, and saved as airship_*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/cards.h"
#include "ui/ui.h"
#include "world/world.h"

namespace {

// A squad of five, two of them wounded, one marked for the airship.
void set_up_world() {
  std::memset(profile_words, 0, sizeof profile_words);
  std::memset(squad_roster, 0, sizeof squad_roster);
  squad_count = 5;
  static const int32_t kinds[5] = {0, 1, 2, 3, 5};
  static const int32_t names[5] = {0, 3, 16, 5, 8};
  for (int32_t i = 0; i < 5; i++) {
    Unit& u = squad_roster[i];
    u.kind = kinds[i];
    u.alive = 1;
    u.level = 2 + i;
    u.weapon = i;
    u.item2 = -1;
    u.name_index = names[i];
    u.name = squad_name_table[names[i]];
    u.look = (i * 3) | (2 << 4) | (i << 8) | (i == 2 ? 1 << 28 : 0);
    battle_units[i] = u;
    battle_units[i].pos_x = 4.0f + 4.5f * (float)i;
    battle_units[i].pos_z = i & 1 ? 12.0f : 10.0f;
  }
  battle_unit_count = 5;
  // Wounds: 45 minutes and 3 hours left.
  profile_words[PROFILE_RECOVERY + 1] = 1000000 + 2700;
  profile_words[PROFILE_RECOVERY + 3] = 1000000 + 10800;
  profile_money = 4200;
  profile_parts = 14;
  profile_words[PROFILE_CURRENCY2] = 350;
  profile_words[PROFILE_CURRENCY3] = 6;
  world_fuel = 64;
  world_resource = 18;
  // Types 0, 1 and 3 owned, type 3 current, type 2 under construction for another 3 hours.
  profile_words[PROFILE_AIRSHIP] = (1 << 1) | (1 << 3) | (3 << 8) | (2 << 16);
  profile_words[PROFILE_AIRSHIP_END] = 1000000 + 3 * 3600 + 600;
  std::memset(base_airship_parts, 1, sizeof base_airship_parts);
  base_airship_parts[3][2] = 0;
  base_blueprint_flags = (1 << 2) | (1 << 4) | (1 << 5);
  base_blueprint_counts[5] = 1;
  const uint8_t mods[6] = {3, 5, 0, 10, 2, 7};
  std::memcpy(base_airship_modules[3], mods, 6);
  for (int32_t s = 0; s < 6; s++) base_stock_counters[s] = 2 + s;
  base_airship_level = 3;
  base_emblem = 1 + 7 * 2 + 4;
  squad_stash_len = 0;
  for (int32_t id : {4, 5, 40}) squad_stash_add(id);
  // The deck: eleven cards owned, group 1 complete, four of five slots in use.
  for (int32_t c = 0; c < 16; c++) data_rules[2802 + c] = c / 4 == 1 ? 1 : c % 5;
  data_rules[2697] = 1;
  uint8_t m[94] = {94, 0, 248, 1, 5, 255};
  const uint8_t active[6] = {3, 7, 13, 9, 255, 255};
  std::memcpy(m + 8, active, 6);
  const uint8_t levels[16] = {1, 0, 2, 3, 1, 2, 3, 1, 0, 2, 0, 1, 0, 3, 0, 1};
  std::memcpy(m + 14, levels, 16);
  for (int32_t c = 0; c < 16; c++) m[30 + 4 * c] = (uint8_t)(7 * c + 3);
  card_receive(m, 94);
  uint8_t stats[40] = {40, 0, 248, 3, 0x10, 0x27};
  for (int32_t c = 0; c < 16; c++) stats[8 + 2 * c] = (uint8_t)(c * 9 % 60);
  card_receive(stats, 40);
  // Thirteen sites over the four categories and the two groups.
  base_site_count = 13;
  for (int32_t i = 0; i < 13; i++) {
    uint8_t* r = base_site_records[i];
    std::memset(r, 0, BASE_SITE_RECORD_BYTES);
    int32_t x = 10 + 7 * i, y = -20 + 3 * i;
    std::memcpy(r + SITE_CELL_X, &x, 4);
    std::memcpy(r + SITE_CELL_Y, &y, 4);
    r[SITE_KIND] = (uint8_t)(i % 4);
    r[SITE_FLAGS] = (uint8_t)((i % 3 == 0 ? 1 : 0) | (i == 5 ? 64 : 0));
  }
  ship_cell_x = 41, ship_cell_y = -7;
  world_victories = 23;
  base_losses_total = 4;
}

void flat_camera() {
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[0] = 2.0f / 26.0f;
  cam_viewproj[12] = -1.0f;
  cam_viewproj[5] = 0.35f;
  cam_viewproj[13] = -0.55f;
  cam_viewproj[15] = 1.0f;
}

std::vector<uint8_t> draw_frame(const std::string& file) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mouse_x = mouse_y = 2;
  input_click = 0;
  base_airship_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

// The accent bar of the current tab: amber at its left edge, in interface units.
bool accent_at(const std::vector<uint8_t>& image, float ux, float uy) {
  size_t px = (size_t)(ux * ui_scale), py = (size_t)(uy * ui_scale);
  const uint8_t* p = &image[(py * screen_w + px) * 3];
  return p[0] > 200 && p[1] > 150 && p[2] < 120;
}

}  // namespace

TEST(AirshipPicture, EveryTabInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "airship test"), "");
  net_request_cooldown = 0.0f;
  plat_test_set_file_time(true, 132000000000000000ull);
  app_clock_offset = 1000000 + 20000000;  // the game clock reads 1000000
  flat_camera();
  // The card pictures are painted a band per frame.
  for (int32_t i = 0; i < 40 && !ui_card_atlas_texture; i++) {
    game_time += 0.05f;
    ui_card_atlas_build();
  }
  ASSERT_NE(ui_card_atlas_texture, 0u);
  struct Tab {
    int32_t tab, subtab;
    const char* name;
  } tabs[] = {{BASE_TAB_HANGAR, 0, "hangar"},        {BASE_TAB_SHOP, 0, "shop"},
              {BASE_TAB_UPGRADES, 0, "upgrades"},    {BASE_TAB_BUILDINGS, 0, "buildings"},
              {BASE_TAB_SHIPYARD, 0, "shipyard"},    {BASE_TAB_SHIPYARD, 1, "cards"},
              {BASE_TAB_INFIRMARY, 0, "infirmary"},  {BASE_TAB_STATS, 0, "stats"},
              {BASE_TAB_SITES, 0, "sites"},          {BASE_TAB_AIRSHIP, 0, "airship_modules"},
              {BASE_TAB_AIRSHIP, 1, "airship_decks"}, {BASE_TAB_AIRSHIP, 2, "airship_level"}};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_world();
    for (const Tab& t : tabs) {
      base_tab = t.tab;
      base_airship_subtab = t.tab == BASE_TAB_AIRSHIP ? t.subtab : 0;
      card_screen_open = t.tab == BASE_TAB_SHIPYARD && t.subtab == 1;
      card_group_filter = 0;
      // The shipyard's emblem picker with an unsaved choice: the colours' row and the undo button.
      base_emblem_choice = t.tab == BASE_TAB_SHIPYARD ? 1 + 7 * 5 + 1 : -1;
      std::vector<uint8_t> image = draw_frame(std::string("airship_") + t.name + "_" + lang + ".png");
      EXPECT_EQ(base_tab, t.tab) << t.name;
      // The current tab's accent bar (the airship button for the airship tab).
      static const int32_t k_column[10] = {BASE_TAB_ROSTER,    BASE_TAB_WORKSHOP, BASE_TAB_SHOP,
                                           BASE_TAB_UPGRADES,  BASE_TAB_BUILDINGS, BASE_TAB_SHIPYARD,
                                           BASE_TAB_INFIRMARY, BASE_TAB_STATS,     BASE_TAB_SITES,
                                           BASE_TAB_OUTPOSTS};
      for (int32_t i = 0; i < 10; i++) {
        if (k_column[i] == t.tab) {
          EXPECT_TRUE(accent_at(image, 26, 84 + 64 * (float)i + 20)) << t.name;
        }
      }
      if (t.tab == BASE_TAB_AIRSHIP) {
        EXPECT_TRUE(accent_at(image, 26, 1000)) << t.name;
      }
    }
  }
  base_emblem = 0;
  base_emblem_choice = -1;
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
  game_time = 0.0f;
  plat_test_set_file_time(false, 0);
}
