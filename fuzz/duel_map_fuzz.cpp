// Fuzz target for the duel map and the map cells the host streams: the accepter, waiting in
// state 3, builds its battle from the host's map, then reads cell events as the host sends them
// after a state. Whatever the bytes, the map holds only kinds 0..2 and object codes up to 60,
// every lamp is finite and in range, and no cell off the grid is written.
//
// Input: one byte of choices (bit 0 lays the game's own rules fingerprint over bytes 6..9; bit 1
// starts from the game's own map, the input then overwriting its bytes from byte 10 on), the
// map payload, then from byte 2299 on an effects stream of cell events.
#include <stdlib.h>

#include "duel_fuzz.h"

static std::vector<uint8_t> s_map;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  duel_fuzz_init(argv);
  s_map = duel_fuzz_become_guest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  uint8_t choice = data[0];
  size_t body = size - 1 < DUEL_MAP_BYTES ? size - 1 : (size_t)DUEL_MAP_BYTES;
  std::vector<uint8_t> map;
  if (choice & 2) {
    map = s_map;
    for (size_t i = 10; i < body; i++) map[i] = data[1 + i];
  } else {
    map.assign(data + 1, data + 1 + body);
  }
  if ((choice & 1) && map.size() >= 10) {
    uint32_t f = duel_rules_fingerprint();
    for (int32_t i = 0; i < 4; i++) map[6 + i] = (uint8_t)(f >> (8 * i));
  }
  if (!map.empty()) map[0] = DUEL_PAY_MAP;
  battle_duel = 0;
  game_state = BASE;
  duel_challenge_state = 3;
  duel_on_relay(map.empty() ? nullptr : map.data(), (int32_t)map.size());
  if (battle_duel != 0 && battle_duel != 2) abort();
  if (battle_duel != 2) return 0;
  if (duel_host_count < 1 || duel_host_count > 7 || duel_guest_count < 1 || duel_guest_count > 7) abort();
  if (battle_bio < 0 || battle_bio > 20) abort();
  duel_fuzz_check_map();
  // The cells the host streams after its states.
  if (size > 1 + DUEL_MAP_BYTES) {
    std::vector<uint8_t> fx{DUEL_PAY_EFFECTS};
    fx.insert(fx.end(), data + 1 + DUEL_MAP_BYTES, data + size);
    duel_on_relay(fx.data(), (int32_t)fx.size());
    duel_fuzz_check_map();
  }
  duel_fuzz_check_units();
  return 0;
}
