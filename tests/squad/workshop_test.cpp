// The workshop's rules: the recipe table against the written one, dismantle yields, crafting
// and upgrade checks and costs with their offline effects (a full stash takes nothing), the
// module entries and free counts, the perk recipe, storage, the special-property text, the
// crate fields, the delivery search, the speed text, the production choice, the bytes of every
// request message, and the materials kept in the save block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/settings.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/temp_dir.h"
#include "support/test_world_server.h"
#include "world/server_lists.h"
#include "world/world.h"


namespace {

struct Workshop : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    wmode = 0;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_request_cooldown = 0.0f;
    net_test_sent_count = 0;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(item_upgrade_levels, 0, sizeof item_upgrade_levels);
    std::memset(world_module_levels_hi, 0, sizeof world_module_levels_hi);
    std::memset(data_rules, 0, sizeof data_rules);
    squad_stash_len = 0;
    squad_count = 4;
    profile_money = 0;
    profile_parts = 0;
    for (int32_t& m : base_materials) m = 0;
  }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
  static void workshop_at(int32_t level) { world_set_module_level(WORKSHOP_BUILDING, level); }
  static std::vector<uint8_t> sent() { return std::vector<uint8_t>(net_test_sent, net_test_sent + net_test_sent_length); }
};

// Every column of the written recipe table summed over its 14 rows, and two sample rows.
TEST_F(Workshop, RecipeTableMatchesTheWrittenOne) {
  int32_t sums[6] = {0, 0, 0, 0, 0, 0}, rows = 0;
  for (int32_t id = 0; id < WORKSHOP_RECIPE_ROWS; id++) {
    if (item_recipe_value(id, 5) == 0) {
      for (int32_t k = 0; k < 5; k++) EXPECT_EQ(item_recipe_value(id, k), 0) << id;
      continue;
    }
    rows++;
    for (int32_t k = 0; k < 6; k++) sums[k] += item_recipe_value(id, k);
  }
  EXPECT_EQ(rows, 14);
  const int32_t expected[6] = {143, 154, 50, 3430, 24, 69};
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(sums[k], expected[k]) << k;
  const int32_t row6[6] = {8, 12, 2, 160, 1, 6}, row39[6] = {14, 20, 12, 600, 6, 7};
  for (int32_t k = 0; k < 6; k++) {
    EXPECT_EQ(item_recipe_value(6, k), row6[k]);
    EXPECT_EQ(item_recipe_value(39, k), row39[k]);
  }
  EXPECT_EQ(item_recipe_value(-1, 0), 0);
  EXPECT_EQ(item_recipe_value(54, 0), 0);
  EXPECT_EQ(item_recipe_value(4, 6), 0);
  // Equipment reads the server's item table: columns 15..19 and 11.
  data_rules[744 + 20 * 41 + 15] = 7;
  data_rules[744 + 20 * 41 + 11] = 2;
  EXPECT_EQ(item_recipe_value(41, 0), 7);
  EXPECT_EQ(item_recipe_value(41, 5), 2);
}

TEST_F(Workshop, DismantleYields) {
  workshop_at(10);
  EXPECT_EQ(item_dismantle_yield(11, 0), 9);
  EXPECT_EQ(item_dismantle_yield(11, 1), 11);
  EXPECT_EQ(item_dismantle_yield(11, 2), 4);
  // Material 0 never yields less than 1; the others may yield 0.
  workshop_at(0);
  data_rules[744 + 20 * 42 + 15] = 1;
  data_rules[744 + 20 * 42 + 11] = 1;
  EXPECT_EQ(item_dismantle_yield(42, 0), 1);
  EXPECT_EQ(item_dismantle_yield(42, 1), 0);
  EXPECT_EQ(item_dismantle_yield(0, 0), 1);
}

TEST_F(Workshop, UpgradeLevelsAndCosts) {
  struct Case { int32_t item, n, m0, m1, m2, money; };
  const Case cases[] = {{4, 1, 4, 2, 0, 30}, {4, 2, 8, 4, 0, 60}, {4, 3, 12, 6, 0, 90}, {0, 1, 4, 2, 0, 50},
                        {0, 3, 12, 6, 0, 150}, {11, 1, 7, 8, 3, 200}};
  for (const Case& c : cases) {
    EXPECT_EQ(item_upgrade_cost(c.item, c.n, 0), c.m0) << c.item << " " << c.n;
    EXPECT_EQ(item_upgrade_cost(c.item, c.n, 1), c.m1) << c.item << " " << c.n;
    EXPECT_EQ(item_upgrade_cost(c.item, c.n, 2), c.m2) << c.item << " " << c.n;
    EXPECT_EQ(item_upgrade_cost(c.item, c.n, 3), c.money) << c.item << " " << c.n;
  }
  EXPECT_EQ(item_upgrade_required_level(1), 1);
  EXPECT_EQ(item_upgrade_required_level(2), 4);
  EXPECT_EQ(item_upgrade_required_level(3), 7);
  // Offline: the first upgrade of item 4 at workshop level 1 pays 4, 2, 0 and 30.
  workshop_at(1);
  base_materials[0] = 5, base_materials[1] = 2;
  profile_money = 30;
  EXPECT_TRUE(item_can_upgrade(4));
  EXPECT_TRUE(item_upgrade_offline(4));
  EXPECT_EQ(item_upgrade_levels[4], 1);
  EXPECT_EQ(base_materials[0], 1);
  EXPECT_EQ(base_materials[1], 0);
  EXPECT_EQ(profile_money, 0);
  // The second needs workshop level 4; the fourth never comes.
  base_materials[0] = base_materials[1] = 100;
  profile_money = 1000;
  EXPECT_FALSE(item_can_upgrade(4));
  workshop_at(7);
  item_upgrade_levels[4] = 3;
  EXPECT_FALSE(item_can_upgrade(4));
}

TEST_F(Workshop, CraftingChecksTheStashBeforeTakingThePrice) {
  workshop_at(3);
  base_materials[0] = 8, base_materials[1] = 4;
  profile_money = 60;
  EXPECT_TRUE(item_can_craft(4));
  // A full stash: the button is off and nothing is paid.
  for (int32_t i = 0; i < squad_stash_capacity(); i++) squad_stash_add(0);
  EXPECT_FALSE(item_can_craft(4));
  EXPECT_FALSE(item_craft_offline(4));
  EXPECT_EQ(base_materials[0], 8);
  EXPECT_EQ(profile_money, 60);
  // With room the item is paid for and stashed.
  squad_stash_len = 0;
  EXPECT_TRUE(item_craft_offline(4));
  EXPECT_EQ(squad_stash_count_item(4), 1);
  EXPECT_EQ(base_materials[0], 0);
  EXPECT_EQ(base_materials[1], 0);
  EXPECT_EQ(profile_money, 0);
  // Too low a workshop, no recipe, too little money.
  profile_money = 1000, base_materials[0] = base_materials[1] = base_materials[2] = 100, profile_parts = 10;
  EXPECT_FALSE(item_can_craft(6));
  EXPECT_FALSE(item_can_craft(0));
  profile_money = 59;
  EXPECT_FALSE(item_can_craft(4));
  // Dismantling takes the first entry and adds the yields.
  squad_stash_len = 0;
  squad_stash_add(5), squad_stash_add(4), squad_stash_add(5);
  base_materials[0] = base_materials[1] = base_materials[2] = 0;
  EXPECT_TRUE(item_dismantle_offline(4));
  EXPECT_EQ(squad_stash_len, 2);
  EXPECT_EQ(squad_stash[1], 5);
  EXPECT_EQ(base_materials[0], (49 * 8) / 100);
  EXPECT_EQ(base_materials[1], (49 * 4) / 100);
  EXPECT_FALSE(item_dismantle_offline(4));
}

TEST_F(Workshop, RecipeListingNeedsTheUnlocks) {
  base_tab = BASE_TAB_SHOP;
  base_shop_subtab = 1;
  EXPECT_TRUE(item_workshop_listed(4));
  EXPECT_FALSE(item_workshop_listed(0));
  EXPECT_FALSE(item_workshop_listed(38));
  base_unlock_bytes[2] = 1;
  EXPECT_TRUE(item_workshop_listed(38));
  EXPECT_FALSE(item_workshop_listed(39));
  base_server_features = 4;
  EXPECT_TRUE(item_workshop_listed(39));
  base_tab = BASE_TAB_WORKSHOP;
  EXPECT_FALSE(item_workshop_listed(4));
  squad_stash_add(4);
  EXPECT_TRUE(item_workshop_listed(4));
  base_tab = BASE_TAB_HANGAR;
  base_unlock_bytes[2] = 0;
  base_server_features = 0;
}

TEST_F(Workshop, StorageCountsStashSoldiersAndStocks) {
  EXPECT_EQ(base_storage_capacity(), 30);
  world_set_module_level(12, 5);
  EXPECT_EQ(base_storage_capacity(), 50);
  base_storage_bonus = 100000.0;  // +10 %
  EXPECT_EQ(base_storage_capacity(), 55);
  base_storage_bonus = 0.0;
  int32_t before = base_storage_used();
  squad_stash_add(8);
  squad_stash_add(8);
  data_rules[629] = 10;
  base_stocks[0] = 11;  // two started units
  base_stocks[1] = 3;   // rules[630] = 0 counts as 1 per unit
  EXPECT_EQ(base_storage_used(), before + 2 + 2 + 3);
  base_stocks[0] = base_stocks[1] = 0;
}

TEST_F(Workshop, SpecialPropertyText) {
  std::memset(data_text, 0, sizeof data_text);
  wstr_copy(data_text + 11538, u"Blast");
  wstr_copy(data_text + 11729, u"r. ");
  wstr_copy(data_text + 11736, u" cells");
  wstr_copy(data_text + 11547, u"Crit");
  wstr_copy(data_text + 11766, u"hit ");
  wstr_copy(data_text + 11524, u"Stun");
  wstr_copy(data_text + 11677, u"stuns");
  data_rules[2180] = 1;
  struct Case { int32_t kind, value; const char16_t* text; };
  const Case cases[] = {{6, 2, u"Blast: r. 2 cells"}, {7, 15, u"Crit: hit 15%"}, {4, 9, u"Stun: stuns"}, {0, 5, u""}, {12, 5, u""}};
  for (const Case& c : cases) {
    data_rules[2181 + 2 * 9] = c.kind;
    data_rules[2182 + 2 * 9] = c.value;
    char16_t out[ITEM_SPECIAL_UNITS];
    item_special_text(out, 9);
    EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << c.kind;
  }
}

TEST_F(Workshop, ModuleEntriesAndFreeCounts) {
  // Entry 5 (module 2) with recipe (4, 3, 1, 50, 2, 2): from level 1 to 2 costs 4, 3, 1 and 50,
  // needs workshop level 4, never parts.
  const int32_t recipe[6] = {4, 3, 1, 50, 2, 2};
  for (int32_t b = 0; b < 6; b++) data_rules[2286 + 6 * 5 + b] = recipe[b];
  data_rules[2290] = 3;
  item_module_entry_levels[5] = 1;
  const int32_t cost[6] = {4, 3, 1, 50, 0, 4};
  for (int32_t c = 0; c < 6; c++) EXPECT_EQ(item_module_entry_upgrade_cost(5, 2, c), cost[c]) << c;
  base_materials[0] = 4, base_materials[1] = 3, base_materials[2] = 1;
  profile_money = 50;
  workshop_at(3);
  EXPECT_FALSE(item_module_entry_can_make(5, 1));
  workshop_at(4);
  EXPECT_TRUE(item_module_entry_can_make(5, 1));
  item_module_entry_levels[5] = 3;
  EXPECT_FALSE(item_module_entry_can_make(5, 1));  // at the cap
  item_module_entry_levels[5] = 0;
  // A module held 3 times, worn in both slots of one member: 1 free.
  std::memset(squad_module_slots, 0, sizeof squad_module_slots);
  squad_module_stock[2] = 3;
  squad_module_slots[1][0] = squad_module_slots[1][1] = 2;
  EXPECT_EQ(squad_module_free(2), 1);
  EXPECT_EQ(item_module_entry_free(5), 1);
  EXPECT_EQ(item_module_entry_owned(5), 3);
  // Gear grades: never below 0 even when the server reports fewer than are worn.
  std::memset(squad_gear_grades, 0, sizeof squad_gear_grades);
  squad_gear_grade_stock[2] = 1;
  squad_gear_grades[0] = squad_gear_grades[3] = 2;
  EXPECT_EQ(squad_gear_grade_free(2), 0);
  EXPECT_EQ(squad_gear_grade_free(4), 0);
  // Perks: stock 2 carried by two members is 0 free.
  std::memset(squad_perks, 0, sizeof squad_perks);
  squad_perk_stock[5] = 2;
  squad_perks[0] = squad_perks[2] = 5;
  EXPECT_EQ(squad_perk_free(5), 0);
  EXPECT_EQ(squad_perk_free(17), 0);
  squad_module_stock[2] = 0;
  squad_gear_grade_stock[2] = 0;
  squad_perk_stock[5] = 0;
}

TEST_F(Workshop, ModuleStatsText) {
  std::memset(data_text, 0, sizeof data_text);
  wstr_copy(data_text + 16743, u" · ");
  wstr_copy(data_text + 17539, u"Health ");
  wstr_copy(data_text + 23006, u"Cooldown ");
  wstr_copy(data_text + 23074, u"Move ");
  data_rules[1813 + 14 * 3 + 1] = 10;
  data_rules[1813 + 14 * 3 + 2] = -2;
  data_rules[1813 + 14 * 3 + 8] = 3;
  char16_t out[SQUAD_LINE_UNITS];
  item_module_stats_text(out, 3);
  EXPECT_EQ(std::u16string(out), u"Health +10 · Cooldown -2 · Move +1,5");
  item_module_stats_text(out, 9);
  EXPECT_EQ(std::u16string(out), u"");
}

TEST_F(Workshop, RequestMessageBytes) {
  struct Case { void (*send)(); std::vector<uint8_t> bytes; };
  squad_current_member = 2;
  const Case cases[] = {
      {[] { squad_send_gear_grade_action(1, 3); }, {6, 0, 127, 1, 2, 3}},
      {[] { item_module_entry_send(2, 0); }, {6, 0, 127, 2, 0, 2}},
      {[] { item_module_entry_send(3, 1); }, {6, 0, 127, 3, 0, 3}},
      {[] { item_module_entry_send(6, 0); }, {6, 0, 216, 3, 0, 3}},
      {[] { item_module_entry_send(11, 1); }, {6, 0, 216, 4, 0, 8}},
      {[] { squad_send_module_action(0, 5, 4); }, {6, 0, 216, 0, 5, 4}},
      {[] { item_send_perk_request(2, 0, 16); }, {6, 0, 218, 2, 0, 16}},
      {[] { base_send_stock_action(3); }, {4, 0, 137, 3}},
      {[] { base_send_stock_action(((0b101 ^ (1 << 1)) & 0x7f) | 0x80); }, {4, 0, 137, 0x87}},
      {[] { base_send_production(1, 4, 0); }, {6, 0, 174, 1, 4, 0}},
  };
  for (const Case& c : cases) {
    c.send();
    EXPECT_EQ(sent(), c.bytes);
  }
  // The player actions go only online and not while a request waits.
  net_state = NET_ONLINE;
  net_send_action(PA_STOCK_ACTION, 0, 0);
  EXPECT_EQ(sent(), (std::vector<uint8_t>{6, 0, 27, 13, 0, 0}));
  int32_t count = net_test_sent_count;
  net_send_action(PA_CRAFT_ITEM, 4, 0);
  EXPECT_EQ(net_test_sent_count, count);
  net_state = NET_OFFLINE;
  squad_current_member = 0;
}

TEST_F(Workshop, CrateFieldsAndTierNames) {
  std::memset(base_crates, 0, sizeof base_crates);
  base_crates[0][0] = 40;        // beyond the kinds: shown as kind 18
  base_crates[0][1] = 0xF3;      // tier 3 in the low bits
  base_crates[0][4] = 0xFD;      // level 5 in the low 3 bits
  base_crates[1][0] = 2;
  base_crates[1][1] = 12;        // a tier without a name
  EXPECT_EQ(base_crate_kind(0), 18);
  EXPECT_EQ(base_crate_kind(1), 2);
  EXPECT_EQ(base_crate_level(0), 5);
  EXPECT_EQ(base_crate_tier_name(0), data_text + 349);
  EXPECT_EQ(base_crate_tier_name(1), data_text + 33930);
  EXPECT_EQ(base_crate_kind(6), 18);
}

TEST_F(Workshop, DeliveryCellSearch) {
  // Seed 1: the first candidate around (11, -4) is empty land.
  ship_cell_x = 11, ship_cell_y = -4;
  int32_t x = 0, y = 0;
  ASSERT_TRUE(base_crate_find_cell(&x, &y));
  // The first candidate: radius 3 at angle 3 radians.
  EXPECT_EQ(x, 11 + (int32_t)(-0.9899925f * 3.0f));
  EXPECT_EQ(y, -4 + (int32_t)(0.14112f * 3.0f));
  // Online, a server window that gives every cell around the airship a building leaves no room.
  online_mode = 1;
  std::string grid = test_grid(142, ship_cell_x - 52, ship_cell_y - 52, std::vector<uint8_t>(SERVER_GRID_CELLS, 1));
  net_dispatch((const uint8_t*)grid.data(), (int32_t)grid.size());
  ASSERT_EQ(server_grid_b.received, 1);
  EXPECT_FALSE(base_crate_find_cell(&x, &y));
  server_grid_b.received = 0;
  online_mode = 0;
  ship_cell_x = ship_cell_y = 0;
}

TEST_F(Workshop, SpeedText) {
  struct Case { int32_t language; float seconds; const char16_t* text; };
  const Case cases[] = {{0, 2.0f, u"2"}, {0, 2.5f, u"2,5"}, {0, 2.96f, u"3"}, {0, 0.3f, u"0,3"}, {1, 0.3f, u"0.3"},
                        {1, 2.0f, u"2"}};
  for (const Case& c : cases) {
    cfg_language = c.language;
    char16_t out[16];
    base_speed_text(out, out + 16, c.seconds);
    EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << c.seconds << " in language " << c.language;
  }
  cfg_language = 0;
}

TEST_F(Workshop, StockUnitsAndProductionChoice) {
  EXPECT_EQ(base_stock_unit(0), 1);
  data_rules[630] = 25;
  EXPECT_EQ(base_stock_unit(1), 25);
  // Two own production buildings in reach with counter sums 5 and 9: the second is chosen.
  data_rules[517] = 3;
  account_id = 77;
  std::memset(world_objects, 0, sizeof world_objects);
  world_object_count = 3;
  auto put = [](int32_t i, uint32_t owner, int32_t x, int32_t ready, int32_t sum) {
    uint8_t* r = world_objects[i];
    std::memcpy(r, &owner, 4);
    std::memcpy(r + 4, &x, 4);
    r[12] = WORLD_OBJECT_KIND_PRODUCTION;
    r[14] = (uint8_t)ready;
    std::memcpy(r + 20 + 4 * 6, &sum, 4);
  };
  put(0, 77, 1, 1, 5);
  put(1, 77, -2, 1, 9);
  put(2, 78, 0, 1, 50);  // another player's
  int32_t n = 0;
  EXPECT_EQ(base_production_pick(&n), 1);
  EXPECT_EQ(n, 2);
  put(1, 77, 9, 1, 9);  // out of reach
  EXPECT_EQ(base_production_pick(&n), 0);
  world_object_count = 0;
  account_id = 0;
}

TEST_F(Workshop, SaveBlockKeepsTheMaterialsOffline) {
  base_materials[0] = 12, base_materials[1] = 3, base_materials[2] = 40;
  squad_block_build();
  base_materials[0] = base_materials[1] = base_materials[2] = 0;
  squad_block_apply();
  EXPECT_EQ(base_materials[0], 12);
  EXPECT_EQ(base_materials[1], 3);
  EXPECT_EQ(base_materials[2], 40);
  // Online the block carries zero there, and a negative stored amount reads as 0.
  online_mode = 1;
  squad_block_build();
  EXPECT_EQ(squad_block[SQB_MATERIAL0] | squad_block[SQB_MATERIAL1] | squad_block[SQB_MATERIAL2], 0);
  online_mode = 0;
  squad_block[SQB_MATERIAL2 + 3] = 0x80;
  squad_block_apply();
  EXPECT_EQ(base_materials[2], 0);
}

}  // namespace
