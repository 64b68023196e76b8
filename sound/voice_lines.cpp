// The radio operator's messages and the soldiers' battle remarks: which variant is said (a
// shuffled bag per event and voice, so every variant is heard once before any repeats), when
// (the gaps between messages and between remarks), who says it, and the names declined into
// the radio lines.
#include "sound/voice_lines.h"

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/voice_bank.h"
#include "squad/squad.h"
#include "ui/hud.h"
#include "world/world.h"

float voice_radio_last_time = -1000.0f;
float voice_radio_next_time = 0.0f;
int32_t voice_radio_last_event = -1;
float voice_radio_event_time[VOICE_RADIO_EVENTS];
char16_t voice_radio_text[VOICE_RADIO_TEXT_UNITS];
char16_t voice_radio_line2[VOICE_RADIO_LINE2_UNITS];
char16_t voice_radio_speaker[VOICE_RADIO_SPEAKER_UNITS];
const char16_t* voice_radio_shown = nullptr;
int32_t voice_radio_values[3];
int32_t voice_radio_reveal = 0;
char16_t voice_radio_detail[VOICE_RADIO_DETAIL_UNITS];
int32_t voice_radio_name_row = -1;

float voice_line_next_time = 0.0f;
float voice_line_unit_time[VOICE_UNITS];
int32_t voice_line_wounded_said[VOICE_UNITS];
VoiceSubtitle voice_subtitles[VOICE_SUBTITLES] = {{-1, {0}, 0.0f}, {-1, {0}, 0.0f}, {-1, {0}, 0.0f}, {-1, {0}, 0.0f}};

// The bags: each (event, voice) pair holds its variants in shuffled order and a position.
static uint8_t s_radio_bag[VOICE_RADIO_EVENTS][VOICE_VOICES][VOICE_RADIO_VARIANTS];
static uint8_t s_radio_pos[VOICE_RADIO_EVENTS][VOICE_VOICES];
static int32_t s_radio_bags_ready = 0;
static uint8_t s_line_bag[VOICE_LINE_EVENTS][VOICE_VOICES][VOICE_LINE_VARIANTS];
static uint8_t s_line_pos[VOICE_LINE_EVENTS][VOICE_VOICES];
static int32_t s_line_bags_ready = 0;

// The chance that a soldier says anything at all for each battle event.
static const float k_line_chance[VOICE_LINE_EVENTS] = {0.8f, 0.7f, 0.2f, 0.6f, 0.35f, 0.5f, 0.9f,
                                                       0.35f, 0.7f, 0.9f, 0.8f, 1.0f, 0.25f, 1.0f};

// The name table: one row per site kind and a generic row, one catalogue slot per case in the
// order of the case letters и р д в т п.
static const char16_t k_case_letters[7] = u"ирдвтп";
static const int16_t k_name_slots[5][6] = {
    {857, 940, 1492, 1493, 944, 1492}, {858, 941, 941, 1494, 945, 941},       {859, 942, 1495, 859, 946, 1496},
    {860, 943, 1497, 1498, 947, 1497}, {1499, 1500, 1501, 1499, 1502, 1503},
};

// Fills a bag with 0 .. n-1 and shuffles it with the cosmetic generator; the position is 0.
static void voice_bag_shuffle(uint8_t* bag, uint8_t* position, int32_t n) {
  for (int32_t i = 0; i < n; i++) bag[i] = (uint8_t)i;
  for (int32_t k = n - 1; k >= 1; k--) {
    float r = rng_fx_next();
    int32_t j = math_trunc_int(r * (float)(k + 1)) % (k + 1);
    uint8_t t = bag[k];
    bag[k] = bag[j];
    bag[j] = t;
  }
  *position = 0;
}

int32_t voice_soldier_variant(const Unit* unit) {
  int32_t first = unit->name && unit->name[0] ? (int32_t)unit->name[0] : 0;
  return (first - unit->kind - unit->name_index) & 3;
}

// ---- radio messages ---------------------------------------------------------------------

void snd_radio_beep() {
  snd_noise(0.018f, 3200.0f, 1400.0f, 0.45f);
  snd_tone(1900.0f, 700.0f, 0.012f, 0.14f, WAVEFORM_SINE);
  snd_delay = 0.02f;
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 1.6f, 0.12f, 5200.0f, 3000.0f, 0.04f);
  snd_voice_start(WAVEFORM_NOISE, 1.0f, 1.0f, 0.7f, 0.05f, 900.0f, 600.0f, 0.03f);
  snd_delay = 0.0f;
}

// A lower-case letter made upper case; anything else unchanged (so an upper-case letter or a
// digit at the start of a name stays as it is).
static char16_t voice_upper(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'а' && c <= u'я')) return (char16_t)(c - 32);
  if (c == u'ё') return u'Ё';
  return c;
}

void voice_expand_names(char16_t* text, int32_t capacity, int32_t capitalise_first) {
  if (!text || capacity <= 0) return;
  int32_t limit = math_imin(capacity, VOICE_RADIO_TEXT_UNITS) - 1;
  int32_t row = voice_radio_name_row >= 0 && voice_radio_name_row <= 3 ? voice_radio_name_row : 4;
  char16_t out[VOICE_RADIO_TEXT_UNITS];
  int32_t n = 0;
  for (int32_t i = 0; text[i] && i < capacity && n < limit;) {
    int32_t c = -1;
    if (text[i] == u'#' && i + 1 < capacity) {
      for (int32_t k = 0; k < 6; k++)
        if (text[i + 1] == k_case_letters[k]) c = k;
    }
    if (c < 0) {
      out[n++] = text[i++];
      continue;
    }
    i += 2;
    // Capital at the start of the text and at the start of a sentence.
    bool capital = (n == 0 && capitalise_first) ||
                   (n >= 2 && out[n - 1] == u' ' && (out[n - 2] == u'.' || out[n - 2] == u'!' || out[n - 2] == u'?'));
    const char16_t* name = catalog_text[k_name_slots[row][c]];
    for (int32_t k = 0; name[k] && k < CATALOG_SLOT_UNITS && n < limit; k++)
      out[n++] = k == 0 && capital ? voice_upper(name[k]) : name[k];
  }
  out[n] = 0;
  for (int32_t i = 0; i <= n; i++) text[i] = out[i];
}

int32_t voice_radio_message(int32_t event, int32_t force, int32_t first, int32_t second, int32_t third) {
  if (!catalog_ready || snd_mute || film_running) return 0;
  if (event < 0 || event >= VOICE_RADIO_EVENTS) return 0;
  float t = game_time;
  if (t < voice_radio_last_time + 6.0f) return 0;
  if (!force && t < voice_radio_next_time) return 0;
  if (!s_radio_bags_ready) {
    for (int32_t e = 0; e < VOICE_RADIO_EVENTS; e++)
      for (int32_t v = 0; v < VOICE_VOICES; v++) voice_bag_shuffle(s_radio_bag[e][v], &s_radio_pos[e][v], VOICE_RADIO_VARIANTS);
    s_radio_bags_ready = 1;
  }

  // The speaker: the squad's radio operator, else the plain label and the first voice.
  int32_t operator_slot = squad_find_marked();
  const Unit* op = operator_slot >= 0 && operator_slot < SQUAD_ROSTER_MAX ? &squad_roster[operator_slot] : nullptr;
  int32_t voice = op ? voice_soldier_variant(op) : 0;
  char16_t* end = voice_radio_speaker + VOICE_RADIO_SPEAKER_UNITS;
  char16_t* p = wstr_copy_bounded(voice_radio_speaker, end, catalog_text[1504]);
  if (op && op->name && op->name[0]) {
    p = wstr_copy_bounded(p, end, catalog_text[1505]);
    wstr_copy_bounded(p, end, op->name);
  } else {
    wstr_copy_bounded(p, end, catalog_text[1506]);
  }

  uint8_t* position = &s_radio_pos[event][voice];
  if (*position >= VOICE_RADIO_VARIANTS) voice_bag_shuffle(s_radio_bag[event][voice], position, VOICE_RADIO_VARIANTS);
  int32_t variant = s_radio_bag[event][voice][(*position)++];
  int32_t slot = event * 24 + voice * 6 + variant;

  wstr_copy_bounded(voice_radio_text, voice_radio_text + VOICE_RADIO_TEXT_UNITS, catalog_text[slot]);
  voice_radio_shown = voice_radio_text;
  voice_expand_names(voice_radio_text, VOICE_RADIO_TEXT_UNITS, 1);
  wstr_copy_bounded(voice_radio_line2, voice_radio_line2 + VOICE_RADIO_LINE2_UNITS, voice_radio_detail);

  voice_radio_last_time = t;
  voice_radio_last_event = event;
  voice_radio_event_time[event] = t;
  voice_radio_values[0] = first;
  voice_radio_values[1] = second;
  voice_radio_values[2] = third;
  voice_radio_reveal = 0;
  voice_radio_next_time = t + 30.0f;

  snd_radio_beep();
  voice_play_clip(slot, voice_radio_text);
  return 1;
}

// ---- soldiers' battle remarks -----------------------------------------------------------

void voice_lines_reset() {
  voice_radio_last_time = -1000.0f;
  voice_radio_next_time = 0.0f;
  voice_radio_last_event = -1;
  std::memset(voice_radio_event_time, 0, sizeof voice_radio_event_time);
  std::memset(voice_radio_text, 0, sizeof voice_radio_text);
  std::memset(voice_radio_line2, 0, sizeof voice_radio_line2);
  std::memset(voice_radio_speaker, 0, sizeof voice_radio_speaker);
  voice_radio_shown = nullptr;
  std::memset(voice_radio_values, 0, sizeof voice_radio_values);
  voice_radio_reveal = 0;
  std::memset(voice_radio_detail, 0, sizeof voice_radio_detail);
  voice_radio_name_row = -1;
  s_radio_bags_ready = 0;
  s_line_bags_ready = 0;
  voice_lines_battle_start();
}

void voice_lines_battle_start() {
  for (int32_t i = 0; i < VOICE_SUBTITLES; i++) {
    voice_subtitles[i].slot = -1;
    voice_subtitles[i].text[0] = 0;
    voice_subtitles[i].start = 0.0f;
  }
  for (int32_t i = 0; i < VOICE_UNITS; i++) {
    voice_line_unit_time[i] = 0.0f;
    voice_line_wounded_said[i] = 0;
  }
  voice_line_next_time = 0.0f;
}

// The remark's text, Windows-1251 in the data file, into a subtitle slot as UTF-16. The offset
// and the end mark come from the file: both are kept inside its block.
static void voice_line_text(int32_t index, char16_t* out) {
  out[0] = 0;
  if (index < 0 || index >= DATA_RADIO_INDEX_COUNT) return;
  int32_t at = data_radio_index[index];
  if (at >= DATA_RADIO_TEXT_BYTES) return;
  char line[VOICE_LINE_TEXT_MAX + 1];
  int32_t n = 0;
  while (n < VOICE_LINE_TEXT_MAX && at + n < DATA_RADIO_TEXT_BYTES && data_radio_text[at + n]) {
    line[n] = data_radio_text[at + n];
    n++;
  }
  line[n] = 0;
  wstr_from_cp1251(out, line);
}

void voice_unit_line(int32_t unit, int32_t event) {
  if (snd_mute || game_state != PLAY || event < 0 || event >= VOICE_LINE_EVENTS) return;
  if (unit < 0 || unit >= VOICE_UNITS || !battle_radio_can_speak(unit)) return;
  float t = game_time;
  if (t < voice_line_next_time) return;
  if (voice_line_unit_time[unit] > 0.0f && t < voice_line_unit_time[unit] + 5.0f) return;
  float r = rng_fx_next();
  if (r > k_line_chance[event]) return;
  if (!s_line_bags_ready) {
    for (int32_t e = 0; e < VOICE_LINE_EVENTS; e++)
      for (int32_t v = 0; v < VOICE_VOICES; v++) voice_bag_shuffle(s_line_bag[e][v], &s_line_pos[e][v], VOICE_LINE_VARIANTS);
    s_line_bags_ready = 1;
  }
  int32_t voice = voice_soldier_variant(&battle_units[unit]);
  uint8_t* position = &s_line_pos[event][voice];
  if (*position >= VOICE_LINE_VARIANTS) voice_bag_shuffle(s_line_bag[event][voice], position, VOICE_LINE_VARIANTS);
  int32_t variant = s_line_bag[event][voice][(*position)++];

  // The oldest bubble gives way, unless the speaker already has one up: that one is replaced.
  int32_t slot = 0;
  for (int32_t i = 1; i < VOICE_SUBTITLES; i++)
    if (voice_subtitles[i].start < voice_subtitles[slot].start) slot = i;
  for (int32_t i = 0; i < VOICE_SUBTITLES; i++)
    if (voice_subtitles[i].slot == unit && voice_subtitles[i].text[0]) slot = i;
  VoiceSubtitle& s = voice_subtitles[slot];
  s.slot = unit;
  voice_line_text((event * VOICE_VOICES + voice) * VOICE_LINE_VARIANTS + variant, s.text);
  s.start = t;
  voice_line_unit_time[unit] = t;
  voice_line_next_time = t + 1.2f;
}

int32_t voice_nearest_speaker(int32_t unit) {
  if (unit < 0 || unit >= battle_unit_count) return -1;
  const Unit& u = battle_units[unit];
  int32_t best = -1, best_distance = 99;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    if (i == unit || !battle_radio_can_speak(i)) continue;
    const Unit& o = battle_units[i];
    int32_t d = math_imax(math_iabs(o.cell_x - u.cell_x), math_iabs(o.cell_y - u.cell_y));
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

int32_t voice_pick_listener(int32_t unit) {
  if (unit >= 0 && unit < battle_unit_count) {
    const Unit& u = battle_units[unit];
    for (int32_t i = battle_unit_count - 1; i >= 0; i--) {
      if (i == unit || !battle_radio_can_speak(i)) continue;
      const Unit& o = battle_units[i];
      if (bmap_sight_line(o.cell_x, o.cell_y, u.cell_x, u.cell_y)) return i;
    }
  }
  return battle_radio_pick();
}

void voice_hit_reaction(int32_t victim, int32_t attacker, int32_t special, int32_t killed) {
  if (game_state != PLAY || snd_mute || victim < 0 || victim >= battle_unit_count) return;
  const Unit& v = battle_units[victim];
  if (v.side != 0) {
    if (!battle_radio_can_speak(attacker)) return;
    if (!killed) {
      voice_unit_line(attacker, special ? 3 : 2);
      return;
    }
    voice_unit_line(attacker, 1);
    int32_t machines_left = 0;
    for (int32_t i = 0; i < battle_unit_count; i++)
      if (i != victim && battle_units[i].side != 0 && battle_units[i].alive) machines_left++;
    if (machines_left == 1) voice_unit_line(voice_nearest_speaker(victim), 10);
    return;
  }
  if (!battle_radio_can_speak(victim)) return;
  if (killed) {
    voice_unit_line(voice_nearest_speaker(victim), 9);
    return;
  }
  int32_t event = 5;
  if (v.hp * 3 < v.max_hp && !voice_line_wounded_said[victim]) {
    voice_line_wounded_said[victim] = 1;
    event = 6;
  }
  voice_unit_line(victim, event);
}
