// The roster screen and the soldier pages drawn in a real OpenGL context with the texts of
// content/ in both languages: the roster with its tags, selection buttons and the open soldier
// panel, the skill tree, the veteran view, and the five soldier pages; read back, checked where
// the picture is the point, and saved as roster_*.png and soldier_page_*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/ui.h"

namespace {

void set_up_squad() {
  std::memset(profile_words, 0, sizeof profile_words);
  std::memset(squad_roster, 0, sizeof squad_roster);
  squad_count = 5;
  static const int32_t kinds[5] = {0, 1, 2, 3, 5};
  static const int32_t names[5] = {0, 3, 16, 5, 8};
  for (int32_t i = 0; i < 5; i++) {
    Unit& u = squad_roster[i];
    u.kind = kinds[i];
    u.alive = 1;
    u.level = i == 2 ? 8 : 2 + i;
    u.kills = 4 + 7 * i;
    u.weapon = i;
    u.item2 = i == 1 ? 41 : -1;
    u.name_index = names[i];
    u.name = squad_name_table[names[i]];
    u.look = (i * 3) | (2 << 4) | (i << 8) | (1 << 12);
    u.burning = 60 + 10 * i;
    squad_selected[i] = i < 4;
    battle_units[i] = u;
    battle_units[i].pos_x = 4.0f + 4.5f * (float)i;
    battle_units[i].pos_z = i & 1 ? 12.0f : 10.0f;
  }
  battle_unit_count = 5;
  squad_current_member = 1;
  squad_stash_len = 0;
  for (int32_t id : {4, 5, 6, 8, 40, 42, 42}) squad_stash_add(id);
  squad_gear_grades[1] = 1;
  squad_gear_grade_stock[1] = 2;
  squad_gear_grade_stock[2] = 1;
  squad_gear_grade_stock[3] = 1;
  squad_perk_stock[3] = 1;
  squad_perk_stock[5] = 2;
  squad_perks[1] = 3;
  squad_module_stock[2] = 1;
  squad_gear_grades_received = squad_modules_received = squad_perks_received = 1;
  // The veteran record of the level-8 soldier.
  uint8_t* r = squad_veteran_records[2];
  std::memset(r, 0, VETERAN_RECORD_BYTES);
  r[0] = 2;
  double v[5] = {0, 23.0, 40.0, 100.0, 2.0};
  std::memcpy(r + 8, &v[1], 8);
  std::memcpy(r + 16, &v[2], 8);
  std::memcpy(r + 24, &v[3], 8);
  std::memcpy(r + 32, &v[4], 8);
  for (int32_t a = 0; a < 12; a++) {
    double s = a % 4 == 0 ? 3.0 : a % 4 == 1 ? 1.0 : 0.0;
    std::memcpy(r + 40 + 8 * a, &s, 8);
  }
  squad_veteran_received = 1;
  squad_veteran_avail[0] = 1;
  squad_veteran_seconds = 200000;
}

// The hangar: the members stand along a line in the lower half of the screen.
void flat_camera() {
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[0] = 2.0f / 26.0f;
  cam_viewproj[12] = -1.0f;
  cam_viewproj[5] = 0.35f;
  cam_viewproj[13] = -0.55f;
  cam_viewproj[15] = 1.0f;
}

std::vector<uint8_t> draw(void (*body)(float wu), const std::string& file) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Stand-in figures where the hangar's soldiers stand.
  float s = ui_scale;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    float x, hy, fy;
    if (!squad_member_screen_pos(i, &x, &hy, &fy)) continue;
    ui_fill_rect((x - 14.0f) * s, hy * s, 28.0f * s, (fy - hy) * s, 0.35f, 0.38f, 0.36f, 1.0f);
  }
  body((float)screen_w / s);
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

TEST(RosterPicture, RosterPanelsAndPagesInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "roster test"), "");
  base_tab = BASE_TAB_ROSTER;
  app_clock_offset = 1000000 + 20000000;
  game_time = 0.3f;
  flat_camera();
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_squad();
    std::string l = lang;
    // The roster with the panel of member 1 open, the mouse away from everything.
    mouse_x = mouse_y = 2;
    input_click = 0;
    squad_panel_open = 1;
    squad_skills_open = 0;
    squad_recovery_seen = 0;
    squad_roster_panel(290.0f, (float)screen_w / ui_scale - 320.0f);  // records the mask
    std::vector<uint8_t> image =
        draw([](float wu) { squad_roster_panel(290.0f, wu - 320.0f); }, "roster_panel_" + l + ".png");
    // The panel is drawn: its dark background covers the area above member 1's head.
    float x, hy, fy;
    ASSERT_TRUE(squad_member_screen_pos(1, &x, &hy, &fy));
    size_t px = (size_t)((x - 200.0f) * ui_scale), py = (size_t)((hy - 120.0f) * ui_scale);
    const uint8_t* p = &image[(py * screen_w + px) * 3];
    EXPECT_LT(p[0] + p[1] + p[2], 150) << lang;
    squad_skills_open = 1;
    draw([](float wu) { squad_roster_panel(290.0f, wu - 320.0f); }, "roster_skills_" + l + ".png");
    // The veteran view of the level-8 member.
    squad_current_member = 2;
    squad_veteran_open = 1;
    draw([](float wu) { squad_roster_panel(290.0f, wu - 320.0f); }, "roster_veteran_" + l + ".png");
    squad_skills_open = 0;
    squad_veteran_open = 0;
    squad_current_member = 1;
    for (int32_t page = SQUAD_PAGE_WEAPON; page <= SQUAD_PAGE_PERK; page++) {
      squad_detail_page = page;
      image = draw([](float wu) { squad_detail_dispatch(290.0f, wu - 30.0f); },
                   "soldier_page_" + std::to_string(page) + "_" + l + ".png");
      EXPECT_TRUE(squad_page_rect_valid) << page;
    }
    squad_detail_page = SQUAD_PAGE_NONE;
  }
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
  game_time = 0.0f;
}
