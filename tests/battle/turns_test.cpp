// Side turns: action points with stun, burning and lost turns, the objective's turn rules and
// the reinforcements' cap.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "mapgen_support.h"

// Puts a case on a freshly drawn map with both rule sets loaded, the turn state reset and
// objective 0. battle_turn is left at 1, so the next battle_begin_side_turn(0) opens turn 2. Cases
// add their units afterwards, and the first one put takes slot 0.
static void field() {
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  battle_map_draw({});
  game_state = PLAY;
  act_clear();
  battle_turns_reset();
  battle_obj = 0;
  battle_turn = 1;
}

TEST(SideTurns, ActionPointsAfterStunBurnAndLostTurns) {
  field();
  struct Case {
    const char* what;
    int kind, burning, stunned, lost, hp;
    int ap, alive;
  } cases[] = {
      {"plain", 0, 0, 0, 0, 5, 2, 1},
      {"stunned and burning, survives", 0, 2, 1, 0, 5, 1, 1},
      {"burns to death", 0, 1, 0, 0, 1, 0, 0},
      {"lost its turn", 0, 0, 0, 1, 5, 0, 1},
      {"the pilot never moves", 17, 0, 0, 0, 5, 0, 1},
  };
  for (const Case& c : cases) {
    // Set up anew for each row, so that the unit lands in slot 0 again, the slot whose
    // unit_lost_turn entry is written below.
    field();
    Unit* u = battle_put_unit(c.kind, 0, 5, 5);
    u->hp = c.hp;
    u->burning = c.burning;
    u->stunned = c.stunned;
    unit_lost_turn[0] = (uint8_t)c.lost;
    battle_put_unit(5, 1, 20, 20);
    battle_begin_side_turn(0);
    // A soldier gets 2 points. Stun takes one and is then spent, so the second row ends with 1; a
    // lost turn leaves 0.
    EXPECT_EQ(u->ap, c.ap) << c.what;
    EXPECT_EQ(u->alive, c.alive) << c.what;
    EXPECT_EQ(u->stunned, 0) << c.what;
  }
}

TEST(SideTurns, TheFirstTurnBonusAndTheTurnCount) {
  field();
  Unit* u = battle_put_unit(0, 0, 5, 5);
  battle_put_unit(5, 1, 20, 20);
  battle_first_turn_bonus = 1;
  battle_begin_side_turn(0);
  EXPECT_EQ(u->ap, 3);
  // The squad's turn raises the count, here from 1 to 2; side 1's turn below leaves it alone.
  EXPECT_EQ(battle_turn, 2);
  EXPECT_EQ(battle_first_turn_bonus, 0);
  battle_begin_side_turn(1);
  EXPECT_EQ(battle_side_to_move, 1);
  EXPECT_EQ(battle_turn, 2);
  battle_begin_side_turn(0);
  EXPECT_EQ(u->ap, 2);
  EXPECT_EQ(battle_turn, 3);
}

TEST(SideTurns, ObjectiveElevenScoresNothingInTurnOne) {
  field();
  battle_obj = 11;
  battle_point_count = 1;
  battle_points[0] = ObjectivePoint{6, 6, 0, 0};
  battle_put_unit(0, 0, 5, 5);
  // Replaces the 1 from field(), because the count goes up as the squad's turn opens: the two
  // calls are then turns 1 and 2.
  battle_turn = 0;
  battle_begin_side_turn(0);  // turn 1
  EXPECT_EQ(battle_held_turns, 0);
  battle_begin_side_turn(0);  // turn 2
  EXPECT_EQ(battle_held_turns, 1);
}

TEST(SideTurns, ObjectiveEightWithNobodyInTheZoneFailsAndDestroysThoseOutside) {
  field();
  battle_obj = 8;
  battle_exit_mode = 1;
  battle_extract_turn = 2;
  // The dead keep their slots, so both pointers can still be read after the turn.
  Unit* a = battle_put_unit(0, 0, 5, 5);
  Unit* b = battle_put_unit(1, 0, 9, 9);
  battle_turn = 2;
  battle_begin_side_turn(0);  // turn 3: the extraction called on turn 2 leaves now
  EXPECT_EQ(a->alive, 0);
  EXPECT_EQ(b->alive, 0);
  EXPECT_EQ(battle_failed, 1);
  EXPECT_EQ(battle_achieved, 0);
}

TEST(SideTurns, EdgeReinforcementsStopAtNineLivingMachines) {
  field();
  battle_put_unit(0, 0, 12, 12);
  for (int i = 0; i < 6; i++) battle_put_unit(5, 1, 8 + i, 14);
  battle_reinforce_edge(5);
  int living = 0;
  for (int i = 0; i < battle_unit_count; i++) living += battle_units[i].alive && battle_units[i].side == 1;
  EXPECT_EQ(living, 9);  // 6 living: arrivals j = 0, 1, 2 while 6 + j <= 8
  // Slot 0 is the soldier and slots 1 to 6 are the machines put above, so the arrivals begin at 7.
  for (int i = 7; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    EXPECT_TRUE(u->cell_x < 3 || u->cell_x > 22 || u->cell_y < 3 || u->cell_y > 21);
    // Squared distance from the soldier at 12,12. A cell in the edge bands is at least 10 columns
    // or rows away, which gives 100 or more here.
    int dx = u->cell_x - 12, dy = u->cell_y - 12;
    EXPECT_GE(dx * dx + dy * dy, 42);
    EXPECT_EQ(u->alerted, 1);
  }
}
