// Stand-ins for the parts of the factory not built yet: co-operation and the rival squad.
#include "app/game_state.h"
#include "net/handlers.h"
#include "factory/factory.h"
#include "factory/fight.h"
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

// ---- no co-operation: this client is alone and runs the machines ----
int32_t fac_coop_on = 0;
int32_t fac_own_index = 0;
int32_t fac_player_count = 1;
int32_t fac_host_index = -1;
int32_t fac_is_host() { return 1; }
void fac_coop_sync(float dt) {}
void fac_coop_leave() {}
void fac_add_coop_targets() {}
void fac_coop_queue_hit(int32_t slot, float damage, int32_t plate) {}
void fac_coop_send_damage(int32_t player, int32_t amount, float from_x, float from_z) {}
void fac_coop_send_key(int32_t key, int32_t share) {}

// ---- no rival squad ----
int32_t fac_rival_kill_flag = 0;
void fac_rival_reset() {}
int32_t fac_rival_close() { return 0; }
void fac_update_rivals(float dt) {}
void fac_add_rival_targets() {}
void fac_damage_rival(int32_t k, float amount, float from_x, float from_z) {}
void fac_rival_down(int32_t slot) {}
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
