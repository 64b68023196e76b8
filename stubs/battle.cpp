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
#include "battle/abilities.h"
#include "battle/orders.h"
#include "ui/ui.h"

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
int32_t duel_surrender_prompt = 0;

// ---- what the map generator reads of the battle start: no world site, the battle cell ----
int32_t battle_site_kind = -1;
int32_t battle_cell_x = 0, battle_cell_y = 0;

void unit_update_pose(int32_t slot, float dt) {}
void unit_update_riders(float dt) {}

void battle_auto_resolve() {}
void battle_finish(int32_t won) { game_state = wmode ? WORLD : MENU; }
void battle_enter_world() { game_state = WORLD; }
void battle_enter_base() {
  battle_prev_state = game_state;
  game_state = BASE;
}
int32_t battle_hold_state() { return 0; }
int32_t battle_check_result() { return 0; }
void ai_turn_step() {}
void battle_select_next_unit(int32_t step) {}
void battle_begin_side_turn(int32_t side) {}
void battle_update_smoke(float dt) {}
void battle_landing_intro(float dt) {}
void battle_end_intro() { battle_intro_timer = 0.0f; }
void battle_deploy_press() {}
void battle_deploy_release() { battle_deploy_grab = -1; }
void battle_deploy_finish() { battle_deploy_phase = 0; }
int32_t battle_orders_allowed() {
  return game_state == PLAY && !ui_menu_open && battle_side_to_move == 0 && battle_action_count == 0 &&
         !battle_auto_play && battle_result_countdown == 0 && battle_intro_timer <= 0.0f && battle_duel != 2 &&
         !battle_deploy_phase;
}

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

void battle_wake_group() {}
int32_t battle_enemy_squad_modifiers(int32_t row, double* out) { return 0; }
void battle_slot_clear_marks(int32_t slot) {}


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

// ---- objective points, missions and abilities: none ----
int32_t battle_is_auto = 0;
void mission_trap_step(int32_t slot) {}


// ---- the world battle's start, missions, the landing and the alarms: none of them yet ----
int32_t battle_mods[12];
int32_t battle_world_obj = 0;
int32_t battle_world_mission = 0;
int32_t battle_gear_need = 0;
int32_t battle_mission_type() { return 0; }
const char16_t* battle_vip_name() { return data_text + 103; }
int32_t battle_map_kind19_world() { return 0; }
void battle_landing_start() {}
int32_t battle_deploy_allowed() { return 0; }
void unit_fall_direction(int32_t slot, int32_t attacker) {}
int32_t mission_unit_unharmable(int32_t slot) { return 0; }
void ai_noise(int32_t x, int32_t y, int32_t r) {}
void ai_alarm_point(int32_t x, int32_t y, int32_t r, int32_t side) {}
void ai_alarm_area(int32_t unit, int32_t r, int32_t x, int32_t y) {}
int32_t ai_can_be_alarmed(int32_t unit) { return 0; }
void battle_share_sighting(int32_t observer, int32_t target) {}
void ai_remember_sighting(int32_t unit) {}

// ---- what the orders and the hack use of the side turns and the duel, until they are built ----
uint8_t unit_hacked[40];
uint8_t unit_hacked_turns[40];
int32_t battle_extract_turn = 0;
int32_t battle_ai_allowed() { return !battle_duel && !battle_special_mode; }
void duel_send_order(int32_t code, int32_t unit, int32_t a, int32_t b, int32_t c) {}
