// Fuzz target for the air combat's match start (246 sub 2) as the player in the world receives
// it: any bytes after the type and sub byte, any length. A refused message changes nothing; an
// accepted one gives 2..10 ships with the own ship in slot 0, every server list position on its
// own slot, and every field in its range (hit points 1..maximum, type 0..6, rank 0..56, team 0
// or 1, names zero-terminated text). The rest of the input then goes in as the ships' states
// (247 sub 1), and the match plays a frame. The arena's seed is FUZZ_ARENA_SEED (the cave choice
// stays the input's), so that its two arenas are built once, unless the input's fourth byte
// (which the start does not read) has its top bit set (FUZZ_BUILD_AS_GIVEN): the seed is then
// the input's when it is one of the values taken (fuzz_steer_builds).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "app/game_state.h"
#include "fuzz_modes.h"
#include "net/handlers.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  fuzz_modes_setup_with_data(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  fuzz_modes_reset();
  fuzz_online_world();
  std::vector<uint8_t> m(size + 4);
  m[0] = (uint8_t)m.size();
  m[1] = (uint8_t)(m.size() >> 8);
  m[2] = 246;
  m[3] = 2;
  if (size) std::memcpy(m.data() + 4, data, size);
  fuzz_steer_builds(m.data(), m.size(), m.size() > 7 ? m[7] : 0);
  air_on_message(m.data(), (int32_t)m.size());
  if (!air_combat_active) {
    if (game_state != WORLD) abort();
    return 0;
  }
  int32_t n = air_ship_count;
  if (n < 2 || n > 10 || (int32_t)m.size() < 16 + 44 * n) abort();
  bool seen[10] = {};
  for (int32_t i = 0; i < n; i++) {
    int32_t slot = air_slot_of[i];
    if (slot < 0 || slot >= n || seen[slot]) abort();
    seen[slot] = true;
    const CombatShip& s = air_ships[slot];
    if (s.server_index != i) abort();
    if (!(s.hp_max >= 1.0f) || s.hp < 1.0f || s.hp > s.hp_max) abort();
    if (s.type < 0 || s.type > 6 || s.rank < 0 || s.rank > 56 || (s.team & ~1) || (s.big & ~1)) abort();
    if (s.gun_level < 1.0f || s.gun_level2 < 3.0f) abort();
    int32_t k = 0;
    while (k <= AIR_NAME_UNITS && s.name[k]) {
      if (s.name[k] < 0x20) abort();
      k++;
    }
    if (k > AIR_NAME_UNITS) abort();
    if (slot != 0 && s.remote == s.bot_here) abort();
  }
  if (air_slot_of[air_own_index] != 0) abort();
  // The rest of the input as the ships' states (247 sub 1): whatever it holds, no ship is left
  // with a position or heading that is not a number, and targets stay slots of the match.
  size_t used = 12 + 44 * (size_t)n;
  if (size > used) {
    std::vector<uint8_t> st = {0, 0, 247, 1};
    st.insert(st.end(), data + used, data + size);
    st[0] = (uint8_t)st.size(), st[1] = (uint8_t)(st.size() >> 8);
    st[4] = (uint8_t)n;
    air_on_message(st.data(), (int32_t)st.size());
    for (int32_t i = 0; i < n; i++) {
      const CombatShip& s = air_ships[i];
      if (s.x != s.x || s.alt != s.alt || s.z != s.z || s.heading != s.heading) abort();
      if (s.heading < -3.1416f || s.heading > 3.1416f) abort();
      if (s.target < -1 || s.target >= n) abort();
    }
  }
  // A frame of the match with what arrived.
  air_update(1.0f / 30.0f);
  for (int32_t i = 0; i < n; i++)
    if (air_ships[i].x != air_ships[i].x || air_ships[i].z != air_ships[i].z || air_ships[i].hp != air_ships[i].hp) abort();
  return 0;
}
