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

// An armed device of the operation: its cell and state (1 armed and drawn).
struct OpDevice {
  uint8_t x, y, state;
};

// The exit rule: 0 none, 1 rows 0..1, 2 rows 23..25 of columns 9..16.
extern int32_t battle_exit_mode;

extern int32_t op_stages[2 + OP_STAGES_MAX];  // word 1 the count, then the stage kinds
extern int32_t op_stage_index;
extern int32_t op_stage_flag;   // sub-state of the current stage
extern int32_t op_progress;     // progress counter of the stage
extern int32_t op_hold_goal;    // the progress a hold stage needs
extern int32_t op_cart_steps;   // path cells the cart moves in one move
extern int32_t op_fire_level;   // burnt rows x 10, at most 240
extern int32_t op_fire_step;    // increase of op_fire_level at each advance
extern int32_t op_cart_cell[2];
extern float op_cart_pos[2];    // the cart's drawing point, eased by the scene
extern float op_fire_rows;      // burning rows, eased by the scene
extern int8_t op_stage_cells[3][OP_STAGE_CELLS][2];
extern uint8_t op_stage_cell_count[3];
extern OpDevice op_devices[OP_DEVICES_MAX];
extern int32_t op_device_count;
// Unit indices; -1 or 40 and above mean none.
extern int32_t op_marked_unit, op_target_unit, op_alt_target_unit, op_shielded_unit;

// The kind of the current stage; -1 outside objective 15 or past the last stage.
int32_t mission_stage_kind();
// The current kind is 7 or 9, or 8 with the stage flag set.
int32_t mission_stage_objective_check();
// -1 when a unit of the other side stands within one cell of point i, 1 when a squad person
// does, else 0.
int32_t mission_point_holder(int32_t i);
// The cells (y * 26 + x) of a path from the cell to the exit rows of the rule, at most max.
int32_t mission_objective_path(int32_t x, int32_t y, int32_t exit_rule, int16_t* out, int32_t max);
int32_t mission_is_shielded_unit(const struct Unit* unit);
// The cell lies in the exit zone of battle_exit_mode.
int32_t bmap_in_exit_zone(int32_t x, int32_t y);
