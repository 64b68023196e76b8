// Fuzz target for the duel set-up the accepter sends: the challenger, waiting in state 2, reads
// it and, when it fits, begins the host's battle with its members as the opponents. Whatever the
// bytes, every opponent holds what a soldier can hold, and a refused set-up leaves no duel.
//
// Input: one byte of choices (bit 0 lays the game's own rules fingerprint over bytes 2..5, so
// that the members are reached; bit 1 makes the first byte the set-up's sub-kind), then the
// payload as relayed, of any length.
#include <stdlib.h>

#include "duel_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  duel_fuzz_init(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint8_t choice = data[0];
  std::vector<uint8_t> payload(data + 1, data + size);
  if ((choice & 2) && !payload.empty()) payload[0] = DUEL_PAY_SETUP;
  if ((choice & 1) && payload.size() >= 6) {
    uint32_t f = duel_rules_fingerprint();
    for (int32_t i = 0; i < 4; i++) payload[2 + i] = (uint8_t)(f >> (8 * i));
  }
  game_state = WORLD;
  battle_duel = 0;
  duel_stances = 0;
  duel_challenge_state = 2;
  rng_state = 0x5EED1234u;
  duel_on_relay(payload.empty() ? nullptr : payload.data(), (int32_t)payload.size());
  if (battle_duel != 0 && battle_duel != 1) abort();
  if (battle_duel == 1) {
    if (game_state != PLAY || duel_guest_count < 0 || duel_guest_count > DUEL_MEMBERS_MAX) abort();
    for (int32_t k = 0; k < duel_guest_count; k++) {
      const Unit& u = battle_units[duel_host_count + k];
      if (u.side != 1 || !unit_kind_is_soldier(u.kind)) abort();
      if (u.max_hp < 1 || u.max_hp > 99999 || u.hp < 1 || u.hp > u.max_hp) abort();
      if (u.accuracy < -999 || u.accuracy > 999 || u.mobility < 2 || u.mobility > 99) abort();
      if (u.grenades < 0 || u.grenades > 6 || u.charges < 0 || u.charges > 7) abort();
    }
    duel_fuzz_check_units();
  }
  battle_duel = 0;
  battle_special_mode = 0;
  return 0;
}
