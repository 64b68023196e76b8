// The air combat's messages from the server, 246 and 247: the match start and the ships' states
// are handled; the other subs are kept whole, the last of each type, until their handlers land.
#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/flight.h"
#include "aircombat/match.h"
#include "app/game_state.h"
#include "net/handlers.h"
#include "net/world_calls.h"

uint8_t air_raw_messages[2][AIR_RAW_MESSAGE_MAX];  // types 246, 247
int32_t air_raw_lengths[2] = {0, 0};

// 247 sub 1: team kills, the match clock, then one 17-byte state per ship in server-list order.
static void on_ship_states(const uint8_t* m, int32_t len) {
  int32_t n = m[4];
  if (n != air_ship_count || len < 9 + AIR_STATE_ENTRY_BYTES * n) return;
  air_team_kills[0] = m[5];
  air_team_kills[1] = m[6];
  air_match_clock = (float)(m[7] | (m[8] << 8));
  for (int32_t k = 0; k < n; k++) air_apply_ship_state(air_slot_of[k], m + 9 + AIR_STATE_ENTRY_BYTES * k);
}

int32_t air_on_message(const uint8_t* m, int32_t len) {
  if (len < 4 || (m[2] != 246 && m[2] != 247)) return 0;
  if (len <= AIR_RAW_MESSAGE_MAX) {
    std::memcpy(air_raw_messages[m[2] - 246], m, (size_t)len);
    air_raw_lengths[m[2] - 246] = len;
  }
  if (m[2] == 246 && m[3] == 2 && game_state == WORLD) air_start_from_message(m, len);
  if (m[2] == 247 && m[3] == 1 && air_combat_active && air_online && len >= 9) on_ship_states(m, len);
  return 1;
}
