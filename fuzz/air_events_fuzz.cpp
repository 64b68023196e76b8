// Fuzz target for the air combat's live match events (247 subs 1..7) in a running online match:
// two bytes choose the match (2..10 ships, the own and the host's list positions, the cave
// arena, the bots), then the input is cut into messages (a 16-bit length, then the sub and its
// bytes). No projectile is left with a shooter or target outside the match's ships or a
// position that is not a number, and the ships' records stay sound through a frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/pickups.h"
#include "aircombat/pools.h"
#include "fuzz_modes.h"
#include "net/handlers.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  fuzz_modes_setup_with_data(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 2000) return 0;
  fuzz_modes_reset();
  fuzz_online_world();
  if (!fuzz_air_enter_chosen(data[0], data[1])) abort();
  fuzz_each_body(data + 2, size - 2, [](const uint8_t* body, size_t n) {
    std::vector<uint8_t> m = fuzz_message(247, body, n);
    if (m.size() > 3 && (m[3] < 1 || m[3] > 7)) m[3] = (uint8_t)(1 + m[3] % 7);
    air_on_message(m.data(), (int32_t)m.size());
  });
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
  return 0;
}
