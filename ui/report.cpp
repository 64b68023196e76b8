// The bug-report form: the report button, the modal form with its two categories, text box
// and send button, and the message that carries the typed text with a generated header (the
// build, the player, the position, the state and mode details, the screen size and the last
// notifications), so that the server's people can reproduce what the player saw.
#include "ui/report.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "factory/factory.h"
#include "factory/modes.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "race/race.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/world.h"

int32_t ui_report_visible = 0;
char16_t ui_report_text[UI_REPORT_TEXT_MAX + 1];
int32_t ui_report_category = 0;
int32_t ui_report_sent = 0;
float ui_report_button_rect[4];
float ui_report_button_time = 0.0f;

// Catalogue slots of the form and the header.
enum {
  CAT_REPORT_TITLE = 1248,
  CAT_CLOSE = 1338,
  CAT_STATE_WORLD = 1927,
  CAT_STATE_PLAY = 1928,
  CAT_STATE_WIN = 1929,
  CAT_STATE_LOSE = 1930,
  CAT_STATE_FAC = 1931,
  CAT_STATE_BASE = 1932,
  CAT_STATE_OTHER = 1933,
  CAT_HEAD_BUILD = 1934,
  CAT_HEAD_NICK = 1935,
  CAT_HEAD_CELL = 1936,
  CAT_HEAD_CELL_END = 1937,
  CAT_HEAD_LEVEL = 1938,
  CAT_HEAD_SCREEN = 1939,
  CAT_CATEGORY_1 = 1962,
  CAT_CATEGORY_0 = 1963,
  CAT_PLACEHOLDER_1 = 1964,
  CAT_PLACEHOLDER_0 = 1965,
  CAT_EXPLANATION = 1966,
  CAT_SENT = 1967,
  CAT_SEND = 1968,
};

// The frame the report button was last drawn in, to tell when it appears anew.
static int32_t s_button_frame = -2;

void ui_report_reset() {
  ui_report_visible = 0;
  std::memset(ui_report_text, 0, sizeof ui_report_text);
  ui_report_category = 0;
  ui_report_sent = 0;
  std::memset(ui_report_button_rect, 0, sizeof ui_report_button_rect);
  ui_report_button_time = 0.0f;
  s_button_frame = -2;
}

// ---- text building ---------------------------------------------------------------------------

// Appends at most max units of src (it may lack a zero within them) within [dst, end).
static char16_t* append_at_most(char16_t* dst, char16_t* end, const char16_t* src, int32_t max) {
  if (dst >= end) return dst;
  for (int32_t i = 0; i < max && src[i] && dst < end - 1; i++) *dst++ = src[i];
  *dst = 0;
  return dst;
}

static char16_t* append(char16_t* dst, char16_t* end, const char16_t* src) {
  return append_at_most(dst, end, src, INT32_MAX);
}

static char16_t* append_catalog(char16_t* dst, char16_t* end, int32_t slot) {
  return append_at_most(dst, end, catalog_text[slot], CATALOG_SLOT_UNITS);
}

static char16_t* append_int(char16_t* dst, char16_t* end, int32_t value) {
  return fmt_int_bounded(dst, end, value);
}

static char16_t* append_uint(char16_t* dst, char16_t* end, uint32_t value) {
  char16_t digits[11];
  int32_t n = 0;
  do {
    digits[n++] = (char16_t)(u'0' + value % 10u);
    value /= 10u;
  } while (value != 0);
  char16_t text[11];
  for (int32_t i = 0; i < n; i++) text[i] = digits[n - 1 - i];
  text[n] = 0;
  return append(dst, end, text);
}

static int32_t text_length(const char16_t* s, int32_t max) {
  int32_t n = 0;
  while (n < max && s[n]) n++;
  return n;
}

// ---- the header -----------------------------------------------------------------------------

int32_t ui_report_state_slot(uint32_t state) {
  switch (state) {
    case WORLD: return CAT_STATE_WORLD;
    case PLAY: return CAT_STATE_PLAY;
    case WIN: return CAT_STATE_WIN;
    case LOSE: return CAT_STATE_LOSE;
    case FAC: return CAT_STATE_FAC;
    case BASE: return CAT_STATE_BASE;
    default: return CAT_STATE_OTHER;
  }
}

const char16_t* ui_report_state_text(uint32_t state) { return catalog_text[ui_report_state_slot(state)]; }

char16_t* ui_report_mode_line(char16_t* p, char16_t* end) {
  uint32_t state = game_state;
  if (state == PLAY || state == WIN || state == LOSE) {
    p = append(p, end, u"\n@ arena bio=");
    p = append_int(p, end, battle_bio);
    p = append(p, end, u" rs=");
    p = append_uint(p, end, battle_rs);
    p = append(p, end, u" turn=");
    p = append_int(p, end, battle_turn);
    int32_t sel = battle_selected_unit;
    int32_t count = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
    if (sel >= 0 && sel < count) {
      p = append(p, end, u" u=");
      p = append_int(p, end, battle_units[sel].cell_x);
      p = append(p, end, u",");
      p = append_int(p, end, battle_units[sel].cell_y);
    }
    p = append(p, end, u" cell=");
    p = append_int(p, end, battle_cell_x);
    p = append(p, end, u",");
    p = append_int(p, end, battle_cell_y);
    p = append(p, end, u" w=");
    p = append_int(p, end, wmode);
    p = append(p, end, u" duel=");
    p = append_int(p, end, battle_duel);
    p = append(p, end, u" side=");
    p = append_int(p, end, base_offer_chosen);  // the contract chosen, cleared on entering the base
    p = append(p, end, u" obj=");
    p = append_int(p, end, battle_obj);
  } else if (state == FAC && fac_sub_mode() == FAC_MODE_RACE) {
    p = append(p, end, u"\n@ race cell=");
    p = append_int(p, end, race_live_cell_x);
    p = append(p, end, u",");
    p = append_int(p, end, race_live_cell_y);
    p = append(p, end, u" live=");
    p = append_int(p, end, race_live);
  } else if (state == FAC) {
    p = append(p, end, u"\n@ factory seed=");
    p = append_uint(p, end, fac_seed);
    p = append(p, end, u" map=");
    p = append_int(p, end, fac_map);
    p = append(p, end, u" wave=");
    p = append_int(p, end, fac_wave);
    p = append(p, end, u" surv=");
    p = append_int(p, end, fac_surv);
    p = append(p, end, u" co=");
    p = append_int(p, end, fac_coop_on);
    p = append(p, end, u" pos=");
    p = append_int(p, end, math_trunc_int(fac_player_x * 10.0f));
    p = append(p, end, u",");
    p = append_int(p, end, math_trunc_int(fac_player_z * 10.0f));
  } else if (state == WORLD && air_enc_active) {
    p = append(p, end, u"\n@ air id=");
    p = append_uint(p, end, air_enc_id);
  }
  return p;
}

int32_t ui_report_header(char16_t* out) {
  char16_t* end = out + UI_REPORT_HEADER_UNITS;
  char16_t* p = out;
  *p = 0;
  p = append_catalog(p, end, CAT_HEAD_BUILD);
  p = append_uint(p, end, APP_BUILD);
  p = append_catalog(p, end, CAT_HEAD_NICK);
  p = append_at_most(p, end, acct_nick, ACCT_NICK_UNITS - 1);
  p = append_catalog(p, end, CAT_HEAD_CELL);
  p = append_int(p, end, ship_cell_x);
  p = append(p, end, u",");
  p = append_int(p, end, ship_cell_y);
  p = append_catalog(p, end, CAT_HEAD_CELL_END);
  // In the base the state it was entered from says more than "base".
  p = append(p, end, ui_report_state_text(game_state == BASE ? battle_prev_state : game_state));
  p = append_catalog(p, end, CAT_HEAD_LEVEL);
  p = append_int(p, end, base_campaign_level);
  p = append_catalog(p, end, CAT_HEAD_SCREEN);
  p = append_int(p, end, screen_w);
  p = append(p, end, u"x");
  p = append_int(p, end, screen_h);
  p = ui_report_mode_line(p, end);
  // The last six notifications, oldest first. One is added only while the header is shorter
  // than 660 units, so the longest header (659 + 3 + 118 units and the zero) stays in 781.
  for (int32_t i = 0; i < UI_NOTICE_HISTORY; i++) {
    const char16_t* line = ui_notice_history[ui_notice_slot((int32_t)((uint32_t)ui_notice_count + (uint32_t)i))];
    if (!line[0]) continue;
    if (p - out >= UI_REPORT_NOTICE_BEFORE) break;
    p = append(p, end, u"\n> ");
    p = append_at_most(p, end, line, math_imin(UI_REPORT_NOTICE_MAX, UI_NOTICE_HISTORY_UNITS));
  }
  return (int32_t)(p - out);
}

static void put_u16(uint8_t* at, uint32_t v) {
  at[0] = (uint8_t)(v & 0xFF);
  at[1] = (uint8_t)(v >> 8 & 0xFF);
}

int32_t ui_report_message(uint8_t* out) {
  char16_t header[UI_REPORT_HEADER_UNITS];
  int32_t m = ui_report_header(header);
  int32_t n = text_length(ui_report_text, UI_REPORT_TEXT_MAX);
  out[3] = (uint8_t)(ui_report_category == 1 ? 1 : 0);
  uint8_t* p = out + 6;
  for (int32_t i = 0; i < n; i++, p += 2) put_u16(p, ui_report_text[i]);
  for (int32_t i = 0; i < m; i++, p += 2) put_u16(p, header[i]);
  return msg_bug_report_close(out, n, m);
}

void ui_report_send() {
  static uint8_t message[UI_REPORT_MESSAGE_BYTES];
  int32_t length = ui_report_message(message);
  net_send(message, length);
  ui_report_sent = 1;
}

// ---- the button and the form ----------------------------------------------------------------

void ui_report_open() {
  if (!online_mode || ui_report_visible) return;
  ui_report_visible = 1;
  // A killing hit's replay under way ends (F1 opens the form while it runs): the form takes the
  // clicks and keys the replay takes while it runs, and it is drawn in the replay's place.
  battle_crit_film = 0;
  // A report that went out is not offered again: the form opens empty for the next one. One
  // closed unsent keeps its text for the player to finish.
  if (ui_report_sent) std::memset(ui_report_text, 0, sizeof ui_report_text);
  ui_report_sent = 0;
}

int32_t ui_report_button(float x, float y) {
  if (!online_mode || ui_report_visible) return 0;
  float s = ui_scale;
  ui_report_button_rect[0] = x * s;
  ui_report_button_rect[1] = y * s;
  ui_report_button_rect[2] = 236.0f * s;
  ui_report_button_rect[3] = 26.0f * s;
  // The click guard wants the time the button came into view, not that of every frame.
  if (s_button_frame != app_frame_count && s_button_frame != app_frame_count - 1) ui_report_button_time = game_time;
  s_button_frame = app_frame_count;
  char16_t label[4 + CATALOG_SLOT_UNITS];
  char16_t* end = label + 4 + CATALOG_SLOT_UNITS;
  append_catalog(append(label, end, u"F1  "), end, CAT_REPORT_TITLE);
  if (!ui_button(x, y, 236, 26, label, 1, 12)) return 0;
  ui_report_open();
  return 1;
}

// Every key is the form's while it shows (held keys read as released, so the camera stays put);
// Esc closes it.
static int32_t report_key(int32_t vk) {
  if (vk == 0x1B) ui_report_visible = 0;
  return 1;
}

static int32_t report_char(int32_t ch) {
  // An edit after a send makes the text the next report.
  if (ui_field_type(ui_report_text, UI_REPORT_TEXT_MAX, ch, 2)) ui_report_sent = 0;
  return 1;
}

UiWindow ui_report_window = {"report form", [] { return ui_report_visible != 0; }, [] { ui_report_visible = 0; },
                             report_key, report_char, 0, 0};

// The text as the box shows it, into [out, end): the wrap breaks lines at blanks only and keeps a
// word wider than the line whole, so a run typed without a blank that grows wider than the box is
// broken where it stops fitting, by a blank put there (which the wrap drops as it ends the line).
static void break_long_runs(const char16_t* text, char16_t* out, char16_t* end, float px, float limit) {
  char16_t* run = out;  // where the run of the character being added began
  for (const char16_t* t = text; *t && out < end - 2; t++) {
    *out = *t;
    out[1] = 0;
    if (*t == u' ') {
      run = ++out;
      continue;
    }
    if (out > run && ui_text_width(px, run) > limit) {
      out[1] = *t;
      *out++ = u' ';
      run = out;
    }
    out++;
  }
  *out = 0;
}

void ui_report_form(float scale, float width_units) {
  float s = scale;
  ui_window_drawn(&ui_report_window);
  float c = width_units / 2.0f;
  ui_panel((c - 450.0f) * s, 200.0f * s, 900.0f * s, 560.0f * s, 1.0f);
  ui_text((c - 430.0f) * s, 212.0f * s, 28.0f * s, catalog_text[CAT_REPORT_TITLE], 1.0f, 1.0f, 1.0f, 1.0f, 0);
  if (ui_button(c + 320.0f, 212.0f, 114.0f, 34.0f, catalog_text[CAT_CLOSE], 1, 16)) {
    ui_report_visible = 0;
    return;
  }

  for (int32_t j = 0; j < 2; j++) {
    const char16_t* label = catalog_text[j == 0 ? CAT_CATEGORY_0 : CAT_CATEGORY_1];
    if (ui_button(c - 430.0f + 248.0f * (float)j, 262.0f, 240.0f, 40.0f, label, 1, 18)) ui_report_category = j;
  }
  int32_t chosen = ui_report_category == 1 ? 1 : 0;
  ui_fill_rect((c - 430.0f + 248.0f * (float)chosen) * s, 300.0f * s, 240.0f * s, 3.0f * s, 1.0f, 0.6f, 0.2f, 1.0f);

  // A click into the text box belongs to the form, not to what lies behind it.
  if (ui_mouse_over(c - 430.0f, 318.0f, 860.0f, 300.0f) && input_click) input_click = 0;

  ui_fill_rect((c - 430.0f) * s, 318.0f * s, 860.0f * s, 300.0f * s, 0.02f, 0.03f, 0.04f, 0.9f);
  int32_t n = text_length(ui_report_text, UI_REPORT_TEXT_MAX);
  if (n == 0) {
    const char16_t* hint = catalog_text[chosen == 0 ? CAT_PLACEHOLDER_0 : CAT_PLACEHOLDER_1];
    ui_text((c - 418.0f) * s, 328.0f * s, 18.0f * s, hint, 0.5f, 0.5f, 0.5f, 1.0f, 0);
  }
  // The caret blinks: shown in every other half second of game time.
  char16_t shown[UI_REPORT_TEXT_MAX + 2];
  char16_t* end = shown + UI_REPORT_TEXT_MAX + 2;
  char16_t* p = append_at_most(shown, end, ui_report_text, UI_REPORT_TEXT_MAX);
  if (math_trunc_int(2.0f * game_time) % 2 != 0) append(p, end, u"_");
  char16_t lines[2 * (UI_REPORT_TEXT_MAX + 2)];
  break_long_runs(shown, lines, lines + 2 * (UI_REPORT_TEXT_MAX + 2), 18.0f * s, 830.0f * s);
  ui_text_wrapped(c - 418.0f, 328.0f, 830.0f, 18.0f, lines, 0.95f, 0.95f, 0.95f);

  char16_t counter[24];
  append(append_int(counter, counter + 24, n), counter + 24, u" / 500");
  ui_text((c + 426.0f) * s, 624.0f * s, 14.0f * s, counter, 0.6f, 0.65f, 0.7f, 1.0f, 2);

  ui_text_wrapped(c - 430.0f, 646.0f, 600.0f, 16.0f, catalog_text[CAT_EXPLANATION], 0.7f, 0.75f, 0.8f);

  int32_t enabled = n > 0 && !ui_report_sent && net_state == NET_ONLINE;
  const char16_t* label = catalog_text[ui_report_sent ? CAT_SENT : CAT_SEND];
  if (ui_button(c + 190.0f, 690.0f, 240.0f, 50.0f, label, enabled, 20)) ui_report_send();
}
