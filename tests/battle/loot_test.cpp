// Loot pickup and which kind may carry which item where.
#include <gtest/gtest.h>

#include <string>

#include "battle/loot.h"
#include "data/datafile.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "data/rules.h"
#include "data/tables.h"
#include "scene/fx.h"
#include "squad/squad.h"

static void drop(int x, int y, int kind, int value) {
  battle_loot[battle_loot_count++] = LootDrop{x, y, kind, value, 0.0f};
}

// Each pickup case starts a battle with nothing found, dropped or shown yet and an empty stash,
// whatever ran before it.
class LootPickup : public ::testing::Test {
 protected:
  void SetUp() override {
    battle_loot_reset();
    battle_loot_count = 0;
    fx_text_count = 0;
    squad_stash_len = 0;
  }
};

TEST_F(LootPickup, TwoDropsOnOneCellAreBothTakenTheLaterFirst) {
  battle_map_draw({});
  battle_put_unit(0, 0, 4, 4);
  drop(9, 9, LOOT_MONEY, 7);
  drop(4, 4, LOOT_MONEY, 5);
  drop(4, 4, LOOT_BONUS, 3);
  battle_pickup_at_unit(0);
  EXPECT_EQ(battle_money, 5);
  EXPECT_EQ(battle_parts, 3);
  ASSERT_EQ(battle_loot_count, 1);
  EXPECT_EQ(battle_loot[0].value, 7);
  ASSERT_EQ(fx_text_count, 2);
  EXPECT_EQ(fx_text_pool[0].text[0], u'+');
  EXPECT_FLOAT_EQ(fx_text_pool[0].y, 1.9f);
}

TEST_F(LootPickup, OnlyASquadPersonPicksUp) {
  battle_map_draw({});
  battle_put_unit(5, 1, 4, 4);   // a machine
  battle_put_unit(21, 0, 5, 5);  // a drone of the squad
  drop(4, 4, LOOT_MONEY, 5);
  drop(5, 5, LOOT_MONEY, 5);
  battle_pickup_at_unit(0);
  battle_pickup_at_unit(1);
  EXPECT_EQ(battle_loot_count, 2);
  EXPECT_EQ(battle_money, 0);
}

TEST_F(LootPickup, ASecondItemGoesToTheHandOrTheStash) {
  battle_map_draw({});
  Unit* free_hand = battle_put_unit(0, 0, 4, 4);
  Unit* full_hand = battle_put_unit(0, 0, 6, 6);
  full_hand->item2 = 30;
  int blade = -1;
  for (int i = 12; i < 39 && blade < 0; i++) {
    if (data_item_types[i].item_class == 3 && !unit_item_is_default_weapon(i)) blade = i;
  }
  if (blade < 0) {
    blade = 20;
    data_item_types[20].item_class = 3;
  }
  drop(4, 4, LOOT_ITEM, blade);
  drop(6, 6, LOOT_ITEM, blade);
  battle_pickup_at_unit(0);
  battle_pickup_at_unit(1);
  EXPECT_EQ(free_hand->item2, blade);
  EXPECT_EQ(free_hand->item2_ammo, data_item_types[blade].magazine);
  EXPECT_EQ(full_hand->item2, 30);  // a found weapon it could use goes to the stash
  EXPECT_EQ(battle_loot_taken, 2);
  EXPECT_EQ(battle_found_count, 2);
}

// A found item bound for a full stash stays where it lies, and the player is told why; what
// fits in the hand, money and parts are still taken.
TEST_F(LootPickup, AnItemForAFullStashStaysWhereItLies) {
  battle_map_draw({});
  const std::u16string marker = u"STASH FULL";
  for (size_t i = 0; i <= marker.size(); i++) data_text[6400 + i] = i < marker.size() ? marker[i] : 0;
  Unit* full_hand = battle_put_unit(0, 0, 4, 4);
  full_hand->item2 = 30;
  squad_stash_len = squad_stash_capacity();
  for (int i = 0; i < squad_stash_len; i++) squad_stash[i] = 5;
  drop(4, 4, LOOT_MONEY, 6);
  drop(4, 4, LOOT_ITEM, 7);
  battle_pickup_at_unit(0);
  ASSERT_EQ(battle_loot_count, 1) << "the item stays, the money is taken";
  EXPECT_EQ(battle_loot[0].kind, LOOT_ITEM);
  EXPECT_EQ(battle_loot[0].value, 7);
  EXPECT_EQ(battle_money, 6);
  EXPECT_EQ(battle_loot_taken, 0);
  EXPECT_EQ(battle_found_count, 0);
  EXPECT_EQ(squad_stash_len, squad_stash_capacity());
  EXPECT_EQ(battle_loot_takeable(0, 0), 0);
  ASSERT_GE(fx_text_count, 1);
  EXPECT_EQ(std::u16string(fx_text_pool[0].text), u"STASH FULL");
  // A free hand that can use it takes it although the stash is full.
  Unit* free_hand = battle_put_unit(0, 0, 6, 6);
  battle_loot[0].cell_x = battle_loot[0].cell_y = 6;
  int usable = unit_item_usable(0, 1, 7);
  EXPECT_EQ(battle_loot_takeable(0, 1), usable);
  if (usable) {
    battle_pickup_at_unit(1);
    EXPECT_EQ(free_hand->item2, 7);
    EXPECT_EQ(battle_loot_count, 0);
  }
  // With room in the stash the item is taken.
  squad_stash_len = 3;
  battle_loot_count = 0;
  drop(4, 4, LOOT_ITEM, 7);
  battle_pickup_at_unit(0);
  EXPECT_EQ(battle_loot_count, 0);
  EXPECT_EQ(squad_stash_len, 4);
  EXPECT_EQ(squad_stash[3], 7);
}

TEST_F(LootPickup, TheEleventhFoundItemIsCountedButNotListed) {
  battle_map_draw({});
  battle_put_unit(0, 0, 4, 4);
  for (int i = 0; i < 11; i++) drop(4, 4, LOOT_ITEM, 12 + i);
  battle_pickup_at_unit(0);
  EXPECT_EQ(battle_loot_taken, 11);
  EXPECT_EQ(battle_found_count, BATTLE_FOUND_MAX);
  EXPECT_EQ(battle_found_items[0], 22);  // the later record first
  // Default weapons are counted and never listed.
  battle_loot_reset();
  drop(4, 4, LOOT_ITEM, 1);
  battle_pickup_at_unit(0);
  EXPECT_EQ(battle_loot_taken, 1);
  EXPECT_EQ(battle_found_count, 0);
}

TEST_F(LootPickup, ItemUseByKindAndSlot) {
  // Equipment follows its class mask: bit of the kind's class index, bit 8 for the second slot.
  data_rules[744 + 20 * 41 + 14] = (1 << 2) | (1 << 8);
  struct Case {
    int kind, second, item, usable;
  } cases[] = {
      {2, 0, 41, 1}, {1, 0, 41, 0}, {7, 1, 41, 1}, {2, 0, 42, 0},
      {0, 1, 30, 1}, {0, 0, 39, 1}, {0, 0, 28, 1}, {3, 0, 26, 1}, {3, 0, 27, 0},
      {19, 0, 11, 1}, {19, 0, 12, 0}, {20, 0, 29, 1}, {25, 0, 38, 1}, {9, 0, 5, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unit_item_usable(c.kind, c.second, c.item), c.usable) << c.kind << " " << c.second << " " << c.item;
  // By item class: melee never in the main slot, always in the second.
  for (int item = 0; item < 40; item++) {
    int cls = data_item_types[item].item_class;
    if (cls == 3) {
      EXPECT_EQ(unit_item_usable(9, 0, item), 0) << item;
      EXPECT_EQ(unit_item_usable(9, 1, item), 1) << item;
    }
    EXPECT_EQ(unit_item_usable(1, 0, item), cls == 0) << item;
    EXPECT_EQ(unit_item_usable(2, 0, item), cls == 2) << item;
    EXPECT_EQ(unit_item_usable(18, 0, item), cls == 0 || cls == 1) << item;
  }
  EXPECT_EQ(unit_item_usable(0, 0, 54), 0);
  EXPECT_EQ(unit_item_usable(0, 0, -1), 0);
}
