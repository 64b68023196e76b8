// Fuzz target for the air combat's live match events (247 subs 2..7) in a running two-ship
// online match: the input is cut into messages (a length byte, then the sub and its bytes). No
// projectile is left with a shooter or target outside the match's ships or a position that is
// not a number, and the ships' records stay sound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "net/handlers.h"

static void start_match() {
  std::vector<uint8_t> m(16 + 2 * AIR_ENTRY_BYTES, 0);
  m[0] = (uint8_t)m.size();
  m[2] = 246, m[3] = 2, m[6] = 2, m[8] = 7, m[12] = 60;
  for (int i = 0; i < 2; i++) {
    uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
    e[0] = (uint8_t)(i + 1), e[4] = (uint8_t)i, e[6] = (uint8_t)(1 + 2 * i), e[10] = 100, e[12] = 100;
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
    m[0] = (uint8_t)m.size(), m[2] = 247;
    if (len) std::memcpy(m.data() + 3, data + at, len);
    at += len;
    if (m.size() > 3 && (m[3] < 2 || m[3] > 7)) m[3] = (uint8_t)(2 + m[3] % 6);
    air_on_message(m.data(), (int32_t)m.size());
  }
  for (const AirProjectile& p : air_projectiles) {
    if (!p.active) continue;
    if (p.shooter < 0 || p.shooter >= air_ship_count || p.target < -1 || p.target >= air_ship_count) abort();
    if (p.pos.x != p.pos.x || p.dir.x != p.dir.x || p.dir.y != p.dir.y || p.dir.z != p.dir.z) abort();
  }
  if (air_pickup_count < 0 || air_pickup_count > AIR_PICKUPS) abort();
  for (int32_t i = 0; i < air_ship_count; i++)
    if (air_ships[i].ability < 0 || air_ships[i].ability > 4) abort();
  for (const AirBlast& b : air_blasts)
    if (b.pos.x != b.pos.x || b.size < 0.0f) abort();
  air_update(1.0f / 30.0f);
  for (int32_t i = 0; i < air_ship_count; i++)
    if (air_ships[i].x != air_ships[i].x || air_ships[i].hp != air_ships[i].hp) abort();
  air_leave();
  return 0;
}
