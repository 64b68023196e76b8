// The air encounter in the world: the state the server's volley reports keep (the record
// air_enc of net/encounters.cpp), the leave and fight-in-real-time requests, and the WORLD
// screen's encounter panel with both ships' bars, the last volley's report, the result and the
// retreat and fight buttons. Layout in interface units (1080 the screen height).
#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "scene/ship_model.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/server_lists.h"
#include "world/world.h"

#include <cstring>

int32_t air_enc_active = 0;
int32_t air_enc_combat_requested = 0;
int32_t air_enc_pending = 0, air_enc_pending_mode = 0;
float air_enc_request_time = 0.0f;
float air_enc_start_time = 0.0f, air_enc_volley_time = -100.0f, air_enc_sink_time = -100.0f;
float air_enc_result_time = 0.0f, air_enc_pulse = 0.0f;
int32_t air_enc_initiator = 0, air_enc_retreat_asked = 0, world_enemy_ship_class = 0;
int32_t air_enc_extra_crew = 0;
float air_enc_hp_shown[2] = {0.0f, 0.0f};

namespace {

int32_t g_counter = -1;   // the volley counter of the step last applied
int32_t g_result = 0;     // the result already applied (0 none)

const char16_t* cat(int32_t slot) { return net_cat(slot); }

uint32_t u32_of(const uint8_t* m, int32_t at) {
  return (uint32_t)m[at] | (uint32_t)m[at + 1] << 8 | (uint32_t)m[at + 2] << 16 | (uint32_t)m[at + 3] << 24;
}

void send_sub(int32_t sub, int32_t extra) {
  uint8_t b[5] = {4, 0, 57, (uint8_t)sub, (uint8_t)extra};
  if (extra >= 0) b[0] = 5;
  net_send(b, b[0]);
}

// One side's cannon, gun by gun as the scene fires them: the class factor sizes each shot, the
// impact follows when the volley hit.
void volley_sounds(const uint8_t* m, int32_t side) {
  if (m[6 + side] != 1) return;
  float f = air_enc_class_factor(m[15 + 8 * side]);
  int32_t guns = air_enc_volley_guns(side);
  float interval = air_enc_volley_interval(guns);
  for (int32_t k = 0; k < guns; k++) {
    snd_delay = (float)k * interval;
    snd_blast(f >= 1.0f ? 0 : 4, f);
  }
  snd_delay = 0.0f;
  int32_t missed = (m[28] >> side) & 1;
  if (!missed && air_enc_u16(24 + 2 * side) > 0) {
    snd_delay = 0.3f;
    snd_blast(1, 1.0f);
    snd_delay = 0.0f;
  }
}

}  // namespace

int32_t air_enc_u16(int32_t at) {
  if (at < 0 || at > AIR_ENC_BYTES - 2) return 0;
  return air_enc[at] | air_enc[at + 1] << 8;
}

char16_t* air_enc_fmt_tenths(char16_t* p, char16_t* end, int32_t tenths, int32_t always_tenths) {
  p = fmt_int_bounded(p, end, tenths / 10);
  int32_t t = tenths % 10;
  if (t != 0 || always_tenths) {
    p = wstr_copy_bounded(p, end, fmt_decimal_mark(cfg_language));
    p = fmt_int_bounded(p, end, t < 0 ? -t : t);
  }
  return p;
}

void air_enc_on_report(const uint8_t* m, int32_t was_active) {
  if (!was_active) {
    air_enc_active = 1;
    air_enc_start_time = game_time;
    air_enc_volley_time = -100.0f;
    air_enc_sink_time = -100.0f;
    air_enc_result_time = 0.0f;
    air_enc_pulse = 0.0f;
    air_enc_initiator = net_encounter_pending() ? 1 : 0;
    log_printf("AIR encounter start enemy=%u initiator=%d real-time=%d", u32_of(m, 74), air_enc_initiator, m[29] & 1);
    world_substate = 0;
    air_start_wounds_mode = 0;
    air_enc_retreat_asked = 0;
    air_enc_list_count = 0;
    air_enc_participant_count = 0;
    air_enc_extra_crew = air_enc_enemy_big();
    std::memset(ship_enc_slots, 0, sizeof ship_enc_slots);
    air_enc_rumble_time = 0.0f;
    air_enc_hp_shown[0] = (float)(m[8] | m[9] << 8);
    air_enc_hp_shown[1] = (float)(m[16] | m[17] << 8);
    // The first report shows where the fight stands; volleys play from the next step on.
    g_counter = m[3];
    g_result = 0;
    cam_dist_target = 13.0f;  // the camera draws in on the two ships
    snd_tone(300.0f, 700.0f, 0.5f, 0.25f, WAVEFORM_SAW);
    if (u32_of(m, 74) >= WORLD_NON_PLAYER_ID && !air_enc_initiator) {
      ui_notify(cat(1988));
      snd_tone(200.0f, 120.0f, 0.6f, 0.3f, WAVEFORM_SAW);
      if (game_state == PLAY) {
        ui_show_center_banner(cat(1989));
        ui_show_banner(cat(1990));
      }
    }
  }
  world_enemy_ship_class = m[23] % 7;
  int32_t result = m[4];
  if (was_active && (m[3] != g_counter || (result != 0 && g_result == 0))) {
    g_counter = m[3];
    air_enc_volley_time = game_time;
    air_enc_pulse = 0.75f;
    volley_sounds(m, 0);
    volley_sounds(m, 1);
    if (m[66] != 0 || m[67] != 0) snd_noise(0.5f, 2400.0f, 300.0f, 0.3f);
  }
  if (result != 0 && g_result == 0) {
    g_result = result;
    log_printf("AIR encounter result %d own_hp=%d enemy_hp=%d", result, m[8] | m[9] << 8, m[16] | m[17] << 8);
    air_enc_result_time = game_time;
    air_start_wounds_mode = result;
    if (result == 1 || result == 2) {
      air_enc_sink_time = game_time;
      snd_noise(1.6f, 300.0f, 60.0f, 0.35f);
    }
    if (result == 1) {
      ui_notify(cat(1991));
      snd_tone(440.0f, 880.0f, 0.4f, 0.25f, WAVEFORM_SINE);
    } else if (result == 2) {
      ui_notify(cat(1992));
    }
  }
}

void air_enc_end() {
  if (air_enc_active) log_printf("AIR encounter end");
  air_enc_active = 0;
  air_enc_participant_count = 0;
  air_enc_effects_on = 0;
  air_enc_combat_requested = 0;
  air_enc_retreat_asked = 0;
  air_enc_pulse = 0.0f;
  g_counter = -1;
  g_result = 0;
}

void air_enc_reset() {
  air_enc_end();
  air_enc_pending = air_enc_pending_mode = 0;
  air_enc_request_time = air_enc_start_time = air_enc_result_time = 0.0f;
  air_enc_volley_time = air_enc_sink_time = -100.0f;
  air_enc_initiator = 0;
  world_enemy_ship_class = 0;
  air_enc_hp_shown[0] = air_enc_hp_shown[1] = 0.0f;
  air_enc_rumble_time = 0.0f;
}

void air_enc_send_leave() { send_sub(4, -1); }

void air_enc_request_combat() {
  if (!online_mode || air_enc_combat_requested) return;
  send_sub(5, 3);
  air_enc_request_time = game_time;
  air_enc_combat_requested = 1;
}

const char16_t* air_enc_fight_label() { return net_lang(56326); }

int32_t air_enc_retreat_charges(int32_t fuel) {
  int32_t n = fuel / math_imax(1, data_rules[243]);
  return math_imax(0, math_imin(data_rules[241], n));
}

float air_enc_ease(float shown, float reported) { return shown + (reported - shown) * 0.15f; }

// ---- the panel ------------------------------------------------------------------------------

namespace {

float ENCOUNTER_S = 1.0f;

struct EncounterRgb {
  float r, g, b;
};
const EncounterRgb k_white = {0.92f, 0.92f, 0.88f};
const EncounterRgb k_dim = {0.6f, 0.62f, 0.6f};
const EncounterRgb k_gone = {0.8f, 0.4f, 0.35f};
const EncounterRgb k_own = {0.5f, 1.0f, 0.7f};
const EncounterRgb k_other = {0.75f, 0.85f, 0.7f};
const EncounterRgb k_bar = {0.35f, 0.8f, 0.45f};
const EncounterRgb k_warn = {0.95f, 0.3f, 0.2f};

void text(float x, float y, float size, const char16_t* t, EncounterRgb c, int32_t align) {
  ui_text(x * ENCOUNTER_S, y * ENCOUNTER_S, size * ENCOUNTER_S, t, c.r, c.g, c.b, 1.0f, align);
}

// The panel's rows, in units above the screen's bottom, and its widths. The two ships' columns
// (310 wide from c - 430 and c + 120) hold the name on the title's row, the three bars and the
// stats line; the 240 units between them hold the tactics under the title and, beside the
// columns' rows, the hint. The step report and the status line take the whole width below the
// columns; the report's second line stands between the buttons and the retreat hint beside the
// retreat button in the lower half of their row, so that the bottom border stays clear.
const float ROW_NAME = 258.0f;         // the columns' names, on the title's row (the title at 260)
const float ROW_TACTICS = 228.0f;      // the two tactics lines in the middle, 16 apart
const float ROW_BARS = 232.0f;         // hit points, armour and crew bars, 19 apart
const float ROW_STATS = 176.0f;        // the stats line under the bars
const float ROW_STEPS = 128.0f;        // the step report's first line while the buttons show
const float ROW_STEPS_ENDED = 158.0f;  // ... once a result or a retreat holds the status line's row
const float ROW_RETREAT_HINT = 72.0f;  // the retreat hint
const float MIDDLE_WIDTH = 228.0f;     // between the columns, 6 units off each
const float PANEL_WIDTH = 860.0f;      // inside the border and a margin
// Room for a line centred on the middle between the buttons: the fight button ends 170 left of
// it, the retreat or leave button starts 250 right of it.
const float BETWEEN_FIGHT_AND_RETREAT = 2.0f * 164.0f;
const float LEFT_OF_RETREAT = 2.0f * 244.0f;

// The size (at most size, by half units, at least 12) at which a text fits the width.
float fitting_size(float size, float width, const char16_t* t) {
  while (size > 12.0f && ui_text_width(size * ENCOUNTER_S, t) > width * ENCOUNTER_S) size -= 0.5f;
  return size;
}

// A text broken at blanks into lines at most width wide, each centred on x, 1.35 sizes apart;
// a word wider than the width has a line of its own.
void text_centred_wrapped(float x, float y, float width, float size, const char16_t* t, EncounterRgb c) {
  char16_t line[160];
  const char16_t* p = t ? t : u"";
  for (;;) {
    while (*p == u' ') p++;
    if (!*p) return;
    // The most whole words that fit: end is where the words taken so far end.
    int32_t end = 0;
    for (;;) {
      int32_t e = end;
      while (e < 159 && p[e] == u' ') e++;
      while (e < 159 && p[e] && p[e] != u' ') e++;
      if (e == end) break;
      for (int32_t i = 0; i < e; i++) line[i] = p[i];
      line[e] = 0;
      if (end > 0 && ui_text_width(size * ENCOUNTER_S, line) > width * ENCOUNTER_S) break;
      end = e;
    }
    line[end] = 0;
    text(x, y, size, line, c, 1);
    y += 1.35f * size;
    p += end;
  }
}

struct EncounterLine {
  char16_t b[160];
  char16_t* p = b;
  EncounterLine() { b[0] = 0; }
  char16_t* end() { return b + 159; }
  EncounterLine& add(const char16_t* s) {
    p = wstr_copy_bounded(p, end(), s ? s : u"");
    return *this;
  }
  EncounterLine& num(int32_t v) {
    p = fmt_int_bounded(p, end(), v);
    return *this;
  }
  EncounterLine& tenths(int32_t v, int32_t always_tenths) {
    p = air_enc_fmt_tenths(p, end(), v, always_tenths);
    return *this;
  }
  EncounterLine& units(const uint8_t* u, int32_t n) {
    p = msg_append_server_text(p, end(), u, n);
    return *this;
  }
};

void hp_bar(float x, float y, float w, float value, float max, const char16_t* label) {
  EncounterRgb c = 3.0f * value < max ? k_warn : k_bar;
  ui_value_bar(x, y, w, value, max, c.r, c.g, c.b, label);
}

// The name of a group entry: the own nick, the world ship's nick or "?".
void entry_name(EncounterLine* l, const AirGroupEntry& e) {
  if (e.d & 8) {
    l->add(acct_nick);
    return;
  }
  for (int32_t i = 0; i < world_ship_count && i < WORLD_SHIPS_MAX; i++)
    if (u32_of(world_ships[i], 0) == e.id) {
      l->units(world_ships[i] + 12, 12);
      return;
    }
  l->add(u"?");
}

void group_list(float c, float H, int32_t n) {
  float top = H - 306.0f - 30.0f * (float)n;
  ui_panel((c - 450.0f) * ENCOUNTER_S, top * ENCOUNTER_S, 420.0f * ENCOUNTER_S, (30.0f * (float)n + 34.0f) * ENCOUNTER_S, 0.92f);
  text(c - 436.0f, top + 6.0f, 18.0f, cat(2023), k_white, 0);
  for (int32_t i = 0; i < n; i++) {
    const AirGroupEntry& e = air_enc_list[i];
    float y = top + 32.0f + 30.0f * (float)i;
    EncounterLine l;
    entry_name(&l, e);
    if (!e.c) {
      l.add(cat(2024));
      text(c - 436.0f, y, 15.0f, l.b, k_gone, 0);
      continue;
    }
    if (e.d & 16) ui_fill_rect((c - 444.0f) * ENCOUNTER_S, (y - 2.0f) * ENCOUNTER_S, 408.0f * ENCOUNTER_S, 26.0f * ENCOUNTER_S, 0.9f, 0.8f, 0.3f, 0.2f);
    text(c - 436.0f, y, 15.0f, l.b, (e.d & 8) ? k_own : k_other, 0);
    hp_bar(c - 300.0f, y + 2.0f, 250.0f, e.a, e.b, cat((e.d & 8) ? 2025 : 2026));
  }
}

bool class_has_specials(int32_t cls) { return base_airship_base_stat(cls % 7, 6) != 0; }

void side_column(float x, float H, int32_t side, int32_t group) {
  int32_t o = 8 * side;
  int32_t cls = air_enc[15 + o] % 7;
  EncounterLine name;
  if (side == 0) name.add(cat(group ? 2030 : 2031));
  else name.units(air_enc + 32, 12);
  if (!group) name.add(net_lang(35958)).add(base_airship_name(cls));
  text(x, H - ROW_NAME, 18.0f, name.b, side == 0 ? k_own : k_other, 0);
  // While the fight runs the hull bar eases after each volley, one step a drawn frame. Once the
  // result is in, the bar stands at the hull the result states: the verdict is shown at once, and a
  // bar still easing (few frames drawn since the last volley, or a result that ends the fight
  // away from its volleys) would show a beaten ship with most of its hull beside it.
  float reported = (float)air_enc_u16(8 + o);
  air_enc_hp_shown[side] = air_enc[4] != 0 ? reported : air_enc_ease(air_enc_hp_shown[side], reported);
  float bars = H - ROW_BARS;
  hp_bar(x, bars, 310.0f, air_enc_hp_shown[side], (float)air_enc_u16(10 + o), cat(2026));
  ui_value_bar(x, bars + 19.0f, 310.0f, air_enc[12 + o], air_enc[13 + o], 0.45f, 0.6f, 0.85f, cat(2019));
  ui_value_bar(x, bars + 38.0f, 310.0f, air_enc[14 + o], 3.0f, 0.8f, 0.7f, 0.35f, cat(2032));
  EncounterLine st;
  st.add(cat(2033)).num(air_enc[56 + 3 * side]).add(net_lang(56352)).tenths(air_enc[68 + side], 0);
  st.add(cat(2182)).num(air_enc[57 + 3 * side]);
  int32_t charges = air_enc[62 + side];
  if (charges != 0 || class_has_specials(cls)) st.add(cat(2034)).num(charges);
  text(x, H - ROW_STATS, 14.0f, st.b, k_dim, 0);
}

// One side's line of the step report.
void step_line(EncounterLine& l, int32_t side) {
  int32_t action = air_enc[6 + side];
  l.add(cat(side == 0 ? 2036 : 2035));
  if (action >= 1 && action <= 5) l.add(cat(2017 + action));
  int32_t strength = air_enc[64 + side];
  if (action == 1 && strength > 1) l.add(net_lang(1314)).num(strength);
  int32_t special = air_enc[66 + side];
  if (special != 0) l.add(cat(special == 2 ? 2037 : 2038));
  if (action == 1) {
    if ((air_enc[28] >> side) & 1) {
      l.add(cat(2039));
    } else if ((air_enc[28] >> (2 + side)) & 1) {
      l.add(cat(2040));
    } else {
      l.add(cat(2041)).num(air_enc_u16(24 + 2 * side));
    }
    if (air_enc[30 + side] != 0) l.add(cat(2042)).num(air_enc[30 + side]);
  }
  if (action == 4 && ((air_enc[28] >> (4 + side)) & 1)) l.add(cat(2043));
}

// The step report, own line first, 30 apart, both at one size that fits the room: the second
// line stands between the buttons while they show.
void step_report(float c, float y, float room) {
  EncounterLine own, enemy;
  step_line(own, 0);
  step_line(enemy, 1);
  float size = fitting_size(fitting_size(17.0f, room, own.b), room, enemy.b);
  text(c, y, size, own.b, k_own, 1);
  text(c, y + 30.0f, size, enemy.b, k_other, 1);
}

}  // namespace

// The encounter takes every key while it shows but F1, which opens the report form over it. The
// server's encounter runs on while the world screen does not draw it.
static int32_t encounter_key(int32_t vk) { return vk != 0x70; }

UiWindow air_enc_window = {"air encounter", [] { return air_enc_active != 0; }, nullptr, encounter_key,
                           [](int32_t) { return 1; }, UI_WINDOW_KEPT, 0};

int32_t air_enc_panel(float scale, float width) {
  ENCOUNTER_S = scale;
  ui_window_drawn(&air_enc_window);
  float H = (float)screen_h / math_fmax(scale, 0.001f);
  float c = width / 2.0f;
  int32_t n = math_imax(0, math_imin(air_enc_list_count, AIR_GROUP_MAX));
  int32_t group = n >= 2;
  if (air_enc_combat_requested && game_time - air_enc_request_time > 6.0f) {
    air_enc_combat_requested = 0;
    ui_notify(net_lang(56360));
  }
  if (group) group_list(c, H, n);
  ui_panel((c - 450.0f) * ENCOUNTER_S, (H - 270.0f) * ENCOUNTER_S, 900.0f * ENCOUNTER_S, 230.0f * ENCOUNTER_S, 0.94f);
  // The title keeps between the names on its row.
  const char16_t* title = cat(group ? 2027 : 2028);
  text(c, H - 260.0f, fitting_size(24.0f, MIDDLE_WIDTH, title), title, k_white, 1);
  int32_t t0 = air_enc_initiator ? base_air_tactics[0] : base_air_tactics[2];
  int32_t t1 = air_enc_initiator ? base_air_tactics[1] : base_air_tactics[3];
  EncounterLine tac;
  tac.add(cat(2029)).add(cat(2012 + t0 % 3));
  text(c, H - ROW_TACTICS, 13.0f, tac.b, k_dim, 1);
  text(c, H - ROW_TACTICS + 16.0f, 13.0f, cat(2015 + t1 % 3), k_dim, 1);
  side_column(c - 430.0f, H, 0, group);
  side_column(c + 120.0f, H, 1, group);
  int32_t result = air_enc[4];
  int32_t retreats = air_enc[73] & 3;
  int32_t buttons = result == 0 && !retreats;
  // The raw rules value switches the offer: its built-in fallback of 1 would keep the server
  // from ever switching the real-time fight off.
  int32_t fight =
      buttons && data_rules[2818] != 0 && air_enc_id >= WORLD_NON_PLAYER_ID && !group && (air_enc[29] & 1);
  // The step report sits above the buttons, its second line between them, or above the status
  // line once that shows. A step in which neither side acted (a stretch of a retreat, or the
  // result of a fight flown in real time) has nothing to report.
  int32_t acted = air_enc[6] != 0 || air_enc[7] != 0 || air_enc[66] != 0 || air_enc[67] != 0;
  if (air_enc[3] > 1 && acted) {
    float room = !buttons ? PANEL_WIDTH : fight ? BETWEEN_FIGHT_AND_RETREAT : LEFT_OF_RETREAT;
    step_report(c, H - (buttons ? ROW_STEPS : ROW_STEPS_ENDED), room);
  }
  if (result != 0) {
    if (result % 7 != 0) text(c, H - 100.0f, 26.0f, cat(2043 + result % 7), k_white, 1);
  } else if ((air_enc[73] & 1) && air_enc_retreat_asked) {
    text(c, H - 100.0f, 26.0f, cat(2050), k_white, 1);
  } else if (retreats) {
    int32_t own = air_enc[73] & 1;
    EncounterLine l;
    l.add(cat(own ? 2051 : 2052)).add(cat(2053)).num(air_enc[70] / 10).add(cat(2054));
    l.tenths(air_enc[own ? 71 : 72], 1).add(cat(2055));
    text(c, H - 94.0f, 19.0f, l.b, k_white, 1);
  }
  if (buttons) {
    if (group) {
      if (ui_button(c + 250.0f, H - 92.0f, 180.0f, 36.0f, cat(1119), 1, 16.0f)) {
        air_enc_send_leave();
        snd_tone(400.0f, 300.0f, 0.15f, 0.2f, WAVEFORM_SINE);
      }
    } else {
      int32_t charges = air_enc_retreat_charges(world_fuel);
      EncounterLine l;
      l.add(cat(2056));
      if (charges > 0) l.add(u" (").num(charges).add(cat(1033));
      if (ui_button(c + 250.0f, H - 92.0f, 180.0f, 36.0f, l.b, charges > 0, 16.0f)) {
        air_enc_send_leave();
        air_enc_retreat_asked = 1;
        snd_tone(120.0f, 900.0f, 0.4f, 0.25f, WAVEFORM_SAW);
      }
      // Beside the button, ending 8 units left of it, under the step report's second line.
      EncounterLine h;
      if (charges > 0) {
        h.add(cat(2057)).num(charges).add(cat(2058)).num(charges * data_rules[243]);
        text(c + 242.0f, H - ROW_RETREAT_HINT, 13.0f, h.b, k_white, 2);
      } else {
        text(c + 242.0f, H - ROW_RETREAT_HINT, 13.0f, cat(2059), k_dim, 2);
      }
    }
    if (fight) {
      const char16_t* label = air_enc_combat_requested ? net_lang(56424) : air_enc_fight_label();
      if (ui_button(c - 430.0f, H - 92.0f, 260.0f, 36.0f, label, !air_enc_combat_requested, 16.0f))
        air_enc_request_combat();
    }
    // With the fight button over the step report, across the panel; else higher, beside the
    // columns' bars, between them.
    if (fight) text_centred_wrapped(c, H - 148.0f, PANEL_WIDTH, 13.0f, cat(2060), k_dim);
    else text_centred_wrapped(c, H - 182.0f, MIDDLE_WIDTH, 13.0f, cat(2060), k_dim);
  }
  return 1;
}
