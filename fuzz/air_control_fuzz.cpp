// Fuzz target for the air combat's queue and match control (message 246): the input is cut into
// messages (a length byte, then the sub and its bytes) and fed to a running three-ship online
// match. The queue values stay in their byte ranges, every ship keeps exactly one of remote and
// flown here, the result is one of the four, and a frame afterwards keeps every number a number.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/messages.h"
#include "app/game_state.h"
#include "net/handlers.h"

static void start_match() {
  std::vector<uint8_t> m(16 + 3 * AIR_ENTRY_BYTES, 0);
  m[0] = (uint8_t)m.size();
  m[2] = 246, m[3] = 2, m[4] = 1, m[5] = 1, m[6] = 3, m[8] = 7, m[12] = 60;
  for (int i = 0; i < 3; i++) {
    uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
    e[0] = (uint8_t)(i + 1), e[4] = (uint8_t)(i & 1), e[6] = (uint8_t)(1 + 2 * i), e[8] = 1, e[10] = 100, e[12] = 100;
  }
  game_state = WORLD;
  air_on_message(m.data(), (int32_t)m.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;
  air_leave();
  start_match();
  if (!air_combat_active) abort();
  size_t at = 0;
  while (at < size) {
    size_t len = data[at++];
    if (len > size - at) len = size - at;
    std::vector<uint8_t> m(len + 3);
    m[0] = (uint8_t)m.size(), m[2] = 246;
    if (len) std::memcpy(m.data() + 3, data + at, len);
    at += len;
    // Sub 2 (a new match) is left out: it starts again and is fuzzed on its own.
    static const uint8_t k_subs[4] = {0, 1, 3, 4};
    if (m.size() > 3) m[3] = k_subs[m[3] % 4];
    air_on_message(m.data(), (int32_t)m.size());
  }
  if (air_queue_size < 0 || air_queue_size > 255 || air_queue_mode < -1 || air_queue_mode > 2) abort();
  if (air_match_result < 0 || air_match_result > 3 || air_host_index < 0 || air_host_index >= air_ship_count) abort();
  for (int32_t i = 1; i < air_ship_count; i++)
    if (air_ships[i].remote + air_ships[i].bot_here != 1) abort();
  if (air_ships[0].remote || air_ships[0].bot_here) abort();
  for (int32_t i = 0; i < air_ship_count; i++)
    if (air_ships[i].kills < 0 || air_ships[i].damage_dealt != air_ships[i].damage_dealt) abort();
  air_update(1.0f / 30.0f);
  for (int32_t i = 0; i < air_ship_count; i++)
    if (air_ships[i].x != air_ships[i].x || air_ships[i].hp != air_ships[i].hp) abort();
  air_leave();
  return 0;
}
