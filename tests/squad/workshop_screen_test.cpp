// The workshop screens through the recording kit: the grid's columns on a narrow screen, the
// empty grid without a details column, the tab bar, the offline craft click, and the module
// and perk workshops offline, where only the jump to the workshop building works.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/item_preview.h"
#include "world/world.h"


namespace {

struct WorkshopScreen : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ui_fake_install();
    ui_scale = 1.0f;
    screen_w = 1920, screen_h = 1080;
    wmode = 1;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_test_sent_count = 0;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(world_module_levels_hi, 0, sizeof world_module_levels_hi);
    std::memset(item_upgrade_levels, 0, sizeof item_upgrade_levels);
    squad_count = 4;
    squad_stash_len = 0;
    squad_detail_page = SQUAD_PAGE_NONE;
    base_tab = BASE_TAB_WORKSHOP;
    base_workshop_tab = WORKSHOP_TAB_ITEMS;
    base_blueprint_popup = base_crate_popup = 0;
    mouse_x = mouse_y = 0;
    input_click = 0;
  }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
  // One frame of the workshop screen.
  static void frame() {
    ui_fake_clear();
    ui_item_preview_count = 0;
    base_workshop_screen();
  }
  // The module and the perk workshops at 290..1900 units, each a frame.
  static void module_frame() {
    ui_fake_clear();
    base_module_workshop_screen(290.0f, 1900.0f);
  }
  static void perk_frame() {
    ui_fake_clear();
    base_perk_workshop_screen(290.0f, 1900.0f);
  }
  // The pointer goes to (x, y) over the screen that draw() shows, as it stands, and the button goes
  // down: the next frame of it takes the press.
  static void click_on(void (*draw)(), float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 0;
    draw();
    input_click = 1;
  }
  static void click(float x, float y) { click_on(frame, x, y); }
};

TEST_F(WorkshopScreen, GridColumnsAndTheEmptyNotice) {
  frame();
  EXPECT_EQ(ui_item_preview_count, 0);  // nothing listed: no cards, no details column
  for (int32_t id : {4, 5, 7}) squad_stash_add(id);
  screen_w = 1100;  // narrower than 1184 units: still two columns
  frame();
  ASSERT_EQ(ui_item_preview_count, 4);  // three cards and the details preview
  float B = (1100.0f - 774.0f) / 2.0f;
  EXPECT_FLOAT_EQ(ui_item_previews[0].x, 290.0f);
  EXPECT_FLOAT_EQ(ui_item_previews[1].x, 290.0f + B);
  EXPECT_FLOAT_EQ(ui_item_previews[2].x, 290.0f);
  EXPECT_FLOAT_EQ(ui_item_previews[2].y, 130.0f + 206.0f);
  EXPECT_EQ(ui_item_previews[3].id, 4);  // the selection stays on a listed item
  // A selection that is not listed moves to the first listed item.
  base_workshop_selected_item = 11;
  frame();
  EXPECT_EQ(base_workshop_selected_item, 4);
}

TEST_F(WorkshopScreen, TabBarSwitchesAndClosesTheBlueprintPopup) {
  base_blueprint_popup = 3;
  click(296.0f + 150.0f * 2 + 10.0f, 90.0f);  // the third button: resources
  frame();
  EXPECT_EQ(base_workshop_tab, WORKSHOP_TAB_RESOURCES);
  EXPECT_EQ(base_blueprint_popup, 0);
  click(296.0f + 150.0f * 3 + 10.0f, 90.0f);
  frame();
  EXPECT_EQ(base_workshop_tab, WORKSHOP_TAB_EQUIPMENT);
}

// Both pop-ups of the blueprints and crates tab stand in the place of the tab's page, and close
// when the player chooses another tab: the page chosen shows, not the pop-up over it.
TEST_F(WorkshopScreen, ChoosingAnotherTabClosesEitherPopupOfTheBlueprintsTab) {
  base_blueprint_counts[3] = 1;
  base_crate_count = 1;
  std::memset(base_crates, 0, sizeof base_crates);
  const struct {
    const char* name;
    int32_t* popup;
    int32_t open;
  } popups[] = {{"the blueprint's", &base_blueprint_popup, 3}, {"the crate's", &base_crate_popup, 1}};
  for (const auto& p : popups) {
    SCOPED_TRACE(p.name);
    base_workshop_tab = WORKSHOP_TAB_BLUEPRINTS;
    *p.popup = p.open;
    frame();
    ASSERT_EQ(*p.popup, p.open) << "open over its tab";
    click(296.0f + 150.0f * 2 + 10.0f, 90.0f);  // the third button: resources
    frame();
    EXPECT_EQ(base_workshop_tab, WORKSHOP_TAB_RESOURCES);
    EXPECT_EQ(*p.popup, 0);
    click(296.0f, 1079.0f);  // off every control: nothing closes the pop-up by itself
    frame();
    EXPECT_EQ(base_workshop_tab, WORKSHOP_TAB_RESOURCES);
    EXPECT_EQ(base_blueprint_popup + base_crate_popup, 0);
  }
  base_blueprint_counts[3] = 0;
  base_crate_count = 0;
}

TEST_F(WorkshopScreen, OfflineCraftPaysAndStashes) {
  world_set_module_level(WORKSHOP_BUILDING, 3);
  squad_stash_add(4);
  base_materials[0] = 10, base_materials[1] = 5, base_materials[2] = 0;
  profile_money = 100;
  base_workshop_selected_item = 4;
  click(1920.0f - 458.0f + 20.0f, 78.0f + 496.0f + 10.0f);
  frame();
  EXPECT_EQ(squad_stash_count_item(4), 2);
  EXPECT_EQ(base_materials[0], 2);
  EXPECT_EQ(base_materials[1], 1);
  EXPECT_EQ(profile_money, 40);
  // With too low a workshop the same button leads to the building.
  world_set_module_level(WORKSHOP_BUILDING, 2);
  click(1920.0f - 458.0f + 20.0f, 78.0f + 496.0f + 10.0f);
  frame();
  EXPECT_EQ(base_tab, BASE_TAB_BUILDINGS);
  EXPECT_EQ(base_highlight_building, WORKSHOP_BUILDING);
  EXPECT_EQ(squad_stash_count_item(4), 2);
}

TEST_F(WorkshopScreen, ModuleAndPerkWorkshopsOfflineOnlyJump) {
  data_rules[2286 + 6 * 1 + 5] = 2;  // gear grade 1 needs workshop level 2
  squad_gear_grade_stock[1] = 1;
  float x1 = 1900.0f;  // the right edge module_frame and perk_frame draw to
  // Dismantle (free and offline): disabled, nothing sent.
  click_on(module_frame, x1 - 458.0f + 20.0f, 502.0f + 10.0f);
  module_frame();
  EXPECT_EQ(net_test_sent_count, 0);
  // Craft with too low a workshop: the jump.
  click_on(module_frame, x1 - 458.0f + 20.0f, 620.0f + 10.0f);
  module_frame();
  EXPECT_EQ(base_tab, BASE_TAB_BUILDINGS);
  // Online and ready, the dismantle of a free grade goes as message 127 sub 1, member 0.
  online_mode = 1;
  squad_gear_grades_received = squad_modules_received = 1;
  click_on(module_frame, x1 - 458.0f + 20.0f, 502.0f + 10.0f);
  module_frame();
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[2], 127);
  EXPECT_EQ(net_test_sent[3], 1);
  EXPECT_EQ(net_test_sent[4], 0);
  EXPECT_EQ(net_test_sent[5], 1);
  // A click on a perk card selects it.
  float m = (x1 - 472.0f - 290.0f - 12.0f) / 4.0f;
  click_on(perk_frame, 290.0f + m * 2 + 10.0f, 130.0f + 200.0f + 10.0f);
  perk_frame();
  EXPECT_EQ(base_perk_selected, 7);
  squad_gear_grade_stock[1] = 0;
  squad_gear_grades_received = squad_modules_received = 0;
  online_mode = 0;
}

// A module that needs a higher base building 1 offers the way there: the upgrades tab with the
// building highlighted for 4 s, any soldier page closed.
TEST_F(WorkshopScreen, TheRequirementButtonLeadsToTheBuilding) {
  data_rules[1813 + 14 * 3 + 9] = 50;  // module 3 costs 50 ...
  data_rules[1813 + 14 * 3 + 10] = 4;  // ... and needs building 1 at level 4
  base_workshop_tab = WORKSHOP_TAB_EQUIPMENT;
  game_time = 10.0f;
  squad_detail_page = SQUAD_PAGE_NONE;
  frame();
  bool labelled = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) labelled |= !t->text().empty() && t->text().back() == u'4';
  EXPECT_TRUE(labelled) << "the button names the level";
  // The only card: 530 wide at x 290, its one button 191 wide at its right, 42 above its bottom.
  click(290.0f + 530.0f - 10.0f - 20.0f, 134.0f + 118.0f - 42.0f + 10.0f);
  frame();
  EXPECT_EQ(base_tab, BASE_TAB_UPGRADES);
  EXPECT_EQ(base_highlight_building, 1);
  EXPECT_FLOAT_EQ(base_highlight_until, 14.0f);
  EXPECT_EQ(squad_detail_page, SQUAD_PAGE_NONE);
  data_rules[1813 + 14 * 3 + 9] = data_rules[1813 + 14 * 3 + 10] = 0;
}

// The selected item's picture stands beside the tab bar's buttons on a screen 16:10 or wider and
// below the bar on a narrower one (4:3 and 5:4 screens are 1440 and 1350 units wide), where it
// stood over the Equipment and Stocks buttons.
TEST_F(WorkshopScreen, TheItemPictureKeepsClearOfTheTabs) {
  squad_stash_add(4);
  for (int32_t w : {1350, 1440, 1728, 1920, 2560}) {
    screen_w = w;
    click_areas_begin();
    frame();
    ui_click_recording = 0;
    ASSERT_GT(ui_item_preview_count, 0);
    const ItemPreview& p = ui_item_previews[ui_item_preview_count - 1];
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if (a.kind != UI_CLICK_CONTROL) continue;
      bool apart = a.x + a.w <= p.x || p.x + p.w <= a.x || a.y + a.h <= p.y || p.y + p.h <= a.y;
      EXPECT_TRUE(apart) << w << " units wide: the control at " << a.x << ", " << a.y;
    }
  }
  ui_click_areas_reset();
}

}  // namespace
