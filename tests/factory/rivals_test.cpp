// The rival squad: the set-up message and its replacements, the squad's activation for its own
// level, the entry in a room far from start and exit, the goal choice, the escape that needs the
// exit room held with all clear, a soldier's death with its drops, the closing texts, the shot
// table, the soldier's mind (melee, retreat and heal, the nearer target) and its health from rules
// values of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight_fixture.h"
#include "factory/rivals.h"
#include "support/catalogue_file.h"
#include "squad/squad.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The search begins at 2 because 1 is the weapon that replaces a refused one: a result of 2 or
// more lets a test tell a kept weapon from a replaced one. Item 30 is passed over since it has
// shot values of its own within class 0. Only when nothing fits does it return 1.
int32_t carried_item() {
  for (int32_t i = 2; i < ITEM_TYPE_COUNT; i++)
    if (item_is_stockable(i) && data_item_types[i].item_class == 0 && i != 30) return i;
  return 1;
}

// Overwrites the text at pos with t and a closing zero, so that a test compares a notice with its
// own words and not with whatever the loaded content holds there. The old text is not put back.
void put_text(int32_t pos, const char16_t* t) {
  int32_t i = 0;
  for (; t[i]; i++) data_text[pos + i] = t[i];
  data_text[pos + i] = 0;
}

// The first soldier is valid and must come through unchanged. In the second, kind 9 becomes 1, the
// weapon becomes 1, level 9 is held to 3 and name 0x35 keeps its low four bits, 5. In the third
// only weapon 200 is replaced, so kind 25 and name 15 are valid values.
TEST(FacRivalSetup, FieldsAreCheckedAndReplaced) {
  int32_t gun = carried_item();
  int32_t not_carried = -1;
  for (int32_t i = 0; i < ITEM_TYPE_COUNT && not_carried < 0; i++)
    if (!item_is_stockable(i)) not_carried = i;
  ASSERT_TRUE(item_is_stockable(1)) << "the fallback weapon can be carried";
  Bytes m = fac_test_rival_setup_msg(3, 20, 12, 0xFFFFFFFBu,
                      {{2, (uint8_t)gun, 2, 7}, {9, (uint8_t)not_carried, 9, 0x35}, {25, 200, 3, 15}});
  ASSERT_EQ(m.size(), 30u);
  fac_on_rival_setup(m.data(), 30);
  EXPECT_EQ(fac_rival_received, 1);
  EXPECT_EQ(fac_rival_count, 3);
  EXPECT_EQ(fac_rival_delay, 20);
  // The second site word has its top bit set, so this also shows that all 32 bits arrive as an
  // unsigned value.
  EXPECT_EQ(fac_rival_words[1], 0xFFFFFFFBu);
  struct Want { int kind, weapon, level, name; };
  const Want want[] = {{2, gun, 2, 7}, {1, 1, 3, 5}, {25, 1, 3, 15}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(fac_rival_setup[i].kind, want[i].kind) << i;
    EXPECT_EQ(fac_rival_setup[i].weapon, want[i].weapon) << i;
    EXPECT_EQ(fac_rival_setup[i].level, want[i].level) << i;
    EXPECT_EQ(fac_rival_setup[i].name, want[i].name) << i;
  }
  // Ignored: no soldiers, five, and any other length.
  fac_rival_received = 0;
  for (int n : {0, 5}) {
    // These messages have the accepted length of 30 bytes, so the soldier count alone is the
    // reason to refuse them.
    Bytes bad = fac_test_rival_setup_msg(n, 1, 0, 0, {});
    fac_on_rival_setup(bad.data(), 30);
  }
  // The length must match exactly: one byte more or one fewer is refused even though the first 29
  // bytes are good. The count staying at 3 shows that a refused message leaves the stored count
  // alone.
  Bytes longer = m;
  longer.push_back(0);
  fac_on_rival_setup(longer.data(), 31);
  fac_on_rival_setup(m.data(), 29);
  EXPECT_EQ(fac_rival_received, 0);
  EXPECT_EQ(fac_rival_count, 3);
}

// A generated level with a two-soldier squad announced for its site.
class FacRivals : public ::testing::Test {
 protected:
  // The set-up has to arrive before the level starts, because the start takes it and decides there
  // whether the squad is active. Its words 7 and 9 match the first two fields of the site session,
  // and the last field, 1, is the standard run, the kind a squad joins. The rules are loaded
  // before the start as well, which also undoes rule changes made by an earlier test.
  void SetUp() override {
    game_time = 10.0f;
    Bytes m = fac_test_rival_setup_msg(2, 15, 7, 9, {{1, 1, 0, 3}, {2, 1, 1, 4}});
    fac_on_rival_setup(m.data(), 30);
    test_load_content_rules();
    fac_site_session = SiteSession{7, 9, 1, 1 << 5, 4242u, 1};
    world_site_member = -1;
    game_state = BASE;
    fac_start_from_lobby();
  }
};

TEST_F(FacRivals, ActiveOnlyForTheLevelItNames) {
  EXPECT_EQ(fac_rivals_active, 1);
  EXPECT_FLOAT_EQ(fac_rivals_countdown, 15.0f);
  EXPECT_EQ(fac_rival_received, 0) << "taken by this level";
  // A second reset stands for another level start with no new message: the first one has already
  // used up the received flag, so the squad goes inactive.
  fac_rival_reset();
  EXPECT_EQ(fac_rivals_active, 0) << "a set-up serves one level start";
  // Only the second site word differs (10 instead of 9); one differing word is enough to keep the
  // squad away.
  Bytes m = fac_test_rival_setup_msg(2, 15, 7, 10, {});
  fac_on_rival_setup(m.data(), 30);
  fac_rival_reset();
  EXPECT_EQ(fac_rivals_active, 0) << "another site";
}

TEST_F(FacRivals, SquadEntersFarFromStartAndExitAfterItsDelay) {
  // The delay is 15 s: after 14.9 s nobody has entered, and the next 0.2 s brings the total to
  // 15.1 s and the squad in.
  fac_update_rivals(14.9f);
  EXPECT_EQ(fac_rivals_entered, 0);
  fac_update_rivals(0.2f);
  ASSERT_EQ(fac_rivals_entered, 1);
  int placed = 0;
  for (int k = 0; k < 2; k++) {
    int32_t s = fac_rival_slot(k);
    ASSERT_GE(s, 0) << k;
    placed++;
    const Unit& u = battle_units[s];
    EXPECT_EQ(u.side, 2);
    EXPECT_EQ(u.kind, fac_rival_setup[k].kind);
    EXPECT_EQ(fac_enemy_group[s], FAC_GROUP_RIVAL);
    // The room grid is indexed by z * FAC_GRID + x and stores a room's index plus one, so one is
    // taken off before comparing with the start and exit rooms.
    int32_t c = fac_walk_cell(u.pos_z) * FAC_GRID + fac_walk_cell(u.pos_x);
    int32_t room = fac_room_grid[c] - 1;
    EXPECT_NE(room, fac_start_room);
    EXPECT_NE(room, fac_exit_room);
    EXPECT_EQ(fac_rivals[k].medkit, 1);
    // Soldier 0 has level 0 and gets rule 1439 alone; soldier 1 has level 1 and gets rule 1440
    // once on top. The sum is made in 64 bits.
    int32_t hp = (int32_t)((int64_t)fac_rule(1439) + (int32_t)fac_rival_setup[k].level * fac_rule(1440));
    EXPECT_EQ(u.max_hp, hp);
  }
  EXPECT_EQ(placed, 2);
  // The machines and the players see them as targets.
  fac_gather_targets();
  // Two soldiers and the one player make three targets.
  EXPECT_EQ(fac_target_count, 3);
  EXPECT_EQ(fac_target_tag[2], -3);
}

TEST_F(FacRivals, WithoutKeysTheGoalIsTheExitFromTheFirstChoice) {
  // With every key on the floor marked taken and none held by the player, there is no key left for
  // the squad to go after, so the first update must settle on the exit.
  for (int32_t i = 0; i < fac_pickup_count; i++)
    if (fac_pickups[i].kind == FAC_PICKUP_KEY) fac_pickups[i].taken = 1;
  fac_key_count = 0;
  fac_rivals_enter();
  fac_update_rivals(0.016f);
  EXPECT_EQ(fac_rival_goal, FAC_GOAL_EXIT);
}

TEST_F(FacRivals, ExitHeldOnlyWhileAllClear) {
  fac_rivals_enter();
  int32_t a = fac_rival_slot(0), b = fac_rival_slot(1);
  ASSERT_GE(b, 0);
  const FacRoom& exit = fac_rooms[fac_exit_room];
  battle_units[a].pos_x = fac_cell_to_world(exit.cx);
  battle_units[a].pos_z = fac_cell_to_world(exit.cz);
  fac_rival_goal = FAC_GOAL_EXIT;
  fac_rivals_tick = 100.0f;
  fac_rivals_progress = 2.0f;
  fac_rivals[1].sight_kind = 1;  // the other soldier still sees a machine
  fac_rivals_progress = 2.0f;
  // Only the event's own steps: the soldiers' minds would scan again.
  fac_rivals[0].scan_timer = fac_rivals[1].scan_timer = 100.0f;
  fac_rivals[1].sight_index = b;
  // Soldier 0 stands in the exit room, but the other one's sighting means it is not all clear. One
  // second therefore takes half a second off the progress: 2.0 - 0.5 = 1.5.
  fac_update_rivals(1.0f);
  EXPECT_FLOAT_EQ(fac_rivals_progress, 1.5f) << "falls back at half speed";
  fac_rivals[1].sight_kind = 0;
  fac_rivals[0].sight_kind = 0;
  // At most ten steps of 0.5 s, 5 s of play, to complete the hold on top of the 1.5 already there.
  // Position and sightings are set again before each step because an update may move the soldier
  // or change what it sees; without that the hold could fall back.
  for (int i = 0; i < 10 && !fac_rivals_escaping; i++) {
    battle_units[a].pos_x = fac_cell_to_world(exit.cx);
    battle_units[a].pos_z = fac_cell_to_world(exit.cz);
    fac_rivals[0].sight_kind = fac_rivals[1].sight_kind = 0;
    fac_update_rivals(0.5f);
  }
  ASSERT_EQ(fac_rivals_escaping, 1);
  EXPECT_EQ(fac_enemy_group[a], FAC_GROUP_ESCAPING);
  // Escaping takes time of its own: the soldiers first change group and are still on the field,
  // and 1.3 s later both have left, with their slots given up and fate 2 recorded.
  fac_update_rivals(1.3f);
  EXPECT_EQ(fac_rivals_escaped, 2);
  EXPECT_EQ(fac_rival_slot(0), -1);
  EXPECT_EQ(fac_rivals[0].fate, 2);
  EXPECT_EQ(fac_rival_close(), 0) << "none killed: no kill bits";
}

TEST_F(FacRivals, AHoldOfNoSecondsStillNeedsTheExitHeld) {
  // Rule 1445 is the hold in seconds. At 0 a progress of 0 already reaches it, so the escape must
  // also depend on a soldier really standing in the exit room.
  data_rules[1445] = 0;
  fac_rivals_enter();
  int32_t a = fac_rival_slot(0);
  ASSERT_GE(a, 0);
  fac_rival_goal = FAC_GOAL_EXIT;
  fac_rivals_tick = 100.0f;
  fac_rivals[0].scan_timer = fac_rivals[1].scan_timer = 100.0f;
  fac_update_rivals(0.1f);
  EXPECT_EQ(fac_rivals_escaping, 0) << "the squad stands in its entry room";
  const FacRoom& exit = fac_rooms[fac_exit_room];
  battle_units[a].pos_x = fac_cell_to_world(exit.cx);
  battle_units[a].pos_z = fac_cell_to_world(exit.cz);
  fac_update_rivals(0.1f);
  EXPECT_EQ(fac_rivals_escaping, 1) << "held for a frame, all clear";
}

TEST_F(FacRivals, KilledSoldierDropsItsGearAndKeysForAnyoneToTake) {
  put_text(22810, u"WIPED");
  put_text(24130, u"SOME FLED");
  fac_rivals_enter();
  int32_t a = fac_rival_slot(0), b = fac_rival_slot(1);
  ASSERT_GE(b, 0);
  // The keys are a bit mask; bits 1 and 4 must come out as two key pickups with the values 1 and
  // 4.
  fac_rivals[0].keys = (1 << 1) | (1 << 4);
  int32_t before = fac_pickup_count;
  // Removing a soldier that is in the escaping group counts as an escape, not a kill. It comes
  // first so that the death of soldier 0 ends the squad with one member already away, which
  // selects the text at 24130 instead of the one at 22810.
  fac_enemy_group[b] = FAC_GROUP_ESCAPING;
  fac_kill_enemy(b);
  EXPECT_EQ(fac_rivals_escaped, 1);
  // One hit takes at most 1,000,000 points, which is also the highest health a soldier can have,
  // so this hit kills whatever the rules give it.
  fac_damage_rival(0, 1.0e6f, 0.0f, 0.0f);
  EXPECT_EQ(fac_rivals_killed, 1);
  EXPECT_EQ(fac_rivals[0].fate, 1);
  EXPECT_EQ(fac_kills, 0) << "a soldier is no machine kill";
  ASSERT_EQ(fac_pickup_count, before + 5) << "weapon, medkit, ammunition and two keys";
  EXPECT_EQ(fac_pickups[before].kind, FAC_PICKUP_WEAPON);
  EXPECT_EQ(fac_pickups[before + 1].kind, FAC_PICKUP_HEALTH);
  // The keys follow the three gear drops in rising order, at offsets 3 and 4.
  EXPECT_EQ(fac_pickups[before + 3].value, 1);
  EXPECT_EQ(fac_pickups[before + 4].value, 4);
  EXPECT_EQ(std::u16string(fac_notice_text), u"SOME FLED") << "some of the squad escaped";
  // The closing value carries the number killed, shifted left by two: one kill gives 1 << 2 = 4.
  EXPECT_EQ(fac_rival_close(), 1 << 2);
  (void)a;
}

TEST_F(FacRivals, AllKilledSetsTheWholeSquadBit) {
  put_text(22810, u"WIPED");
  fac_rivals_enter();
  fac_damage_rival(0, 1.0e6f, 0.0f, 0.0f);
  fac_damage_rival(1, 1.0e6f, 0.0f, 0.0f);
  EXPECT_EQ(std::u16string(fac_notice_text), u"WIPED");
  // Two kills plus the whole-squad bit 8 make 10, and shifted left by two that is 40.
  EXPECT_EQ(fac_rival_close(), (2 | 8) << 2);
  EXPECT_EQ(fac_rivals_active, 0);
}

TEST(FacRivalShots, TheShotTableAsWritten) {
  int32_t rifle = -1, shotgun = -1, sniper = -1;
  // Takes the first item of each class, so the table does not depend on where the content places
  // them. Item 30 is kept out of the class 0 search because it has a row of its own.
  for (int32_t i = 0; i < ITEM_TYPE_COUNT; i++) {
    int32_t c = data_item_types[i].item_class;
    if (c == 0 && i != 30 && rifle < 0) rifle = i;
    if (c == 1 && shotgun < 0) shotgun = i;
    if (c == 2 && sniper < 0) sniper = i;
  }
  // Item 30 shares class 0 with the rifle yet fires faster and hits machines less hard: 0.272 /
  // 0.64 = 0.425 for the delay and 1.0 / 0.64 = 1.5625 for the factor, so both deal machines the
  // same damage over time.
  ASSERT_EQ(data_item_types[30].item_class, 0);
  // delay0 and delay1 are the shot delays for a second argument of 0 and 1; the shorter is 0.68 of
  // the longer in each row. The factors are taken at distance d. The shotgun rows show the fall
  // with distance: against a machine 1.3 times 2.2 at 0, 1.2 at 5 and 0.4 at 20.
  struct Row { int32_t item; float delay0, delay1, machine, player; float d; };
  const Row rows[] = {
      {30, 0.272f, 0.4f, 1.0f, 1.6f, 5.0f},
      {rifle, 0.425f, 0.625f, 1.5625f, 1.6f, 5.0f},
      {shotgun, 1.19f, 1.75f, 1.3f * 1.2f, 1.55f, 5.0f},
      {shotgun, 1.19f, 1.75f, 1.3f * 0.4f, 0.5f, 20.0f},
      {shotgun, 1.19f, 1.75f, 1.3f * 2.2f, 2.8f, 0.0f},
      {sniper, 1.955f, 2.875f, 4.8f, 3.2f, 30.0f},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(fac_rival_shot_delay(r.item, 0.0f), r.delay0, 1e-5f) << r.item;
    EXPECT_NEAR(fac_rival_shot_delay(r.item, 1.0f), r.delay1, 1e-5f) << r.item;
    EXPECT_NEAR(fac_rival_machine_factor(r.item, r.d), r.machine, 1e-5f) << r.item << " at " << r.d;
    EXPECT_NEAR(fac_rival_player_factor(r.item, r.d), r.player, 1e-5f) << r.item << " at " << r.d;
  }
}

TEST(FacRivalField, AGoalUnderABoxStillLeadsThere) {
  fac_test_open_hall();
  // A box covers the goal cell (20, 20) and its ring of neighbours.
  for (int dz = -1; dz <= 1; dz++)
    for (int dx = -1; dx <= 1; dx++) fac_obstacle_grid[(20 + dz) * FAC_GRID + 20 + dx] = 1;
  uint8_t field[FAC_GRID_CELLS];
  // With the goal and its whole ring covered, the nearest free cells lie two away, such as (22,
  // 20), which gets 0. Cell (30, 20) is then 30 - 22 = 8 steps off.
  fac_bfs_distances(field, 20, 20);
  EXPECT_EQ(field[20 * FAC_GRID + 22], 0) << "the nearest free cell stands in for the goal";
  EXPECT_EQ(field[20 * FAC_GRID + 30], 8);
  EXPECT_EQ(field[20 * FAC_GRID + 20], 255) << "cells under the box stay unreached";
  // A start on a wall cell must also wipe the earlier result: the cell that held 8 now reads 255,
  // the mark for unreached.
  fac_bfs_distances(field, 0, 0);
  EXPECT_EQ(field[20 * FAC_GRID + 30], 255) << "a wall cell has no field";
  // A box on the goal and one neighbour: the search starts at the goal and spreads through the
  // free neighbours; the boxed one is left out.
  std::memset(fac_obstacle_grid, 0, sizeof fac_obstacle_grid);
  fac_obstacle_grid[20 * FAC_GRID + 20] = fac_obstacle_grid[20 * FAC_GRID + 21] = 1;
  fac_bfs_distances(field, 20, 20);
  EXPECT_EQ(field[20 * FAC_GRID + 20], 0);
  EXPECT_EQ(field[20 * FAC_GRID + 19], 1);
  EXPECT_EQ(field[21 * FAC_GRID + 20], 1);
  EXPECT_EQ(field[20 * FAC_GRID + 21], 255);
  // Steps go along the axes only: (20, 21), (21, 21), (22, 21), (22, 20) makes four, where the
  // straight way would be two.
  EXPECT_EQ(field[20 * FAC_GRID + 22], 4) << "round the box";
}

// One soldier on the open hall with a machine in sight.
class FacRivalMind : public ::testing::Test {
 protected:
  int32_t soldier = -1, machine = -1;
  // The squad is set up by hand, without a message. The reset comes first because it would clear
  // the active flag again, and the soldier's set-up is filled before fac_make_rival, which takes
  // the level from it. Targets are gathered last, once both units stand in the hall.
  void SetUp() override {
    fac_test_open_hall();
    fac_rival_reset();
    fac_rivals_active = 1;
    fac_rival_count = 1;
    fac_rival_setup[0] = FacRivalSetup{1, (uint8_t)carried_item(), 0, 0};
    soldier = fac_spawn_enemy(1, 40.0f, 30.0f, FAC_GROUP_RIVAL);
    fac_make_rival(soldier, 0);
    machine = fac_test_machine(3, 40.0f, 36.0f, 1000);
    fac_gather_targets();
  }
};

TEST_F(FacRivalMind, MeleeSoldierSightsButNeverFires) {
  int32_t melee = fac_test_item(3);
  ASSERT_GE(melee, 0);
  battle_units[soldier].weapon = melee;
  fac_rival_scan(0, soldier);
  ASSERT_EQ(fac_rivals[0].sight_kind, 1);
  int32_t tracers = fx_tracer_count;
  for (int i = 0; i < 200; i++) {
    // Holding the scan timer up keeps the sighting made above in place for the whole 10 s (200
    // steps of 0.05 s), so the lack of shots is due to the weapon and not to a lost target.
    fac_rivals[0].scan_timer = 1.0f;
    fac_update_rival(0, soldier, 0.05f);
  }
  EXPECT_EQ(fx_tracer_count, tracers);
  EXPECT_EQ(battle_units[machine].hp, 1000);
  EXPECT_EQ(fac_rivals[0].mode, 1);
}

TEST_F(FacRivalMind, ShootsTheNearerOfPlayerAndMachine) {
  fac_rival_scan(0, soldier);
  EXPECT_EQ(fac_rivals[0].sight_kind, 1) << "the machine at 6 is nearer than the player at 10";
  // The player now stands 3 from the soldier, nearer than the machine at 6. The targets are
  // gathered again before the scan so that it works with the new position.
  fac_player_z = 33.0f;
  fac_gather_targets();
  fac_rival_scan(0, soldier);
  EXPECT_EQ(fac_rivals[0].sight_kind, 2);
  EXPECT_FLOAT_EQ(fac_rival_seen_time, game_time);
}

TEST_F(FacRivalMind, AnIdleSoldierOnTheExitGoalTakesNoStep) {
  // Nothing sighted, the squad's last sighting long past, an exit field with no better cell
  // anywhere, and a machine close enough to push the soldier aside if it stepped.
  Unit& u = battle_units[soldier];
  battle_units[machine].pos_x = u.pos_x + 0.5f, battle_units[machine].pos_z = u.pos_z;
  fac_rivals[0].sight_kind = 0;
  fac_rival_seen_time = game_time - 100.0f;
  fac_rival_goal = FAC_GOAL_EXIT;
  std::memset(fac_rival_goal_field, 255, sizeof fac_rival_goal_field);
  const float x = u.pos_x, z = u.pos_z;
  for (int i = 0; i < 20; i++) {
    fac_rivals[0].scan_timer = 1.0f;
    fac_update_rival(0, soldier, 0.05f);
  }
  EXPECT_FLOAT_EQ(u.pos_x, x);
  EXPECT_FLOAT_EQ(u.pos_z, z);
  EXPECT_EQ(fac_rivals[0].mode, 0);
}

TEST_F(FacRivalMind, RetreatsOnceAndHealsWhenLeftAlone) {
  Unit& u = battle_units[soldier];
  FacRival& r = fac_rivals[0];
  // 30 percent of full health is low enough to start a retreat while the soldier still has its
  // medkit.
  u.hp = u.max_hp * 30 / 100;
  fac_rivals[0].scan_timer = 100.0f;
  fac_update_rival(0, soldier, 0.01f);
  EXPECT_EQ(r.mode, 2);
  int32_t low = u.hp;
  // The timers are set by hand and run on with each update: 1.0 + 0.1 = 1.1 s since the last hit
  // is too soon to heal, and another 0.15 s makes 1.25 s, which is enough. Healing uses up the
  // medkit and ends the retreat.
  r.since_hit = 1.0f;
  r.since_sight = 2.0f;
  fac_update_rival(0, soldier, 0.1f);
  EXPECT_EQ(r.mode, 2) << "hit 1.1 s ago: still running";
  fac_update_rival(0, soldier, 0.15f);
  EXPECT_EQ(r.mode, 0);
  EXPECT_EQ(r.medkit, 0);
  // The medkit gives rule 1444 as a percentage of full health, capped at full.
  EXPECT_EQ(u.hp, std::min(u.max_hp, low + u.max_hp * fac_rule(1444) / 100));
  u.hp = u.max_hp / 10;
  fac_update_rival(0, soldier, 0.01f);
  EXPECT_NE(r.mode, 2) << "no medkit left: no second retreat";
}

// Rules values of any size: a soldier's health is its formula in exact integers held to
// 1..1,000,000 (gear level 3, four players together), its medkit leaves it between no health
// and full, and a machine's hit takes between none and a million points.
TEST_F(FacRivalMind, RulesValuesOfAnySizeKeepASoldiersHealthInItsRange) {
  using Exact = __int128;
  auto held = [](Exact v, int64_t lo, int64_t hi) { return (int64_t)(v < lo ? lo : v > hi ? hi : v); };
  const int32_t values[] = {100000000, INT32_MAX, INT32_MIN, -1, 0};
  Unit& u = battle_units[soldier];
  FacRival& r = fac_rivals[0];
  fac_rival_setup[0].level = 3;
  fac_coop_on = 1;
  fac_player_count = 4;
  for (int32_t v : values) {
    data_rules[1182] = data_rules[1439] = data_rules[1440] = v;
    fac_make_rival(soldier, 0);
    // The first factor is a percentage, 100 plus rule 1182 for each of the three further players;
    // the second is rule 1439 plus three levels of rule 1440. For -1 this is 97 * -4 / 100 = -3,
    // held to 1. For INT32_MIN both factors are negative, so the product is hugely positive and is
    // held to 1,000,000.
    EXPECT_EQ(u.max_hp, held(((Exact)3 * v + 100) * ((Exact)3 * v + v) / 100, 1, 1000000)) << v;
  }
  fac_coop_on = 0;
  fac_player_count = 1;
  for (int32_t v : values) {
    data_rules[1444] = v;
    u.max_hp = 1000000;
    u.hp = 300000;
    // Healing ends the retreat and spends the medkit, so both are given back for each value.
    r.mode = 2;
    r.medkit = 1;
    r.since_hit = 6.0f;
    r.scan_timer = 100.0f;
    fac_update_rival(0, soldier, 0.01f);
    EXPECT_EQ(r.mode, 0) << v << ": healed";
    // A percentage of -1 takes 10,000 points away and leaves 290,000; INT32_MIN ends at 0 and
    // 100000000 at full health.
    EXPECT_EQ(u.hp, held((Exact)300000 + (Exact)1000000 * v / 100, 0, 1000000)) << v;
  }
  // A machine's hit on the soldier, which a negative damage percent makes negative and a large
  // one huge, takes 0 to 1,000,000 points: it never heals, and never wraps the health.
  struct Hit {
    float amount;
    int32_t hp;  // left after the hit (0 once down)
  };
  // 999.6 takes 1000 points, so the amount is rounded and not cut off. The amounts of 3.0e9 either
  // way lie outside 32 bits and must be held to the range before they become an integer. The
  // deadly hit stands last because it leaves the soldier down.
  const Hit hits[] = {{-3.0e9f, 300000}, {-500.0f, 300000}, {999.6f, 299000}, {3.0e9f, 0}};
  for (const Hit& h : hits) {
    u.hp = 300000;
    fac_damage_rival(0, h.amount, 40.0f, 40.0f);
    EXPECT_EQ(u.hp, h.hp) << h.amount;
    EXPECT_EQ(u.alive, h.hp > 0 ? 1 : 0) << h.amount;
  }
}

}  // namespace
