// Fuzz target for the air combat's queue and match control (message 246) in a running online
// match: two bytes choose the match (2..10 ships, the own and the host's list positions, the
// cave arena, the bots), then the input is cut into messages (a 16-bit length, then the sub and
// its bytes). The queue values stay in their byte ranges, every ship keeps exactly one of remote
// and flown here, the result is one of the four, and a frame afterwards keeps every number a
// number.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/messages.h"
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
    std::vector<uint8_t> m = fuzz_message(246, body, n);
    // Sub 2 (a new match) is left out: it starts again and is fuzzed on its own.
    if (m.size() > 3 && m[3] == 2) m[3] = 3;
    air_on_message(m.data(), (int32_t)m.size());
  });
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
  return 0;
}
