// Stand-ins for the tactical battle until it is built: units can be placed on free cells, the
// ground is the flat plane y = 0, nothing is ever decided, and leaving a result goes back to
// the menu or the world.
#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"

#include <cstring>

Unit battle_units[BATTLE_UNIT_SLOTS];
int32_t battle_unit_count = 0;
float battle_unit_flash[BATTLE_UNIT_SLOTS];
uint8_t battle_seen[BATTLE_CELLS];
float battle_fog[BATTLE_CELLS];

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

int32_t bmap_in_bounds(int32_t x, int32_t y) { return x >= 0 && x < BATTLE_GRID && y >= 0 && y < BATTLE_GRID; }

int32_t bmap_cell_free(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 0;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    if (battle_units[i].alive && battle_units[i].cell_x == x && battle_units[i].cell_y == y) return 0;
  }
  return 1;
}

float bmap_ground_height(float x, float z) { return 0.0f; }
Vec3 bmap_ground_point(float x, float z, float h) { return vec3_make(x, h, z); }
float bmap_pick_ray(Vec3 eye, Vec3 dir) { return dir.y < 0.0f ? -eye.y / dir.y : 0.0f; }

int32_t unit_spawn(int32_t kind, int32_t x, int32_t y, int32_t a, int32_t b) {
  if (battle_unit_count >= BATTLE_UNIT_SLOTS) return -1;
  int32_t slot = battle_unit_count++;
  Unit* u = &battle_units[slot];
  std::memset(u, 0, sizeof *u);
  u->side = 1;
  u->kind = kind;
  u->cell_x = u->dest_x = x;
  u->cell_y = u->dest_y = y;
  u->hp = u->max_hp = 1;
  u->alive = 1;
  u->item2 = -1;
  u->pos_x = (float)x + 0.5f;
  u->pos_z = (float)y + 0.5f;
  return slot;
}

void unit_init_recruit(Unit* record, int32_t i) {
  std::memset(record, 0, sizeof *record);
  record->kind = i & 3;
  record->hp = record->max_hp = 1;
  record->alive = 1;
  record->item2 = -1;
  record->name_index = i;
}

void unit_update_pose(int32_t slot, float dt) {}
void unit_update_riders(float dt) {}
int32_t unit_visible_to_player(const Unit* unit) { return unit->alive; }
int32_t unit_targets(int32_t slot, int32_t* out) { return 0; }
int32_t unit_selected_perk() { return 0; }
int32_t unit_perk_param(int32_t perk, int32_t index) { return 0; }

void battle_auto_resolve() {}
void battle_finish(int32_t won) { game_state = wmode ? WORLD : MENU; }
void battle_enter_world() { game_state = WORLD; }
void battle_enter_base() { game_state = BASE; }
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
void mapgen_generate() {}

void duel_toggle_surrender_prompt() { duel_surrender_prompt = !duel_surrender_prompt; }
void duel_surrender() {}
void duel_update(float dt) {}
int32_t duel_not_forfeited() { return 1; }
