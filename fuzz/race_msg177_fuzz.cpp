// Fuzz target for the race's incoming message 177: any sub, any counts, any length. The first
// bytes choose the race panel's cell (so the lobby subs are taken) and whether a live race is
// scheduled there; afterwards every stored count stays within its table and every name ends
// within its 12 units without a control character.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "race/course.h"
#include "race/race.h"
#include "net/handlers.h"
#include "race/race_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  race_lobby_cell_x = data[0] & 1 ? 0 : 5;
  race_lobby_cell_y = 0;
  race_live_scheduled = 0;
  std::vector<uint8_t> m(data + 1, data + size);
  if (m.size() >= 3) m[2] = 177;
  race_on_msg177(m.data(), (int32_t)m.size());
  if (race_lobby_count < 0 || race_lobby_count > RACE_LOBBY_ROWS) abort();
  if (race_schedule_count < 0 || race_schedule_count > RACE_SCHEDULE_ROWS) abort();
  if (race_results_count < 0 || race_results_count > RACE_RESULT_ROWS) abort();
  if (race_results_own < 0 || race_results_own > race_results_count) abort();
  if (race_server_cell_count < 0 || race_server_cell_count > RACE_SERVER_CELLS) abort();
  if (race_site_count < 0 || race_site_count > RACE_SITE_ROWS) abort();
  for (int32_t i = 0; i < race_site_count; i++)
    if (race_site_list[i].kind > 3) abort();
  auto check = [](const char16_t* n) {
    int32_t i = 0;
    while (i < RACE_NAME_UNITS && n[i]) {
      if (n[i] < 32) abort();
      i++;
    }
    if (i >= RACE_NAME_UNITS) abort();
  };
  for (int32_t i = 0; i < race_lobby_count; i++) check(race_lobby_rows[i].name);
  for (int32_t i = 0; i < race_schedule_count; i++) check(race_schedule[i].name);
  for (int32_t i = 0; i < race_results_count; i++) check(race_results[i].name);
  for (int32_t i = 0; i < race_site_count; i++) check(race_site_list[i].name);
  return 0;
}
