// Stand-ins for the parts of the airship combat modes not built yet: the air encounter's scene,
// and the air combat's scene and head-up display.
#include "aircombat/aircombat.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "net/world_calls.h"

#include <cstring>

int32_t air_enc_pending = 0, air_enc_pending_mode = 0;
void air_draw_ships() {}
void air_draw_hud() {}

int32_t air_enc_camera_view(CamAirEncounter* out) { return 0; }
float air_enc_volley_pulse(float t, int32_t guns) { return 0.0f; }
int32_t air_enc_ship_engine(int32_t i, float* engine, Mat34* transform) { return 0; }
float air_enc_class_factor(int32_t type) {
  static const float k_factor[7] = {1.0f, 0.8f, 1.15f, 1.3f, 0.9f, 1.5f, 1.7f};
  return k_factor[((type % 7) + 7) % 7];
}

// ---- the world scene's calls: no encounter is shown ----
void air_enc_ship_pose(uint32_t id) {}
int32_t air_enc_ship_xz(int32_t which, float* x, float* z, float* heading) { return 0; }
AirEncParticipant air_enc_participants[AIR_ENC_PARTICIPANTS_MAX];
int32_t air_enc_participant_count = 0;
void air_enc_draw_volleys() {}
void air_enc_draw_effects() {}

// ---- the enemy's size class of an encounter: its record byte is not placed yet ----
int32_t air_enc_enemy_big() { return 0; }
