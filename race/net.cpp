// The race's messages: 176 out (the player's state once a second and the result with its trace)
// and 177 in (lobby lists, the own result, the marked cell, the server's start cells and race
// sites, the schedule and the live results).
// Every count, sub and index of 177 is checked against the message's length before it is read;
// names are copied as at most 12 units with control characters blanked, so they draw as text.
#include <cstring>

#include "app/update.h"
#include "core/math.h"
#include "net/net.h"
#include "net/handlers.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "sound/sound.h"

float race_state_send_timer = 0.0f;
int32_t race_shots_fired = 0, race_traps_laid = 0, race_state_event = 0;
int32_t race_server_cells[RACE_SERVER_CELLS][2];
int32_t race_server_cell_count = 0;
RaceSite race_site_list[RACE_SITE_ROWS];
int32_t race_site_count = 0;
float race_site_time = -1.0e9f;
int32_t race_result_mark_a = 0, race_result_mark_b = 0, race_result_grade = 0, race_result_grade_value = 0;
int32_t race_result_extra = 0;

namespace {

bool online() { return online_mode && net_state == NET_ONLINE; }

int32_t rd32(const uint8_t* m, int32_t at) {
  int32_t v;
  memcpy(&v, m + at, 4);
  return v;
}
int32_t rd16(const uint8_t* m, int32_t at) { return m[at] | (m[at + 1] << 8); }
void wr16(uint8_t* m, int32_t at, int32_t v) {
  m[at] = (uint8_t)v;
  m[at + 1] = (uint8_t)(v >> 8);
}
void wr32(uint8_t* m, int32_t at, int32_t v) { memcpy(m + at, &v, 4); }

// A name of 12 UTF-16 units (24 bytes); a control character (the colour codes among them)
// becomes a blank.
void read_name(char16_t* out, const uint8_t* at) {
  int32_t n = 0;
  for (; n < RACE_NAME_UNITS - 1; n++) {
    char16_t c = (char16_t)(at[2 * n] | (at[2 * n + 1] << 8));
    if (c == 0) break;
    out[n] = c < 32 ? u' ' : c;
  }
  out[n] = 0;
}

// The lobby rows of subs 1 and 7: n entries of 30 bytes from byte 20 (sub 1) or 26 (sub 7).
void read_lobby_rows(const uint8_t* m, int32_t first, int32_t n) {
  race_lobby_count = n;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + first + 30 * i;
    RaceLobbyRow& r = race_lobby_rows[i];
    r.value = rd32(e, 0);
    r.byte = e[4];
    read_name(r.name, e + 6);
  }
}

bool panel_cell(const uint8_t* m) { return rd32(m, 4) == race_lobby_cell_x && rd32(m, 8) == race_lobby_cell_y; }

void on_lobby(const uint8_t* m, int32_t len) {
  int32_t n = m[14];
  if (len < 30 * n + 26 || !panel_cell(m)) return;
  n = math_imin(n, RACE_LOBBY_ROWS);
  if (race_live_scheduled && race_live_cell_x == race_lobby_cell_x && race_live_cell_y == race_lobby_cell_y) {
    race_lobby_a = m[13];
    return;
  }
  race_lobby_a = m[13];
  race_lobby_b = m[15];
  race_lobby_c = rd32(m, 16);
  read_lobby_rows(m, 20, n);
  race_lobby_ready = 1;
}

void on_live_lobby(const uint8_t* m, int32_t len) {
  int32_t n = m[20];
  if (len < 30 * n + 26 || !panel_cell(m)) return;
  n = math_imin(n, RACE_LOBBY_ROWS);
  int32_t epoch = rd32(m, 12), elapsed = rd32(m, 16);
  race_live_epoch = epoch;
  race_live_epoch_tick = plat_tick_count() - (uint32_t)elapsed;
  race_live_scheduled = 1;
  race_live_cell_x = race_lobby_cell_x;
  race_live_cell_y = race_lobby_cell_y;
  race_lobby_b = m[21];
  race_lobby_c = rd32(m, 22);
  read_lobby_rows(m, 26, n);
  uint32_t seed = race_seed_from_epoch(race_lobby_cell_x, race_lobby_cell_y, epoch);
  race_lobby_length = 4 * (math_imin(1100, race_make_pieces(seed)) - 1) - 12;
  race_lobby_ready = 1;
}

void on_own_result(const uint8_t* m, int32_t len) {
  if (len != 24 || rd32(m, 4) != race_start_cell_x) return;
  race_result_number = m[12];
  race_result_state = m[13] == 0 ? 9 : m[13] + 2;
  race_result_reward = rd16(m, 14);
  if (m[20] != 0) race_look_choice = m[20];
  race_result_mark_a = m[16];
  race_result_grade = m[17];
  race_result_grade_value = rd16(m, 18);
  race_result_cheer = m[21];
  race_result_extra = m[22];
  race_result_mark_b = m[23];
  if (race_result_reward != 0) {
    // The fanfare: a rising tone and five high chimes 0.07 s apart from 0.1 s.
    snd_tone(880.0f, 1760.0f, 0.3f, 0.2f, WAVEFORM_SINE);
    for (int32_t k = 0; k < 5; k++) {
      snd_delay = 0.1f + 0.07f * (float)k;
      snd_tone(2637.0f, 2637.0f, 0.06f, 0.12f, WAVEFORM_SINE);
    }
    snd_delay = 0.0f;
  }
  if (race_result_cheer != 0) race_win_show = math_fmax(race_win_show, 3.0f);
}

void on_schedule(const uint8_t* m, int32_t len) {
  int32_t n = m[4];
  if (len < 38 * n + 6) return;
  n = math_imin(n, RACE_SCHEDULE_ROWS);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 6 + 38 * i;
    RaceScheduleEntry& r = race_schedule[i];
    r.x = rd32(e, 0);
    r.y = rd32(e, 4);
    r.seconds = (int16_t)rd16(e, 8);
    r.count_a = e[10];
    r.count_b = e[11];
    r.flags = e[12];
    read_name(r.name, e + 14);
  }
  race_schedule_count = n;
  race_schedule_time = game_time;
  if (m[5] != 0) {
    race_schedule_alert = m[5];
    race_schedule_alert_time = game_time;
    snd_tone(300.0f, 220.0f, 0.2f, 0.15f, WAVEFORM_SINE);
  }
}

void on_results(const uint8_t* m, int32_t len) {
  int32_t n = m[12];
  if (len < 32 * n + 14) return;
  n = math_imin(n, RACE_RESULT_ROWS);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 14 + 32 * i;
    RaceResultRow& r = race_results[i];
    r.time_ms = rd32(e, 0);
    r.reward = rd16(e, 4);
    r.place = e[6];
    read_name(r.name, e + 8);
  }
  race_results_count = n;
  race_results_own = m[13] <= n ? m[13] : 0;  // a row number past the list names no row
  race_results_x = rd32(m, 4);
  race_results_y = rd32(m, 8);
  race_results_time = game_time;
  if (race_results_own > 0 && race_results[race_results_own - 1].reward != 0)
    snd_tone(880.0f, 1760.0f, 0.3f, 0.2f, WAVEFORM_SINE);
}

void on_server_cells(const uint8_t* m, int32_t len) {
  int32_t n = m[4];
  if (len < 8 * n + 5) return;
  n = math_imin(n, RACE_SERVER_CELLS);
  for (int32_t i = 0; i < n; i++) {
    race_server_cells[i][0] = rd32(m, 5 + 8 * i);
    race_server_cells[i][1] = rd32(m, 9 + 8 * i);
  }
  race_server_cell_count = n;
}

void on_sites(const uint8_t* m, int32_t len) {
  int32_t n = m[4];
  if (len < 34 * n + 5) return;
  n = math_imin(n, RACE_SITE_ROWS);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 5 + 34 * i;
    RaceSite& r = race_site_list[i];
    r.x = rd32(e, 0);
    r.y = rd32(e, 4);
    r.value = e[8];
    r.kind = e[9] & 3;
    read_name(r.name, e + 10);
  }
  race_site_count = n;
  race_site_time = game_time;
}

}  // namespace

int32_t race_site_info_at(int32_t x, int32_t y) {
  float age = game_time - race_site_time;
  if (age > 15.0f || age < 0.0f) return -1;
  for (int32_t i = 0; i < race_site_count && i < RACE_SITE_ROWS; i++)
    if (race_site_list[i].x == x && race_site_list[i].y == y) return i;
  return -1;
}

int32_t race_server_cell_at(int32_t x, int32_t y) {
  for (int32_t i = 0; i < race_server_cell_count && i < RACE_SERVER_CELLS; i++)
    if (race_server_cells[i][0] == x && race_server_cells[i][1] == y) return 1;
  return 0;
}

// The server marked this race's start cell as hard: its sentries reload faster.
int32_t race_start_cell_hard() {
  return race_marked_flag && race_marked_x == race_start_cell_x && race_marked_y == race_start_cell_y;
}

int32_t race_on_msg177(const uint8_t* m, int32_t len) {
  if (len < 4 || m[2] != 177) return 0;
  switch (m[3]) {
    case 1:
      if (len >= 26) on_lobby(m, len);
      break;
    case 2:
      on_own_result(m, len);
      break;
    case 3:
      if (len == 13) {
        race_marked_x = rd32(m, 4);
        race_marked_y = rd32(m, 8);
        race_marked_flag = m[12];
      }
      break;
    case 4:
      if (len >= 5) on_server_cells(m, len);
      break;
    case 6:
      if (len >= 5) on_sites(m, len);
      break;
    case 7:
      if (len >= 26) on_live_lobby(m, len);
      break;
    case 8:
      if (len > 5) on_schedule(m, len);
      break;
    case 10:
      if (len > 13) on_results(m, len);
      break;
    case 5:
      if (len >= 13 && race_active && rd32(m, 4) == race_start_cell_x && rd32(m, 8) == race_start_cell_y &&
          len >= 46 * m[12] + 13)
        race_on_states(m, math_imin(7, m[12]));
      break;
    case 9:
      if (len > 16) race_on_live_start(rd32(m, 4), rd32(m, 8), rd32(m, 12));
      break;
    default:
      break;
  }
  return 1;
}

// The result at the finish, with the whole trace of the run. A trace that overflowed, or one of
// fewer than two samples, cannot show the run, so no result goes; the display then says the race
// was not ranked rather than that a result was sent.
int32_t race_build_result(uint8_t* out, int32_t room) {
  if (!race_trace_ok || race_trace_count < 2) return 0;
  int32_t n = math_imin(race_trace_count, RACE_TRACE_SAMPLES);
  int32_t length = 28 + 3 * n;
  if (length > room) return 0;
  memset(out, 0, 28);
  wr16(out, 0, length);
  out[2] = 176;
  out[3] = 2;
  wr32(out, 4, race_start_cell_x);
  wr32(out, 8, race_start_cell_y);
  out[12] = (uint8_t)race_cell_count;
  out[13] = (uint8_t)race_player_place;
  wr32(out, 14, math_trunc_int(race_clock * 1000.0f));
  wr16(out, 18, n);
  wr32(out, 20, (int32_t)race_seed);
  out[24] = (uint8_t)race_sentry_mask;
  out[25] = (uint8_t)math_imin(255, race_hits_scored);
  out[26] = (uint8_t)(race_racer_count - 1);
  out[27] = (uint8_t)race_seed_tag;
  for (int32_t i = 0; i < n; i++) {
    wr16(out, 28 + 3 * i, race_trace_progress[i]);
    out[30 + 3 * i] = (uint8_t)race_trace_lateral[i];
  }
  return length;
}

void race_send_result() {
  if (!online()) return;
  static uint8_t m[28 + 3 * RACE_TRACE_SAMPLES];
  int32_t length = race_build_result(m, (int32_t)sizeof m);
  if (length == 0) {
    race_result_state = 0;
    return;
  }
  net_send(m, length);
  race_result_sent = 1;
}

// The player's state, 28 bytes. Every field is cut to its range through the saturating
// conversion: the physics runs on rules values the server sets, so its floats may be anything.
void race_build_state(uint8_t* m) {
  const Racer* p = &race_racers[0];
  memset(m, 0, 28);
  m[0] = 28;
  m[2] = 176;
  m[3] = 5;
  wr32(m, 4, race_start_cell_x);
  wr32(m, 8, race_start_cell_y);
  wr16(m, 12, math_imax(0, math_imin(65000, math_trunc_int(p->progress * 2.0f))));
  m[14] = (uint8_t)(int8_t)math_imax(-127, math_imin(127, math_trunc_int(p->lateral * 4.0f)));
  float h = p->heading - 6.2832f * (float)math_floor_int(p->heading / 6.2832f);
  m[15] = (uint8_t)math_trunc_int(h * 40.743572f + 0.5f);
  m[16] = (uint8_t)math_imax(0, math_imin(255, math_trunc_int(p->speed * 4.0f)));
  m[17] = (uint8_t)math_imax(0, math_imin(255, math_trunc_int(p->height * 20.0f)));
  int32_t d = p->driver >= 0 ? p->driver : -1;
  int32_t flags = (p->boost_time > 0.0f ? 1 : 0) | (p->airborne ? 2 : 0) | (p->finished ? 4 : 0) | (p->hit_wait > 0.0f ? 8 : 0);
  if (d >= 0) flags |= ((d >> 13) & 15) << 4;
  m[18] = (uint8_t)flags;
  m[19] = (uint8_t)race_shots_fired;
  m[20] = (uint8_t)race_traps_laid;
  m[21] = d >= 0 ? (uint8_t)((d & 31) + 1) : 0;
  const RaceTrap* t = &race_traps[0];
  if (t->active) {
    float tp, tl;
    race_track_coords(t->x, t->z, race_find_point(t->x, t->z), &tp, &tl);
    wr16(m, 22, math_imax(1, math_imin(65000, math_trunc_int(tp * 2.0f))));
    m[24] = (uint8_t)(int8_t)math_imax(-127, math_imin(127, math_trunc_int(tl * 4.0f)));
  }
  m[25] = (uint8_t)((p->colour & 3) | ((p->kind & 3) << 2) | (d >= 0 ? ((d >> 9) & 15) << 4 : 0));
  m[26] = (uint8_t)race_seed_tag;
  m[27] = d >= 0 ? (uint8_t)(((d >> 5) & 15) | (((d >> 17) & 15) << 4)) : 0;
}

void race_net_reset() {
  race_state_send_timer = 0.0f;
  race_state_event = 0;
}

void race_net_tick(float h) {
  race_state_send_timer -= h;
  if (!online()) return;
  if (race_state == RACE_FINISHED && race_timer > 3.0f) return;
  if (race_state_send_timer > 0.0f && !(race_state_event && race_state_send_timer <= 0.7f)) return;
  race_state_event = 0;
  race_state_send_timer = 1.0f;
  uint8_t m[28];
  race_build_state(m);
  net_send(m, 28);
}

void race_note_item_use(int32_t item) {
  if (item == RACE_ITEM_SHOT) race_shots_fired++;
  else if (item == RACE_ITEM_TRAP) race_traps_laid++;
  race_state_event = 1;
}
