// Stand-ins for the airship combat modes until they are built: none runs.
#include "aircombat/aircombat.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "net/world_calls.h"

#include <cstring>

int32_t air_combat_active = 0;
int32_t air_enc_active = 0;

// Neither mode starts yet; a leave ends a running one the way every FAC sub-mode ends.
void air_leave() {
  if (!air_combat_active) return;
  air_combat_active = 0;
  fac_mode_end(FAC_MODE_AIR);
}
int32_t air_enc_combat_requested = 0;
int32_t air_enc_pending = 0, air_enc_pending_mode = 0;
void air_enc_end() { air_enc_active = 0; }
void air_update(float dt) {}
void air_draw_ships() {}
void air_draw_hud() {}
void air_on_key(int32_t vk) {}

int32_t air_camera_view(CamAirView* out) { return 0; }
int32_t air_enc_camera_view(CamAirEncounter* out) { return 0; }
float air_enc_volley_pulse(float t, int32_t guns) { return 0.0f; }
Vec3 air_to_scene(Vec3 p) { return p; }
float air_ground_height(float x, float z) { return 0.0f; }
int32_t air_collides(Vec3 p, float margin) { return 0; }
float air_rng_next() { return 0.5f; }
int32_t air_enc_ship_engine(int32_t i, float* engine, Mat34* transform) { return 0; }
float air_enc_class_factor(int32_t type) {
  static const float k_factor[7] = {1.0f, 0.8f, 1.15f, 1.3f, 0.9f, 1.5f, 1.7f};
  return k_factor[((type % 7) + 7) % 7];
}
void air_draw_terrain() {}

// ---- the air combat's messages: taken by type; the air messages and the air encounter are
// kept whole, the last of each type ----
uint8_t air_raw_messages[2][AIR_RAW_MESSAGE_MAX];  // types 246, 247
int32_t air_raw_lengths[2] = {0, 0};
int32_t air_on_message(const uint8_t* m, int32_t len) {
  if (len < 4 || (m[2] != 246 && m[2] != 247)) return 0;
  if (len <= AIR_RAW_MESSAGE_MAX) {
    std::memcpy(air_raw_messages[m[2] - 246], m, (size_t)len);
    air_raw_lengths[m[2] - 246] = len;
  }
  return 1;
}
// The air encounter's simulation does not follow the server's messages yet.
void air_enc_sync_combat(const uint8_t* m) {}

// ---- the world scene's calls: no encounter is shown ----
void air_enc_ship_pose(uint32_t id) {}
int32_t air_enc_ship_xz(int32_t which, float* x, float* z, float* heading) { return 0; }
AirEncParticipant air_enc_participants[AIR_ENC_PARTICIPANTS_MAX];
int32_t air_enc_participant_count = 0;
void air_enc_draw_volleys() {}
void air_enc_draw_effects() {}

// ---- the WORLD screen's air-combat queue: not shown ----
int32_t air_queue_panel(float scale, float W) { return 0; }

// ---- the air encounter's WORLD panel: not drawn, the toolbar goes on ----
int32_t air_enc_panel(float scale, float width) { return 0; }
int32_t air_column_shown = 0;
