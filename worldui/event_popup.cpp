// The world event popup: the server's timed question to the player (a distress call, a storm, a
// raid ...) as a panel near the bottom of the WORLD screen with two answers and a shrinking time
// bar; the storm's rain and lightning, the "SOS" over the cells involved and the count-down that
// follow an answer. While a question is open the popup takes the whole frame.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/pump.h"
#include "render/gfx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/encounter.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

// Language-block texts (byte positions) of the four kinds: the title, the three situations and
// the two answers.
static const int32_t k_titles[4] = {65628, 65790, 65818, 65846};
static const int32_t k_situations[4][3] = {
    {65984, 66076, 66164}, {66256, 66372, 66464}, {66532, 66638, 66720}, {66786, 66872, 66960}};
static const int32_t k_first_answers[4] = {65878, 65892, 1410, 65916};
static const int32_t k_second_answers[4] = {65936, 65946, 65966, 65936};
static const float k_colours[4][3] = {{1.0f, 0.45f, 0.3f}, {1.0f, 0.75f, 0.3f}, {0.55f, 0.75f, 1.0f}, {0.5f, 1.0f, 0.7f}};
static const float k_white[3] = {1.0f, 1.0f, 1.0f};
static const float k_text[3] = {0.88f, 0.93f, 1.0f};

enum { RAIN_STREAKS = 90, LINE_UNITS = 1200, DURATION_UNITS = 3 * CATALOG_SLOT_UNITS + 40 };

// The start time of the question whose panel was last shown: a new question registers its panel
// for the world's click guard when it first appears.
static float s_shown_start = -1.0f;
static uint32_t s_shown_id = 0;

void wui_event_popup_reset() {
  s_shown_start = -1.0f;
  s_shown_id = 0;
}

const float* wui_event_kind_colour(int32_t kind) { return k_colours[kind >= 1 && kind <= 4 ? kind - 1 : 0]; }

static void event_popup_text_at(float x, float y, float size, const char16_t* t, const float* c, float a) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, t, c[0], c[1], c[2], a, 1);
}

// The cell's scene point at a height, projected to window pixels; false behind the camera.
static bool project_cell(int32_t x, int32_t y, float height, float* px, float* py) {
  float sx, sz;
  world_cell_to_scene((int32_t)((uint32_t)x - (uint32_t)ship_cell_x), (int32_t)((uint32_t)y - (uint32_t)ship_cell_y), &sx,
                      &sz);
  return gfx_project(vec3_make(sx, height, sz), px, py) != 0;
}

static char16_t* put_duration(char16_t* p, char16_t* end, int32_t seconds) {
  char16_t d[DURATION_UNITS];
  fmt_duration(d, seconds < 0 ? 0 : seconds);
  return wstr_copy_bounded(p, end, d);
}

// ---- weather and markers that outlive the question ---------------------------------------------

static void storm(float t) {
  float W = (float)screen_w, H = (float)screen_h, s = ui_scale;
  ui_fill_rect(0.0f, 0.0f, W, H, 0.05f, 0.07f, 0.1f, 0.22f);
  for (int32_t i = 0; i < RAIN_STREAKS; i++) {
    float fi = (float)i;
    float v = math_sin(12.9898f * fi) * 43758.5f;
    float f = v - (float)math_floor_int(v);  // the fractional part, made positive
    float y = math_fmod(t * (7.0f * fi + 900.0f) + 131.0f * fi, H + 60.0f) - 40.0f;
    ui_fill_rect(f * W - 0.12f * y, y, 1.5f * s, 34.0f * s, 1.0f, 1.0f, 1.0f, 0.28f);
  }
}

static void lightning(float t) {
  float d = world_event_prompt.flash_end - t;
  // The flash, and a second one shortly after it.
  if (d > 0.42f || (d > 0.2f && d < 0.3f))
    ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 1.0f, 1.0f, 1.0f, 0.35f);
}

static void sos_marker(float t) {
  WorldEventPrompt& p = world_event_prompt;
  if (t > p.sos_end) {
    p.sos = 0;  // the detour's time is over
    return;
  }
  float px, py, s = ui_scale;
  if (!project_cell(p.sos_x, p.sos_y, 2.6f, &px, &py)) return;
  event_popup_text_at(px / s, py / s - 30.0f, 30.0f, u"SOS", wui_event_kind_colour(1), 1.0f);
  char16_t line[DURATION_UNITS];
  put_duration(line, line + DURATION_UNITS, math_trunc_int(p.sos_end - t));
  event_popup_text_at(px / s, py / s + 6.0f, 18.0f, line, k_text, 1.0f);
}

static void countdown(float t) {
  float px, py, s = ui_scale;
  if (gfx_project(vec3_make(11.0f, 3.6f, 11.0f), &px, &py) == 0) return;
  char16_t line[LINE_UNITS];
  char16_t* end = line + LINE_UNITS;
  char16_t* q = wstr_copy_bounded(line, end, net_lang(67336));
  put_duration(q, end, math_trunc_int(world_event_prompt.countdown_end - t) + 1);
  event_popup_text_at(px / s, py / s, 20.0f, line, k_text, 1.0f);
}

// ---- the question ----------------------------------------------------------------------------

// The answer button's label: the kind's answer, and on the default one the seconds left.
static void answer_label(char16_t* out, int32_t text, bool is_default, int32_t seconds) {
  char16_t* end = out + LINE_UNITS;
  char16_t* q = wstr_copy_bounded(out, end, net_lang(text));
  if (!is_default) return;
  q = wstr_copy_bounded(q, end, u"  ");
  fmt_int_bounded(q, end, seconds);
}

static void info_lines(float X, float H, int32_t kind) {
  const WorldEventPrompt& p = world_event_prompt;
  char16_t line[LINE_UNITS];
  char16_t* end = line + LINE_UNITS;
  char16_t* q = line;
  line[0] = 0;
  if (kind == 1) {
    q = wstr_copy_bounded(q, end, net_lang(67370));
    q = fmt_int_bounded(q, end, p.value1);
    q = wstr_copy_bounded(q, end, net_lang(67386));
    fmt_int_bounded(q, end, p.value2);
  } else if (kind == 2 || kind == 3) {
    q = wstr_copy_bounded(q, end, net_lang(kind == 2 ? 67404 : 67436));
    fmt_int_bounded(q, end, p.value1);
  }
  if (line[0]) event_popup_text_at(X - 160.0f, H - 128.0f, 16.0f, line, k_text, 0.7f);
  if (kind == 3) {
    q = wstr_copy_bounded(line, end, u"+");
    q = fmt_int_bounded(q, end, p.value2);
    wstr_copy_bounded(q, end, net_lang(67456));
    event_popup_text_at(X + 160.0f, H - 128.0f, 16.0f, line, k_text, 0.7f);
  }
}

// The server's question takes every key while it shows: it is answered by its buttons or by its
// time running out (the server waits for either), so it stays open while the screen does not draw it.
UiWindow wui_event_prompt_window = {"server's question", [] { return world_event_prompt.active != 0; }, nullptr,
                                    nullptr, nullptr, UI_WINDOW_KEPT | UI_WINDOW_MODAL, 0};

int32_t wui_event_popup(float scale, float W) {
  WorldEventPrompt& p = world_event_prompt;
  float t = game_time;
  float s = scale;
  float H = (float)screen_h / s;
  if (world_substate == 0 && world_encounter_pending == ENC_NONE) p.raid = 0;
  if (t < p.storm_end) storm(t);
  if (t < p.flash_end) lightning(t);
  if (p.sos) sos_marker(t);
  if (t < p.countdown_end) countdown(t);
  if (!p.active) return 0;
  if (world_popup_blocked()) {
    net_send_event_reply(0);
    return 0;
  }
  int32_t kind = p.kind >= 1 && p.kind <= 4 ? p.kind : 1;
  const float* colour = wui_event_kind_colour(kind);
  if ((kind == 3 || t < p.storm_end) && math_sin(2.3f * t) > 0.985f && t >= p.flash_end) {
    p.flash_end = t + 0.5f;
    snd_noise(1.2f, 400.0f, 40.0f, 0.5f);
  }
  if (kind == 1) {
    float px, py;
    if (project_cell(p.x, p.y, 2.6f, &px, &py))
      event_popup_text_at(px / s, py / s - 30.0f, 30.0f, u"SOS", colour, 0.85f + 0.15f * math_sin(8.0f * t));
  }
  float X = W / 2.0f;
  // A question that has just appeared under the cursor must not be answered by the click that
  // was meant for the map: the world's click guard holds such a click for a moment.
  if (p.start_time != s_shown_start || p.event_id != s_shown_id) {
    s_shown_start = p.start_time;
    s_shown_id = p.event_id;
    world_popup_time = t;
    world_popup_rect[0] = (X - 340.0f) * s;
    world_popup_rect[1] = (H - 310.0f) * s;
    world_popup_rect[2] = 680.0f * s;
    world_popup_rect[3] = 210.0f * s;
  }
  if (input_click && world_click_guard()) input_click = 0;

  ui_panel((X - 340.0f) * s, (H - 310.0f) * s, 680.0f * s, 210.0f * s, 0.95f);
  ui_claim_screen();  // it takes every click while it shows
  ui_window_drawn(&wui_event_prompt_window);
  ui_fill_rect((X - 340.0f) * s, (H - 310.0f) * s, 6.0f * s, 210.0f * s, colour[0], colour[1], colour[2], 1.0f);
  event_popup_text_at(X, H - 300.0f, 30.0f, net_lang(k_titles[kind - 1]), colour, 1.0f);

  char16_t line[LINE_UNITS];
  char16_t* end = line + LINE_UNITS;
  char16_t* q = wstr_copy_bounded(line, end, net_cat(1504));
  int32_t marked = squad_find_marked();
  if (marked >= 0 && marked < SQUAD_ROSTER_MAX) {
    q = wstr_copy_bounded(q, end, net_cat(1505));
    wstr_copy_bounded(q, end, squad_roster[marked].name ? squad_roster[marked].name : u"");
  } else {
    wstr_copy_bounded(q, end, net_cat(1506));
  }
  event_popup_text_at(X, H - 262.0f, 15.0f, line, k_text, 1.0f);

  // The situation in the quotation marks of the language block: its first character before,
  // its second after (the closing mark when the text holds only the opening one).
  const char16_t* marks = net_lang(22856);
  char16_t open[2] = {marks[0], 0};
  char16_t close[2] = {marks[0] && marks[1] ? marks[1] : (marks[0] == u'«' ? u'»' : marks[0]), 0};
  q = wstr_copy_bounded(line, end, open);
  q = wstr_copy_bounded(q, end, net_lang(k_situations[kind - 1][((p.variant % 3) + 3) % 3]));
  wstr_copy_bounded(q, end, close);
  event_popup_text_at(X, H - 244.0f, ui_fit_size(line, 21.0f, 630.0f, 14.0f), line, k_white, 1.0f);

  float left = math_fmax(0.0f, (float)p.duration - (t - p.start_time));
  ui_fill_rect((X - 310.0f) * s, (H - 212.0f) * s, 620.0f * s, 6.0f * s, 0.05f, 0.05f, 0.06f, 0.8f);
  float fill = p.duration > 0 ? 620.0f * left / (float)p.duration : 0.0f;
  ui_fill_rect((X - 310.0f) * s, (H - 212.0f) * s, fill * s, 6.0f * s, colour[0], colour[1], colour[2], 1.0f);

  int32_t seconds = math_trunc_int(left) + 1;
  char16_t label[LINE_UNITS];
  int32_t answer = 0;
  answer_label(label, k_first_answers[kind - 1], p.default_option == 1, seconds);
  if (ui_button(X - 310.0f, H - 198.0f, 300.0f, 64.0f, label, 1, 26.0f)) answer = 1;
  answer_label(label, k_second_answers[kind - 1], p.default_option == 2, seconds);
  if (ui_button(X + 10.0f, H - 198.0f, 300.0f, 64.0f, label, 1, 26.0f)) answer = 2;
  info_lines(X, H, kind);
  if (answer) net_send_event_reply(answer);
  input_click = 0;
  return 1;
}
