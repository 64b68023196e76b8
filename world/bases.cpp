// What the world simulation and the WORLD screen share: the levels and tiers of the airship's
// modules (the base buildings) with their upgrade slots, the player's bases as the server lists
// them, the squad summary sent with the airship's state, and the guards that keep world popups
// and clicks from running into each other.
#include "aircombat/aircombat.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/text.h"
#include "factory/factory.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "ui/report.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/worldui.h"

#include <cstring>

int32_t world_building_tiers[5];
uint8_t world_module_levels_hi[12];
int32_t world_base_selected = 0;
Outpost world_base_view;
uint32_t net_roster_lock_mask = 0;
float world_popup_cooldown_start = 0.0f;
float world_popup_cooldown_end = 0.0f;
const char16_t* world_center_text = u"";
float world_popup_time = -1.0f;
float world_popup_rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
int32_t world_scene_danger = 0;

// ---- module levels, tiers and upgrade slots ------------------------------------------------------

int32_t world_module_max_level(int32_t b) { return b == 10 ? 7 : 10; }

void world_set_module_level(int32_t b, int32_t level) {
  uint8_t v = (uint8_t)(level < 0 ? 0 : level > 255 ? 255 : level);
  if (b >= 0 && b < 12) ((uint8_t*)profile_words)[PROFILE_BUILDING_BYTES + b] = v;
  else if (b >= 12 && b < BASE_BUILDINGS) world_module_levels_hi[b - 12] = v;
}

void world_update_module_tiers() {
  for (int32_t b = 0; b < 10; b++) {
    int32_t level = base_building_level(b);
    int32_t tier = level >= 10 ? 3 : level >= 6 ? 2 : level >= 3 ? 1 : 0;
    if (b < 5) base_upgrade_levels[b] = tier;
    else world_building_tiers[b - 5] = tier;
  }
}

int32_t* world_upgrade_slot(int32_t c) {
  static const int32_t k_words[3] = {PROFILE_BUILD0_SLOT, PROFILE_BUILD1_SLOT, PROFILE_BUILD2_SLOT};
  return &profile_words[k_words[c < 0 ? 0 : c > 2 ? 2 : c]];
}

int32_t world_upgrade_seconds_left(int32_t c) {
  // The end and the clock are both u32 seconds of the game clock; the difference is signed.
  int32_t left = (int32_t)((uint32_t)world_upgrade_slot(c)[1] - app_server_clock());
  return left > 0 ? left : 0;
}

int32_t ship_type_class(int32_t t) {
  static const uint8_t k_class[7] = {2, 1, 0, 0, 2, 2, 1};
  return k_class[((t % 7) + 7) % 7];
}

void world_add_training(Unit* soldier, int32_t n) {
  if (!soldier || soldier->level >= 8) return;
  int64_t t = (int64_t)(soldier->burning > 0 ? soldier->burning : 0) + n;  // the roster's training points
  soldier->burning = (int32_t)(t > SQUAD_TRAINING_MAX ? (int64_t)SQUAD_TRAINING_MAX : t < 0 ? 0 : t);
}

// ---- bases -----------------------------------------------------------------------------------

// The bases are the outposts the server listed: a slot is a base while its present flag is set.
static bool base_present(int32_t n) { return n >= 0 && n < OUTPOSTS_MAX && outposts[n].present; }

void world_select_base(int32_t n) {
  if (!base_present(n)) n = 0;
  world_base_selected = n;
  world_base_view = outposts[n];
}

void world_set_base_flags(uint32_t flags) {
  int32_t n = world_base_selected >= 0 && world_base_selected < OUTPOSTS_MAX ? world_base_selected : 0;
  outposts[n].bytes[1] = (uint8_t)(flags & 0x7Fu);
  world_base_view.bytes[1] = outposts[n].bytes[1];
  world_bases_lock_update();
}

void world_bases_lock_update() {
  uint32_t busy = 0;
  for (int32_t i = 0; i < OUTPOSTS_MAX; i++)
    if (base_present(i)) busy |= outposts[i].bytes[1] & 0x7Fu;
  net_roster_lock_mask = busy;
}

void world_unselect_busy_members() {
  int32_t n = squad_count < SQUAD_ROSTER_MAX ? squad_count : SQUAD_ROSTER_MAX;
  bool any = false;
  for (int32_t i = 0; i < n; i++) {
    if (squad_selected[i] && battle_roster_row_locked(i)) {
      squad_selected[i] = 0;
      any = true;
    }
  }
  if (!any) return;
  squad_trim_selection();
  if (game_state == BASE) battle_reset_for_base();
}

// ---- the squad summary of the airship's state -----------------------------------------------------

void world_squad_summary(uint8_t out[32]) {
  std::memset(out, 0, 32);
  int32_t n = squad_count < SQUAD_ROSTER_MAX ? squad_count : SQUAD_ROSTER_MAX;
  int32_t k = 0;
  for (int32_t i = 0; i < n; i++) {
    if (!squad_selected[i]) continue;
    const Unit& u = squad_roster[i];
    out[4 * k] = (uint8_t)u.kind;
    out[4 * k + 1] = (uint8_t)u.level;
    out[4 * k + 2] = (uint8_t)u.weapon;
    out[4 * k + 3] = (uint8_t)u.look;
    k++;
  }
  out[28] = (uint8_t)k;
  out[29] = (uint8_t)profile_airship_type();
  int32_t leader = squad_find_marked();
  if (leader >= 0 && leader < n) {
    out[30] = (uint8_t)(leader + 1);
    out[31] = (uint8_t)squad_roster[leader].kind;
  }
}

// ---- guards ----------------------------------------------------------------------------------

int32_t world_popup_blocked() {
  if (game_state != WORLD) return 1;
  if (world_substate != 0 || world_encounter_state() != 0 || ship_path_active) return 1;
  if (air_enc_active || world_ambush_timer > 0.0f || crew_fight_active) return 1;
  if (game_time < world_popup_cooldown_end) return 1;
  return ui_report_visible || wui_admin_open ? 1 : 0;
}

int32_t world_click_guard() {
  if (!online_mode || input_drag || world_popup_time < 0.0f) return 0;
  if (game_time - world_popup_time >= 0.3f) return 0;
  float mx = (float)mouse_x, my = (float)mouse_y;
  const float* r = world_popup_rect;
  return mx >= r[0] && mx < r[0] + r[2] && my >= r[1] && my < r[1] + r[3] ? 1 : 0;
}

int32_t world_event_reply_wait() {
  WorldEventPrompt& p = world_event_prompt;
  if (p.active && game_time - p.start_time >= (float)p.duration) {
    net_send_event_reply(p.default_option);
    p.active = 0;
  }
  if (p.notice && game_time - p.notice_time >= 5.0f) p.notice = 0;
  return p.active || game_time < p.hold_until ? 1 : 0;
}

int32_t world_scene_danger_level() {
  uint32_t state = game_state;
  if (state == WORLD) return world_scene_danger;
  if (state == FAC) {
    if (fac_variant == 2) return 1;  // an offline factory
    return world_cell_danger(fac_site_session.x, fac_site_session.y);
  }
  return battle_difficulty_level();
}

float world_fmod(float a, float b) {
  if (b == 0.0f) return a;
  float q = a / b;
  // Truncated toward zero; a quotient beyond the 64-bit range is already whole.
  float t = q > 9.0e18f || q < -9.0e18f ? q : (float)(int64_t)q;
  return a - t * b;
}
