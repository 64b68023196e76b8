// The unit kind rules, the soldier bonuses and the small queries over the unit array.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_main.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "net/net.h"
#include "squad/squad.h"

// The soldier bonus cases change the battle's mode switches and the slot tables: each starts
// from a campaign battle with empty slots, whatever ran before it.
class SoldierBonuses : public ::testing::Test {
 protected:
  // Runs before each case of the fixture. The tables are cleared whole because bonuses are looked
  // up by unit slot or roster row, and a new unit takes over a slot that an earlier test may have
  // filled. data_rules and squad_roster are not reset here, so a case that depends on them sets
  // its own values.
  void SetUp() override {
    wmode = 0;
    battle_duel = 0;
    battle_plain_stats = 0;
    std::memset(unit_slot_gear_grade, 0, sizeof unit_slot_gear_grade);
    std::memset(unit_slot_modules, 0, sizeof unit_slot_modules);
    std::memset(unit_slot_perk, 0, sizeof unit_slot_perk);
    std::memset(unit_perk_sprint, 0, sizeof unit_perk_sprint);
    std::memset(battle_armor_levels, 0, sizeof battle_armor_levels);
    // These two are the roster's own tables, by squad row; the unit_slot tables above go by battle
    // slot.
    std::memset(squad_module_slots, 0, sizeof squad_module_slots);
    std::memset(squad_perks, 0, sizeof squad_perks);
  }
};

TEST(UnitKinds, DefaultWeaponsAndClasses) {
  struct Case {
    int kind, weapon, class_index;
    bool soldier, vehicle, bonus;
  } cases[] = {
      {0, 8, 0, true, false, false},   {3, 11, 3, true, false, false},  {5, 13, -9, false, false, false},
      {7, 15, -7, false, false, true}, {9, 16, -5, false, false, true}, {18, 26, 4, true, false, false},
      {20, 28, 6, true, false, false}, {22, 30, 8, false, false, false}, {23, 34, 9, false, false, false},
      {25, 36, 7, true, false, false}, {26, 36, 12, false, false, true}, {27, 37, 13, false, false, true},
      {28, 14, 14, false, false, false}, {29, 20, 15, false, false, true}, {30, 20, 16, false, true, true},
      {31, 33, 17, false, true, false}, {32, 21, 18, false, true, false},
  };
  for (const Case& c : cases) {
    // In these rows the weapon is the kind plus 8 up to kind 22 (20 gives 28), except for kind 9,
    // which has 16. Later kinds follow no such step.
    EXPECT_EQ(unit_type_weapon_item(c.kind), c.weapon) << c.kind;
    // Kinds 0 and 3 are their own class index. From kind 5 on it is the kind minus 14, so 5 gives
    // -9 and 32 gives 18; kind 25 is the exception with 7. The index can be negative, so it needs
    // a check before it is used to address a table.
    EXPECT_EQ(unit_kind_class_index(c.kind), c.class_index) << c.kind;
    EXPECT_EQ(unit_kind_is_soldier(c.kind) != 0, c.soldier) << c.kind;
    EXPECT_EQ(unit_kind_is_vehicle(c.kind) != 0, c.vehicle) << c.kind;
    EXPECT_EQ(unit_kind_has_bonus_drop(c.kind) != 0, c.bonus) << c.kind;
  }
  for (int item : {0, 3, 29, 31}) EXPECT_TRUE(unit_item_is_default_weapon(item));
  // 4, 28 and 32 lie right beside accepted items. Item 28 is the weapon of kind 20 in the table
  // above and still does not count as a default weapon, so this query does not simply reverse
  // unit_type_weapon_item.
  for (int item : {4, 28, 32, -1}) EXPECT_FALSE(unit_item_is_default_weapon(item));
}

TEST(UnitKinds, RulesDrivenKindsRaisedCellsAndBudget) {
  // Values that occur once show which rule feeds which query: 76 in rule 1156 is the accuracy of
  // kind 28, 14 in 1174 the hit points of kind 32, 4 in 1154 the cost of kind 28 and 13 in 1160
  // the lowest level of kind 29.
  data_rules[1155] = 6, data_rules[1156] = 76, data_rules[1162] = 9;
  data_rules[1172] = 6, data_rules[1173] = 9, data_rules[1174] = 14;
  data_rules[1153] = 9, data_rules[1154] = 4, data_rules[1160] = 13, data_rules[1161] = 7;
  EXPECT_EQ(unit_type_hp(28), 6);
  EXPECT_EQ(unit_type_hp(29), 9);
  EXPECT_EQ(unit_type_hp(30), 6);
  EXPECT_EQ(unit_type_hp(31), 9);
  EXPECT_EQ(unit_type_hp(32), 14);
  // None of the rules written above holds 15.
  EXPECT_EQ(unit_type_hp(16), 15);
  EXPECT_EQ(unit_type_accuracy(28), 76);
  EXPECT_EQ(unit_type_accuracy(29), 60);
  EXPECT_EQ(unit_kind_cost(28), 4);
  EXPECT_EQ(unit_kind_min_level(29), 13);
  EXPECT_EQ(unit_kind_cost(24), 11);
  EXPECT_EQ(unit_kind_min_level(24), 16);
  EXPECT_EQ(unit_kind_max_level(10), 15);
  EXPECT_EQ(unit_kind_max_level(16), 0);
  EXPECT_EQ(unit_kind_cost(9), 0);  // the boss is never bought
  data_rules[1197] = 200;
  for (int kind : {0, 13, 21, 23, 28}) EXPECT_TRUE(unit_fits_raised_cell(kind)) << kind;
  // -1 and 33 lie just outside the kinds used in these tests, 0 to 32, and must get a plain no.
  for (int kind : {9, 10, 17, 24, 29, 30, -1, 33}) EXPECT_FALSE(unit_fits_raised_cell(kind)) << kind;
}

TEST_F(SoldierBonuses, SlotsCountOnlyInWorldBattles) {
  battle_map_draw({});
  Unit* s = battle_put_unit(0, 0, 3, 3);
  unit_slot_modules[0][0] = 2;
  unit_slot_modules[0][1] = 5;
  squad_module_slots[1][0] = 7;
  uint8_t slots[2];
  wmode = 0;
  // The array starts uninitialised and is read right after the call, so the function has to write
  // both entries even when it grants nothing.
  unit_bonus_slots(s, slots);
  EXPECT_EQ(slots[0], 0);
  EXPECT_EQ(slots[1], 0);
  wmode = 1;
  unit_bonus_slots(s, slots);
  EXPECT_EQ(slots[0], 2);
  EXPECT_EQ(slots[1], 5);
  // Where the record lives decides the table: one in battle_units reads unit_slot_modules by its
  // slot, one in squad_roster reads squad_module_slots by its row.
  unit_bonus_slots(&squad_roster[1], slots);  // a roster record: the roster copy
  EXPECT_EQ(slots[0], 7);
  squad_roster[1].kind = 5;                    // not a person
  unit_bonus_slots(&squad_roster[1], slots);
  EXPECT_EQ(slots[0], 0);
  battle_plain_stats = 1;
  unit_bonus_slots(s, slots);
  EXPECT_EQ(slots[0], 0);
  // Cleared before the duel switch is set, so that each switch is seen to empty the slots by
  // itself.
  battle_plain_stats = 0;
  battle_duel = 1;
  unit_bonus_slots(s, slots);
  EXPECT_EQ(slots[0], 0);
}

TEST_F(SoldierBonuses, StatDeltasAndTheMobilityFloor) {
  Unit u = {};
  u.max_hp = 10;
  u.hp = 4;
  u.accuracy = 60;
  u.mobility = 12;
  const double deltas[3] = {100000.0, 30000.0, -500000.0};  // +10 %, +3, -50 %
  // Deltas are in ten-thousandths. 100000 is 10 percent, so 10 maximum hit points become 11; 30000
  // adds 3 points to accuracy; -500000 halves mobility from 12 to 6. Current hit points are filled
  // to the new maximum, from 4 to 11.
  unit_add_stat_deltas(&u, deltas);
  EXPECT_EQ(u.max_hp, 11);
  EXPECT_EQ(u.hp, 11);
  EXPECT_EQ(u.accuracy, 63);
  EXPECT_EQ(u.mobility, 6);
  const uint8_t none[2] = {0, 0};
  u.mobility = 1;
  // Even empty slots apply the floors: mobility 1 is raised to 2, and below 0 hit points become 1.
  // They stop at 1 and not at the maximum of 11, so this call does not refill.
  unit_add_slot_bonuses(&u, none);
  EXPECT_EQ(u.mobility, 2);
  u.hp = 0;
  unit_add_slot_bonuses(&u, none);
  EXPECT_EQ(u.hp, 1);
}

TEST_F(SoldierBonuses, ArmourHitPointsFromUpgradeLevels) {
  battle_map_draw({});
  wmode = 1;
  data_rules[2289] = 1;
  data_rules[2291] = 2;
  Unit* s = battle_put_unit(1, 0, 3, 3);
  s->hp = s->max_hp = 6;
  unit_slot_gear_grade[0] = 2;
  unit_slot_modules[0][0] = 4;
  // Gear grades count from 1, so grade 2 sits at index 1; a module sits at 2 plus its number, so
  // module 4 is at index 6.
  battle_armor_levels[1] = 3;      // gear grade 2 at level 3
  battle_armor_levels[2 + 4] = 1;  // module 4 at level 1
  battle_unit_armor_bonus(s);
  // The levels 3 and 1 add up to 4, times 2 hit points a level from rule 2291: 6 + 8 = 14.
  EXPECT_EQ(s->max_hp, 6 + (3 + 1) * 2);
  EXPECT_EQ(s->hp, 14);
  // With rule 2289 at 0 the bonus is off, and a second call adds nothing to the 14.
  data_rules[2289] = 0;
  battle_unit_armor_bonus(s);
  EXPECT_EQ(s->hp, 14);
}

TEST_F(SoldierBonuses, SlotPerkCopy) {
  squad_perks[2] = 5;
  // This count outlives the copy into slot 4 and is back at 0 after the copy into slot 0.
  battle_burning_cell_count = 3;
  unit_perk_sprint[4] = 1;
  battle_copy_slot_perk(4, 2);
  EXPECT_EQ(unit_slot_perk[4], 5);
  EXPECT_EQ(unit_slot_row[4], 2);
  EXPECT_EQ(unit_perk_sprint[4], 0);
  EXPECT_EQ(battle_burning_cell_count, 3);
  battle_copy_slot_perk(0, 7);  // rows above 6 have no perk
  EXPECT_EQ(unit_slot_perk[0], 0);
  EXPECT_EQ(battle_burning_cell_count, 0);
  // One bit for each roster row: bit 3 locks row 3 alone.
  net_roster_lock_mask = 1u << 3;
  EXPECT_TRUE(battle_roster_row_locked(3));
  EXPECT_FALSE(battle_roster_row_locked(2));
  EXPECT_FALSE(battle_roster_row_locked(7));
}

TEST(Queries, CellsTakenByUnitsDestinationsAndTheTwoByTwoCar) {
  battle_map_draw({});
  Unit* a = battle_put_unit(0, 0, 3, 3);
  // A unit on the move takes both the cell it stands on and the one it is heading for, here 3,3
  // and 4,3.
  a->dest_x = 4;
  Unit* car = battle_put_unit(30, 1, 10, 10);
  Unit* dead = battle_put_unit(0, 0, 20, 20);
  dead->alive = 0;
  struct Case {
    int x, y, except;
    bool taken;
  } cases[] = {
      {3, 3, -1, true}, {4, 3, -1, true}, {3, 3, 0, false},
      {10, 10, -1, true}, {11, 10, -1, true}, {10, 9, -1, true}, {11, 9, -1, true},
      {12, 10, -1, false}, {10, 11, -1, false}, {11, 9, 1, false},
      {20, 20, -1, false},  // a body does not take its cell
  };
  // The car's own cell is the corner of its block: from 10,10 it also covers the column to the
  // right and the row with the lower y, 9. The except argument is a unit slot, and -1 leaves
  // nobody out.
  for (const Case& c : cases) EXPECT_EQ(bmap_cell_taken(c.x, c.y, c.except) != 0, c.taken) << c.x << "," << c.y;
  // The table of every cell at once says the same, also for a car at the map's edge.
  Unit* edge_car = battle_put_unit(30, 1, 25, 0);
  for (int32_t except : {-1, 0, 1, 3}) {
    uint8_t taken[BATTLE_CELLS];
    unit_taken_cells(taken, except);
    for (int32_t c = 0; c < BATTLE_CELLS; c++)
      ASSERT_EQ(taken[c] != 0, bmap_cell_taken(c % 26, c / 26, except) != 0) << "cell " << c << " except " << except;
  }
  edge_car->alive = 0;
  EXPECT_FALSE(bmap_cell_free(11, 9));
  EXPECT_TRUE(bmap_cell_free(12, 9));
  EXPECT_EQ(unit_at_cell(10, 10), 1);
  EXPECT_EQ(unit_at_cell(20, 20), -1);
  EXPECT_EQ(unit_body_at_cell(20, 20), 2);
  EXPECT_EQ(unit_squad_alive_count(), 1);
  EXPECT_EQ(unit_index_of(car), 1);
  Unit outside = {};
  EXPECT_EQ(unit_index_of(&outside), -1);
  EXPECT_EQ(unit_index_of(&battle_units[battle_unit_count]), -1);  // a slot past the count
  EXPECT_EQ(unit_index_of(nullptr), -1);
  EXPECT_EQ(unit_squad_ready_count(), 4);
  battle_selected_unit = 0;
  // Measured from the cell the unit stands on, 3,3, and not from its destination at column 4: 3
  // squared plus 4 squared.
  EXPECT_EQ(unit_selected_dist2(6, 7), 9 + 16);
}

TEST(Queries, ArmourAmmunitionCooldownAndModifiers) {
  battle_map_draw({});
  data_rules[1175] = 2;
  Unit* soldier = battle_put_unit(2, 0, 1, 1);
  unit_slot_gear_grade[0] = 3;
  Unit* car = battle_put_unit(30, 1, 10, 10);
  Unit* shield = battle_put_unit(32, 1, 11, 10);
  Unit* golem = battle_put_unit(24, 1, 5, 5);
  EXPECT_EQ(unit_armor(soldier), 3);
  EXPECT_EQ(unit_armor(golem), 3);
  EXPECT_EQ(unit_armor(shield), 1);
  EXPECT_EQ(unit_armor(car), 0);
  // Indexed by the shield's slot and stored as the carrier's slot plus one, so 2 means the car in
  // slot 1. The car's armour then equals rule 1175.
  unit_carrier_link[2] = 2;  // the shield rides on slot 1
  EXPECT_EQ(unit_armor(car), 2);
  // The link stays set, but a dead shield protects nothing.
  shield->alive = 0;
  EXPECT_EQ(unit_armor(car), 0);
  Unit copy = *soldier;      // a record outside the array has no gear grade
  EXPECT_EQ(unit_armor_tier(&copy), 0);
  EXPECT_EQ(unit_armor(&copy), 0);
  soldier->weapon = 2;
  EXPECT_EQ(unit_ammo_max(soldier), data_item_types[2].magazine);
  EXPECT_EQ(unit_ability_cooldown(soldier), 4);
  // Modifiers are stored in ten-thousandths too: 52500 reads as 5.25.
  unit_modifiers[0][21] = 52500.0;
  EXPECT_DOUBLE_EQ(unit_modifier(soldier, 21), 5.25);
  EXPECT_DOUBLE_EQ(unit_modifier(&copy, 21), 0.0);
  EXPECT_DOUBLE_EQ(unit_modifier(soldier, 37), 0.0);
  unit_modifiers[0][0] = 300000.0;  // 30
  EXPECT_EQ(unit_modifier_display(soldier), 3);
  // The reason is a text, and an empty one means the shot is not blocked, hence the look at its
  // first character.
  EXPECT_EQ(unit_blocked_reason(soldier, golem)[0], 0);  // nothing in the way
}

TEST(Queries, FlareSecuredBySquadWithoutEnemiesNear) {
  battle_map_draw({});
  battle_flare = 1;
  battle_flare_x = 8;
  battle_flare_y = 8;
  battle_put_unit(0, 0, 9, 9);
  EXPECT_TRUE(battle_flare_secured());
  Unit* m = battle_put_unit(5, 1, 10, 10);
  EXPECT_FALSE(battle_flare_secured());
  // At 10,10 the machine was two columns and two rows from the flare and contested it; three
  // columns away it no longer does.
  m->cell_x = 11;
  EXPECT_TRUE(battle_flare_secured());
  // The soldier is still beside the spot, but without a flare there is nothing to secure.
  battle_flare = 0;
  EXPECT_FALSE(battle_flare_secured());
}
