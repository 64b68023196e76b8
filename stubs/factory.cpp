// Stand-ins for the parts of the factory not built yet: the weapons and pickups, the machines and
// their waves, co-operation and the rival squad, and the factory's scene and head-up display
// (which shows only the notice line).
#include "app/game_state.h"
#include "net/handlers.h"
#include "factory/factory.h"
#include "factory/player.h"
#include "factory/scene.h"
#include "net/world_calls.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/log.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "data/datafile.h"
#include "ui/ui.h"
#include "worldui/poi_dialog.h"

#include <cstring>

// ---- the weapons in hand (reset by the level start) ----
int32_t fac_weapon_slot = 0;
int32_t fac_carried[FAC_CARRIED_MAX];
int32_t fac_carried_count = 0;
int32_t fac_ammo[FAC_ITEMS];
int32_t fac_focus_pickup = -1;

// ---- no co-operation, no rivals, no machines, no firing yet ----
int32_t fac_coop_on = 0;
int32_t fac_is_host() { return 1; }
void fac_coop_sync(float dt) {}
void fac_coop_leave() {}
void fac_rival_reset() {}
int32_t fac_rival_close() { return 0; }
void fac_update_rivals(float dt) {}
void fac_gather_targets() {}
void fac_wake_dormant() {}
void fac_update_enemies(float dt) {}
void fac_update_waves(float dt) {}
void fac_update_survival_waves(float dt) {}
void fac_unstick_unit(Unit* unit) {}
void fac_kill_enemy(int32_t slot) {
  if (slot >= 0 && slot < battle_unit_count && slot < BATTLE_UNIT_SLOTS) battle_units[slot].alive = 0;
}
float fac_weapon_zoom(int32_t item) { return 1.0f; }
void fac_raise_weapon(float dt) { fac_weapon_ready = 1.0f; }
void fac_fire_weapon(float dt) {}
void fac_update_pickups() {}
void fac_particle_burst(int32_t preset, float x, float y, float z) {}
float fac_sound_falloff(float x, float z) { return 1.0f; }
int32_t factory_bonus_level() { return 0; }

// ---- the co-operative factory's messages: the last of each type is kept whole; no run has
// ended ----
uint8_t fac_raw_messages[3][FAC_RAW_MESSAGE_MAX];  // types 167, 168, 169
int32_t fac_raw_lengths[3] = {0, 0, 0};
uint8_t fac_rival_raw[30];
int32_t fac_rival_received = 0;
int32_t fac_on_message(const uint8_t* m, int32_t len) {
  int32_t i = m[2] - 167;
  if (i < 0 || i > 2 || len > FAC_RAW_MESSAGE_MAX) return 1;
  std::memcpy(fac_raw_messages[i], m, (size_t)len);
  fac_raw_lengths[i] = len;
  return 1;
}
int32_t fac_on_rival_setup(const uint8_t* m, int32_t len) {
  if (len == 30) {
    std::memcpy(fac_rival_raw, m, 30);
    fac_rival_received = 1;
  }
  return 1;
}
int32_t fac_run_ended = 0;

// ---- the factory's actors and weapon view: nothing; the head-up display: the notice line only ----
void fac_draw_actors() {}
void fac_level_draw_hud() {
  if (fac_notice_time <= 0.0f) return;
  float s = ui_scale, W = (float)screen_w;
  ui_text(W / 2.0f, 120.0f * s, 22.0f * s, fac_notice_text, 1.0f, 0.86f, 0.55f, 1.0f, 1);
}
