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
#include "core/math.h"
#include "squad/squad.h"
#include "data/datafile.h"

#include <cstring>

float battle_unit_flash[BATTLE_UNIT_SLOTS];

int32_t battle_duel = 0;
int32_t battle_bio = 0;
int32_t battle_turn = 0;
int32_t battle_side_to_move = 0;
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
void unit_update_riders(float dt) {}
int32_t unit_targets(int32_t slot, int32_t* out) { return 0; }
int32_t unit_selected_perk() { return 0; }
int32_t unit_perk_param(int32_t perk, int32_t index) { return 0; }

void battle_auto_resolve() {}
int32_t battle_hold_state() { return 0; }
void battle_update_smoke(float dt) {}
void battle_landing_intro(float dt) {}
void battle_end_intro() { battle_intro_timer = 0.0f; }
void battle_deploy_press() {}
void battle_deploy_release() { battle_deploy_grab = -1; }
void battle_deploy_finish() { battle_deploy_phase = 0; }
void battle_confirm_target() {}
void battle_order_key(int32_t slot) {}
void battle_cell_click(int32_t x, int32_t y) {}
int32_t mission_point_next_to(int32_t slot) { return -1; }
void battle_point_action(int32_t slot) {}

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

int32_t battle_difficulty_level() { return wmode ? battle_world_level : math_imin(base_campaign_level, 40); }

int32_t battle_enemy_level() {
  if (wmode) return battle_world_level / 2 + 1;
  int32_t level = base_campaign_level;
  return level > 17 ? level - 8 : (level - 1) / 2 + 1;
}

int32_t battle_enemy_squad_modifiers(int32_t row, double* out) { return 0; }
void battle_slot_clear_marks(int32_t slot) {}

int32_t unit_perk_id(const Unit* u) { return 0; }
int32_t unit_perk_value(const Unit* u, int32_t perk, int32_t field) { return 0; }
int32_t unit_hack_range(const Unit* u) { return 4; }


// ---- the landing line-up and the crit film, as the camera reads them ----
int32_t battle_lineup_mode = 0;
int32_t unit_lineup_rank(int32_t i) { return i; }
void battle_hud_intro() {}
void battle_radio_lines(float s) {}

// ---- what the bug report reads of the battle: the state the base was entered from ----
uint32_t battle_prev_state = MENU;
uint32_t battle_rs = 0;
int32_t battle_obj = 0;

// ---- objective points, missions and abilities: none ----
int32_t battle_is_auto = 0;
void mission_trap_step(int32_t slot) {}
void unit_ability_throw_fire(int32_t slot, int32_t x, int32_t y) {}


// ---- the world battle's start, missions, the landing and the alarms: none of them yet ----
int32_t battle_mods[12];
int32_t battle_world_obj = 0;
int32_t battle_world_mission = 0;
int32_t battle_gear_need = 0;
int32_t battle_query_mods[2];
uint8_t battle_enemy_squad[32];
const char16_t* battle_enemy_name = u"";
int32_t battle_garrison = 0;
int32_t battle_mission_type() { return 0; }
const char16_t* battle_vip_name() { return data_text + 103; }
int32_t battle_map_kind19_world() { return 0; }
void battle_landing_start() {}
int32_t battle_deploy_allowed() { return 0; }
void unit_fall_direction(int32_t slot, int32_t attacker) {}
int32_t mission_unit_unharmable(int32_t slot) { return 0; }
int32_t mission_operation_result(int32_t outside) { return 0; }
void battle_perk_turn(int32_t side) {}
void battle_landing_snap() {}
