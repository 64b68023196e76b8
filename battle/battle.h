// The tactical battle: the state and the entry points that the main loop, the update step
// and the window procedure drive.
#pragma once
#include <cstdint>

// ---- battle state ----
extern int32_t battle_duel;           // 0 none, 1 host, 2 guest, 3 result arrived, 4 against machines, 5 guest took over
extern int32_t battle_bio;            // the map kind 0..20
extern int32_t battle_turn;           // the player's turns, from 1
extern int32_t battle_side_to_move;   // 0 the player's side
extern int32_t battle_action_count;   // actions queued on the action stack
extern int32_t battle_result_countdown;  // idle frames with a decided result
extern int32_t battle_auto_play;      // the machine plays the squad too
extern int32_t battle_crit_film;      // the slow-motion film of a killing hit runs
extern float battle_intro_timer;      // the landing intro runs while positive
extern int32_t battle_deploy_phase;   // the deployment phase before the first turn
extern int32_t battle_deploy_grab;    // the squad unit grabbed in the deployment, -1 none
extern int32_t battle_world_condition;  // 1: landing sparks around the machines
extern int32_t battle_score_mode;     // the duel arena
extern float battle_arena_column;     // the arena's smoke column x
extern int32_t battle_flare;          // the signal flare point is on
extern int32_t battle_flare_x, battle_flare_y;
extern int32_t battle_craft_mode;     // 1: the extraction craft stays on the map
extern int32_t battle_vip_rule;
extern int32_t battle_smoke_zones;    // perk smoke zones on the map

// ---- orders ----
extern int32_t battle_selected_unit;
extern int32_t battle_order_mode;     // 0 none, 1 aim, 2 throw, 3 heal, 4 barrage, 5 deploy, 6 perk
extern int32_t battle_target_unit;    // the unit under aim, -1 none
extern int32_t battle_overwatch_menu; // the special-action sub-menu (slots 11 and 12) is open
extern int32_t battle_barrage_calls;  // barrage calls left

// ---- flow ----
// Runs the battle to its end without the player (both sides by the machine).
void battle_auto_resolve();
// Ends the battle as won (1) or lost (0) and leaves it.
void battle_finish(int32_t won);
void battle_enter_world();
void battle_enter_base();
// The battle is held (waiting for the world or the server).
int32_t battle_hold_state();
// Non-zero when the battle is decided: positive won, negative lost.
int32_t battle_check_result();
// Plays the top action of the stack.
void act_play_top(float dt);
// Moves one unit of the side to move by the machine.
void ai_turn_step();
void battle_select_next_unit(int32_t step);
void battle_begin_side_turn(int32_t side);
void battle_update_smoke(float dt);
void battle_landing_intro(float dt);
void battle_end_intro();
void battle_deploy_press();
void battle_deploy_release();
void battle_deploy_finish();
void battle_confirm_target();
void battle_order_key(int32_t slot);
void battle_cell_click(int32_t x, int32_t y);
// Orders may be given now (the player's turn, nothing playing, no result).
int32_t battle_orders_allowed();
// 1 when an objective point lies next to the unit.
int32_t mission_point_next_to(int32_t slot);
// Generates the battle map for battle_bio.
void mapgen_generate();

// ---- duels ----
extern int32_t duel_surrender_prompt;
void duel_toggle_surrender_prompt();
void duel_surrender();
void duel_update(float dt);
// The peer has not forfeited the duel (it still plays its own turns).
int32_t duel_not_forfeited();
