// The seven airship types: ownership and the construction running in profile word 36, their
// costs and build times from the rules table, building and selecting (online as requests, offline
// at once with a save), the fuel one step costs, the eight combat stats, their texts and the
// emblem message.
#include "app/app_main.h"
#include "app/clock.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/world.h"

uint8_t base_airship_modules[AIRSHIP_TYPES][AIRSHIP_MODULES];
int32_t base_emblem = 0;
int32_t base_emblem_choice = -1;
int32_t base_hover_airship = -1;
int32_t base_open_shipyard_request = 0;

static const int32_t k_type_names[AIRSHIP_TYPES] = {12475, 12481, 12485, 12489, 12493, 429, 12501};

static int32_t sat(int64_t v) { return v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : (int32_t)v; }
// (p * b + 50) / 100 with integer division, held to the 32-bit range (a 128-bit product, as
// the server's values may be as large as they come).
static int32_t percent_of(int64_t p, int64_t b) {
  __int128 v = ((__int128)p * b + 50) / 100;
  return v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : (int32_t)v;
}
static bool type_valid(int32_t t) { return t >= 0 && t < AIRSHIP_TYPES; }
static uint32_t word36() { return (uint32_t)profile_words[PROFILE_AIRSHIP]; }
static void set_word36(uint32_t v) { profile_words[PROFILE_AIRSHIP] = (int32_t)v; }
static const char16_t* cat(int32_t slot) { return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u""; }

// ---- ownership and costs ----------------------------------------------------------------------

int32_t base_airship_owned(int32_t t) {
  if (t == 0) return 1;
  return type_valid(t) && (word36() >> t & 1u);
}

int32_t base_ship_in_construction() { return (int32_t)(word36() >> 16 & 7u); }

int32_t base_ship_seconds_left() {
  int32_t left = (int32_t)((uint32_t)profile_words[PROFILE_AIRSHIP_END] - app_server_clock());
  return left > 0 ? left : 0;
}

int32_t base_airship_parts_complete(int32_t t) {
  if (t < 1 || t > 5) return 0;
  for (int32_t k = 0; k < 4; k++)
    if (base_airship_parts[t - 1][k] == 0) return 0;
  return 1;
}

int32_t base_type6_available() { return (net_server_flags >> 1) & 1; }

static int32_t type_rule(int32_t t, int32_t first, int32_t type6) {
  if (!type_valid(t)) return 0;
  return t == 6 ? data_rules[type6] : data_rules[first + t];
}
int32_t base_airship_money_cost(int32_t t) { return type_rule(t, 71, 160); }
int32_t base_airship_second_cost(int32_t t) { return type_rule(t, 77, 161); }
int32_t base_airship_parts_cost(int32_t t) { return type_rule(t, 83, 162); }
int32_t base_airship_base_fuel(int32_t t) { return type_rule(t, 95, 164); }

int32_t base_airship_base_stat(int32_t t, int32_t i) {
  if (!type_valid(t) || i < 0 || i >= AIRSHIP_STATS) return 0;
  return t == 6 ? data_rules[150 + i] : data_rules[8 * t + 1 + i];
}

int32_t base_airship_build_minutes(int32_t t) {
  int64_t m = type_rule(t, 89, 163);
  return (int32_t)(m * (100 - 5 * base_building_level(17)) / 100);
}

int32_t base_can_build_airship(int32_t t) {
  if (world_server_managed() || t < 1 || t > 6 || base_airship_owned(t) || base_ship_in_construction() != 0) return 0;
  if (t == 6) {
    if (!base_type6_available()) return 0;
  } else {
    if (!base_airship_parts_complete(t)) return 0;
    if (online_mode && !(base_blueprint_flags >> t & 1)) return 0;
  }
  return profile_money >= base_airship_money_cost(t) && profile_words[PROFILE_CURRENCY2] >= base_airship_second_cost(t) &&
         profile_parts >= base_airship_parts_cost(t);
}

int32_t base_build_airship(int32_t t) {
  if (!base_can_build_airship(t)) return 0;
  if (online_mode) {
    net_send_action(PA_BUILD_AIRSHIP, t, 0);
    return 1;
  }
  if (t <= 5)
    for (int32_t k = 0; k < 4; k++) base_airship_parts[t - 1][k]--;
  profile_money -= base_airship_money_cost(t);
  profile_words[PROFILE_CURRENCY2] -= base_airship_second_cost(t);
  profile_parts -= base_airship_parts_cost(t);
  set_word36((word36() & ~(7u << 16)) | (uint32_t)t << 16);
  profile_words[PROFILE_AIRSHIP_END] = (int32_t)(app_server_clock() + 60u * (uint32_t)math_imax(0, base_airship_build_minutes(t)));
  save_game();
  return 1;
}

int32_t base_select_airship(int32_t t) {
  if (!type_valid(t) || !base_airship_owned(t)) return 0;
  if (online_mode) {
    net_send_action(PA_SELECT_AIRSHIP, t, 0);
    return 1;
  }
  set_word36((word36() & ~(7u << 8)) | (uint32_t)t << 8);
  save_game();
  return 1;
}

int32_t base_airship_construction_tick() {
  int32_t t = base_ship_in_construction();
  if (!wmode || online_mode || t == 0) return 0;
  if (world_server_managed()) return 0;  // the server runs the timer; the end time waits
  if (base_ship_seconds_left() > 0) return 0;
  set_word36((word36() & ~(7u << 16)) | 1u << t);
  char16_t line[UI_NOTICE_MAX + 1];
  char16_t* end = line + UI_NOTICE_MAX + 1;
  wstr_copy_bounded(wstr_copy_bounded(line, end, cat(1079)), end, base_airship_name(t));
  ui_notify(line);
  snd_tone(440.0f, 880.0f, 0.6f, 0.2f, WAVEFORM_SINE);
  save_world();
  return 1;
}

// ---- fuel and stats ---------------------------------------------------------------------------

int32_t base_airship_fuel_cost(int32_t t) {
  t = ((t % AIRSHIP_TYPES) + AIRSHIP_TYPES) % AIRSHIP_TYPES;
  double step_ms = (double)ship_step_seconds(t) * (1.0 + card_active_value(13) / 100.0) * 1000.0;
  int64_t a = step_ms > 2147483647.0 ? 2147483647 : step_ms < -2147483647.0 ? -2147483647 : (int64_t)step_ms;
  int64_t d = (int64_t)data_rules[165] - a;
  if (d < 0) d = 0;
  int64_t f = d * data_rules[166] / 1000 + 10 * (int64_t)base_airship_base_fuel(t);
  double v = (double)f / (1.0 + world_fuel_efficiency * 0.000001) * (100 - card_active_value(9)) * 0.01;
  if (!(v > 0.0)) return 0;  // also a NaN from a bad server value
  return v > 2147483646.0 ? 2147483646 : (int32_t)v;
}

void base_airship_stats(int32_t t, int32_t out[AIRSHIP_STATS]) {
  t = ((t % AIRSHIP_TYPES) + AIRSHIP_TYPES) % AIRSHIP_TYPES;
  const uint8_t* m = base_airship_modules[t];
  int32_t b[AIRSHIP_STATS];
  for (int32_t i = 0; i < AIRSHIP_STATS; i++) b[i] = base_airship_base_stat(t, i);
  // Server values may be anything: every sum is made in 64 bits and held to the 32-bit range.
  out[0] = percent_of((int64_t)m[3] * data_rules[3072] + 100, b[0]);
  out[1] = sat((int64_t)(m[3] / 2) + b[1]);
  out[2] = sat((int64_t)m[0] + b[2]);
  out[3] = sat((int64_t)m[4] + b[3]);
  int64_t bonus = 0;
  int32_t marked = squad_find_marked();
  if (marked >= 0 && marked < SQUAD_ROSTER_MAX && unit_kind_class_index(squad_roster[marked].kind) == 6 &&
      squad_recovery_left(marked) == 0)
    bonus = (int64_t)data_rules[57] * (math_imin(math_imax(squad_roster[marked].level, 0), SQUAD_LEVEL_CAP) + 1);
  out[4] = sat((int64_t)percent_of((int64_t)m[5] * data_rules[3073] + 100, b[4]) + bonus);
  out[5] = sat((int64_t)m[1] + b[5]);
  out[6] = b[6] != 0 ? sat((int64_t)b[6] + m[2] / 3) : 0;
  out[7] = sat((int64_t)b[7] + 3 * m[2]);
  out[0] = math_percent_bonus(out[0], world_server_bonus(28) * 0.0001);
  out[1] = math_percent_bonus(out[1], world_server_bonus(29) * 0.0001);
  out[4] = math_percent_bonus(out[4], world_server_bonus(30) * 0.0001);
  out[3] = math_percent_bonus(out[3], world_server_bonus(31) * 0.0001);
  out[2] = math_percent_bonus(out[2], world_server_bonus(35) * 0.0001);
  out[0] = sat((int64_t)out[0] * (100 + (int64_t)card_active_value(7)) / 100);
}

char16_t* base_fmt_tenths(char16_t* dst, char16_t* end, int32_t v) {
  return fmt_fraction_bounded(dst, end, v, 10, cfg_language);
}

char16_t* base_airship_stats_text(char16_t* dst, int32_t t) {
  int32_t s[AIRSHIP_STATS];
  base_airship_stats(t, s);
  t = ((t % AIRSHIP_TYPES) + AIRSHIP_TYPES) % AIRSHIP_TYPES;
  char16_t* end = dst + AIRSHIP_TEXT_UNITS;
  char16_t* p = wstr_copy_bounded(dst, end, cat(2033));
  p = fmt_int_bounded(p, end, s[2]);
  p = wstr_copy_bounded(p, end, data_text + 28176);
  p = base_fmt_tenths(p, end, s[5]);
  p = wstr_copy_bounded(p, end, cat(2183));
  if (s[6] != 0) {
    p = wstr_copy_bounded(p, end, cat(2034));
    p = fmt_int_bounded(p, end, s[6]);
    p = wstr_copy_bounded(p, end, cat(2061));
    p = fmt_int_bounded(p, end, s[7]);
  }
  p = wstr_copy_bounded(p, end, cat(2062));
  p = fmt_int_bounded(p, end, s[0]);
  p = wstr_copy_bounded(p, end, cat(2063));
  p = fmt_int_bounded(p, end, s[4]);
  p = wstr_copy_bounded(p, end, data_text + 28227);
  p = fmt_int_bounded(p, end, math_imin(s[3] + (t == 1 ? 10 : 0), 75));
  p = wstr_copy_bounded(p, end, data_text + 28243);
  return fmt_int_bounded(p, end, (int32_t)(((int64_t)s[5] * s[2] + 5) / 10));
}

const char16_t* base_airship_name(int32_t t) {
  return data_text + k_type_names[((t % AIRSHIP_TYPES) + AIRSHIP_TYPES) % AIRSHIP_TYPES];
}

const char16_t* base_airship_status_word(int32_t cls) {
  return data_text + (cls == 0 ? 36435 : cls == 1 ? 36420 : 36427);
}

const char16_t* base_airship_status_text(int32_t t) {
  t = ((t % AIRSHIP_TYPES) + AIRSHIP_TYPES) % AIRSHIP_TYPES;
  int32_t cls = ship_type_class(t);
  if (cls == 1) return data_text + 37306;
  if (cls == 0) return data_text + 37355;
  return data_text + (data_rules[2983 + 12 * t] > 0 ? 37398 : 37437);
}

void base_set_emblem(int32_t e) {
  if (e < 0 || e > BASE_EMBLEM_MAX) return;
  if (online_mode) {
    uint8_t m[4];
    net_send(m, msg_byte(m, MSG_SET_EMBLEM, e + 2));
  }
  base_emblem = e;
}
