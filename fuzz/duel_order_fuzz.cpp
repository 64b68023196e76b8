// Fuzz target for the guest's orders carried out by the host. Whatever the bytes, an order
// moves, arms or spends only a living unit of the guest's side: every unit of the host's own
// side keeps its action points, rounds, grenades, charges, items and overwatch, no cell off the
// grid is walked to, and the queued actions stay within the stack.
//
// Input: up to 16 orders of 6 bytes (the first byte of each is made the order's sub-kind); a
// short last piece is relayed as it is, to be dropped for its length.
#include <stdlib.h>

#include "battle/actions.h"
#include "battle/turns.h"
#include "duel_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  duel_fuzz_init(argv);
  duel_fuzz_become_host();
  return 0;
}

struct Held {
  int32_t side, ap, ammo, grenades, charges, weapon, item2, overwatch, hunker;
};

static int32_t take(Held* held, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    held[i] = {u.side, u.ap, u.ammo, u.grenades, u.charges, u.weapon, u.item2, u.overwatch, u.hunker};
  }
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * DUEL_ORDER_BYTES) return 0;
  // The guest's turn on the host, nothing queued.
  battle_duel = 1;
  game_state = PLAY;
  duel_peer_timed_out = 0;
  battle_result_countdown = 0;
  battle_intro_timer = 0.0f;
  act_clear();
  battle_side_to_move = 1;
  // The guest's units have their turn's points, as at the start of its turn.
  for (int32_t i = 0; i < battle_unit_count; i++)
    if (battle_units[i].side == 1 && battle_units[i].alive && battle_units[i].ap < 2) battle_units[i].ap = 2;
  Held held[BATTLE_UNIT_SLOTS];
  int32_t held_n = take(held, battle_unit_count);
  for (size_t at = 0; at < size; at += DUEL_ORDER_BYTES) {
    uint8_t order[DUEL_ORDER_BYTES];
    size_t len = size - at < DUEL_ORDER_BYTES ? size - at : (size_t)DUEL_ORDER_BYTES;
    std::memcpy(order, data + at, len);
    order[0] = DUEL_PAY_ORDER;
    duel_on_relay(order, (int32_t)len);
    act_clear();  // each order is judged on an idle battle
    if (battle_side_to_move == 0) {
      // The guest ended its turn: the host's turn began and gave its units their points.
      battle_side_to_move = 1;
      held_n = take(held, battle_unit_count);
    }
  }
  for (int32_t i = 0; i < held_n; i++) {
    const Unit& u = battle_units[i];
    const Held& h = held[i];
    if (h.side != 0) continue;
    if (u.ap != h.ap || u.ammo != h.ammo || u.grenades != h.grenades || u.charges != h.charges ||
        u.weapon != h.weapon || u.item2 != h.item2 || u.overwatch != h.overwatch || u.hunker != h.hunker)
      abort();
  }
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit& u = battle_units[i];
    if (u.dest_x < 0 || u.dest_x > 25 || u.dest_y < 0 || u.dest_y > 25) abort();
  }
  return 0;
}
