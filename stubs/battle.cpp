// Stand-ins for the tactical battle until it is built: nothing is ever decided, leaving a
// result goes back to the menu or the world, weapons reach any cell their line reaches, and
// the set-up's levels follow the campaign or world level.
#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle/ai.h"
#include "battle/mapgen.h"
#include "battle/operation.h"
#include "core/math.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "data/datafile.h"
#include "data/tables.h"

#include <cstring>

float battle_unit_flash[BATTLE_UNIT_SLOTS];

int32_t battle_duel = 0;
int32_t battle_bio = 0;
int32_t battle_turn = 0;
int32_t battle_side_to_move = 0;
int32_t battle_action_count = 0;
int32_t battle_result_countdown = 0;
int32_t battle_auto_play = 0;
int32_t battle_crit_film = 0;
float battle_intro_timer = 0.0f;
int32_t battle_deploy_phase = 0;
int32_t battle_deploy_grab = -1;
int32_t battle_world_condition = 0;
int32_t battle_score_mode = 0;
float battle_arena_column = 0.0f;
int32_t battle_flare = 0;
int32_t battle_flare_x = 0, battle_flare_y = 0;
int32_t battle_craft_mode = 0;
int32_t battle_vip_rule = 0;
int32_t battle_smoke_zones = 0;
int32_t battle_selected_unit = 0;
int32_t battle_order_mode = 0;
int32_t battle_target_unit = -1;
int32_t battle_overwatch_menu = 0;
int32_t battle_barrage_calls = 0;
int32_t duel_surrender_prompt = 0;

// ---- what the map generator reads of the battle start: no world site, the battle cell ----
int32_t battle_site_kind = -1;
int32_t battle_cell_x = 0, battle_cell_y = 0;

void unit_update_pose(int32_t slot, float dt) {}
float unit_crouch_blend[BATTLE_UNIT_SLOTS];
float unit_lean_blend[BATTLE_UNIT_SLOTS];
float unit_aim_twist[BATTLE_UNIT_SLOTS];
float unit_fall_offset[BATTLE_UNIT_SLOTS];
float unit_use_pulse[BATTLE_UNIT_SLOTS];
int32_t unit_perks_enabled() { return 0; }
void unit_update_riders(float dt) {}
int32_t unit_targets(int32_t slot, int32_t* out) { return 0; }
int32_t unit_selected_perk() { return 0; }
int32_t unit_perk_param(int32_t perk, int32_t index) { return 0; }

void battle_auto_resolve() {}
void battle_finish(int32_t won) { game_state = wmode ? WORLD : MENU; }
void battle_enter_world() { game_state = WORLD; }
void battle_enter_base() {
  battle_prev_state = game_state;
  game_state = BASE;
  base_offers_generate();
}
int32_t battle_hold_state() { return 0; }
int32_t battle_check_result() { return 0; }
void act_play_top(float dt) {}
void ai_turn_step() {}
void battle_select_next_unit(int32_t step) {}
void battle_begin_side_turn(int32_t side) {}
void battle_update_smoke(float dt) {}
void battle_landing_intro(float dt) {}
void battle_end_intro() { battle_intro_timer = 0.0f; }
void battle_deploy_press() {}
void battle_deploy_release() { battle_deploy_grab = -1; }
void battle_deploy_finish() { battle_deploy_phase = 0; }
void battle_confirm_target() {}
void battle_order_key(int32_t slot) {}
void battle_cell_click(int32_t x, int32_t y) {}
int32_t battle_orders_allowed() { return 0; }
int32_t mission_point_next_to(int32_t slot) { return 0; }

void duel_toggle_surrender_prompt() { duel_surrender_prompt = !duel_surrender_prompt; }
void duel_surrender() {}
void duel_update(float dt) {}
int32_t duel_not_forfeited() { return 1; }

// ---- what the unit, grid and vision rules read of set-up, combat, perks and the AI ----
int32_t battle_special_mode = 0;
int32_t battle_world_map = 0;
int32_t battle_world_level = 0;
int32_t battle_machine_mix = 0;
int32_t battle_burning_cell_count = 0;
int32_t battle_rule_const[BATTLE_RULE_CONST_COUNT] = {0, 12};

int32_t battle_difficulty_level() { return wmode ? battle_world_level : math_imin(base_campaign_level, 40); }

int32_t battle_enemy_level() {
  if (wmode) return battle_world_level / 2 + 1;
  int32_t level = base_campaign_level;
  return level > 17 ? level - 8 : (level - 1) / 2 + 1;
}

void battle_wake_group() {}
int32_t bmap_line_of_fire(const Unit* unit, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  return bmap_fire_line_clear(x, y, tx, ty);
}
int32_t bmap_weapon_in_range(const Unit* unit, int32_t x, int32_t y, int32_t tx, int32_t ty) { return 1; }
int32_t battle_charged_fire_blocked(const Unit* unit, int32_t x, int32_t y) { return 0; }
int32_t battle_weapon_overheated(const Unit* unit) { return 0; }
int32_t battle_per_shot_value(int32_t item, int32_t value) { return value; }
int32_t battle_enemy_squad_modifiers(int32_t row, double* out) { return 0; }
void battle_slot_clear_marks(int32_t slot) {}

int32_t unit_perk_id(const Unit* u) { return 0; }
int32_t unit_perk_value(const Unit* u, int32_t perk, int32_t field) { return 0; }
int32_t unit_hack_range(const Unit* u) { return 4; }

uint8_t ai_alarm_flag[40];
int32_t ai_upkeep_stamp[40];
void ai_update_sight_memory() {}

// ---- the landing line-up and the crit film, as the camera reads them ----
int32_t battle_lineup_mode = 0;
int32_t unit_lineup_rank(int32_t i) { return i; }
int32_t battle_crit_film_view(CamCritFilm* out) { return 0; }
void battle_hud_intro() {}
int32_t battle_crit_film_active() { return 0; }
void battle_radio_lines(float s) {}

// ---- what the bug report reads of the battle: the state the base was entered from ----
uint32_t battle_prev_state = MENU;
uint32_t battle_rs = 0;
int32_t battle_obj = 0;

// ---- what the squad's resets and save loading use: no missions, no story notes ----
void battle_clear_mission() {}
const char16_t* battle_campaign_story_note(int32_t row) { return u""; }

// ---- what the squad's item lines read: the weapon code of the equipment rows, one shot ----
int32_t unit_weapon_stat_code(int32_t item) {
  if (item >= 40 && item <= 53) return item_equip_stat(item, 0);
  return -2;
}
char16_t* unit_shots_suffix(char16_t* dst, int32_t item) { return dst; }
// ---- the operation and the objective points, until the operation logic keeps them ----
ObjectivePoint battle_points[BATTLE_POINTS_MAX];
int32_t battle_point_count = 0;
int32_t battle_exit_mode = 0;
int32_t op_stages[2 + OP_STAGES_MAX];
int32_t op_stage_index = 0;
int32_t op_stage_flag = 0;
int32_t op_progress = 0;
int32_t op_hold_goal = 0;
int32_t op_cart_steps = 0;
int32_t op_fire_level = 0;
int32_t op_fire_step = 0;
int32_t op_cart_cell[2];
float op_cart_pos[2];
float op_fire_rows = 0.0f;
int8_t op_stage_cells[3][OP_STAGE_CELLS][2];
uint8_t op_stage_cell_count[3];
OpDevice op_devices[OP_DEVICES_MAX];
int32_t op_device_count = 0;
int32_t op_marked_unit = -1, op_target_unit = -1, op_alt_target_unit = -1, op_shielded_unit = -1;

int32_t mission_stage_kind() {
  if (battle_obj != 15 || op_stage_index < 0 || op_stage_index >= op_stages[1] || op_stage_index >= OP_STAGES_MAX) {
    return -1;
  }
  return op_stages[2 + op_stage_index];
}
int32_t mission_stage_objective_check() {
  int32_t k = mission_stage_kind();
  return k == 7 || k == 9 || (k == 8 && op_stage_flag);
}
int32_t mission_point_holder(int32_t i) { return 0; }
int32_t mission_objective_path(int32_t x, int32_t y, int32_t exit_rule, int16_t* out, int32_t max) { return 0; }
int32_t mission_is_shielded_unit(const Unit* unit) { return 0; }
int32_t bmap_in_exit_zone(int32_t x, int32_t y) {
  if (battle_exit_mode == 2) return y >= 23 && y <= 25 && x >= 9 && x <= 16;
  return y >= 0 && y <= 1;
}

// ---- what the roster screen uses: no hangar line-up is rebuilt, a battle begins by entering
// PLAY with the set-up as it stands ----
char16_t battle_title[BATTLE_TITLE_UNITS];
int32_t battle_world_kind = 0;
int32_t battle_world_substate = 0;
int32_t battle_mapgen_override = -1;
int32_t battle_slot_counters[40];
int32_t battle_trial_flags[2];
int32_t battle_trial_member = -1;
int32_t battle_trial_start_kills = 0;
void battle_reset_for_base() {}
void battle_begin() { game_state = PLAY; }

// ---- what the soldier pages read of the unit rules: weapons (items 0..39) in the weapon slot,
// equipment (40..53) as the second item; perk names at their language-block places ----
int32_t unit_item_usable(int32_t kind, int32_t slot, int32_t item) {
  if (item < 0 || item > ITEM_ID_MAX) return 0;
  return slot == 0 ? !item_is_equipment(item) : item_is_equipment(item);
}
int32_t unit_has_perk_item(const Unit* record) { return 0; }
const char16_t* unit_perk_name(int32_t perk) {
  static const int32_t k_at[16] = {23121, 23134, 23151, 23171, 23193, 23208, 23225, 23246,
                                   23264, 23275, 23291, 23307, 23320, 23342, 23354, 23366};
  return perk >= 1 && perk <= 16 ? data_text + k_at[perk - 1] : data_no_text;
}
void unit_perk_text(char16_t* out, int32_t perk) { out[0] = 0; }
