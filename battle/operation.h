// The scripted operation (objective type 15) and the objective points as the scene reads them:
// the stage list and the stage's state, the cart, the fire, the devices, the units the
// operation marks, and the queries the operation scene asks of the battle. The operation logic
// writes all of it; the scene writes back only the eased cart point and fire rows.
#pragma once
#include <cstdint>

#include "battle/battle.h"

enum {
  OP_STAGES_MAX = 8,
  OP_DEVICES_MAX = 16,
  OP_STAGE_CELLS = 4,
};

// The words of op_stages: the operation's plan as the contract gives it (kind, stage count,
// up to three stage kinds, condition, twist, variant, reward), then the contract id.
enum {
  OP_WORD_KIND = 0,
  OP_WORD_COUNT = 1,
  OP_WORD_STAGE0 = 2,
  OP_WORD_CONDITION = 5,
  OP_WORD_TWIST = 6,
  OP_WORD_VARIANT = 7,
  OP_WORD_REWARD = 8,
  OP_WORD_CONTRACT = 9,
};

// An armed device of the operation: its cell and state (the traps: 0 hidden, 1 seen and drawn,
// 2 sprung).
struct OpDevice {
  uint8_t x, y, state;
};

// The exit rule: 0 none, 1 rows 0..1, 2 rows 23..25 of columns 9..16.
extern int32_t battle_exit_mode;

extern int32_t op_stages[2 + OP_STAGES_MAX];  // the plan: see OP_WORD_*
extern int32_t op_stage_index;  // the running stage; the stage count once all are done
extern int32_t op_stage_flag;   // sub-state of the current stage (carrying, zone running, wreck shown)
extern int32_t op_progress;     // the stage turns: at the beacon cell (kind 5), of the zone (kind 8)
extern int32_t op_hold_goal;    // the stage turns after which the beacon moves on
extern int32_t op_cart_steps;   // path cells the cart moves in one move
extern int32_t op_fire_level;   // the danger zone: burnt rows x 10, at most 240
extern int32_t op_fire_step;    // the zone's growth per turn
extern int32_t op_cart_cell[2];
extern float op_cart_pos[2];    // the cart's drawing point, eased by the scene
extern float op_fire_rows;      // burning rows, eased by the scene
extern int8_t op_stage_cells[3][OP_STAGE_CELLS][2];  // each stage's targets
extern uint8_t op_stage_cell_count[3];
extern OpDevice op_devices[OP_DEVICES_MAX];  // the traps
extern int32_t op_device_count;
// Unit indices; -1 or 40 and above mean none: the machine to destroy (kind 0), the hunter
// (40 once it fell), the loot carrier, the held machine of a kind-6 stage.
extern int32_t op_marked_unit, op_target_unit, op_alt_target_unit, op_shielded_unit;

// The running state beyond what the scene reads.
struct OpState {
  int32_t stage_start_turn;
  int32_t counter;          // holds gathered (kind 5)
  int32_t right_point;      // kind 3: the right point
  int32_t held_mobility;    // the held machine's mobility while it is held
  int32_t carrier_mobility; // the carrier's own mobility while it carries
  int32_t far_exit;         // twist 3 moved the exit to the far side
  int32_t lost_turn;        // twist 6: the machines lose their next turn
  int32_t cart_moved;       // cells the cart moved last turn
  int32_t hunter_done;      // the hunter came (it is not brought again)
  int8_t hints[4];          // kind 3: distance hints of the searched points
};
extern OpState op_state;
// The contract the next objective-15 battle builds its operation from (set by the battle start).
extern uint32_t battle_op_contract;

// ---- set-up and stages ----
// Clears the operation (every battle); in objective 15 builds the plan from the contract.
void mission_reset();
// Places the stages' targets on the map (and the traps, and the turn limit).
void mission_place_targets();
// Begins stage 0 as in turn 1 (end of the set-up).
void mission_first_turn();
void mission_begin_stage(int32_t n);
void mission_stage_done();
// The objective action of a unit at a point; the point it may act on (-1 none).
void mission_point_action(int32_t unit, int32_t point);
int32_t mission_action_point(int32_t unit);
// The turn starts of the player and of the machines.
void mission_player_turn();
void mission_machine_turn();
// 1 won, -1 lost, 0 undecided; outside: living soldiers outside the exit zone.
int32_t mission_check_result(int32_t outside);
// The enemy budget of the set-up as the operation shapes it.
void mission_budget(int32_t* budget, int32_t* alerted);
// The operation's twist moves the exit to the far side (the set-up must make it reachable).
int32_t mission_far_exit_planned();

// ---- queries ----
// The kind of the current stage; -1 outside objective 15 or past the last stage.
int32_t mission_stage_kind();
// The current kind is 7 or 9, or 8 with the stage flag set.
int32_t mission_stage_objective_check();
// -1 when a machine stands within one cell of point i, 1 when a squad person does, else 0.
int32_t mission_point_holder(int32_t i);
// Living squad persons among the first n unit slots.
int32_t mission_squad_persons(int32_t n);
// The cells (y * 26 + x) of a shortest path from the cell to the exit rows of the rule, at most
// max of them; the length (at least 1), 0 when there is none.
int32_t mission_objective_path(int32_t x, int32_t y, int32_t exit_rule, int16_t* out, int32_t max);
// The held machine of a kind-6 stage while its two points are not both used.
int32_t mission_is_shielded_unit(const struct Unit* unit);
// The squad leaves the operation's held machine alone while it is shielded.
int32_t mission_objective_row(int32_t slot);
// The cell lies in the exit zone of battle_exit_mode.
int32_t bmap_in_exit_zone(int32_t x, int32_t y);
