// The machines' turn on small fixture maps: the turn step's hand-over, the kind behaviours
// (lock-on alternation, barrage announce then fire, the bomber, the transport), the danger terms
// of the cell score, alarms, investigation and the patrol period, and the squad's medic.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/loot.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"
#include "data/rules.h"
#include "mapgen_support.h"
#include "squad/squad.h"

static float face(int fx, int fy, int tx, int ty) { return math_atan2((float)(tx - fx), (float)(ty - fy)); }

static void field(std::initializer_list<const char*> rows = {}) {
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  battle_map_draw(rows);
  game_state = PLAY;
  act_clear();
  battle_turns_reset();
  ai_reset();
  battle_obj = 3;
  battle_turn = 1;
  battle_duel = 0;
  battle_special_mode = 0;
  battle_auto_play = 0;
  battle_vip_unit = battle_exit_unit = -1;
}

static Unit* soldier(int x, int y, int fx, int fy) {
  Unit* s = battle_put_unit(0, 0, x, y, face(x, y, fx, fy));
  s->weapon = 1;
  s->ammo = 3;
  s->accuracy = 60;
  s->mobility = 12;
  s->alerted = 1;
  return s;
}

static Unit* machine(int kind, int x, int y, int fx, int fy) {
  Unit* m = battle_put_unit(kind, 1, x, y, face(x, y, fx, fy));
  m->weapon = unit_type_weapon_item(kind);
  m->ammo = unit_item_magazine(m->weapon);
  m->accuracy = 60;
  m->mobility = 10;
  m->alerted = 1;
  m->ap = 2;
  return m;
}

TEST(AiTurnStep, ASideWithNoPointsLeftHandsTheTurnOver) {
  field();
  soldier(10, 3, 10, 20);
  Unit* m = machine(5, 10, 20, 10, 3);
  m->ap = 0;
  battle_side_to_move = 1;
  ai_unit_cursor = 0;
  ai_turn_step_unit();
  EXPECT_EQ(battle_side_to_move, 0);
}

TEST(AiKinds, TheLockOnShooterLocksOneTurnAndFiresTheNext) {
  field({"", "", "", "", "", "", "", "", "", "", "", "          o"});
  Unit* s = soldier(10, 6, 10, 12);
  Unit* m = machine(28, 10, 12, 10, 6);
  battle_update_vision();
  ASSERT_TRUE(unit_can_attack(m, m->cell_x, m->cell_y, s));
  // In cover against its target: it locks on and its turn ends.
  battle_side_to_move = 1;
  EXPECT_EQ(ai_kind_step(1), 1);
  EXPECT_EQ(unit_lookat_link[1], 1);
  EXPECT_EQ(m->ap, 0);
  EXPECT_EQ(battle_action_count, 0);
  // The cell the lock watches costs 25 to stand on.
  EXPECT_FLOAT_EQ(ai_cell_danger(0, 10, 6), -25.0f);
  // Its next turn it fires at the locked unit and the lock is spent.
  m->ap = 2;
  EXPECT_EQ(ai_kind_step(1), 1);
  EXPECT_EQ(unit_lookat_link[1], 0);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_ATTACK);
  EXPECT_EQ(battle_actions[0].target, 0);
}

TEST(AiKinds, ALockOnADeadUnitIsDropped) {
  field();
  Unit* s = soldier(10, 6, 10, 12);
  Unit* m = machine(28, 10, 12, 10, 6);
  battle_update_vision();
  unit_lookat_link[1] = 1;
  s->alive = 0;
  m->ap = 1;
  ai_kind_step(1);
  EXPECT_EQ(unit_lookat_link[1], 0);
  // No shot: with nobody left to lock on it closes in (or stands).
  EXPECT_TRUE(battle_action_count == 0 || battle_actions[0].kind == ACT_WALK);
}

TEST(AiKinds, TheBarrageIsAnnouncedThenLandsOnTheAnnouncedCell) {
  field();
  soldier(10, 4, 10, 12);
  Unit* m = machine(29, 10, 12, 10, 4);
  battle_update_vision();
  ASSERT_TRUE(unit_seen_by_side(1, &battle_units[0]));
  EXPECT_EQ(ai_kind_step(1), 1);
  EXPECT_EQ(unit_barrage_announced[1], 1);
  EXPECT_EQ(ai_barrage_x[1], 10);
  EXPECT_EQ(ai_barrage_y[1], 4);
  EXPECT_EQ(m->ap, 0);
  EXPECT_EQ(battle_action_count, 0);
  EXPECT_FLOAT_EQ(ai_cell_danger(0, 11, 5), -45.0f);  // the squad sees it coming
  EXPECT_FLOAT_EQ(ai_cell_danger(0, 12, 5), 0.0f);
  // The target moves away; the shell still falls on the announced cell.
  battle_units[0].cell_x = battle_units[0].dest_x = 14;
  m->ap = 2;
  EXPECT_EQ(ai_kind_step(1), 1);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_THROW);
  EXPECT_EQ(battle_actions[0].follow, ACT_THROW_SHELL);
  EXPECT_EQ(battle_actions[0].cell_x, 10);
  EXPECT_EQ(battle_actions[0].cell_y, 4);
  EXPECT_EQ(m->cooldown, data_rules[1165] + 1);
  EXPECT_EQ(m->ap, 1);
}

TEST(AiKinds, NoBarrageOnAnEnemyTooCloseOrOnAVehicle) {
  field();
  soldier(10, 10, 10, 12);  // squared distance 4
  Unit* m = machine(29, 10, 12, 10, 10);
  battle_update_vision();
  EXPECT_EQ(ai_barrage_aim(1), 0);
  battle_units[0].cell_y = battle_units[0].dest_y = 6;
  battle_units[0].kind = 30;
  battle_update_vision();
  EXPECT_EQ(ai_barrage_aim(1), 0);
  EXPECT_EQ(unit_barrage_announced[1], 0);
  (void)m;
}

// A soldier at (10, 2) and, 18 rows away, a transport (slot 1) with its cargo rider (slot 2).
static Unit* transport_and_rider(Unit** rider) {
  field();
  soldier(10, 2, 10, 20);
  Unit* v = machine(30, 10, 20, 10, 2);
  *rider = machine(32, 11, 20, 10, 2);
  unit_carrier_link[1] = 2;
  unit_carrier_link[2] = 2;
  battle_update_vision();
  return v;
}

TEST(AiKinds, AVehicleWhoseRiderIsDeadNeverSlides) {
  Unit* r = nullptr;
  Unit* v = transport_and_rider(&r);
  r->alive = 0;
  v->cooldown = 1;  // no barrage this turn
  ai_kind_step(1);
  EXPECT_EQ(v->cell_x, 10);
  EXPECT_EQ(v->cell_y, 20);
  EXPECT_EQ(v->ap, 0);
  EXPECT_EQ(battle_action_count, 0);
}

// A transport ready to announce a barrage that finds nobody in its range (the squad 18 rows
// away, beyond 10) still moves its rider on instead of wasting the turn.
TEST(AiKinds, ATransportWithNoBarrageTargetShiftsWithItsRider) {
  Unit* r = nullptr;
  Unit* v = transport_and_rider(&r);
  ASSERT_EQ(v->cooldown, 0);
  ASSERT_EQ(v->ap, 2);
  EXPECT_EQ(ai_kind_step(1), 1);
  EXPECT_EQ(unit_barrage_announced[1], 0);
  EXPECT_LT(v->cell_y, 20) << "the car closes in";
  EXPECT_EQ(r->cell_y, v->cell_y) << "its rider rides along";
  ASSERT_GE(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_SLIDE);
  EXPECT_EQ(v->ap, 0);
}

TEST(AiCombat, ABomberNextToAnEnemyBlowsItselfUp) {
  field();
  soldier(10, 10, 10, 11);
  Unit* b = machine(13, 10, 11, 10, 10);
  battle_update_vision();
  battle_side_to_move = 1;
  ai_unit_cursor = 0;
  ai_turn_step_unit();
  EXPECT_EQ(b->alive, 0);
}

TEST(AiScore, AMachineThatKnowsNoEnemyDoesNotDrift) {
  field({"", "", "", "", "", "", "", "", "", "", "          o"});
  machine(5, 10, 12, 10, 20);
  data_rules[1101] = 0;
  // No target and nobody known: -3 x 99 plus twice the cell's best cover.
  EXPECT_FLOAT_EQ(ai_cell_score(0, 10, 12), -297.0f);
  EXPECT_FLOAT_EQ(ai_cell_score(0, 10, 11), -297.0f + 2.0f);
}

TEST(AiAlarms, AShotAlarmsOnlyTheOtherSidesMachinesInRange) {
  field();
  soldier(10, 2, 10, 20);
  machine(5, 10, 8, 10, 20)->alerted = 0;
  machine(5, 10, 20, 10, 2)->alerted = 0;
  ai_alarm_point(10, 2, 8, 1);
  EXPECT_EQ(ai_alarm_flag[0], 0);
  EXPECT_EQ(ai_alarm_flag[1], 1);
  EXPECT_EQ(ai_alarm_x[1], 10);
  EXPECT_EQ(ai_alarm_y[1], 2);
  EXPECT_EQ(ai_alarm_flag[2], 0);
  // The guest's view of a duel never raises alarms.
  ai_reset();
  battle_duel = 2;
  ai_alarm_point(10, 2, 30, 1);
  EXPECT_EQ(ai_alarm_flag[1], 0);
  battle_duel = 0;
}

TEST(AiAlarms, AMachineAlreadyAsCloseAsItCanGetDropsTheAlarm) {
  field({"", "", "", "", "", "", "", "", "", "##########################"});
  Unit* m = machine(5, 10, 10, 10, 20);
  m->alerted = 0;
  ai_alarm_flag[0] = 1;
  ai_alarm_x[0] = 10;
  ai_alarm_y[0] = 2;
  EXPECT_EQ(ai_investigate(0), 0);
  EXPECT_EQ(ai_alarm_flag[0], 0);
  // With the wall gone it walks toward the alarm, one move.
  ai_alarm_flag[0] = 1;
  for (int x = 0; x < BATTLE_GRID; x++) bmap_set_cell(x, 9, 0, 0);
  EXPECT_EQ(ai_investigate(0), 1);
  EXPECT_EQ(battle_action_count, 1);
  EXPECT_LT(m->dest_y, 10);
  EXPECT_EQ(m->ap, 1);
}

TEST(AiPatrol, APatrolMovesOnOneTurnInThePeriodAndNeverIntoTheLandingRows) {
  field();
  data_rules[1092] = 3;
  int moved_turns = 0;
  for (int turn = 1; turn <= 9; turn++) {
    battle_map_draw({});
    Unit* m = machine(5, 12, 8, 12, 20);
    m->alerted = 0;
    m->look = 4;
    act_clear();
    battle_turn = turn;
    ai_patrol(0);
    EXPECT_EQ(m->ap, 0);
    if (battle_action_count > 0) {
      moved_turns++;
      EXPECT_EQ(turn % 3, 0);
    }
    if (ai_group_set[4]) { EXPECT_GE(ai_group_target_y[4], 6); }
  }
  EXPECT_GE(moved_turns, 1);
  EXPECT_LE(moved_turns, 3);
}

TEST(AiSquad, TheMedicHealsTheWorstWoundedWithinReach) {
  field();
  battle_auto_play = 1;
  Unit* medic = soldier(10, 3, 10, 20);
  medic->kind = 3;
  medic->charges = 2;
  medic->ap = 2;
  Unit* a = soldier(11, 3, 10, 20);
  a->hp = 2;
  a->max_hp = 8;
  Unit* b = soldier(12, 4, 10, 20);
  b->hp = 1;
  b->max_hp = 8;
  Unit* far = soldier(20, 3, 10, 20);
  far->hp = 0 + 1;
  far->max_hp = 9;
  EXPECT_EQ(ai_medic(0), 1);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_HEAL);
  EXPECT_EQ(battle_actions[0].target, 2);
  EXPECT_EQ(medic->charges, 1);
  EXPECT_EQ(medic->ap, 1);
}

TEST(AiSquad, TheGoalCellFollowsTheObjective) {
  field();
  soldier(10, 10, 10, 20);
  soldier(10, 11, 10, 20);
  soldier(10, 12, 10, 20);
  int x = -1, y = -1;
  battle_obj = 6;
  EXPECT_EQ(ai_objective_cell(2, &x, &y), 1);
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 4);
  battle_obj = 10;
  battle_exit_mode = 1;
  EXPECT_EQ(ai_objective_cell(2, &x, &y), 1);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(ai_must_exit(2), 1);
  battle_obj = 3;
  battle_point_count = 0;
  EXPECT_EQ(ai_objective_cell(2, &x, &y), 0);
}

// The auto-played squad goes for loot it can take, and leaves a found item its full stash could
// not hold where it lies instead of standing on it turn after turn.
TEST(AiSquad, LootThatCannotBeTakenIsNoGoal) {
  field();
  battle_auto_play = 1;
  battle_obj = 0;
  Unit* s = soldier(10, 10, 10, 20);
  s->item2 = 30;
  battle_loot_count = 1;
  battle_loot[0] = LootDrop{12, 10, LOOT_ITEM, 7, 0.0f};
  squad_stash_len = 0;
  int x = -1, y = -1;
  ASSERT_EQ(ai_objective_cell(0, &x, &y), 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 10);
  squad_stash_len = squad_stash_capacity();
  x = y = -1;
  ai_objective_cell(0, &x, &y);
  EXPECT_FALSE(x == 12 && y == 10);
  squad_stash_len = 0;
}

TEST(AiSquad, TwoHuntersLeapfrogByTurnParityAndAMoveIsOncePerTurn) {
  field();
  battle_auto_play = 1;
  battle_obj = 0;
  battle_point_count = 0;
  battle_loot_count = 0;
  battle_flare = 0;
  Unit* a = soldier(12, 2, 12, 20);
  Unit* b = soldier(14, 2, 12, 20);
  machine(5, 12, 22, 12, 2);  // somewhere, never seen
  a->ap = b->ap = 2;
  battle_turn = 2;
  // Turn 2: the first hunter moves, the second (open ground, no cover to cover from) watches.
  EXPECT_EQ(ai_hunt_step(0), 1);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].actor, 0);
  EXPECT_GT(a->dest_y, 2);  // the deeper rows first while nothing was ever seen
  EXPECT_EQ(a->ap, 1);
  EXPECT_EQ(ai_hunt_step(1), 1);
  EXPECT_EQ(battle_action_count, 1);
  EXPECT_EQ(b->ap, 0);
  EXPECT_EQ(b->overwatch, 1);
  // The mover does not move twice in one turn.
  act_clear();
  EXPECT_EQ(ai_hunt_step(0), 1);
  EXPECT_EQ(battle_action_count, 0);
  EXPECT_EQ(a->ap, 0);
  // Turn 3: the roles swap.
  a->ap = b->ap = 2;
  a->overwatch = b->overwatch = 0;
  battle_turn = 3;
  EXPECT_EQ(ai_hunt_step(1), 1);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].actor, 1);
}
