// Stand-ins for the factory mode until it is built: no level runs and no weapon lies in reach.
#include "app/game_state.h"
#include "net/handlers.h"
#include "factory/factory.h"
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

SiteSession fac_site_session;
int32_t fac_variant = 0;
float fac_end_time = 0.0f;
int32_t fac_map = 0;
int32_t fac_aim_held = 0, fac_fire_held = 0;
int32_t fac_weapon_slot = 0;
int32_t fac_carried[FAC_CARRIED_MAX];
int32_t fac_carried_count = 0;
int32_t fac_ammo[FAC_ITEMS];
float fac_fire_delay = 0.0f;
float fac_weapon_kick = 0.0f;
FacPickup fac_pickups[FAC_PICKUPS_MAX];
int32_t fac_pickup_count = 0;
int32_t fac_focus_pickup = -1;
float fac_player_x = 0.0f, fac_player_z = 0.0f, fac_player_yaw = 0.0f;
float fac_player_h = 0.0f, fac_player_vy = 0.0f;
char16_t fac_notice_text[FAC_NOTICE_UNITS];
float fac_notice_time = 0.0f;
float fac_aim = 0.0f;

int32_t fac_is_free(float x, float z, float radius) { return 1; }
void fac_view_reset() {
  fac_aim = 0.0f;
  fac_cam_zoom = 1.0f;
}
Vec3 fac_eye_pos() { return vec3_make(fac_player_x, 1.62f, fac_player_z); }
Vec3 fac_view_dir() { return vec3_make(0.0f, 0.0f, 1.0f); }
const FacLight* fac_lights = nullptr;
int32_t fac_light_count = 0;
uint32_t fac_wall_texture = 0;

// ---- no level has been generated ----
uint32_t fac_seed = 0;
int32_t fac_wave = 0;
int32_t fac_surv = 0;
int32_t fac_coop_on = 0;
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

// ---- the factory level a point of interest leads to is not built: its start shows a plain
// screen that says so and, after a few seconds (or at Esc), returns to where the player was ----
enum { FAC_STANDIN_TEXT = 15210, FAC_STANDIN_BACK = 15290 };
const float FAC_STANDIN_SECONDS = 4.0f;

void fac_start_from_lobby() {
  fac_mode_begin(FAC_MODE_FACTORY);
  fac_state = 1;
  fac_end_time = 0.0f;
  poi_factory_run = 1;
  log_printf("factory: the level is not built yet; back to the world");
}
void fac_leave() { poi_factory_run = 0; }
void fac_level_update(float dt) {
  if (!poi_factory_run) return;
  fac_end_time += dt;
  if (fac_end_time >= FAC_STANDIN_SECONDS) fac_leave_level();
}
void fac_level_draw_scene() {}
void fac_level_draw_hud() {
  if (!poi_factory_run) return;
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  ui_fill_rect(0.0f, 0.0f, W, H, 0.03f, 0.03f, 0.04f, 1.0f);
  ui_text(W / 2.0f, H / 2.0f - 30.0f * s, 28.0f * s, data_text + FAC_STANDIN_TEXT, 1.0f, 0.86f, 0.55f, 1.0f, 1);
  ui_text(W / 2.0f, H / 2.0f + 16.0f * s, 18.0f * s, data_text + FAC_STANDIN_BACK, 0.8f, 0.85f, 0.9f, 1.0f, 1);
}
