// The scripted operation (objective 15): targets placed by the set-up, the stages' point
// actions and turn rules on small fixture maps, traps that never kill, the path to the exit,
// the squad's operation goals and the cargo hand-over, and whole operations played by the
// squad's auto-play.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "mapgen_support.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "world/encounter.h"

// The first contract id whose plan satisfies the test.
static uint32_t find_contract(const std::function<bool(const int32_t*)>& want) {
  if (!mapgen_load_content_rules()) return 0;  // the plan's chances are rules values
  int32_t d[CONTRACT_WORDS];
  // Ids start at 1, which leaves 0 free to mean that nothing was found; callers assert on that
  // before they build a battle.
  for (uint32_t id = 1; id < 200000; id++)
    if (want(contract_generate(d, id))) return id;
  return 0;
}

// Looks no further than the plan's own stage count. Kind 0 is a real stage, so reading past the
// count could take an unused zero word for one.
static bool has_stage(const int32_t* d, int32_t kind) {
  for (int32_t i = 0; i < d[CONTRACT_STAGES]; i++)
    if (d[CONTRACT_STAGE0 + i] == kind) return true;
  return false;
}

// A world battle of objective 15 built from the contract, with a fresh squad of four.
static void operation_battle(uint32_t contract, uint32_t seed) {
  // A failed ASSERT leaves just this helper and not the test that called it, so the caller's later
  // checks still run after a failed set-up.
  ASSERT_TRUE(mapgen_load_content_rules());
  data_apply_item_overrides();
  wmode = 1;
  world_encounter_kind = 0;
  battle_world_obj = 15;
  battle_world_level = 2;
  battle_world_map = 0;
  // These are globals that other tests also write, so they are cleared before battle_begin can
  // read them.
  battle_special_mode = battle_duel = 0;
  battle_op_contract = contract;
  squad_count = 4;
  unit_recruit_counter = 0;
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  // Starting from MENU makes the check below meaningful: PLAY can then only come from
  // battle_begin.
  game_state = MENU;
  // Seeded directly before battle_begin, so the random draws made there start from the test's seed
  // and not from wherever earlier tests left the generator.
  rng_state = seed;
  battle_begin();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  battle_landing_snap();
}

// A fixture operation: the given stages on a drawn map, stage targets as given, the player's turn.
static void op_field(std::initializer_list<int> stages, std::initializer_list<const char*> rows = {}) {
  // Leaves an operation that is ready but not begun. The caller still has to set rule overrides,
  // targets and the condition or twist word, and then call mission_first_turn or
  // mission_begin_stage.
  ASSERT_TRUE(mapgen_load_content_rules());
  ASSERT_EQ(duel_rules_load(), 1);
  battle_map_draw(rows);
  game_state = PLAY;
  wmode = 0;
  act_clear();
  battle_turns_reset();
  ai_reset();
  battle_obj = 15;
  battle_op_contract = 1;
  mission_reset();
  // Clears the condition and twist words along with the stages, so a test has neither unless it
  // writes them after this call.
  std::memset(op_stages, 0, sizeof op_stages);
  op_stages[OP_WORD_COUNT] = (int32_t)stages.size();
  int i = OP_WORD_STAGE0;
  for (int k : stages) op_stages[i++] = k;
  battle_turn = 1;
  battle_side_to_move = 0;
  battle_duel = battle_special_mode = 0;
  // Auto-play changes what mission_action_point answers, so tests that want it switch it on
  // themselves.
  battle_auto_play = 0;
  battle_vip_unit = -1;
  battle_point_count = 0;
  battle_squad_count = 0;
}

// Fills the target list of one stage, counted from 0, and replaces what it held. It writes
// positions only: a test that looks at the object on the grid must place it with bmap_set_cell.
static void targets(int stage, std::initializer_list<std::pair<int, int>> cells) {
  int k = 0;
  for (auto c : cells) {
    op_stage_cells[stage][k][0] = (int8_t)c.first;
    op_stage_cells[stage][k][1] = (int8_t)c.second;
    k++;
  }
  op_stage_cell_count[stage] = (uint8_t)k;
}

// Adds a trooper with known values that later checks are worked out from, such as 10 hit points
// and mobility 12. The pointer refers to the entry in battle_units, so changes through it are seen
// by the game code.
static Unit* soldier(int x, int y) {
  Unit* s = battle_put_unit(0, 0, x, y);
  s->weapon = 1;
  s->ammo = 3;
  s->accuracy = 60;
  s->mobility = 12;
  s->alerted = 1;
  s->ap = 2;
  s->hp = s->max_hp = 10;
  // Counts every unit placed so far as squad, so soldiers have to be added before machines; a
  // machine placed earlier would be counted too.
  battle_squad_count = battle_unit_count;
  return s;
}

static Unit* machine(int kind, int x, int y) {
  Unit* m = battle_put_unit(kind, 1, x, y);
  // The weapon has to be set first, because the magazine size on the next line is looked up from
  // it.
  m->weapon = unit_type_weapon_item(kind);
  m->ammo = unit_item_magazine(m->weapon);
  m->accuracy = 60;
  m->mobility = 10;
  m->alerted = 1;
  return m;
}

// Distance in steps when a diagonal step costs the same as a straight one: from (5, 10) to (10,
// 16) it is max(5, 6) = 6.
static int cheb(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

TEST(Operation, SetUpPlacesEveryTargetOnAnOpenReachedCellWithItsObject) {
  // The five plans are chosen so that stage kinds 2 excepted or not, the placement of kinds 3 to 7
  // and the modifiers 2 and 3 are exercised on generated maps.
  uint32_t contracts[5] = {
      find_contract([](const int32_t* d) { return has_stage(d, 3) && has_stage(d, 5); }),
      find_contract([](const int32_t* d) { return has_stage(d, 7); }),
      find_contract([](const int32_t* d) { return has_stage(d, 4); }),
      find_contract([](const int32_t* d) { return d[CONTRACT_MODIFIER] == 2; }),
      find_contract([](const int32_t* d) { return has_stage(d, 6) && d[CONTRACT_MODIFIER] == 3; }),
  };
  for (int i = 0; i < 5; i++) {
    uint32_t c = contracts[i];
    ASSERT_NE(c, 0u) << i;
    for (uint32_t seed : {11u, 12u}) {
      operation_battle(c, seed);
      SCOPED_TRACE(testing::Message() << "contract " << c << " seed " << seed);
      EXPECT_EQ(op_stages[OP_WORD_CONTRACT], (int32_t)c);
      // Fills bmap_reach_cost from the first soldier's cell. A cost below 900 counts as reached in
      // the neighbour check further down.
      bmap_reach_map(&battle_units[0], 900);
      for (int s = 0; s < op_stages[OP_WORD_COUNT]; s++) {
        int kind = op_stages[OP_WORD_STAGE0 + s];
        // Targets per stage kind: none for 0, which marks a machine instead, two for 2, 4 and 6,
        // three for 3, four for 5 and one for the rest.
        int want = kind == 0 ? 0 : kind == 2 || kind == 4 || kind == 6 ? 2 : kind == 3 ? 3 : kind == 5 ? 4 : 1;
        ASSERT_EQ(op_stage_cell_count[s], want) << "stage " << s;
        for (int k = 0; k < want; k++) {
          int x = op_stage_cells[s][k][0], y = op_stage_cells[s][k][1];
          EXPECT_TRUE(x >= 2 && x <= 23 && y >= 7 && y <= 20);
          EXPECT_EQ(battle_grid.level[y * 26 + x], 0);
          // Kind 5 is left out of the object check; its targets are still tested for position,
          // level and reach.
          if (kind != 5) {
            int code = battle_grid.object[y * 26 + x];
            // Kind 4 is the one whose two targets differ: the first, where the cargo lies, has
            // code 103 and the second, where it is delivered, has 104.
            EXPECT_EQ(code, kind == 4 && k == 1 ? 104 : kind == 1 ? 101 : kind == 2 ? 100 : kind == 3 ? 102 : kind == 4 ? 103
                             : kind == 6 ? 105 : kind == 7 ? 106 : kind == 8 ? (op_stages[0] == 1 ? 5 : 39) : 40);
          }
          int reached = 0;
          for (int dd = 0; dd < 8; dd++) {
            int nx = x + bmap_dirs[dd][0], ny = y + bmap_dirs[dd][1];
            // The bounds test comes first so that a neighbour off the map is not used as an index
            // into the cost array.
            reached += bmap_in_bounds(nx, ny) && bmap_reach_cost[ny * 26 + nx] < 900;
          }
          // Points are used from a neighbouring cell, so what counts is how many of the eight
          // neighbours can be reached, not the target cell itself.
          EXPECT_GE(reached, 3);
        }
      }
      EXPECT_EQ(op_stage_index, 0);
      EXPECT_EQ(op_state.stage_start_turn, 1);
      if (op_stages[OP_WORD_CONDITION] == 3) {
        EXPECT_GT(battle_turn_limit, 0);
      }
      if (op_stages[OP_WORD_CONDITION] == 2) {
        EXPECT_GT(op_device_count, 0);
        // Traps keep at least 3 apart, columns and rows added: (10, 10) and (11, 11) would be too
        // close with 2, while (10, 10) and (12, 11) pass with 3.
        for (int i = 0; i < op_device_count; i++)
          for (int j = 0; j < i; j++)
            EXPECT_GE(std::abs(op_devices[i].x - op_devices[j].x) + std::abs(op_devices[i].y - op_devices[j].y), 3);
      }
    }
  }
}

TEST(Operation, TheFarExitTwistMakesTheFarExitReachableAndTheExitStagesUseIt) {
  uint32_t c = find_contract([](const int32_t* d) {
    int last = d[CONTRACT_STAGE0 + d[CONTRACT_STAGES] - 1];
    return d[CONTRACT_EXTRA] == 3 && (last == 8 || last == 9);
  });
  ASSERT_NE(c, 0u);
  operation_battle(c, 5);
  bmap_reach_map(&battle_units[0], 900);
  // Checked before any stage is finished: the way to the far rows has to exist from the set-up on,
  // not from the moment the exit moves.
  EXPECT_LT(bmap_reach_cost[23 * 26 + 12], 900);
  // Run the stages up to the last: the twist comes first, the exit moves to the far rows.
  while (op_stage_index < op_stages[OP_WORD_COUNT] - 1) mission_stage_done();
  EXPECT_EQ(op_state.far_exit, 1);
  EXPECT_EQ(battle_exit_mode, 2);
  EXPECT_TRUE(bmap_in_exit_zone(12, 24));
  // The exit moves and is not doubled, so the near rows stop counting once the far ones do.
  EXPECT_FALSE(bmap_in_exit_zone(12, 0));
}

TEST(Operation, AStageThatFindsNoMachineToMarkEndsAtOnceAndTheNextBeginsInTheSameCall) {
  // Walls everywhere: no machine stands on the map and none can be brought in.
  std::vector<std::string> wall(26, std::string(26, '#'));
  // The four open cells are columns 10 to 13 of row 1, just enough for the soldier at (10, 1) and
  // the next stage's point at (12, 1).
  wall[1] = "##########....############";
  op_field({0, 1, 2}, {wall[0].c_str(), wall[1].c_str(), wall[2].c_str(), wall[3].c_str(), wall[4].c_str(),
                       wall[5].c_str(), wall[6].c_str(), wall[7].c_str(), wall[8].c_str(), wall[9].c_str(),
                       wall[10].c_str(), wall[11].c_str(), wall[12].c_str(), wall[13].c_str(), wall[14].c_str(),
                       wall[15].c_str(), wall[16].c_str(), wall[17].c_str(), wall[18].c_str(), wall[19].c_str(),
                       wall[20].c_str(), wall[21].c_str(), wall[22].c_str(), wall[23].c_str(), wall[24].c_str(),
                       wall[25].c_str()});
  soldier(10, 1);
  targets(1, {{12, 1}});
  // Begins stage 0, which has no machine to mark, and so runs straight on into stage 1. The point
  // list must already be that of stage 1 when the call returns.
  mission_first_turn();
  EXPECT_EQ(op_marked_unit, -1);
  EXPECT_EQ(op_stage_index, 1);
  EXPECT_EQ(mission_stage_kind(), 1);
  EXPECT_EQ(battle_point_count, 1);
  EXPECT_EQ(battle_points[0].cell_x, 12);
}

TEST(Operation, ATrapNeverTakesTheLastHitPoint) {
  op_field({1});
  // The trap's damage is 6. With 10 hit points 4 remain; with 5 the result would be -1 and is held
  // at 1; a soldier who already has 1 loses nothing.
  data_rules[2904] = 6;
  struct Case {
    int hp, want;
  } cases[] = {{10, 4}, {5, 1}, {2, 1}, {1, 1}};
  for (const Case& c : cases) {
    // Restarts the unit list so that each new soldier is unit 0, the index handed to
    // mission_trap_step.
    battle_unit_count = 0;
    Unit* s = soldier(8, 8);
    s->hp = c.hp;
    op_device_count = 1;
    op_devices[0] = OpDevice{8, 8, 0};
    mission_trap_step(0);
    EXPECT_EQ(s->hp, c.want) << c.hp;
    EXPECT_TRUE(s->alive);
    // State 2 is a sprung trap; 0 is one still hidden and 1 one that has been seen.
    EXPECT_EQ(op_devices[0].state, 2);
    int before = s->hp;
    mission_trap_step(0);  // a sprung trap springs once
    EXPECT_EQ(s->hp, before);
  }
}

TEST(Operation, TrapsAreSeenFromThreeCellsAndFromFiveByTheScouts) {
  op_field({1});
  targets(0, {{20, 20}});
  // The traps are put in after the stage has begun. They lie seven columns apart, so each is near
  // one of the two units and out of sight of the other.
  mission_begin_stage(0);
  op_device_count = 2;
  op_devices[0] = OpDevice{10, 10, 0};
  op_devices[1] = OpDevice{3, 10, 0};
  soldier(10, 6);              // four rows from the first trap: not seen
  battle_put_unit(18, 0, 3, 5)->ap = 2;  // a scout five rows from the second: seen
  mission_check_result(4);
  EXPECT_EQ(op_devices[0].state, 0);
  EXPECT_EQ(op_devices[1].state, 1);
  // Row 7 is three rows from the trap in row 10, the largest distance at which an ordinary soldier
  // notices it.
  battle_units[0].cell_y = 7;
  mission_check_result(4);
  EXPECT_EQ(op_devices[0].state, 1);
}

TEST(Operation, ThePathToTheExitStepsDiagonallyOnlyBetweenTwoFreeCells) {
  op_field({7}, {
                    "..........................",
                    "..........................",
                    "#########.################",
                    "..........................",
                    "..........................",
                });
  int16_t path[78];
  // From (12, 4): up to row 3, then the gap at column 9, then row 1.
  int n = mission_objective_path(12, 4, 1, path, 78);
  ASSERT_GT(n, 0);
  int px = 12, py = 4;
  // The start cell is not part of the path, so the first entry is compared with (12, 4) itself.
  // Entries hold y * 26 + x.
  for (int i = 0; i < n; i++) {
    int x = path[i] % 26, y = path[i] / 26;
    EXPECT_EQ(cheb(x, y, px, py), 1);
    // On a diagonal step both cells beside it must be free. From (10, 3) straight to (9, 2) would
    // cut the wall at (10, 2), so the path enters the gap from (9, 3).
    if (x != px && y != py) {
      EXPECT_EQ(bmap_cell_kind(x, py), 0);
      EXPECT_EQ(bmap_cell_kind(px, y), 0);
    }
    px = x;
    py = y;
  }
  EXPECT_LE(py, 1);
  EXPECT_EQ(path[3], 2 * 26 + 9) << "through the gap, never diagonally past its walls";
  // Three steps to (9, 3), one of them diagonal, then the gap at (9, 2), then row 1.
  EXPECT_EQ(n, 5);
  // A start inside the exit still gives 1, because 0 is the answer for no path.
  EXPECT_EQ(mission_objective_path(12, 1, 1, path, 78), 1) << "already in the exit rows";
  // The far exit: rows 23..25 within columns 9..16.
  EXPECT_EQ(mission_objective_path(12, 20, 2, path, 78), 3);
  // Walled in: no path.
  op_field({7}, {"..........................", "..........................", "##########################"});
  // Row 2 is closed across the whole width, and the start in row 10 lies beyond it.
  EXPECT_EQ(mission_objective_path(12, 10, 1, path, 78), 0);
}

TEST(Operation, TwoPointsMustBeUsedInOneTurnOrTheLonePointIsReleased) {
  op_field({2, 1});
  targets(0, {{5, 10}, {15, 10}});
  targets(1, {{10, 20}});
  soldier(5, 9);
  soldier(14, 14);
  mission_first_turn();
  // mission_action_point gives the index of the point the soldier can use now, or -1 for none.
  ASSERT_EQ(mission_action_point(0), 0);
  battle_point_action(0);
  EXPECT_EQ(battle_points[0].taken, 1);
  battle_turn = 2;
  mission_player_turn();
  EXPECT_EQ(battle_points[0].taken, 0) << "released at the next turn";
  // Under auto-play the first soldier waits until the second stands at the other point.
  battle_auto_play = 1;
  // The earlier action used up action points; without new ones the -1 below would not show that
  // the soldier is waiting for his partner.
  battle_units[0].ap = 2;
  EXPECT_EQ(mission_action_point(0), -1);
  // Moves the second soldier to (14, 11), diagonally next to the point at (15, 10).
  battle_units[1].cell_y = 11;
  EXPECT_EQ(mission_action_point(0), 0);
  battle_point_action(0);
  battle_units[1].ap = 2;
  ASSERT_EQ(mission_action_point(1), 1);
  battle_point_action(1);
  EXPECT_EQ(op_stage_index, 1);
  // The point list now holds the target of stage 1, which shows that the next stage really began.
  EXPECT_EQ(battle_points[0].cell_x, 10);
  EXPECT_EQ(battle_points[0].cell_y, 20);
}

TEST(Operation, AWrongPointLeavesItsDistanceHintAndTheRightOneEndsTheSearch) {
  op_field({3, 1});
  targets(0, {{5, 10}, {15, 10}, {10, 16}});
  targets(1, {{10, 20}});
  mission_first_turn();
  // The game picks the right point itself, so the test reads the choice and works out a wrong one
  // from it: if point 2 is right, (2 + 1) % 3 gives point 0.
  int right = op_state.right_point;
  ASSERT_GE(right, 0);
  ASSERT_LT(right, 3);
  int wrong = (right + 1) % 3;
  Unit* s = soldier(battle_points[wrong].cell_x, battle_points[wrong].cell_y - 1);
  battle_point_action(0);
  EXPECT_EQ(op_stage_index, 0);
  // The hint is the distance from the wrong point to the right one. If (10, 16) is right, using
  // (5, 10) leaves 6.
  EXPECT_EQ(op_state.hints[wrong], cheb(battle_points[wrong].cell_x, battle_points[wrong].cell_y,
                                        battle_points[right].cell_x, battle_points[right].cell_y));
  s->cell_x = s->dest_x = battle_points[right].cell_x;
  s->cell_y = s->dest_y = battle_points[right].cell_y - 1;
  s->ap = 2;
  battle_point_action(0);
  EXPECT_EQ(op_stage_index, 1);
}

TEST(Operation, CargoIsCarriedSlowlyToTheSecondPointAndDroppedWhereTheCarrierFalls) {
  op_field({4, 1});
  // The carrier's mobility in percent: the soldier's 12 becomes 6 while he carries.
  data_rules[2911] = 50;
  targets(0, {{5, 10}, {15, 10}});
  targets(1, {{10, 20}});
  bmap_set_cell(5, 10, 2, 103);
  bmap_set_cell(15, 10, 2, 104);
  mission_first_turn();
  // Although the stage has two targets, just the pick-up is offered at first; the delivery point
  // takes its place once the cargo is lifted.
  EXPECT_EQ(battle_point_count, 1);
  Unit* s = soldier(5, 11);
  // Set so that the check below can see the pick-up cancel it.
  s->overwatch = 1;
  battle_point_action(0);
  EXPECT_EQ(battle_exit_unit, 0);
  EXPECT_EQ(s->mobility, 6);
  EXPECT_EQ(s->overwatch, 0);
  EXPECT_EQ(battle_grid.object[10 * 26 + 5], 0) << "the cargo is lifted";
  EXPECT_EQ(battle_points[0].cell_x, 15);
  EXPECT_EQ(op_stage_flag, 1);
  // The carrier falls on (9, 12): the cargo lies there, free to be picked up again.
  s->cell_x = s->dest_x = 9;
  s->cell_y = s->dest_y = 12;
  // More damage than the soldier's 10 hit points, so he falls while still registered as the
  // carrier.
  battle_apply_damage(0, 99, 0, -1);
  ASSERT_FALSE(s->alive);
  Unit* t = soldier(9, 13);
  // After this result check nobody carries, and the stage's one point lies on the cell where the
  // carrier fell, not at the original pick-up.
  mission_check_result(1);
  EXPECT_EQ(op_stage_flag, 0);
  EXPECT_EQ(battle_exit_unit, -1);
  EXPECT_EQ(battle_points[0].cell_x, 9);
  EXPECT_EQ(battle_points[0].cell_y, 12);
  ASSERT_EQ(mission_action_point(1), 0);
  battle_point_action(1);
  EXPECT_EQ(battle_exit_unit, 1);
  // (14, 11) touches the delivery point at (15, 10) diagonally, which is near enough to hand the
  // cargo over.
  t->cell_x = t->dest_x = 14;
  t->cell_y = t->dest_y = 11;
  t->ap = 2;
  battle_point_action(1);
  EXPECT_EQ(op_stage_index, 1);
  EXPECT_EQ(battle_exit_unit, -1);
  EXPECT_EQ(t->mobility, 12) << "the carrier's own pace comes back";
}

TEST(Operation, TheBeaconCountsHoldsOnlyFromTheTurnAfterTheStageBegan) {
  op_field({5, 1});
  // Two holds are needed. The counter goes 0 on turn 1, 1 on turn 2, stays at 1 on turn 3 while a
  // machine stands close, and the second hold on turn 4 ends the stage.
  data_rules[2895] = 2;
  data_rules[2896] = 3;
  data_rules[2897] = 0;
  targets(0, {{5, 10}, {15, 10}, {10, 16}, {20, 16}});
  targets(1, {{10, 20}});
  mission_first_turn();
  op_hold_goal = 3;
  ASSERT_EQ(battle_point_count, 1);
  soldier(5, 11);
  battle_turn = 1;
  mission_player_turn();
  EXPECT_EQ(op_state.counter, 0) << "the stage's first turn does not count";
  battle_turn = 2;
  mission_player_turn();
  EXPECT_EQ(op_state.counter, 1);
  // A machine next to the beacon: nobody holds it.
  Unit* m = machine(5, 6, 10);
  EXPECT_EQ(mission_point_holder(0), -1);
  battle_turn = 3;
  mission_player_turn();
  EXPECT_EQ(op_state.counter, 1);
  // Clearing alive is enough to stop the machine from contesting the beacon, although it stays in
  // the unit list.
  m->alive = 0;
  battle_turn = 4;
  mission_player_turn();
  EXPECT_EQ(op_stage_index, 1) << "two holds end the stage";
}

TEST(Operation, TheBeaconMovesToTheNextTargetAfterItsTurns) {
  op_field({5, 1});
  // A goal of nine holds keeps the stage from ending during the two turns played here, so the move
  // can be seen.
  data_rules[2895] = 9;
  data_rules[2896] = 2;
  data_rules[2897] = 0;
  targets(0, {{5, 10}, {15, 10}, {10, 16}, {20, 16}});
  mission_first_turn();
  op_hold_goal = 2;
  // Puts the beacon on the last of its four targets by hand, so that the next move has to wrap
  // around.
  battle_points[0].cell_x = 20;
  battle_points[0].cell_y = 16;
  for (int t = 2; t <= 3; t++) {
    battle_turn = t;
    mission_player_turn();
  }
  EXPECT_EQ(battle_points[0].cell_x, 5) << "wraps from the last target to the first";
  EXPECT_EQ(battle_points[0].cell_y, 10);
  // op_progress is the index of the current target, back at 0 after the wrap.
  EXPECT_EQ(op_progress, 0);
}

TEST(Operation, TheCartRollsTowardTheExitAndPushesASoldierBack) {
  op_field({7});
  // Cells the cart rolls per turn: from row 10 it reaches row 7, passing the soldier who stands in
  // row 9.
  data_rules[2898] = 3;
  targets(0, {{12, 10}});
  bmap_set_cell(12, 10, 2, 106);
  mission_first_turn();
  battle_exit_mode = 1;
  Unit* pusher = soldier(12, 11);
  Unit* blocker = soldier(12, 9);
  (void)pusher;
  battle_turn = 2;
  mission_player_turn();
  EXPECT_EQ(op_cart_cell[0], 12);
  EXPECT_EQ(op_cart_cell[1], 7);
  EXPECT_EQ(op_state.cart_moved, 3);
  EXPECT_EQ(battle_grid.object[7 * 26 + 12], 106);
  // The cart's object moves with it. The old cell has to be free again, since the blocking soldier
  // ends up standing there.
  EXPECT_EQ(battle_grid.kind[10 * 26 + 12], 0);
  EXPECT_EQ(blocker->cell_y, 10) << "slid onto the cell the cart left";
  // A machine next to the cart stops it.
  machine(5, 13, 7);
  battle_turn = 3;
  mission_player_turn();
  EXPECT_EQ(op_cart_cell[1], 7);
}

TEST(Operation, TheChargeStartsADangerZoneThatGrowsAfterItsGrace) {
  op_field({8});
  data_rules[2899] = 3;
  data_rules[2900] = 1;
  data_rules[2901] = 100;
  targets(0, {{12, 12}});
  mission_first_turn();
  battle_exit_mode = 1;
  Unit* s = soldier(12, 13);
  Unit* far = soldier(3, 24);
  // Using the point sets the charge and turns the stage into a run for the exit: the point is gone
  // and the exit becomes the objective.
  battle_point_action(0);
  EXPECT_EQ(op_stage_flag, 1);
  EXPECT_EQ(battle_point_count, 0);
  // Starting at -1 gives the one turn of grace: the zone still has level 0 on turn 2 and grows by
  // its first step on turn 3.
  EXPECT_EQ(op_progress, -1);
  EXPECT_GE(op_fire_step, 10);
  EXPECT_TRUE(mission_stage_objective_check());
  battle_turn = 2;
  mission_player_turn();
  EXPECT_EQ(op_fire_level, 0) << "grace turn";
  battle_turn = 3;
  mission_player_turn();
  EXPECT_EQ(op_fire_level, op_fire_step);
  // The zone grows from the side away from the exit. The soldier in row 24 is expected to be hurt
  // from a step of 20 on, while the one in row 13 must be untouched whatever the step.
  if (op_fire_step >= 20) {
    EXPECT_LT(far->hp, 10);
  }
  EXPECT_EQ(s->hp, 10);
  // Everyone in the exit zone ends the stage (and the operation).
  s->cell_y = s->dest_y = 0;
  far->cell_y = far->dest_y = 1;
  // A result of 1 means the battle is won, since this operation has a single stage.
  EXPECT_EQ(mission_check_result(0), 1);
  EXPECT_EQ(battle_achieved, 1);
}

TEST(Operation, TheHeldMachineIsShieldedUntilBothPointsAreUsed) {
  op_field({6});
  targets(0, {{6, 12}, {16, 12}});
  soldier(6, 11);
  mission_first_turn();
  // The test places no machine itself, so the one checked here was brought in by the stage.
  ASSERT_GE(op_shielded_unit, 0);
  Unit* m = &battle_units[op_shielded_unit];
  EXPECT_EQ(m->mobility, 0);
  EXPECT_TRUE(mission_is_shielded_unit(m));
  int hp = m->hp;
  battle_apply_damage(op_shielded_unit, 5, 0, 0);
  EXPECT_EQ(m->hp, hp) << "unharmable while shielded";
  battle_point_action(0);
  // The row stays 11, so changing the column alone puts the soldier next to the second point at
  // (16, 12).
  battle_units[0].cell_x = battle_units[0].dest_x = 16;
  battle_units[0].ap = 2;
  battle_point_action(0);
  EXPECT_FALSE(mission_is_shielded_unit(m));
  // The machine gets its mobility back together with losing its shield, so from here on it can
  // move as well as be hurt.
  EXPECT_GT(m->mobility, 0);
  battle_apply_damage(op_shielded_unit, 999, 0, 0);
  EXPECT_EQ(mission_check_result(0), 1);
}

TEST(Operation, TwistsComeWhenTheLastStageBegins) {
  for (int twist = 1; twist <= 6; twist++) {
    SCOPED_TRACE(twist);
    // With two stages, finishing the first begins the last, which is the moment a twist is
    // released. The field is rebuilt each round so that one twist leaves nothing for the next.
    op_field({1, 1});
    data_rules[2910] = 2;
    op_stages[OP_WORD_TWIST] = twist;
    targets(0, {{6, 12}});
    targets(1, {{16, 12}});
    Unit* s = soldier(6, 11);
    s->grenades = s->charges = 1;
    Unit* m = machine(5, 10, 14);
    m->ap = 2;
    battle_squad_count = 1;
    mission_first_turn();
    int before = battle_unit_count;
    battle_point_action(0);
    ASSERT_EQ(op_stage_index, 1);
    switch (twist) {
      case 1: EXPECT_EQ(battle_unit_count, before + 2) << "a wave of two"; break;
      case 2:
        EXPECT_EQ(m->side, 0) << "the nearest machine defects";
        // The machine was placed after the one soldier, so its index is 1.
        EXPECT_EQ(unit_hacked[1], 1);
        EXPECT_EQ(unit_hacked_turns[1], 99);
        break;
      case 3: EXPECT_EQ(op_state.far_exit, 1); break;
      case 4: {
        ASSERT_GE(op_alt_target_unit, 0);
        Unit* c = &battle_units[op_alt_target_unit];
        EXPECT_EQ(c->level, 1) << "elite";
        // The loot count is kept before the kill, because the bonus is appended and is then found
        // at exactly this index.
        int drops = battle_loot_count;
        c->alive = 0;
        mission_check_result(1);
        EXPECT_EQ(battle_loot_count, drops + 1);
        EXPECT_EQ(battle_loot[drops].kind, LOOT_BONUS);
        EXPECT_EQ(op_alt_target_unit, -1);
        break;
      }
      case 5:
        // One of each was given at the start, so the twist adds one more.
        EXPECT_EQ(s->grenades, 2);
        EXPECT_EQ(s->charges, 2);
        break;
      case 6:
        EXPECT_EQ(op_state.lost_turn, 1);
        // The lost turn is used up here: the machine's 2 action points go to 0 and the mark is
        // cleared, so the following machine turn is a normal one.
        mission_machine_turn();
        EXPECT_EQ(m->ap, 0);
        EXPECT_EQ(op_state.lost_turn, 0);
        break;
    }
  }
}

TEST(Operation, TheHunterArrivesOnItsTurnAndAlwaysKnowsWhereTheNearestSoldierIs) {
  op_field({1});
  // The turn on which the hunter arrives; turn 2 must still show none.
  data_rules[2907] = 3;
  op_stages[OP_WORD_CONDITION] = 4;
  targets(0, {{12, 12}});
  soldier(12, 3);
  soldier(20, 3);
  mission_first_turn();
  battle_turn = 2;
  mission_player_turn();
  EXPECT_EQ(op_target_unit, -1);
  battle_turn = 3;
  mission_player_turn();
  // The soldiers are units 0 and 1, so a newly arrived unit has index 2 or more.
  ASSERT_GE(op_target_unit, 2);
  Unit* h = &battle_units[op_target_unit];
  EXPECT_EQ(h->level, 1);
  mission_machine_turn();
  // Nearest by columns plus rows, with a tie going to soldier 0. It is worked out here because the
  // hunter's arrival cell is not fixed by the test.
  int near = std::abs(h->cell_x - 12) + std::abs(h->cell_y - 3) <= std::abs(h->cell_x - 20) + std::abs(h->cell_y - 3) ? 0 : 1;
  EXPECT_EQ(battle_visibility[op_target_unit][near], 2);
  EXPECT_EQ(battle_visibility_x[op_target_unit][near], battle_units[near].cell_x);
  h->alive = 0;
  mission_check_result(2);
  // The value 40 records that the hunter has come and died. With -1, the value from before the
  // arrival, the next player turn could bring another.
  EXPECT_EQ(op_target_unit, 40);
  battle_turn = 4;
  mission_player_turn();
  EXPECT_EQ(op_target_unit, 40) << "the hunter comes once";
}

TEST(Operation, TheConditionsShapeTheBattle) {
  uint32_t haze = find_contract([](const int32_t* d) { return d[CONTRACT_MODIFIER] == 1; });
  operation_battle(haze, 3);
  EXPECT_EQ(bmap_vision_reduction, data_rules[2902]);
  uint32_t alert = find_contract([](const int32_t* d) { return d[CONTRACT_MODIFIER] == 5 && !has_stage(d, 6); });
  int32_t plain_budget, budget, cap, plain_alerted, alerted;
  operation_battle(alert, 3);
  // The same arguments are used for an ordinary objective and for the operation, so a difference
  // between the two results comes from the objective and its condition.
  battle_enemy_budget(10, 4, 0, &plain_budget, &cap, &plain_alerted);
  battle_enemy_budget(10, 4, 15, &budget, &cap, &alerted);
  EXPECT_EQ(plain_alerted, 0);
  EXPECT_EQ(alerted, 1);
  // The rule is a percentage and the division drops fractions: at 125, a budget of 10 would become
  // 12.
  EXPECT_EQ(budget, plain_budget * data_rules[2908] / 100);
  // The reduction is a global that the first battle changed, so a contract without a modifier has
  // to bring it back to 0.
  operation_battle(find_contract([](const int32_t* d) { return d[CONTRACT_MODIFIER] == 0; }), 3);
  EXPECT_EQ(bmap_vision_reduction, 0) << "a later battle sees as far as ever";
}

TEST(OperationAutoPlay, GoalCellsFollowTheRunningStage) {
  op_field({7});
  targets(0, {{12, 10}});
  mission_first_turn();
  battle_auto_play = 1;
  soldier(3, 3);
  soldier(4, 3);
  int x = -1, y = -1;
  ASSERT_TRUE(ai_objective_cell(0, &x, &y));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 10);
  battle_units[0].cell_x = 12;
  battle_units[0].cell_y = 11;
  // At (12, 11) the first soldier touches the cart and should stay; the second, at (4, 3), still
  // has to walk.
  EXPECT_TRUE(ai_op_hold(0));
  EXPECT_FALSE(ai_op_hold(1));
  // The carried item: the carrier heads for its column of the exit rows, the others escort.
  op_field({9});
  targets(0, {{12, 12}});
  mission_first_turn();
  battle_exit_mode = 1;
  soldier(12, 13);
  soldier(3, 3);
  battle_point_action(0);
  ASSERT_EQ(battle_exit_unit, 0);
  ASSERT_TRUE(ai_objective_cell(0, &x, &y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 1);
  ASSERT_TRUE(ai_objective_cell(1, &x, &y));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 4) << "the escort meets the carrier's way first";
  // Now one cell from the meeting place at (12, 4), the escort is sent on to the carrier's own
  // cell at (12, 13).
  battle_units[1].cell_x = 12;
  battle_units[1].cell_y = 5;
  ASSERT_TRUE(ai_objective_cell(1, &x, &y));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 13);
}

TEST(OperationAutoPlay, TheCarrierHandsTheCargoToACloserNeighbourOnlyAfterTenTurns) {
  op_field({4});
  data_rules[2911] = 50;
  targets(0, {{5, 10}, {15, 10}});
  mission_first_turn();
  battle_auto_play = 1;
  Unit* a = soldier(5, 11);
  battle_point_action(0);
  ASSERT_EQ(battle_exit_unit, 0);
  // The delivery point is at (15, 10): nine columns away from this soldier and ten from the
  // carrier.
  Unit* b = soldier(6, 11);  // one cell nearer the delivery point
  battle_turn = 11;
  a->ap = 2;
  EXPECT_EQ(battle_exit_unit, 0);
  battle_turn = 12;
  // The cargo was picked up on turn 1, so turn 12 is past the ten-turn wait. The slower pace
  // passes to the new carrier, and the old one has no action points left.
  ASSERT_EQ(ai_op_step(0), 1);
  EXPECT_EQ(battle_exit_unit, 1);
  EXPECT_EQ(a->mobility, 12);
  EXPECT_EQ(b->mobility, 6);
  EXPECT_EQ(a->ap, 0);
}

TEST(OperationAutoPlay, TheSquadLeavesTheShieldedMachineOutOfItsTargets) {
  op_field({6});
  targets(0, {{6, 12}, {16, 12}});
  Unit* s = soldier(10, 5);
  mission_first_turn();
  ASSERT_GE(op_shielded_unit, 0);
  Unit* m = &battle_units[op_shielded_unit];
  m->cell_x = m->dest_x = 10;
  m->cell_y = m->dest_y = 9;
  // The position is the centre of cell (10, 9); it is kept in step with the cell fields before the
  // vision update reads the unit.
  m->pos_x = 10.5f;
  m->pos_z = 9.5f;
  battle_update_vision();
  int best, target;
  ai_cell_score(0, s->cell_x, s->cell_y, &best, &target);
  // The machine stands four rows from the soldier on an open map, so it would be an obvious target
  // if the shield were ignored.
  EXPECT_NE(target, op_shielded_unit);
  EXPECT_TRUE(mission_objective_row(op_shielded_unit));
}

// Whole operations played by the squad's auto-play through the game's own frame step: every
// battle ends within the turn bound (no stall), and each plan is won on some seed.
TEST(OperationAutoPlay, OperationsArePlayedThroughAllTheirStages) {
  const std::function<bool(const int32_t*)> plans[] = {
      [](const int32_t* d) {  // two points at once, then the item to carry out
        return d[CONTRACT_STAGES] == 2 && d[CONTRACT_STAGE0] == 2 && d[CONTRACT_STAGE0 + 1] == 9 &&
               d[CONTRACT_MODIFIER] == 0 && d[CONTRACT_EXTRA] == 0;
      },
      [](const int32_t* d) {  // the marked machine, a point, then the cart
        return d[CONTRACT_STAGES] == 3 && d[CONTRACT_STAGE0] == 0 && d[CONTRACT_STAGE0 + 2] == 7;
      },
      [](const int32_t* d) {  // the search, then the charge and the run to the exit
        return d[CONTRACT_STAGES] == 2 && d[CONTRACT_STAGE0] == 3 && d[CONTRACT_STAGE0 + 1] == 8;
      },
  };
  for (const auto& plan : plans) {
    uint32_t c = find_contract(plan);
    ASSERT_NE(c, 0u);
    int won = 0;
    for (uint32_t seed : {1u, 2u, 3u}) {
      operation_battle(c, seed);
      snd_mute = 1;
      battle_auto_play = 1;
      // Two bounds keep a stalled battle from hanging the test: 60 turns, and 300000 frames for
      // the case where the turn itself no longer advances.
      for (int f = 0; f < 300000 && game_state == PLAY && battle_turn <= 60; f++) app_update(1.0f / 30.0f);
      snd_mute = 0;
      EXPECT_NE(game_state, (uint32_t)PLAY) << "contract " << c << " seed " << seed << " stalled";
      if (game_state == WIN) {
        won++;
        // After a win the index is one past the last stage, so the battle was won by finishing the
        // plan.
        EXPECT_EQ(op_stage_index, op_stages[OP_WORD_COUNT]);
      }
    }
    // Single seeds may be lost; a plan passes if one of its three battles is won.
    EXPECT_GE(won, 1) << "contract " << c;
  }
}
