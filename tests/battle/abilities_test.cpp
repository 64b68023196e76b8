// Class abilities and perks as fixtures: where the perk records and the hero rows sit in the
// rules table, the ranges, costs and cool-downs of the abilities and their effect on the target,
// the perk actions and their upkeep, the cover of perks 1 and 4, and the hack with its cap and
// the kinds it cannot affect.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "mapgen_support.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/ui.h"

// The tests set up a small battle with ability_field, adjust the few values a case needs, and then
// either ask the range and perk functions directly or play as the user does: battle_order_key
// chooses a mode, battle_cell_click chooses a cell. Results are read from the action queue, the
// points and charges left, the units and the banners. Battle, rules table and random generator are
// shared globals, so the field has to be rebuilt before a case that relies on a fresh state. The
// face helper turns two cells into the heading a placed unit needs.
static float face(int fx, int fy, int tx, int ty) { return math_atan2((float)(tx - fx), (float)(ty - fy)); }

// A world battle on the shipped rules: a soldier of the kind in slot 0 at (10, 5) with the perk,
// two action points and two charges, a machine of kind 5 at (10, 10); the player's turn.
static Unit* ability_field(int kind, int perk = 0) {
  // Tests write into data_rules, so the shipped values are loaded again for each field.
  EXPECT_TRUE(mapgen_load_content_rules());
  EXPECT_EQ(duel_rules_load(), 1);
  battle_map_draw({});
  game_state = PLAY;
  ui_menu_open = 0;
  // Perks exist only in a world battle outside duels; with wmode 0 or battle_duel set,
  // unit_perk_id gives 0.
  wmode = 1;
  battle_duel = battle_special_mode = battle_plain_stats = 0;
  battle_side_to_move = 0;
  battle_intro_timer = 0.0f;
  battle_deploy_phase = battle_auto_play = battle_result_countdown = 0;
  battle_exit_unit = -1;
  battle_barrage_calls = 0;
  battle_order_mode = MODE_NONE;
  battle_order_sub = 0;
  battle_target_unit = -1;
  battle_selected_unit = 0;
  battle_losses = 0;
  // The arrays kept by unit slot outlive a battle, so a perk or hack state from the previous case
  // would otherwise stick to the new units.
  battle_perks_reset();
  act_clear();
  std::memset(unit_hacked, 0, sizeof unit_hacked);
  std::memset(unit_hacked_turns, 0, sizeof unit_hacked_turns);
  // Units are numbered in the order they are put down: this soldier is 0, the machine below is 1,
  // and units added by a test start at 2.
  Unit* s = battle_put_unit(kind, 0, 10, 5, face(10, 5, 10, 10));
  s->accuracy = 60;
  s->weapon = 1;
  s->ammo = 3;
  s->ap = 2;
  s->charges = 2;
  s->mobility = 14;
  unit_slot_perk[0] = (uint8_t)perk;
  unit_slot_row[0] = 0;
  // Field 0 equal to 1 marks a perk with an action to trigger. The slot is primed here, and using
  // the action clears it.
  unit_perk_primed[0] = unit_perk_param(perk, 0) == 1;
  Unit* t = battle_put_unit(5, 1, 10, 10, face(10, 10, 10, 5));
  t->alerted = 1;
  t->weapon = 1;
  // What is seen depends on where the units stand, so this comes after both are placed.
  battle_update_vision();
  return s;
}

TEST(PerkRecords, PerksAndHeroesOwnSeparateRulesEntries) {
  ASSERT_TRUE(mapgen_load_content_rules());
  // Perks 1..7 sit at 2356 + 14 perk, perks 8..16 at 2365 + 14 perk: 2370..2467 and 2477..2602.
  struct Case {
    // The index is the first record's base plus 14 per perk plus the field, for example perk 11,
    // field 1: 2365 + 154 + 1 = 2520.
    int perk, field, index;
  } cases[] = {{1, 0, 2370}, {7, 13, 2467}, {8, 0, 2477}, {16, 13, 2602}, {11, 1, 2520}};
  for (const Case& c : cases) {
    // A marker is written straight into the table and read back through the function, which proves
    // the position rather than the shipped value.
    data_rules[c.index] = 777;
    EXPECT_EQ(unit_perk_param(c.perk, c.field), 777) << c.perk << "/" << c.field;
    data_rules[c.index] = 0;
  }
  EXPECT_EQ(unit_perk_param(0, 1), 0);
  EXPECT_EQ(unit_perk_param(17, 1), 0);
  // A record has fields 0 to 13. Without the range check, field 14 of perk 3 would land on 2356 +
  // 42 + 14 = 2412, the first value of perk 4.
  EXPECT_EQ(unit_perk_param(3, 14), 0);
  // The hero rows begin at 2607 (five values per hero); their grenades and charges are
  // 2530 + 5 x name slot for the hero name slots 16..23, the fourth and fifth value of each row.
  for (int perk = 1; perk <= 16; perk++) {
    for (int f = 0; f < 14; f++) {
      int index = (perk <= 7 ? 2356 : 2365) + 14 * perk + f;
      EXPECT_LT(index, 2607) << "perk " << perk << " field " << f << " reaches into the hero rows";
    }
  }
  for (int n = 16; n <= 23; n++) {
    // For slot 16 both sides are 2610, and the line below gives 2611.
    EXPECT_EQ(2530 + 5 * n, 2607 + 5 * (n - 16) + 3);
    EXPECT_EQ(2531 + 5 * n, 2607 + 5 * (n - 16) + 4);
  }
}

TEST(PerkRecords, ASoldierOfAnotherNameSlotNeverReadsThePerkRecordsAsHeroValues) {
  // Name slot 4 would point 2530 + 20 = 2550 into perk 13's record: only heroes read that place.
  for (int n : {4, 17}) {
    // Loaded again for each name slot, because the two writes below change the table.
    ASSERT_TRUE(mapgen_load_content_rules());
    data_rules[2550] = 5;  // perk 13, field 3
    squad_count = 1;
    squad_selected[0] = 1;
    unit_init_recruit(&squad_roster[0], 0);
    // Set after unit_init_recruit, so that the case's name slot is the one in force.
    squad_roster[0].name_index = n;
    data_rules[2530 + 5 * 17] = 2;  // hero 17's grenades
    wmode = 0;
    battle_begin();
    int extra = n == 17 ? 2 : 0;
    // Slot 4 must keep the plain single grenade; reading the perk record would give 1 + 5 = 6.
    // Slot 17 is a hero and gets 1 + 2 = 3.
    EXPECT_EQ(battle_units[0].grenades, 1 + extra) << "name slot " << n;
  }
}

// unit_perk_param reads the record whoever asks, and unit_perk_id tells which perk a soldier
// carries. unit_perk_value also demands the matching kind and the rules switch, and gives 0
// otherwise.
TEST(PerkRecords, ValuesNeedTheKindAndTheSwitchActionsOnlyThePerk) {
  Unit* s = ability_field(0, 16);  // perk 16 belongs to kind 1
  EXPECT_EQ(unit_perk_id(s), 16);
  EXPECT_EQ(unit_perk_value(s, 16, 1), 0) << "another kind gets nothing";
  EXPECT_EQ(unit_perk_param(16, 1), 10) << "the record itself is there";
  s->kind = 1;
  EXPECT_EQ(unit_perk_value(s, 16, 1), 10);
  EXPECT_EQ(unit_ability_cooldown(s), 3);
  data_rules[RULE_PERK_VALUES_ON] = 0;
  EXPECT_EQ(unit_perk_value(s, 16, 1), 0);
  data_rules[RULE_PERK_VALUES_ON] = 1;
  // Outside world battles, in duels and for machines there is no perk.
  wmode = 0;
  EXPECT_EQ(unit_perk_id(s), 0);
  // Each condition is put back before the next one is tried, so that a zero has a single cause.
  wmode = 1;
  battle_duel = 1;
  EXPECT_EQ(unit_perk_id(s), 0);
  battle_duel = 0;
  EXPECT_EQ(unit_perk_id(&battle_units[1]), 0);
}

TEST(PerkRecords, TheDescriptionWritesMobilityInCells) {
  ASSERT_TRUE(mapgen_load_content_rules());
  char16_t buf[96];
  unit_perk_text(buf, buf + 96, 2);  // sprint: +6 half cells
  std::u16string text(buf);
  EXPECT_NE(text.find(u"+3"), std::u16string::npos);
  // Perk 2, field 1. Five half cells are two and a half cells, written with a decimal comma.
  data_rules[2356 + 28 + 1] = 5;
  unit_perk_text(buf, buf + 96, 2);
  EXPECT_NE(std::u16string(buf).find(u"+2,5"), std::u16string::npos);
  // The second argument is the end of the buffer, so three units of text and the closing zero fit.
  char16_t tiny[4];
  unit_perk_text(tiny, tiny + 4, 4);
  EXPECT_EQ(tiny[3], 0) << "a short buffer is cut and ended";
}

TEST(Abilities, RangesOfTheThrowTheDeploymentAndTheHack) {
  struct Case {
    int kind, perk;
    // Throw and deployment ranges are squared distances, while the hack range is a plain number of
    // cells.
    int throw2, deploy2, hack;
  } cases[] = {
      {18, 0, 144, 9, 4},   {18, 10, 225, 9, 4},  // long throw: 12 + 3
      {19, 0, 144, 18, 4},  {19, 8, 144, 38, 4},  // drone lead: (2 + 4)^2 + 2
      {20, 0, 144, 9, 4},   {20, 13, 144, 25, 4},  // turret lead: (2 + 3)^2
      {25, 14, 144, 9, 6},                         // intruder: 4 + 2
  };
  for (const Case& c : cases) {
    Unit* s = ability_field(c.kind, c.perk);
    EXPECT_EQ(unit_ability_throw_range2(s), c.throw2) << c.kind << "/" << c.perk;
    EXPECT_EQ(unit_deploy_range2(s), c.deploy2) << c.kind << "/" << c.perk;
    EXPECT_EQ(unit_hack_range(s), c.hack) << c.kind << "/" << c.perk;
  }
  Unit* s = ability_field(20, 13);
  EXPECT_EQ(unit_perk_extra_charges(s), 1);
}

TEST(Abilities, TheMedicHealsAWoundedSoldierWithinThreeCells) {
  Unit* s = ability_field(3);
  Unit* w = battle_put_unit(0, 0, 12, 7);  // squared distance 8
  w->hp = 2;
  // Within range but healthy, so the first refusal is about health alone. Moving the unit below
  // makes distance the reason for the second.
  Unit* far = battle_put_unit(0, 0, 13, 5);  // squared distance 9, unhurt
  battle_order_key(ORDER_ABILITY);
  ASSERT_EQ(battle_order_mode, MODE_HEAL);
  battle_cell_click(13, 5);  // not wounded
  EXPECT_EQ(battle_action_count, 0);
  // The cell and its destination are changed together, so the unit counts as standing there and
  // not as walking.
  far->cell_x = far->dest_x = 14;  // squared distance 16 and wounded: too far
  far->hp = 1;
  battle_cell_click(14, 5);
  EXPECT_EQ(battle_action_count, 0);
  // A refused click leaves the mode on, and the next click can still choose a valid patient.
  EXPECT_EQ(battle_order_mode, MODE_HEAL);
  battle_cell_click(12, 7);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_HEAL);
  // The medic is unit 0 and the machine 1, so the first soldier added is 2.
  EXPECT_EQ(battle_actions[0].target, 2);
  EXPECT_EQ(s->charges, 1);
  EXPECT_EQ(s->ap, 1);
  (void)w;
}

TEST(Abilities, TheSapperThrowsAsFarAsItsRangeWithTheAbilityFlag) {
  Unit* s = ability_field(18);
  battle_units[1].cell_x = battle_units[1].dest_x = 0;
  battle_order_key(ORDER_ABILITY);
  ASSERT_EQ(battle_order_mode, MODE_THROW);
  // Sub-mode 2 marks the throw as the class ability; it reaches the queued action as mode 1.
  ASSERT_EQ(battle_order_sub, 2);
  battle_cell_click(22, 6);  // 144 + 1: too far
  EXPECT_EQ(battle_action_count, 0);
  // The limit itself is allowed: 12 cells straight ahead are exactly 144.
  battle_cell_click(22, 5);  // 144
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_THROW);
  EXPECT_EQ(battle_actions[0].mode, 1);
  EXPECT_EQ(s->charges, 1);
  // The throw uses up both action points, unlike the medic's heal, which costs one.
  EXPECT_EQ(s->ap, 0);
}

// Only perk 11's fire is tested, by a direct call without a thrown charge. Around (14, 15) the
// machine one cell away diagonally burns. The boss in the centre is immune, the soldier beside it
// is on the thrower's side, and the last machine is three cells off.
TEST(Abilities, AnIncendiaryThrowSetsTheEnemiesAroundTheBlastBurning) {
  Unit* s = ability_field(18, 11);
  Unit* near = battle_put_unit(5, 1, 15, 16);
  Unit* boss = battle_put_unit(9, 1, 14, 15);
  Unit* own = battle_put_unit(0, 0, 13, 15);
  Unit* away = battle_put_unit(5, 1, 17, 15);
  unit_ability_throw_fire(0, 14, 15);
  EXPECT_EQ(near->burning, 2);
  EXPECT_EQ(boss->burning, 0);
  EXPECT_EQ(own->burning, 0);
  EXPECT_EQ(away->burning, 0);
  (void)s;
}

TEST(Abilities, OperatorsDeployWithTheirPerksTraitsAndOnlyWithinRange) {
  Unit* s = ability_field(19, 8);
  unit_slot_perk[0] = 8;
  battle_order_key(ORDER_ABILITY);
  ASSERT_EQ(battle_order_mode, MODE_DEPLOY);
  // Seven cells squared are 49, beyond the 38 that perk 8 allows; six cells give 36.
  battle_cell_click(17, 5);  // 49 > 38
  EXPECT_EQ(battle_unit_count, 2);
  battle_cell_click(16, 5);  // 36
  ASSERT_EQ(battle_unit_count, 3);
  const Unit* d = &battle_units[2];
  EXPECT_EQ(d->kind, 21);
  // The drone's accuracy is its type's value plus the enemy level, and perk 8 adds the last 10.
  EXPECT_EQ(d->accuracy, data_unit_types[21].accuracy + battle_enemy_level() + 10);
  EXPECT_EQ(s->charges, 1);
  EXPECT_EQ(s->ap, 1);

  Unit* t = ability_field(20, 12);
  battle_order_key(ORDER_ABILITY);
  battle_cell_click(12, 5);
  ASSERT_EQ(battle_unit_count, 3);
  EXPECT_EQ(battle_units[2].kind, 22);
  // The level is halved as a whole number, so an odd level rounds down; perk 12 adds the 4 and
  // starts the turret on overwatch.
  EXPECT_EQ(battle_units[2].max_hp, data_unit_types[22].hp + battle_enemy_level() / 2 + 4);
  EXPECT_EQ(battle_units[2].overwatch, 1);
  (void)t;
}

TEST(Abilities, TheTroopersShotAddsTheFollowUpAndTheCooldown) {
  Unit* s = ability_field(1, 16);
  battle_order_key(ORDER_ABILITY);
  ASSERT_EQ(battle_order_mode, MODE_AIM);
  ASSERT_EQ(battle_order_sub, 1);
  // Choosing the ability already picks the machine as the target, so the click on its cell
  // confirms the shot.
  ASSERT_EQ(battle_target_unit, 1);
  battle_cell_click(10, 10);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].follow, 1);
  EXPECT_EQ(s->cooldown, 3) << "4 less perk 16's one turn";
}

// ---- the hack ----

TEST(Hack, TheChanceIsCappedAt95AndRefusedAgainstKindsItCannotTake) {
  Unit* s = ability_field(25);
  EXPECT_EQ(unit_hack_chance(s, &battle_units[1]), -1) << "five cells is beyond the hack range of 4";
  // Four cells is the last distance in range. A chance of -1 means that no hack is possible, which
  // differs from a poor chance.
  battle_units[1].cell_y = battle_units[1].dest_y = 9;
  EXPECT_EQ(unit_hack_chance(s, &battle_units[1]), 55);
  s->level = 20;
  EXPECT_EQ(unit_hack_chance(s, &battle_units[1]), 95) << "55 + 80 is capped";
  s = ability_field(25, 14);
  EXPECT_EQ(unit_hack_chance(s, &battle_units[1]), 65) << "five cells within 4 + 2; 55 + perk 14's 10";
  struct Case {
    int kind, side;
    // There are two refusals: one banner for kinds that cannot be hacked, and another for the
    // remaining cases, among them a unit already on the player's side.
    int banner;
  } cases[] = {{0, 1, 891}, {9, 1, 891}, {24, 1, 891}, {30, 1, 891}, {8, 1, 912}, {17, 1, 912}, {5, 0, 912}};
  for (const Case& c : cases) {
    Unit* h = ability_field(25);
    Unit* t = &battle_units[1];
    t->kind = c.kind;
    t->side = c.side;
    // Three cells away, so that range cannot be the reason for the refusal.
    t->cell_y = t->dest_y = 8;
    unit_hack(0, 1);
    EXPECT_EQ(ui_banner_text, data_text + c.banner) << "kind " << c.kind;
    EXPECT_EQ(h->charges, 2) << "refused: nothing spent, kind " << c.kind;
    EXPECT_EQ(t->side, c.side);
  }
}

TEST(Hack, ASuccessTakesTheMachineOverAndAFailureWakesIt) {
  // The first pass is a success and the second a failure, on the same field.
  for (int attempt = 0; attempt < 2; attempt++) {
    Unit* s = ability_field(25, 15);
    Unit* t = &battle_units[1];
    t->cell_y = t->dest_y = 8;
    // Asleep and with points left, so the changes made by a takeover can be seen.
    t->alerted = 0;
    t->ap = 2;
    int chance = unit_hack_chance(s, t);
    // Perk 15 lengthens the takeover and leaves the chance at the base 55.
    ASSERT_EQ(chance, 55);
    // The machine had announced a barrage on the squad and watched a soldier.
    unit_barrage_announced[1] = 1;
    ai_barrage_x[1] = 10;
    ai_barrage_y[1] = 5;
    unit_turn_bits[1] = 3;
    unit_lookat_link[1] = 1;
    // The burst's particles draw from the effects generator: the roll is the game generator's
    // first draw. Find a seed for each outcome.
    uint32_t seed = 1;
    for (;; seed += 2) {
      rng_state = seed;
      // This repeats the roll made inside unit_hack, with its scale and strict comparison. If the
      // formula there changes, this search must change with it, or the seeds stop giving the
      // intended outcome.
      bool success = 100.0f * rng_next() < (float)chance;
      if (success == (attempt == 0)) break;
    }
    // One draw from the seed gives the state expected after the hack; the generator is then wound
    // back so that the hack makes the same draw.
    rng_state = seed;
    rng_next();
    const uint32_t after_roll = rng_state;
    rng_state = seed;
    unit_hack(0, 1);
    EXPECT_EQ(rng_state, after_roll) << "the roll is the hack's only game draw";
    // The charge and all action points are spent whether the hack succeeds or fails.
    EXPECT_EQ(s->charges, 1);
    EXPECT_EQ(s->ap, 0);
    if (attempt == 0) {
      EXPECT_EQ(t->side, 0);
      EXPECT_EQ(t->alerted, 1);
      // The machine changes sides without points, so it cannot act in the turn it was taken.
      EXPECT_EQ(t->ap, 0);
      EXPECT_EQ(unit_hacked[1], 1);
      EXPECT_EQ(unit_hacked_turns[1], 3) << "2 + perk 15's one turn";
      EXPECT_EQ(unit_barrage_announced[1], 0) << "its barrage is called off";
      EXPECT_EQ(ai_under_barrage(10, 5), 0);
      EXPECT_EQ(unit_turn_bits[1], 0);
      EXPECT_EQ(unit_lookat_link[1], 0);
    } else {
      EXPECT_EQ(t->side, 1);
      EXPECT_EQ(unit_heard_bits[1], 1);
      EXPECT_EQ(unit_hacked[1], 0);
      EXPECT_EQ(unit_barrage_announced[1], 1) << "a failed hack leaves its barrage";
    }
  }
}

// ---- perk actions ----

TEST(PerkActions, RadiusOneTakesTheNeighboursAndALargerRadiusItsCircle) {
  ability_field(0, 5);  // field aid: range 1
  struct Case {
    int dx, dy;
    bool in;
  } near[] = {{1, 1, true}, {0, 1, true}, {0, 0, false}, {2, 0, false}};
  for (const Case& c : near) EXPECT_EQ(unit_in_perk_range(0, 10 + c.dx, 5 + c.dy), c.in) << c.dx << "," << c.dy;
  // Field 5 of perk 5 is its range. From 2 up the test is a circle: (2, 1) has squared distance 5,
  // over 4, and falls outside.
  data_rules[2356 + 14 * 5 + 5] = 2;
  struct Case far[] = {{2, 0, true}, {2, 1, false}, {1, 1, true}};
  for (const Case& c : far) EXPECT_EQ(unit_in_perk_range(0, 10 + c.dx, 5 + c.dy), c.in) << c.dx << "," << c.dy;
}

TEST(PerkActions, ReviveRaisesTheFallenAndAFailedClickKeepsTheMode) {
  Unit* s = ability_field(0, 3);
  Unit* fallen = battle_put_unit(1, 0, 11, 6);
  // The soldier is felled by hand, so the two loss counters below must be set by hand as well.
  fallen->alive = 0;
  fallen->dead_time = 4.0f;
  fallen->burning = 2;
  battle_losses = 1;  // the battle's own tally of the fall
  base_losses_total = 4;
  battle_order_key(ORDER_PERK);
  ASSERT_EQ(battle_order_mode, MODE_PERK);
  // The cell is a neighbour and so within range; the refusal is for the missing body and has its
  // own banner.
  battle_cell_click(9, 4);  // nobody lies there
  EXPECT_EQ(ui_banner_text, data_text + 23545);
  EXPECT_EQ(battle_order_mode, MODE_PERK);
  battle_cell_click(13, 5);  // out of the neighbours
  EXPECT_EQ(ui_banner_text, data_text + 23524);
  battle_cell_click(11, 6);
  EXPECT_EQ(fallen->alive, 1);
  // The soldier comes back with three hit points, not with full health.
  EXPECT_EQ(fallen->hp, 3);
  EXPECT_EQ(fallen->burning, 0);
  EXPECT_FLOAT_EQ(fallen->dead_time, 0.0f);
  EXPECT_EQ(base_losses_total, 3) << "the campaign's losses take the fall back";
  EXPECT_EQ(battle_losses, 1) << "the battle's tally keeps it";
  EXPECT_EQ(s->ap, 1);
  EXPECT_EQ(unit_perk_primed[0], 0);
  EXPECT_EQ(battle_order_mode, MODE_NONE);
  EXPECT_FALSE(battle_order_available(ORDER_PERK)) << "used up for the battle";
}

TEST(PerkActions, SmokeZonesStopAtEightAndCoverTheirRadius) {
  Unit* s = ability_field(0, 4);
  for (int i = 0; i < 9; i++) {
    // A use clears the priming and spends points, so both are renewed before each of the nine
    // clicks.
    unit_perk_primed[0] = 1;
    s->ap = 2;
    battle_order_mode = MODE_PERK;
    // The clicks walk over a block of three by three cells, x 9 to 11 and y 7 to 9; the ninth
    // finds all eight places taken.
    battle_cell_click(10 + (i % 3) - 1, 7 + i / 3);
  }
  EXPECT_EQ(battle_smoke_zones, PERK_SMOKE_MAX);
  EXPECT_TRUE(bmap_in_smoke(12, 8));   // one cell from the zone at (11, 7)
  EXPECT_FALSE(bmap_in_smoke(14, 8));
  // A target in the smoke gets a cover term of at least 35.
  Unit* t = &battle_units[1];
  t->cell_x = t->dest_x = 10;
  t->cell_y = t->dest_y = 8;
  // The last argument is the cover the target already has. Here it is 0, so the 35 must come from
  // the smoke.
  EXPECT_GE(unit_perk_cover(1, 10, 20, 1, 10, 8, 0), 35);
  // The marker tells which perk gave the cover: 2 for the smoke, 1 for the shield.
  EXPECT_EQ(unit_perk_cover_applied, 2);
  // The smoke ages at the player's turns and is gone after two.
  battle_perk_turn(0);
  EXPECT_EQ(battle_smoke_zones, 8);
  battle_perk_turn(0);
  EXPECT_EQ(battle_smoke_zones, 0);
}

TEST(PerkActions, TheShieldCoversAgainstAShooterInFrontOnly) {
  Unit* s = ability_field(0, 1);
  // The shield works only while its item is in hand, so the weapon slot takes the item number from
  // the rules.
  s->weapon = data_rules[RULE_PERK_ITEMS];
  // Facing +z toward (10, 10): a shooter at (10, 12) is in front, one at (10, 0) behind.
  EXPECT_EQ(unit_perk_cover(1, 10, 12, 0, 10, 5, 10), 30);
  EXPECT_EQ(unit_perk_cover_applied, 1);
  // The larger of the two values counts, not their sum: a shot from behind leaves the 10, and from
  // the front 30 replaces it.
  EXPECT_EQ(unit_perk_cover(1, 10, 0, 0, 10, 5, 10), 10);
  EXPECT_EQ(unit_perk_cover(1, 10, 12, 0, 10, 5, 50), 50) << "a better cover stays";
  s->weapon = 1;
  EXPECT_EQ(unit_perk_cover(1, 10, 12, 0, 10, 5, 10), 10) << "no perk item in hand";
}

TEST(PerkActions, TheSprintGivesMovementNowAndTakesItBackOverTheNextTurns) {
  Unit* s = ability_field(0, 2);
  // The sprint needs no target cell, so the key alone carries it out and no mode stays open.
  battle_order_key(ORDER_PERK);
  EXPECT_EQ(s->mobility, 20);
  EXPECT_EQ(unit_perk_sprint[0], 1);
  EXPECT_EQ(battle_order_mode, MODE_NONE);
  // A full round is the enemy's turn and then the player's. Mobility goes from 14 to 20, drops to
  // 12 after the first round and returns to 14 after the second; accuracy dips from 60 to 50 for
  // that same round.
  battle_perk_turn(1);
  battle_perk_turn(0);
  EXPECT_EQ(s->mobility, 12) << "20 less 6 + 2";
  EXPECT_EQ(s->accuracy, 50);
  battle_perk_turn(1);
  battle_perk_turn(0);
  EXPECT_EQ(s->mobility, 14);
  EXPECT_EQ(s->accuracy, 60);
}

TEST(PerkActions, TheStunBurstAndTheExtraBarrage) {
  Unit* s = ability_field(0, 6);
  Unit* m = &battle_units[1];
  m->cell_y = m->dest_y = 9;
  // It stands next to the burst, so only its immunity can keep it from being stunned.
  Unit* boss = battle_put_unit(9, 1, 11, 9);
  battle_order_key(ORDER_PERK);
  battle_cell_click(10, 9);  // range 5: squared 16
  EXPECT_EQ(m->stunned, 1);
  EXPECT_EQ(boss->stunned, 0);
  EXPECT_EQ(s->ap, 0);

  Unit* b = ability_field(0, 7);
  battle_order_key(ORDER_PERK);
  // The key alone grants the additional barrage call, for one action point.
  EXPECT_EQ(battle_barrage_calls, 1);
  EXPECT_EQ(b->ap, 1);
  EXPECT_EQ(ui_center_banner_text, data_text + 23505);
}
