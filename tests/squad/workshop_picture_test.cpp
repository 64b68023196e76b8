// The workshop's pages drawn in a real OpenGL context with the texts of content/ in both
// languages: the item page of the full workshop, the recipe mode, the blueprints and crates tab
// with both popups, the resources and stocks tabs, the equipment tab, and the module and perk
// workshops; read back, checked where the picture is the point, and saved as workshop_*.png.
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
#include "render/gfx.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/ui.h"
#include "world/world.h"

namespace {

// Runs once per language. Both passes write the same holdings into the globals, so the Russian and
// English pictures differ in their texts and not in what is owned.
void set_up_holdings() {
  std::memset(profile_words, 0, sizeof profile_words);
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
  // Emptied first, because the adds append: the second language would otherwise list these eight
  // entries twice.
  squad_stash_len = 0;
  for (int32_t id : {4, 5, 5, 8, 11, 26, 40, 42}) squad_stash_add(id);
  item_upgrade_levels[5] = 2;
  profile_money = 420;
  profile_parts = 3;
  base_materials[0] = 14, base_materials[1] = 9, base_materials[2] = 2;
  world_set_module_level(WORKSHOP_BUILDING, 4);
  world_set_module_level(12, 3);
  // Item 5 has to be in the stash, since a selection that is not listed moves to the first listed
  // item. It has two upgrades, and the third needs workshop level 7, above the 4 set here.
  base_workshop_selected_item = 5;
  squad_gear_grade_stock[1] = 2;
  squad_gear_grade_stock[3] = 1;
  squad_module_stock[2] = 2;
  squad_module_stock[5] = 1;
  // Entries count the gear grades first: entry 2 is gear grade 2, while module 2 is entry 5.
  item_module_entry_levels[2] = 1;
  squad_perk_stock[3] = 1;
  squad_perk_stock[9] = 2;
  // No server message brings these stocks, so the marks of the received lists are set by hand.
  squad_gear_grades_received = squad_modules_received = squad_perks_received = 1;
  base_blueprint_counts[2] = 3;
  base_blueprint_counts[4] = 1;
  base_blueprint_flags = 1 << 2;
  base_crate_count = 2;
  // The second row exercises the fallbacks: kind 40 is beyond the known kinds and shows as 18, and
  // tier 12 has no name of its own.
  const uint8_t crates[2][6] = {{1, 3, 0x21, 4, 2, 0}, {40, 12, 0x11, 1, 0, 0}};
  std::memcpy(base_crates, crates, sizeof crates);
  for (int32_t j = 0; j < 6; j++) base_stock_counters[j] = 10 * j + 3;
  base_workshop_tier = 4;
  base_airship_parts[1][0] = 2;
  base_airship_parts[3][2] = 1;
  base_stocks[0] = 35, base_stocks[1] = 8, base_stocks[12] = 2, base_stocks[13] = 0b010, base_stocks[15] = 6;
  world_fuel = 60;
}

// The body is a plain function pointer, so the lambdas passed here cannot capture locals and read
// globals instead.
std::vector<uint8_t> draw(void (*body)(), const std::string& file) {
  test_pixel_projection();
  // As bytes this colour is 41, 51, 56, the numbers drawn() compares with; change them together.
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A press left pending could be taken by a control and change the page being drawn.
  input_click = 0;
  body();
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

// Some pixel in the band (in interface units) differs from the clear colour: something is drawn.
bool drawn(const std::vector<uint8_t>& image, float x, float y, float w, float h) {
  for (float yy = y; yy < y + h; yy += 2.0f)
    for (float xx = x; xx < x + w; xx += 2.0f) {
      size_t px = (size_t)(xx * ui_scale), py = (size_t)(yy * ui_scale);
      // Points beyond the screen are skipped, so a band wholly outside it counts as not drawn.
      if (px >= (size_t)screen_w || py >= (size_t)screen_h) continue;
      // Rows are packed without padding, three bytes a pixel: at 1920 wide, pixel (10, 2) starts
      // at byte (3840 + 10) * 3 = 11550.
      const uint8_t* p = &image[(py * screen_w + px) * 3];
      // One channel more than 12 away is enough; (50, 60, 60) is off by 9, 9 and 4 and still
      // counts as background.
      if (std::abs(p[0] - 41) > 12 || std::abs(p[1] - 51) > 12 || std::abs(p[2] - 56) > 12) return true;
    }
  return false;
}

}  // namespace

TEST(WorkshopPicture, PagesInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  // An empty string means success; without the context no later drawing call could work, so the
  // test stops here.
  ASSERT_EQ(test_open_base_interface_window(display, "workshop test"), "");
  app_clock_offset = 1000000 + 20000000;
  game_time = 0.3f;
  mouse_x = mouse_y = 2;
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_holdings();
    std::string l = lang;
    float W = (float)screen_w / ui_scale;
    base_tab = BASE_TAB_WORKSHOP;
    struct Page { int32_t tab; const char* name; };
    const Page pages[] = {{WORKSHOP_TAB_ITEMS, "items"}, {WORKSHOP_TAB_BLUEPRINTS, "blueprints"},
                          {WORKSHOP_TAB_RESOURCES, "resources"}, {WORKSHOP_TAB_EQUIPMENT, "equipment"},
                          {WORKSHOP_TAB_STOCKS, "stocks"}};
    for (const Page& p : pages) {
      base_workshop_tab = p.tab;
      std::vector<uint8_t> image = draw([] { base_workshop_screen(); }, "workshop_" + std::string(p.name) + "_" + l + ".png");
      EXPECT_TRUE(drawn(image, 296.0f, 82.0f, 144.0f, 38.0f)) << p.name;   // the tab bar
      EXPECT_TRUE(drawn(image, 290.0f, 140.0f, 400.0f, 100.0f)) << p.name; // the page
    }
    // The item page's details column.
    base_workshop_tab = WORKSHOP_TAB_ITEMS;
    // Drawn again because the loop ended on the stocks page and kept no image; the file of the
    // same name is overwritten.
    std::vector<uint8_t> image = draw([] { base_workshop_screen(); }, "workshop_items_" + l + ".png");
    EXPECT_TRUE(drawn(image, W - 470.0f, 300.0f, 440.0f, 400.0f));
    base_workshop_tab = WORKSHOP_TAB_BLUEPRINTS;
    base_blueprint_popup = 2;
    draw([] { base_workshop_screen(); }, "workshop_blueprint_popup_" + l + ".png");
    // Had drawing closed the popup, the saved picture would not show what its name says.
    EXPECT_EQ(base_blueprint_popup, 2);
    base_blueprint_popup = 0;
    // Crates are numbered from 1 here, so 2 opens the second row, the one with the fallback kind
    // and tier.
    base_crate_popup = 2;
    draw([] { base_workshop_screen(); }, "workshop_crate_popup_" + l + ".png");
    EXPECT_EQ(base_crate_popup, 2);
    base_crate_popup = 0;
    // The shop's recipe list, module and perk workshops.
    base_tab = BASE_TAB_SHOP;
    // Under the shop tab the same screen lists craftable recipes instead of the items in the
    // stash.
    base_shop_subtab = 1;
    draw([] { base_workshop_screen(); }, "workshop_recipes_" + l + ".png");
    base_shop_subtab = 2;
    image = draw([] { base_module_workshop_screen(290.0f, (float)screen_w / ui_scale - 20.0f); }, "workshop_modules_" + l + ".png");
    EXPECT_TRUE(drawn(image, 290.0f, 130.0f, 200.0f, 160.0f));
    base_shop_subtab = 3;
    draw([] { base_perk_workshop_screen(290.0f, (float)screen_w / ui_scale - 20.0f); }, "workshop_perks_" + l + ".png");
    base_tab = BASE_TAB_HANGAR;
    base_shop_subtab = 0;
  }
  // Globals outlive the test, so later tests in this process get the offline menu state back.
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
  game_time = 0.0f;
}
