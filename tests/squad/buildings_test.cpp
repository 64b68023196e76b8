// Base buildings: costs, limits, minutes and the conversion pairs, one construction per
// category, the offline start and the online request, message 104, the building row drawn
// through the recording kit; and the base screens' shared state, keys and cost line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "world/world.h"
#include "net/pump.h"


namespace {

// Sets the process-wide state the building code reads back to known numbers before each test: an
// offline world-mode base, empty construction slots, a small table of rules, ample funds and a
// fixed clock. The expected costs and end times below are worked out from these numbers, so
// changing one here changes the figures in several tests.
struct BaseBuildings : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    // A started construction saves the world beside this path, so it has to lie in the temporary
    // directory.
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    plat_test_set_file_time(true, 132000000000000000ull);
    app_clock_offset = 1000000 + 20000000;  // the game clock reads 1000000
    wmode = 1;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_request_cooldown = 0.0f;
    net_test_sent_count = 0;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(world_module_levels_hi, 0, sizeof world_module_levels_hi);
    data_rules[101] = 50;
    // With data_rules[101] as a flat part, these three are the price factors of categories 0, 1
    // and 2. The money cost is the flat part plus the factor times the square of the level being
    // built.
    data_rules[102] = 40;
    data_rules[103] = 60;
    data_rules[104] = 80;
    // Minutes to reach levels 1 to 10: entry 105 + level holds 10 times the level, from 10 up to
    // 100.
    for (int32_t i = 106; i <= 115; i++) data_rules[i] = (i - 105) * 10;
    profile_money = 100000;
    profile_parts = 100;
    world_resource = 100;
  }
  // The path and the file time outlive the test, so both overrides are lifted here, while the
  // temporary directory still exists.
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_file_time(false, 0);
  }
};

TEST_F(BaseBuildings, CostsLimitsAndMinutes) {
  // Level 0 to 1 costs 1 * 40 + 50 = 90. From level 3 the target is 4, so 16 * 40 + 50 = 690.
  EXPECT_EQ(base_building_money_cost(0), 90);
  EXPECT_EQ(base_building_second_cost(0), 0);
  world_set_module_level(0, 3);
  EXPECT_EQ(base_building_money_cost(0), 690);
  EXPECT_EQ(base_building_second_cost(0), 2);
  world_set_module_level(7, 4);
  EXPECT_EQ(base_building_money_cost(7), 25 * 60 + 50);
  EXPECT_EQ(base_building_second_cost(7), 18);
  world_set_module_level(20, 5);
  EXPECT_EQ(base_building_money_cost(20), 36 * 80 + 50);
  EXPECT_EQ(base_building_second_cost(20), 3);
  EXPECT_EQ(base_building_minutes(10), data_rules[115]);
  EXPECT_EQ(base_building_minutes(1), data_rules[106]);
  // Level 14 is past the end of the table and takes the time of level 10.
  EXPECT_EQ(base_building_minutes(14), data_rules[115]);
  // Each level has a pair of entries, so the index moves by two a level: 1136 + 2 * (3 - 1) = 1140
  // for level 3. Level 0 gives the first pair.
  EXPECT_EQ(base_level_rule_index(0), 1136);
  EXPECT_EQ(base_level_rule_index(3), 1140);
  EXPECT_EQ(base_level_rule_index(7), 1144) << "levels above 5 convert as level 5";
  // Both edges of each category's range (0 to 4, 5 to 11, 12 to 23), then one index outside at
  // either end, which belongs to no category.
  struct Case {
    int32_t b, category;
  } cases[] = {{0, 0}, {4, 0}, {5, 1}, {11, 1}, {12, 2}, {23, 2}, {24, -1}, {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(base_building_category(c.b), c.category) << c.b;
  // Indices past the last building give a zero cost and an empty name.
  EXPECT_EQ(base_building_money_cost(24), 0);
  EXPECT_TRUE(wstr_equal(base_building_name(30), u""));
}

TEST_F(BaseBuildings, OneConstructionPerCategory) {
  ASSERT_EQ(base_upgrade_building(0), 1);
  EXPECT_EQ(profile_money, 100000 - 90);
  // The slot holds the building's index plus one, so that 0 can mean that nothing is being built.
  EXPECT_EQ(profile_words[PROFILE_BUILD0_SLOT], 1);
  EXPECT_EQ((uint32_t)profile_words[PROFILE_BUILD0_END], 1000000u + 10u * 60u);
  EXPECT_EQ(base_building_slot_busy(4), 1);
  EXPECT_EQ(base_can_upgrade_building(4), 0) << "buildings 0 and 4 share a slot";
  EXPECT_EQ(base_can_upgrade_building(5), 1) << "building 5 has its own";
  EXPECT_NE(read_whole_file(dir.file("dunvarrowick.wld")), "") << "the world was saved";

  world_set_module_level(7, 4);
  // Category 0 is still building at this point. Building 7 starts all the same and takes its
  // second cost from world_resource, while building 13 below needs profile_parts.
  ASSERT_EQ(base_upgrade_building(7), 1);
  EXPECT_EQ(world_resource, 100 - 18);
  world_set_module_level(13, 3);
  profile_parts = 1;
  EXPECT_EQ(base_can_upgrade_building(13), 0) << "two parts needed";
  profile_parts = 2;
  EXPECT_EQ(base_can_upgrade_building(13), 1);
  // The parts still suffice here, so the refusal comes from the money alone.
  profile_money = 0;
  EXPECT_EQ(base_can_upgrade_building(13), 0);
}

TEST_F(BaseBuildings, LevelCaps) {
  world_set_module_level(3, 10);
  EXPECT_EQ(base_can_upgrade_building(3), 0);
  // Building 10 stops at 7 and at its airship-type limit.
  data_rules[65] = 4;
  world_set_module_level(10, 4);
  EXPECT_EQ(base_can_upgrade_building(10), 0);
  data_rules[65] = 9;
  EXPECT_EQ(base_can_upgrade_building(10), 1);
  // The rule still allows 9, so it is the fixed stop at 7 that refuses here.
  world_set_module_level(10, 7);
  EXPECT_EQ(base_can_upgrade_building(10), 0);
  data_rules[159] = 2;
  // With a zero airship word the limit came from data_rules[65]; this word makes it come from
  // data_rules[159].
  profile_words[PROFILE_AIRSHIP] = (1 << 6) | (6 << 8);
  EXPECT_EQ(base_building_limit(10), 2);
  EXPECT_EQ(base_can_upgrade_building(25), 0);
}

TEST_F(BaseBuildings, OnlineAsksTheServer) {
  online_mode = 1;
  net_state = NET_ONLINE;
  ASSERT_EQ(base_upgrade_building(14), 1);
  ASSERT_EQ(net_test_sent_count, 1);
  // The first two bytes are the message's whole length, low byte first, and the third is its
  // number; the building follows as 14.
  const uint8_t want[6] = {6, 0, 27, 6, 14, 0};
  EXPECT_EQ(0, std::memcmp(net_test_sent, want, 6));
  EXPECT_EQ(profile_money, 100000) << "paid when the server answers";
  EXPECT_EQ(profile_words[PROFILE_BUILD2_SLOT], 0);

  // Message 104 carries the action and then its argument. The capture buffer holds the latest
  // message from its start, so each comparison sees only the call just before it.
  base_send_building_action(BUILDING_AUTO_ON, 0);
  const uint8_t on[5] = {5, 0, 104, 2, 0};
  EXPECT_EQ(net_test_sent_length, 5);
  EXPECT_EQ(0, std::memcmp(net_test_sent, on, 5));
  EXPECT_EQ(base_last_building_action, 2);
  EXPECT_EQ(net_request_cooldown, 1.0f);
  base_send_building_action(BUILDING_CONVERT, 1);
  const uint8_t convert[5] = {5, 0, 104, 0, 1};
  EXPECT_EQ(0, std::memcmp(net_test_sent, convert, 5));
  // TearDown leaves online_mode alone, so the test puts it back itself.
  online_mode = 0;
}

// The texts of the row, each in the order drawn (the kit draws a shadow pass, then colour).
std::vector<std::u16string> row_texts() {
  std::vector<std::u16string> out;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) out.push_back(t->text());
  return out;
}

TEST_F(BaseBuildings, BuildingRowShowsLevelCostAndProgress) {
  ui_fake_install();
  ui_scale = 1.0f;
  // The pointer is kept off the row so that hovering can't change what is drawn.
  mouse_x = mouse_y = -100;
  std::memset(catalog_text, 0, sizeof catalog_text);
  // The names of category 2 begin at text 809 with building 12, so building 14 is two further on.
  // The twelve descriptions follow from 821 in the same order.
  wstr_copy(catalog_text[809 + 2], u"Depot");
  wstr_copy(catalog_text[821 + 2], u"Keeps stock");
  wstr_copy(catalog_text[1300], u"To level ");
  wstr_copy(catalog_text[1301], u": ");
  wstr_copy(catalog_text[1302], u" + parts ");
  wstr_copy(catalog_text[1299], u"Building ");
  wstr_copy(catalog_text[1297], u"Top level");
  wstr_copy(data_text + 17979, u" · ");
  world_set_module_level(14, 3);
  base_building_row(14, 10.0f, 20.0f, 600.0f, 120.0f);
  std::vector<std::u16string> t = row_texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0], u"Depot");
  EXPECT_EQ(t[1], u"Keeps stock");
  // Target level 4 costs 16 * 80 + 50 = 1330 and takes data_rules[109] = 40 minutes.
  EXPECT_EQ(t.back(), u"To level 4: 1330 + parts 2 · 40") << "the label of the upgrade button";
  // Ten pips, three lit.
  int32_t lit = 0, pips = 0;
  for (const UiFakeOp* r : ui_fake_state.rects()) {
    // Pips are told from the row's other rectangles by their size, and lit ones by their strong
    // green.
    if (r->w == 18.0f && r->h == 10.0f) {
      pips++;
      lit += r->g > 0.5f;
    }
  }
  EXPECT_EQ(pips, 10);
  EXPECT_EQ(lit, 3);

  // Under construction, half done: a bar half the width.
  profile_words[PROFILE_BUILD2_SLOT] = 15;
  data_rules[109] = 1;  // level 4 takes a minute; 30 s are left
  profile_words[PROFILE_BUILD2_END] = 1000000 + 30;
  ui_fake_clear();
  base_building_row(14, 10.0f, 20.0f, 600.0f, 120.0f);
  bool half = false;
  // The bar starts 16 units inside the row, at 10 + 16 = 26, and its full width is 600 - 32 = 568.
  // With 30 of 60 seconds left it must be 284 wide.
  for (const UiFakeOp* r : ui_fake_state.rects()) half |= r->x == 26.0f && r->w == (600.0f - 32.0f) * 0.5f;
  EXPECT_TRUE(half);
  // Only the fixed start of the label is compared, as the rest depends on the progress.
  EXPECT_EQ(row_texts().back().substr(0, 9), u"Building ");

  world_set_module_level(14, 10);
  ui_fake_clear();
  base_building_row(14, 10.0f, 20.0f, 600.0f, 120.0f);
  EXPECT_EQ(row_texts().back(), u"Top level");
}

// The refinery's row says what a conversion gives at this level and at the next, the supplies in
// the form their count asks for in both languages (level 1 gives one, level 2 two).
TEST_F(BaseBuildings, TheRefineryRowCountsTheSuppliesItsConversionGives) {
  ui_fake_install();
  ui_scale = 1.0f;
  mouse_x = mouse_y = -100;
  online_mode = 1;
  world_set_module_level(16, 1);
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    ui_fake_clear();
    base_building_row(16, 10.0f, 20.0f, 600.0f, 120.0f);
    std::vector<std::u16string> t = row_texts();
    bool en = lang[0] == 'e';
    const std::u16string now = en ? u"Convert 4 fuel into 1 supply" : u"Перегнать 4 топлива в 1 припас";
    const std::u16string next = en ? u"At level 2: 4 fuel into 2 supplies" : u"На уровне 2: 4 топлива в 2 припаса";
    // The whole row is searched, so the check does not depend on where among its texts these two
    // are drawn.
    EXPECT_TRUE(std::find(t.begin(), t.end(), now) != t.end()) << lang << ": the conversion button";
    EXPECT_TRUE(std::find(t.begin(), t.end(), next) != t.end()) << lang << ": the next level's conversion";
  }
  online_mode = 0;
}

TEST_F(BaseBuildings, SharedStateKeysAndCostLine) {
  game_time = 10.0f;
  base_show_building(13);
  // The second call replaces the first highlight, and it lasts four seconds from game_time: 10 + 4
  // = 14.
  base_show_building(16);
  EXPECT_EQ(base_tab, BASE_TAB_BUILDINGS);
  EXPECT_EQ(base_highlight_building, 16);
  EXPECT_EQ(base_highlight_until, 14.0f);
  base_tab = BASE_TAB_SHOP;
  base_shop_subtab = 1;
  EXPECT_EQ(base_workshop_recipe_mode(), 1);

  // The soldier page and the skill view take their keys while a frame draws them.
  squad_count = 5;
  squad_current_member = 0;
  squad_detail_page = SQUAD_PAGE_NONE;
  ui_fake_windows_drawn({});
  // Keys are Windows virtual key codes: 37 is left, 39 right and 27 Escape. A result of 0 means
  // that no window took the key.
  EXPECT_EQ(ui_windows_key(37), 0) << "no page open";
  squad_detail_page = SQUAD_PAGE_MODULES;
  ui_fake_windows_drawn({&squad_page_window});
  EXPECT_EQ(ui_windows_key(37), 1);
  // Left from the first of five soldiers wraps round to the last, and right from there wraps back
  // to the first.
  EXPECT_EQ(squad_current_member, 4);
  EXPECT_EQ(ui_windows_key(39), 1);
  EXPECT_EQ(squad_current_member, 0);
  EXPECT_EQ(ui_windows_key(27), 1);
  EXPECT_EQ(squad_detail_page, SQUAD_PAGE_NONE);
  roster_skill_view_open = 1;
  ui_fake_windows_drawn({&squad_views_window});
  EXPECT_EQ(ui_windows_key(27), 1);
  EXPECT_EQ(roster_skill_view_open, 0);
  // The view's window still counts as drawn, but with the view closed it leaves Escape untaken.
  EXPECT_EQ(ui_windows_key(27), 0);

  std::memset(catalog_text, 0, sizeof catalog_text);
  wstr_copy(catalog_text[1323], u"Ore ");
  wstr_copy(catalog_text[1012], u"Money ");
  wstr_copy(catalog_text[1013], u"Parts ");
  base_materials[0] = 5;
  profile_money = 10;
  profile_parts = 3;
  char16_t out[ITEM_COST_UNITS];
  // Zero amounts are left out, so with nothing to pay only the label remains.
  item_cost_text(out, u"Cost: ", 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(wstr_equal(out, u"Cost: "));
  item_cost_text(out, u"Cost: ", 6, 0, 0, 10, 2, 0);
  // The ore needed, 6, exceeds the 5 in stock, so its number stands between the \x01 and \x02
  // marks. Money needs exactly the 10 held and parts 2 of 3, so neither is marked. The literal is
  // split because \x01 would otherwise swallow the digit 6 into its escape.
  EXPECT_TRUE(wstr_equal(out, u"Cost: Ore \x01" u"6\x02, Money 10, Parts 2"));
  item_cost_text(out, u"Yield: ", 6, 0, 0, 0, 4, 1);
  // With the last argument set the amounts are gains: they take a plus sign, and 6 ore goes
  // unmarked although only 5 are in stock.
  EXPECT_TRUE(wstr_equal(out, u"Yield: Ore +6, Parts +4"));
}

}  // namespace
