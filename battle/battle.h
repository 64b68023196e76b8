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
extern int32_t battle_intro_ship;     // 1 while the landing intro's airship flight runs
extern int32_t battle_deploy_phase;   // the deployment phase before the first turn
extern int32_t battle_deploy_grab;    // the squad unit grabbed in the deployment, -1 none
// Where the mouse was pressed on the grabbed unit, and whether it is being dragged (the scene
// sets it once the mouse moves more than 6 pixels; press and release clear it).
extern int32_t battle_deploy_press_x, battle_deploy_press_y;
extern int32_t battle_deploy_dragged;
extern int32_t battle_world_condition;  // 1: landing sparks around the machines
extern int32_t battle_score_mode;     // the duel arena
extern float battle_arena_column;     // the arena's smoke column x
extern int32_t battle_flare;          // the signal flare point is on
extern int32_t battle_flare_x, battle_flare_y;
extern int32_t battle_flare_ship_type;  // the airship type of the encounter that set the flare
extern int32_t battle_craft_mode;     // 1: the extraction craft stays on the map
extern int32_t battle_vip_rule;
extern int32_t battle_smoke_zones;    // perk smoke zones on the map

// An objective point of the battle. 16 bytes; what the taken flag means depends on the
// objective type.
struct ObjectivePoint {
  int32_t cell_x, cell_y;
  int32_t taken;  // 0 at set-up
  int32_t counter;  // objective 5: the actions spent on the point
};
enum { BATTLE_POINTS_MAX = 4 };
extern ObjectivePoint battle_points[BATTLE_POINTS_MAX];
extern int32_t battle_point_count;

// ---- orders ----
extern int32_t battle_selected_unit;
extern int32_t battle_order_mode;     // 0 none, 1 aim, 2 throw, 3 heal, 4 barrage, 5 deploy, 6 perk
extern int32_t battle_target_unit;    // the unit under aim, -1 none
extern int32_t battle_overwatch_menu; // the special-action sub-menu (slots 11 and 12) is open
extern int32_t battle_barrage_calls;  // barrage calls left

// ---- flow ----
// Runs the battle to its end without the player (both sides by the machine).
void battle_auto_resolve();
// Ends the battle as won (1) or lost (0) and leaves it; non-zero only when it handed over to the
// ship engagement's result exchange.
int32_t battle_finish(int32_t won);
void battle_enter_world();
void battle_enter_base();
// The battle is held (waiting for the world or the server).
int32_t battle_hold_state();
// The units' pose blends and timers as at start-up, with no line-up running.
void battle_pose_reset();
// 2 at an automatic battle's start, lowered to 1 by the world on the next frame in PLAY; the
// frame after resolves the battle.
extern int32_t battle_hold;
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
// Shows a battle start's centre banner and banner (for `seconds`; either may be null). While the
// landing intro hides the battle they wait for its end, and the turn's banner then follows the
// centre one; a snap of the intro shows them at once.
void battle_start_banners(const char16_t* center, const char16_t* banner, float seconds);
// Shows the start's banners that wait, if any (false: none waited), and lets them go.
bool battle_start_banners_show();
// Lets the waiting start banners go unseen: a new battle begins.
void battle_start_banners_drop();
void battle_deploy_press();
// 1 when the last frame drawn showed the deployment's done button on top under the pointer.
int32_t battle_deploy_done_under_pointer();
void battle_deploy_release();
void battle_deploy_finish();
// The squad unit picked for a move or swap in the deployment phase, -1 none.
extern int32_t battle_deploy_pick;
// Moves or swaps the picked unit to a deployment cell; 1 when done.
int32_t battle_deploy_move(int32_t x, int32_t y);
// Columns 9..16 of rows 0..2, free in the kind layer.
int32_t battle_is_deploy_cell(int32_t x, int32_t y);
// Sets a unit's cell, destination and drawn position to the cell's centre.
void battle_place_unit(int32_t unit, int32_t x, int32_t y);
void battle_confirm_target();
void battle_order_key(int32_t slot);
void battle_cell_click(int32_t x, int32_t y);
// Orders may be given now (the player's turn, nothing playing, no result).
int32_t battle_orders_allowed();
// The index of the objective point the unit can act on, -1 none.
int32_t mission_point_next_to(int32_t slot);
// The unit acts on the objective point next to it.
void battle_point_action(int32_t slot);
// Generates the battle map for battle_bio.
void mapgen_generate();

// ---- duels ----
extern int32_t duel_surrender_prompt;
void duel_toggle_surrender_prompt();
void duel_surrender();
void duel_update(float dt);
// The peer has not forfeited the duel (it still plays its own turns).
int32_t duel_not_forfeited();
// The peer has not answered within its time; the seconds left of the current duel turn.
extern int32_t duel_peer_timed_out;
extern float duel_turn_clock;

// ---- what the unit, grid and vision rules read of the battle's set-up and combat ----
extern int32_t battle_special_mode;   // 1: the enemies are given (another player's squad)
extern int32_t battle_world_map;      // the map kind the world cell asks for (0..20)
extern int32_t battle_machine_mix;    // the battle modifier 0..5 drawn at set-up
extern int32_t battle_burning_cell_count;
// The combat constants: a built-in table that the server's rules may replace; [1] is the base
// vision range in cells.
enum { BATTLE_RULE_CONST_COUNT = 271 };
extern int32_t battle_rule_const[BATTLE_RULE_CONST_COUNT];
// Puts back the built-in constants that stand before any battle has loaded the data's rules.
void battle_rule_const_reset();
// The battle's difficulty level and the enemy force level.
int32_t battle_difficulty_level();
int32_t battle_enemy_level();
// Dormant machines that see the squad wake with their group.
void battle_wake_group();
struct Unit;
// The unit standing at (x, y) could fire at (tx, ty): range, weapon state and the line.
int32_t bmap_line_of_fire(const Unit* unit, int32_t x, int32_t y, int32_t tx, int32_t ty);
int32_t bmap_weapon_in_range(const Unit* unit, int32_t x, int32_t y, int32_t tx, int32_t ty);
// A charged weapon may not fire from (x, y) now; the unit's weapon is overheated.
int32_t battle_charged_fire_blocked(const Unit* unit, int32_t x, int32_t y);
int32_t battle_weapon_overheated(const Unit* unit);
// The per-shot share of a value for an item firing several projectiles.
int32_t battle_per_shot_value(int32_t item, int32_t value);
// The 37 modifier values (x 10000) of member row of the opposing player's squad into out; 0
// when there is no such record.
int32_t battle_enemy_squad_modifiers(int32_t row, double* out);
// The world battle's level (the difficulty of a world battle).
extern int32_t battle_world_level;
// Clears what the other battle rules keep per slot when a new unit takes it: the hit marks
// (damage over time, lost turn, confusion, suppression, blinding, overheating, last stand), the
// hack, an announced barrage, hold-fire and lean-out, carried damage, the hit record and the pose.
void battle_slot_clear_marks(int32_t slot);

// ---- what the camera reads of the landing intro and the crit film ----
extern int32_t battle_lineup_mode;  // the squad lines up in a row: the drop-off landing
// The line-up rank of squad slot i.
int32_t unit_lineup_rank(int32_t i);
// The line-up time and x position of squad slot i in the landing.
float unit_lineup_offset(int32_t i);
struct CamCritFilm;
// The crit film's camera points while the film plays; 0 (nothing written) when it does not.
int32_t battle_crit_film_view(CamCritFilm* out);

// ---- what the interface frame draws of the battle ----
// The landing intro's captions, whether the slow replay of a killing hit is showing, and the
// radio chatter (s: the interface scale): battle_radio_lines speaks and times the lines, and
// draws their speech bubbles over the victory screen; in the battle the frame draws them with
// battle_radio_bubbles, over the units' labels and not where its panels stand.
void battle_hud_intro();
int32_t battle_crit_film_active();
void battle_radio_lines(float s);
void battle_radio_bubbles(float s);

// ---- what the bug report describes of the battle ----
extern uint32_t battle_prev_state;  // the game state before the base was entered
extern uint32_t battle_rs;          // the random state at the battle's start
extern int32_t battle_obj;          // the objective type of the running battle

// ---- what the squad's resets and save loading use ----
// Clears the battle's mission flag (the next battle carries no mission until one is set).
void battle_clear_mission();
// The story note of campaign-level row 1..19 (an empty text when there is none).
const char16_t* battle_campaign_story_note(int32_t row);
// ---- what the action playback calls of the missions and the abilities ----
// Springs a trap under an own unit whose move ended.
void mission_trap_step(int32_t slot);
// An ability throw's own effect at the cell.
void unit_ability_throw_fire(int32_t slot, int32_t x, int32_t y);
// The battle is an automatic one (the world's auto-exploration).
extern int32_t battle_is_auto;

// ---- what the set-up and the combat rules share with the other battle Parts ----
extern int32_t battle_vip_unit;   // the escorted, rescued or marked unit, -1 none
extern int32_t battle_exit_unit;  // the unit that must reach the exit, -1 none
// The world battle's parameters (set by the battle start): percent modifiers (10 the enemies'
// hit points, 11 their damage), the objective, the mission person and the special item asked for.
extern int32_t battle_mods[12];
extern int32_t battle_world_obj;
extern int32_t battle_world_mission;
extern int32_t battle_gear_need;
// The two signed modifiers of the encounter query's answer (enemy hit points and damage in
// percent), handed to the set-up, which clears them.
extern int32_t battle_query_mods[2];
// The opposing player's squad summary (up to 7 members of 4 bytes: kind, level, weapon, second
// item; the count at byte 28, the airship type at byte 29), the name shown for it, and the
// garrison machines of a captured site.
extern uint8_t battle_enemy_squad[32];
extern const char16_t* battle_enemy_name;
extern int32_t battle_garrison;
// The mission person kind of the battle (0 none), and the name of objective 7's VIP.
int32_t battle_mission_type();
const char16_t* battle_vip_name();
// Map kind 19 is played in its world variant (the forest road).
int32_t battle_map_kind19_world();
// The landing intro starts; the deployment phase may be entered.
void battle_landing_start();
int32_t battle_deploy_allowed();
// A machine or vehicle that dies on the battle map falls away from the attacker.
void unit_fall_direction(int32_t slot, int32_t attacker);
// Whether a fallen body may lie across the ground point (x, z); the caller gives the test of the
// ground the unit fell on.
typedef int32_t (*UnitFallGround)(float x, float z);
// The battle map's ground: the point lies on a grid cell whose layer A is empty.
int32_t unit_fall_on_map(float x, float z);
// The side a unit hit along hit_yaw falls to on that ground (unit_fall_offset; 9 when no side
// is free).
void unit_fall_direction_yaw(int32_t slot, float hit_yaw, UnitFallGround ground);
void battle_crit_film_clear();
// The start wounds an air encounter or a crew fight left for the next battle (battle/pose.cpp's
// air_start_wounds_mode): 1, the own airship won, wounds every living unit not of side 0; 2, it
// lost or its crew was driven back, every living unit of side 0 (the player's squad); each to
// 50..75 % of its maximum, never below 1 nor above what it has. Then a notice, and the mode is 0.
extern int32_t air_start_wounds_mode;
void battle_apply_start_wounds();
// The mission marks the unit as unharmable.
int32_t mission_unit_unharmable(int32_t slot);

// ---- what the side turns and the finish call of the missions, perks and the landing ----
// Perk upkeep at a side's turn start.
void battle_perk_turn(int32_t side);
// Ends a running landing intro at once.
void battle_landing_snap();
// The battle has a mission person to rescue.
int32_t battle_has_mission();
// The campaign kill counter when the battle began.
extern int32_t battle_kills_at_start;

// ---- what the roster screen uses: the hangar line-up and the promotion trial's set-up ----
// Lines the roster up in the hangar anew (slots 0 .. squad_count - 1 hold the members).
void battle_reset_for_base();
// Starts the battle set up by the world-battle parameters.
void battle_begin();
enum { BATTLE_TITLE_UNITS = 60 };
extern char16_t battle_title[BATTLE_TITLE_UNITS];  // shown while the battle runs
// The promotion trial sets the world battle kind (world_encounter_kind) to 7 and the kill count
// at the start (battle_kills_at_start) itself.
extern int32_t battle_mapgen_override;             // the map generator's forced layout, -1 none
extern int32_t battle_slot_counters[40];           // per-slot counters, cleared for a trial
extern int32_t battle_trial_flags[2];              // two battle flags, cleared for a trial
extern int32_t battle_trial_member;                // the roster member on trial, -1 none
