// Fuzz target for the crew fight's message from the server (241): the end of the fight or a
// state with its fighters, turn order, events and reward, in a fight the player started against
// an airship of the world. Whatever the bytes, the fight keeps at most 14 fighters, each named (a
// kind outside the unit table reads as kind 0), the playback stays inside its events, and the
// queries the scene and the display read answer a fighter index or none.
//
// Input: one byte of choices (bit 0 makes the message's head say its true length and type,
// bit 1 has the fight's first state already arrived), then the message.
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "app/game_state.h"
#include "app/update.h"
#include "fuzz_modes.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  fuzz_modes_setup_with_data(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint8_t choice = data[0];
  std::vector<uint8_t> m(data + 1, data + size);
  if ((choice & 1) && m.size() >= 3) {
    m[0] = (uint8_t)m.size();
    m[1] = (uint8_t)(m.size() >> 8);
    m[2] = 241;
  }
  fuzz_modes_reset();
  fuzz_online_world();
  if (!fuzz_crew_enter()) abort();
  if (choice & 2) {
    fuzz_crew_first_state();
    if (crew_fighter_count != 5) abort();
  }
  crew_on_message(m.empty() ? nullptr : m.data(), (int32_t)m.size());
  for (int32_t f = 0; f < 40 && crew_fight_active; f++) {
    game_time += 0.1f;
    crew_update(0.1f);
    if (crew_fighter_count < 0 || crew_fighter_count > CREW_FIGHTERS_MAX) abort();
    if (crew_event_pos < 0 || crew_event_pos > crew_event_count || crew_event_count > CREW_EVENTS_MAX) abort();
    for (int32_t i = 0; i < crew_fighter_count; i++) {
      const CrewFighter& c = crew_fighters[i];
      if (c.kind < 0 || c.kind > 255 || c.hp < 0 || c.hp > 255) abort();
      if (!crew_fighter_name(&c)) abort();
    }
    int32_t a = crew_acting_fighter(), t = crew_target();
    if (a < -1 || a >= crew_fighter_count || t < -1 || t >= crew_fighter_count) abort();
    if (crew_log_count < 0 || crew_log_count > CREW_LOG_MAX) abort();
  }
  return 0;
}
