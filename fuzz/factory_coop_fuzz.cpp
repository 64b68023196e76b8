// Fuzz target for the factory's co-operation messages: the relays (167) of every kind and the
// level start (168), any sender, any length, in a co-operative level with the first wave's
// machines and the boss up, on a guest or on the host, or on a player still waiting in the world
// for the level to start. The first byte chooses: bits 0-1 the players (2..4), bits 2-3 the own
// index, bit 4 this player is the host, bit 5 the player still waits, bit 7 a level start keeps
// the seed it carries when that is one of the values taken (FUZZ_BUILD_AS_GIVEN,
// fuzz_steer_builds; else it carries the level's own, built once). The rest is messages (a byte
// whose lowest bit chooses 168, a 16-bit length, then the bytes after the head). Afterwards, and
// after a frame of the level, the player count and indices stay in range, every unit slot holds
// a unit kind of the table at a position that is a number, the boss plates stay finite and no
// pickup table grows past its size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "battle/unit.h"
#include "data/tables.h"
#include "factory/coop.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/modes.h"
#include "factory/player.h"
#include "factory/run.h"
#include "fuzz_modes.h"

static void check() {
  if (fac_player_count < 1 || fac_player_count > FAC_COOP_PLAYERS) abort();
  if (fac_own_index < 0 || fac_own_index >= fac_player_count) abort();
  if (fac_host_index < -1 || fac_host_index >= fac_player_count) abort();
  if (battle_unit_count < 0 || battle_unit_count > BATTLE_UNIT_SLOTS) abort();
  for (int32_t s = 0; s < battle_unit_count; s++) {
    const Unit& u = battle_units[s];
    if (u.kind < 0 || u.kind >= UNIT_KIND_COUNT || u.pos_x != u.pos_x || u.pos_z != u.pos_z) abort();
  }
  for (int32_t p = 0; p < FAC_BOSS_PLATES; p++)
    if (!(fac_boss_armour[p] >= -1.0e9f && fac_boss_armour[p] <= 1.0e9f)) abort();
  if (fac_pickup_count < 0 || fac_pickup_count > FAC_PICKUPS_MAX) abort();
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++)
    if (fac_coop_players[i].unit.kind < 0 || fac_coop_players[i].unit.kind >= UNIT_KIND_COUNT ||
        fac_coop_players[i].nick[FAC_COOP_NICK_UNITS - 1] != 0)
      abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  fuzz_modes_setup_with_data(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  fuzz_modes_reset();
  fuzz_online_world();
  uint8_t choice = data[0];
  int32_t n = 2 + (choice & 3) % 3, own = (choice >> 2 & 3) % n;
  if (choice & 32) fuzz_factory_waiting();
  else if (!fuzz_factory_enter(n, own, choice & 16)) abort();
  size_t at = 1;
  while (at + 3 <= size) {
    uint8_t type = data[at] & 1 ? 168 : 167;
    size_t len = (size_t)(data[at + 1] | data[at + 2] << 8);
    at += 3;
    if (len > size - at) len = size - at;
    std::vector<uint8_t> m = fuzz_message(type, data + at, len);
    at += len;
    fuzz_steer_builds(m.data(), m.size(), choice);
    fac_on_message(m.data(), (int32_t)m.size());
  }
  check();
  if (game_state != FAC || fac_sub_mode() != FAC_MODE_FACTORY) return 0;
  fac_update(1.0f / 30.0f);
  check();
  return 0;
}
