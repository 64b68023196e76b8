// Fuzz target for the duel state the host sends every 0.08 s, read by the guest: the counts,
// the turn, the score rule and one 74-byte record per unit. Whatever the bytes, a state of the
// wrong length changes nothing, and after any state every unit holds what a unit can hold,
// every position and target is finite and on the map or off it by a margin, and the guest's
// per-frame easing keeps them so.
//
// Input: one byte of choices (bit 0 cuts the payload to the exact length its unit count asks
// for, padding with zeros, so that the records are reached), then the payload as relayed.
#include <stdlib.h>

#include "duel_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  duel_fuzz_init(argv);
  duel_fuzz_become_guest();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  uint8_t choice = data[0];
  std::vector<uint8_t> state(data + 1, data + size);
  if (!state.empty()) state[0] = DUEL_PAY_STATE;
  if ((choice & 1) && state.size() >= 2) {
    if (state[1] > BATTLE_UNIT_SLOTS) state[1] = (uint8_t)(state[1] % (BATTLE_UNIT_SLOTS + 1));
    state.resize(DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * (size_t)state[1], 0);
  }
  battle_duel = 2;
  game_state = PLAY;
  int32_t count_before = battle_unit_count;
  bool exact = state.size() >= 2 && state[1] <= BATTLE_UNIT_SLOTS &&
               state.size() == DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * (size_t)state[1];
  duel_on_relay(state.empty() ? nullptr : state.data(), (int32_t)state.size());
  if (!exact && battle_unit_count != count_before) abort();
  duel_fuzz_check_units();
  for (int32_t f = 0; f < 3; f++) duel_update(1.0f / 30.0f);
  duel_fuzz_check_units();
  if (battle_selected_unit >= BATTLE_UNIT_SLOTS) abort();
  return 0;
}
