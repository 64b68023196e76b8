// Fuzz target for the race's incoming message 177 in a live race running on its course: any
// sub, any counts, any length, one message after another, then a few frames of the race. The
// first byte chooses whether the race panel shows the race's own cell (so the lobby subs are
// taken), whether the race already runs (else the player is in the world, where a live start
// begins it) and whether a live start (sub 9) may keep the cell and epoch it names (its top bit,
// FUZZ_BUILD_AS_GIVEN, for the values taken by fuzz_steer_builds) or names the race's own, whose
// course stays built; the rest is messages (a 16-bit length, then the sub and its bytes).
// Afterwards every stored count stays within its table, every name ends within its 12 units
// without a control character, and every racer's position is a number.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "fuzz_modes.h"
#include "net/handlers.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"

static void check_name(const char16_t* n) {
  int32_t i = 0;
  while (i < RACE_NAME_UNITS && n[i]) {
    if (n[i] < 32) abort();
    i++;
  }
  if (i >= RACE_NAME_UNITS) abort();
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
  if ((choice & 2) && !fuzz_race_enter()) abort();
  race_lobby_cell_x = choice & 1 ? FUZZ_RACE_X : 5;
  race_lobby_cell_y = choice & 1 ? FUZZ_RACE_Y : 0;
  fuzz_each_body(data + 1, size - 1, [choice](const uint8_t* body, size_t n) {
    std::vector<uint8_t> m = fuzz_message(177, body, n);
    fuzz_steer_builds(m.data(), m.size(), choice);
    race_on_msg177(m.data(), (int32_t)m.size());
  });
  if (race_lobby_count < 0 || race_lobby_count > RACE_LOBBY_ROWS) abort();
  if (race_schedule_count < 0 || race_schedule_count > RACE_SCHEDULE_ROWS) abort();
  if (race_results_count < 0 || race_results_count > RACE_RESULT_ROWS) abort();
  if (race_results_own < 0 || race_results_own > race_results_count) abort();
  if (race_server_cell_count < 0 || race_server_cell_count > RACE_SERVER_CELLS) abort();
  if (race_site_count < 0 || race_site_count > RACE_SITE_ROWS) abort();
  for (int32_t i = 0; i < race_site_count; i++)
    if (race_site_list[i].kind > 3) abort();
  for (int32_t i = 0; i < race_lobby_count; i++) check_name(race_lobby_rows[i].name);
  for (int32_t i = 0; i < race_schedule_count; i++) check_name(race_schedule[i].name);
  for (int32_t i = 0; i < race_results_count; i++) check_name(race_results[i].name);
  for (int32_t i = 0; i < race_site_count; i++) check_name(race_site_list[i].name);
  if (!race_active) return 0;
  // The race plays on with what arrived: the other racers follow their states.
  if (game_state != FAC) abort();
  for (int32_t f = 0; f < 4; f++) race_update(1.0f / 30.0f);
  for (int32_t i = 0; i < RACE_SLOTS; i++) {
    const Racer& r = race_racers[i];
    if (r.x != r.x || r.z != r.z || r.progress != r.progress || r.heading != r.heading) abort();
    check_name(r.name);
  }
  return 0;
}
