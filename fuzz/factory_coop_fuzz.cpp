// Fuzz target for the factory's co-operation messages: the relays (167) of every kind and the
// level start (168), any sender, any length, on a guest or on the host of a generated level.
// Afterwards the player count and indices stay in range, every unit slot holds a unit kind of
// the table, the boss plates stay finite and no pickup table grows past its size.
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
#include "factory/player.h"
#include "factory/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool level = false;
  if (!level) {
    fac_generate_level(4242u);
    level = true;
  }
  if (size < 4 || size > 4096) return 0;
  game_state = FAC;
  battle_unit_count = 0;
  fac_boss_slot = -1;
  fac_state = data[0] & 1 ? 2 : 0;
  fac_coop_on = 1;
  fac_player_count = 1 + (data[0] >> 1 & 3);
  fac_own_index = (data[0] >> 3 & 3) % fac_player_count;
  fac_host_index = (data[0] >> 5 & 3) % fac_player_count;
  fac_coop_waiting = data[1] & 1;
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
    fac_coop_players[i].present = i < fac_player_count && i != fac_own_index;
    fac_coop_players[i].health = data[1] & 2 ? 50 : -1;
    fac_coop_players[i].unit.weapon = 4;
  }
  std::vector<uint8_t> m(data + 2, data + size);
  if (m.size() >= 3) m[2] = data[1] & 4 ? 168 : 167;
  fac_on_message(m.data(), (int32_t)m.size());
  if (fac_player_count < 1 || fac_player_count > FAC_COOP_PLAYERS) abort();
  if (fac_own_index < 0 || fac_own_index >= fac_player_count) abort();
  if (fac_host_index < -1 || fac_host_index >= fac_player_count) abort();
  if (battle_unit_count < 0 || battle_unit_count > BATTLE_UNIT_SLOTS) abort();
  for (int32_t s = 0; s < battle_unit_count; s++)
    if (battle_units[s].kind < 0 || battle_units[s].kind >= UNIT_KIND_COUNT) abort();
  for (int32_t p = 0; p < FAC_BOSS_PLATES; p++)
    if (!(fac_boss_armour[p] >= -1.0e9f && fac_boss_armour[p] <= 1.0e9f)) abort();
  if (fac_pickup_count < 0 || fac_pickup_count > FAC_PICKUPS_MAX) abort();
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++)
    if (fac_coop_players[i].unit.kind < 0 || fac_coop_players[i].unit.kind >= UNIT_KIND_COUNT ||
        fac_coop_players[i].nick[FAC_COOP_NICK_UNITS - 1] != 0)
      abort();
  return 0;
}
