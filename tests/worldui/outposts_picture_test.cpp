// The outposts page, the outpost panel and the world object panel drawn in a real OpenGL context
// with the texts of content/ in both languages: the kind cards in their four states with the own
// list under them, and an outpost with members, routes, its search and log beside an own
// sawmill's panel; read back, checked where the panels stand, saved as outposts_*.png.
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
#include "net/social.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/outposts.h"
#include "worldui/world_panels.h"
#include "worldui/worldui.h"

namespace {

// Fills record i: owner at byte 0, x at 4, y at 8, then kind, level, a fixed 1 and the ready flag
// in bytes 12 to 15. It does not touch world_object_count, which the caller must set.
void put_object(int32_t i, uint32_t owner, int32_t x, int32_t y, int32_t kind, int32_t level, int32_t ready) {
  uint8_t* r = world_objects[i];
  std::memset(r, 0, WORLD_OBJECT_BYTES);
  std::memcpy(r, &owner, 4);
  std::memcpy(r + 4, &x, 4);
  std::memcpy(r + 8, &y, 4);
  r[12] = (uint8_t)kind, r[13] = (uint8_t)level, r[14] = 1, r[15] = (uint8_t)ready;
  // Seven 32-bit values, 10 to 70, at bytes 16 to 40; each differs, so a row showing the wrong one
  // stands out in the picture.
  for (int32_t k = 0; k < 7; k++) {
    int32_t v = 10 * (k + 1);
    std::memcpy(r + 16 + 4 * k, &v, 4);
  }
}

// The player owns a mine, a sawmill and a depot and one outpost; kind 3 is claimable, kind 5 is
// being claimed, kind 4 is out of reach.
void set_up() {
  // Runs again before each language's pictures, so both start from the same state whatever the
  // earlier drawing changed.
  online_mode = 1;
  net_state = NET_OFFLINE;  // nothing is sent; the search stands still
  account_id = 0x5150;
  ship_cell_x = ship_cell_y = 0;
  // Set before the timers below, which are stored as absolute times: the claim, for example, ends
  // at 500 + 75 = 575.
  game_time = 500.0f;
  std::memset(profile_words, 0, sizeof profile_words);
  profile_money = 2500;
  profile_parts = 40;
  profile_words[PROFILE_CURRENCY2] = 300;
  base_materials[0] = base_materials[1] = 60;
  world_resource = 130;
  squad_count = 4;
  // Four recruits, of whom the last alone is selected.
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = i == 3;
  }
  put_object(0, account_id, 3, -2, 0, 2, 1);
  put_object(1, account_id, -4, 1, 1, 3, 1);
  put_object(2, account_id, 6, 6, 3, 2, 0);
  world_object_count = 3;
  data_rules[1364] = 120;  // kinds need claiming
  data_rules[1496] = 1;
  data_rules[2650] = 1;
  // 0x0B is 1 + 2 + 8, bits 0, 1 and 3, one bit for each unlocked kind.
  net_timer = NetTimer{0x0B, 5, game_time + 75.0f, 1, 0};  // kinds 0, 1, 3 unlocked; kind 5 claiming
  // The slot's index is the kind: a free cell for kind 0 has been found at (2, 2).
  site_flag_slots[0] = SiteFlagSlot{2, 2, 1};
  for (Outpost& o : outposts) o = Outpost{};
  Outpost& o = outposts[0];
  o.present = 1;
  // Byte 0 makes the outpost active, byte 1 is a mask of the stationed members (1 is member 0),
  // and byte 2 says how many may be stationed, here 3.
  o.bytes[0] = 1, o.bytes[1] = 1, o.bytes[2] = 3, o.bytes[3] = 4, o.bytes[4] = 2, o.bytes[5] = 5, o.bytes[6] = 6;
  o.bytes[7] = 8, o.byte14 = 3;
  // The same cell is passed to wui_outpost_panel in draw(); change both together.
  o.x = -6, o.y = 5;
  o.level = 1, o.limit = 2, o.limit2 = 3;
  o.expiry = game_time + 125.0f;
  o.arrival = game_time - 300.0f;
  o.members[0] = 2;
  o.route_count = 2;
  // Ends 200 s and 40 s from now, 3:20 and 0:40 as minutes and seconds. route_count has to match
  // the entries filled.
  o.routes[0] = OutpostRoute{-9, 7, game_time + 200.0f, 2, 0};
  o.routes[1] = OutpostRoute{-3, 2, game_time + 40.0f, 3, 0};
  o.log_count = 2;
  uint8_t* e = o.log[0];
  int32_t lx = -8, ly = 3;
  uint32_t secs = 600;
  // A log entry is packed bytes: the cell at 0 and 4, the seconds at 8, three single bytes from
  // 12, then two 16-bit amounts at 15 and 17. Those offsets are odd, which is why the values are
  // copied with memcpy.
  std::memcpy(e, &lx, 4), std::memcpy(e + 4, &ly, 4), std::memcpy(e + 8, &secs, 4);
  e[12] = 3, e[13] = 0, e[14] = 3;
  uint16_t a1 = 40, a2 = 12;
  std::memcpy(e + 15, &a1, 2), std::memcpy(e + 17, &a2, 2);
  e = o.log[1];
  // The second entry reuses the cell of the first and changes the seconds; its two amounts stay
  // zero from the reset of the outpost above.
  secs = 9000;
  std::memcpy(e, &lx, 4), std::memcpy(e + 4, &ly, 4), std::memcpy(e + 8, &secs, 4);
  e[12] = 1, e[13] = 9, e[14] = 1;
  market_full_records = 1;
  world_bases_lock_update();
  NetMarketLists& l = net_market_lists;
  l.entry6_count = 2;
  // Cleared first because the second entry below sets no second cell, which therefore reads as (0,
  // 0).
  std::memset(l.entries6, 0, sizeof l.entries6);
  // Two cells, (-7, 9) and (-8, 10). An entry holds a cell at bytes 0 and 4 with its byte at 8,
  // and a second cell at 9 and 13 with its byte at 17.
  int32_t c[4] = {-7, 9, -8, 10};
  std::memcpy(l.entries6[0], &c[0], 4), std::memcpy(l.entries6[0] + 4, &c[1], 4);
  std::memcpy(l.entries6[0] + 9, &c[2], 4), std::memcpy(l.entries6[0] + 13, &c[3], 4);
  l.entries6[0][8] = 0, l.entries6[0][17] = 255;
  std::memcpy(l.entries6[1], &c[2], 4), std::memcpy(l.entries6[1] + 4, &c[3], 4);
  l.entries6[1][8] = 1, l.entries6[1][17] = 0;
  wui_outpost_search_open = 1;
  // The list counts as just refreshed, so its ten-second wait has not run out when the panel is
  // drawn.
  wui_outpost_search_time = game_time;
  wui_tab_object = -1, wui_tab_outpost = 0, wui_tab_page = 0;
}

// Draws either the page or the two panels into a cleared window, saves the picture and returns its
// pixels. A failed save is reported, but the image still comes back for the checks.
std::vector<uint8_t> draw(const std::string& file, bool details) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The pointer rests left of everything drawn, which begins at x = 40 or 290, and no click is
  // pending, so drawing triggers no button.
  mouse_x = mouse_y = 2;
  input_click = 0;
  if (details) {
    // The outpost panel spans x 40 to 680 and the object panel 720 to 1240, so they do not
    // overlap. The 1 passed as the object's index is the sawmill of set_up().
    wui_outpost_panel(40.0f, 40.0f, 640.0f, 0, -6, 5, 1);
    wui_object_panel(720.0f, 40.0f, 520.0f, 1, 1);
  } else {
    wui_outposts_tab(290.0f, 1300.0f);
  }
  // Waits until the drawing is complete before the pixels are read.
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

TEST(OutpostsPicture, TheOutpostsPageAndPanelsInBothLanguages) {
  XDisplay display;
  // Without a display the test is skipped, not failed.
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  // An empty string means the window was opened; otherwise the text is shown as the reason of the
  // failure.
  ASSERT_EQ(test_open_base_interface_window(display, "outposts test"), "");
  game_state = BASE;
  wmode = 1;
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up();
    std::vector<uint8_t> page = draw(std::string("outposts_page_") + lang + ".png", false);
    EXPECT_TRUE(painted(page, 300.0f, 100.0f)) << "the page's panel";
    EXPECT_TRUE(painted(page, 320.0f, 150.0f)) << "the first card";
    // The page starts at x = 290, so x = 200 must still show the clear colour.
    EXPECT_FALSE(painted(page, 200.0f, 400.0f)) << "nothing left of the page";
    std::vector<uint8_t> panels = draw(std::string("outposts_panels_") + lang + ".png", true);
    EXPECT_TRUE(painted(panels, 50.0f, 50.0f)) << "the outpost panel";
    EXPECT_TRUE(painted(panels, 730.0f, 50.0f)) << "the object panel";
    EXPECT_TRUE(painted(panels, 730.0f, 620.0f)) << "the sawmill's panel reaches down";
  }
  // These globals outlive the test, so the offline menu state is put back for whatever runs next.
  wmode = 0;
  online_mode = 0;
  game_state = MENU;
}
