// The machines' turn: one unit per call of the side to move (the machines, and the squad while
// auto-play is on), the cell and target score, the machine kinds with behaviours of their own,
// alarms, investigation and patrols, and the squad's auto-play with its hunt memory.
#pragma once
#include <cstdint>

// 1 while the unit has an alarm cell to investigate.
extern uint8_t ai_alarm_flag[40];
// The alarm cell of each unit.
extern uint8_t ai_alarm_x[40], ai_alarm_y[40];
// The last (turn * 2 + side) for which the unit's once-per-turn upkeep ran; -1 none.
extern int32_t ai_upkeep_stamp[40];
// Patrol groups by group tag (look & 0x7F): home cell, patrol target and whether they are set.
extern uint8_t ai_group_home_x[128], ai_group_home_y[128];
extern uint8_t ai_group_target_x[128], ai_group_target_y[128];
extern uint8_t ai_group_set[128];
// The barrage a unit has announced (1 while armed; kept by the blasts' code) and its cell.
extern uint8_t unit_barrage_announced[40];
extern uint8_t ai_barrage_x[40], ai_barrage_y[40];
// Set by the operation step around its advance: the unit's job is the exit.
extern int32_t ai_exit_flag;

// ---- the squad's hunt memory (objectives 0, 4 and 13) ----
struct AiHunt {
  uint8_t seen_x[40], seen_y[40];  // where side 0 last saw each enemy slot
  int32_t stamp[40];               // the turn of that sighting + 1; 0 nothing remembered
  uint8_t area_x, area_y;          // the last known area; x 255 unknown
  int32_t last_seen_turn;
  int32_t asked_turn;              // the turn the hunt was last asked
  int32_t start_turn;              // the hunt start turn
  uint8_t block_x[16], block_y[16];  // each search block's target cell
  uint8_t block_searched[16];
  int32_t block_current;           // -1 none
  int32_t close_search;            // every block was searched once
  int32_t rally;                   // a squad person came within 3 of the flare cell
  int32_t moved_turn[40];          // the turn + 1 in which the unit last moved in the hunt
  int32_t hit_turn;                // the last turn in which any unit took damage
};
extern AiHunt ai_hunt;

// Clears every table above (battle start).
void ai_reset();

// ---- the turn step ----
// Decides for one unit of the side to move (or ends that side's turn); non-zero when something
// was done.
int32_t ai_turn_step_unit();
// A unit's held weapon is a melee weapon (item class 3).
int32_t ai_is_melee(int32_t unit);

// ---- scoring ----
// The score of standing at (x, y) for the unit (higher is better), with the best attack score
// from there (-1 none) and its target (-1 none).
float ai_cell_score(int32_t unit, int32_t x, int32_t y);
float ai_cell_score(int32_t unit, int32_t x, int32_t y, int32_t* best, int32_t* target);
// The target the unit would choose from its cell, -1 none.
int32_t ai_pick_target(int32_t unit);
float ai_cell_danger(int32_t unit, int32_t x, int32_t y);
int32_t ai_under_barrage(int32_t x, int32_t y);
int32_t ai_knockback_bonus(int32_t shooter, int32_t x, int32_t y, int32_t target);
// The cell index of the cell in the current reach map (cost below 900) nearest (x, y) by
// 8 x squared distance + cost; the unit's own cell when none.
int32_t ai_reach_nearest(int32_t unit, int32_t x, int32_t y);
// One move along the path toward (gx, gy): reach map 900, the nearest reachable cell, the last
// path cell within mobility; one point spent. 1 when a walk was pushed.
int32_t ai_walk_toward(int32_t unit, int32_t gx, int32_t gy);
int32_t ai_advance(int32_t unit);
// The walking cost of every cell to the reachable cell nearest (x, y) (a reach map of budget 900
// taken backwards from there, each step costed in the direction the unit would walk it) into out;
// the unit's cell is unchanged and the last reach map is the unit's own.
void ai_goal_map(int32_t unit, int32_t x, int32_t y, uint16_t* out);
// 0 nothing done, 1 moved or went on overwatch, 2 holds a covered cell.
int32_t ai_take_cover(int32_t unit);

// ---- machine kinds ----
int32_t ai_kind_step(int32_t unit);
int32_t ai_barrage_aim(int32_t unit);
int32_t ai_barrage_fire(int32_t unit);
int32_t ai_lock_on(int32_t unit);
int32_t ai_vehicle_cell(int32_t unit, int32_t range);
int32_t ai_vehicle_shift(int32_t unit);
int32_t ai_vehicle_fits(int32_t x, int32_t y, int32_t vehicle);
int32_t ai_has_rider(int32_t vehicle);

// ---- alarms, investigation and patrols ----
// Machines of side 1 within r cells hear a noise at (x, y).
void ai_noise(int32_t x, int32_t y, int32_t r);
// The alarm spreads from (x, y) over r cells to the alarmable units of side, toward (x, y).
void ai_alarm_point(int32_t x, int32_t y, int32_t r, int32_t side);
// The alarmable units of the unit's side within r cells of it are alarmed toward (x, y).
void ai_alarm_area(int32_t unit, int32_t r, int32_t x, int32_t y);
int32_t ai_can_be_alarmed(int32_t unit);
void ai_face_cell(int32_t unit, int32_t x, int32_t y);
int32_t ai_side_sees_enemy(int32_t side);
int32_t ai_sees_unit(int32_t unit, int32_t i);
int32_t ai_remembers_unit(int32_t unit, int32_t i);
int32_t ai_turn_upkeep(int32_t unit);
int32_t ai_investigate(int32_t unit);
int32_t ai_patrol(int32_t unit);
int32_t ai_confused_attack(int32_t unit);
// The observer notes where it saw the target (the machines' sighting memory).
void battle_share_sighting(int32_t observer, int32_t target);

// ---- squad auto-play ----
int32_t ai_objective_cell(int32_t unit, int32_t* x, int32_t* y);
int32_t ai_must_exit(int32_t unit);
// The operation's steps of a squad person (objective 15); whether it holds its operation cell.
int32_t ai_op_step(int32_t unit);
int32_t ai_op_hold(int32_t unit);
int32_t ai_medic(int32_t unit);
int32_t ai_hunt_step(int32_t unit);
int32_t ai_hunt_objective();
// The squad side remembers a machine that fired near it.
void ai_remember_sighting(int32_t unit);
// Updates what the squad remembers of the enemies it saw (after every vision update).
void ai_update_sight_memory();
