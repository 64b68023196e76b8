// The race on the WORLD screen: the toolbar button that flies the airship to the nearest start
// cell, the race panel of a start cell (course length, the lobby or the player's standing, the
// live-race block and the start and close buttons), the notice of the next live race with its
// button, and the lobby keep-alive.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/math.h"
#include "core/plural.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/pump.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "sound/sound.h"
#include "ui/ui.h"
#include "render/camera.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t race_lobby_cell_x = 0, race_lobby_cell_y = 0;
int32_t race_lobby_ready = 0, race_lobby_count = 0;
RaceLobbyRow race_lobby_rows[RACE_LOBBY_ROWS];
int32_t race_lobby_a = 0, race_lobby_b = 0, race_lobby_c = 0;
int32_t race_lobby_length = 0;
int32_t race_toolbar_shown = 0;
int32_t race_column_shown = 0;
int32_t race_travel_target_x = 0, race_travel_target_y = 0, race_travel_target_set = 0;
int32_t race_create_count = 0, race_create_option = 4;
float race_keepalive_time = -99.0f;
int32_t race_marked_x = 0, race_marked_y = 0, race_marked_flag = 0;
RaceScheduleEntry race_schedule[RACE_SCHEDULE_ROWS];
int32_t race_schedule_count = 0;
float race_schedule_time = -1.0e9f;
int32_t race_schedule_alert = 0;
float race_schedule_alert_time = -1.0e9f;
RaceResultRow race_results[RACE_RESULT_ROWS];
int32_t race_results_count = 0, race_results_own = 0;
int32_t race_results_x = 0, race_results_y = 0;
float race_results_time = -1.0e9f;

const int32_t RACE_CREATE_COUNTS[5] = {1, 3, 5, 10, 15};

namespace {

// Language-block texts (byte positions).
enum {
  L_RESULT_SEP = 27560,
  L_NOTICE_RACE = 33486,
  L_BUTTON_TIP = 68738,
  L_NOTICE_JOINED = 69060,
  L_NOTICE_NEXT = 69086,
  L_ALERTS = 69116,
  L_OWN_RACE = 69450,
  L_RACE_OF = 69468,
  L_RUNNING = 69482,
  L_STARTS_IN = 69510,
  L_PRIZE = 69542,
  L_LEAVE_OWN = 69564,
  L_LEAVE = 69592,
  L_JOIN = 69614,
  L_FORM_COUNT = 69636,
  L_FORM_OPTION = 69650,
  L_FORM_REQUEST = 69662,
  L_TITLE_MARKED = 70952,
  L_TITLE = 70992,
  L_LENGTH_SEEDED = 71042,
  L_LENGTH = 71076,
  L_KM = 71160,
  L_BONUS = 71168,
  L_STATUS_SEEDED = 71194,
  L_STATUS_OFFLINE = 71228,
  L_STATUS_WAITING = 71332,
  L_STATUS_EMPTY = 71368,
  L_ROW_BYTE = 71434,
  L_OWN_BEST = 71456,
  L_START = 71484,
  L_CLOSE = 71500,
};
// After the form's racer count "Up to N": the unit's one, few and many forms.
const int32_t k_racer_forms[PLURAL_FORMS] = {68464, 68508, 68484};
const int32_t k_alert_texts[7] = {69116, 69134, 69188, 69250, 69298, 69362, 69422};

enum { RACE_ICON = 8, RACE_NEAR_RINGS = 48 };
const float SCHEDULE_LIFE = 30.0f;
// The notice's room at the bottom of the WORLD screen: right of the open chat (to 514 units)
// and left of the radio operator's panel (from 570 units before the right edge), 10 units clear.
const float NOTICE_LEFT = 524.0f, NOTICE_RIGHT = 580.0f;

const float k_plain[3] = {0.8f, 0.85f, 0.9f};
const float k_own[3] = {1.0f, 0.85f, 0.3f};
const float k_other[3] = {0.85f, 0.9f, 0.95f};
const float k_alert[3] = {1.0f, 0.6f, 0.4f};
const float k_scheduled[3] = {1.0f, 0.85f, 0.4f};
const float k_title_marked[3] = {1.0f, 0.8f, 0.3f};
const float k_title[3] = {0.6f, 0.85f, 1.0f};
const float k_waiting[3] = {0.7f, 0.75f, 0.8f};
const float k_empty[3] = {0.8f, 0.9f, 0.95f};

bool race_panel_online() { return online_mode && net_state == NET_ONLINE; }
bool live_enabled() { return online_mode && race_lobby_param(0) != 0; }
// The race panel's height in units, 500 with the live races' block, else 400, and its top on a
// screen H units high: 440 with the block, else 520, or higher where the screen's bottom would
// cut the panel.
float panel_height() { return live_enabled() ? 500.0f : 400.0f; }
float panel_top(float H) { return math_fmin(live_enabled() ? 440.0f : 520.0f, H - panel_height() - 16.0f); }
bool schedule_fresh() {
  float age = game_time - race_schedule_time;
  return race_schedule_count > 0 && age >= 0.0f && age <= SCHEDULE_LIFE;
}

// A line centred at x; a narrowed panel shrinks it to its width.
void race_centred(const BottomDialog& place, float x, float y, float size, const char16_t* t, const float* rgb) {
  if (place.narrow()) size = fit_size(t, size, 10.0f, place.w - 24.0f);
  text_at(x, y, size, t, rgb, 1.0f, 1);
}

// A lobby or result value: a finish time on a traced course, an average speed on a seeded one.
Line& result_value(Line& l, int32_t value, bool seeded) {
  char16_t t[64];
  if (seeded) race_fmt_km(t, (float)value / 1000.0f);
  else race_fmt_time(t, (float)value / 1000.0f);
  return l.add(t);
}

// The panel's course is seeded: offline, or the cell of the scheduled live race.
bool panel_seeded() {
  return !online_mode || (race_live_scheduled && race_lobby_cell_x == race_live_cell_x &&
                          race_lobby_cell_y == race_live_cell_y);
}

void send_ship_to(int32_t x, int32_t y) {
  ship_dest_x = x;
  ship_dest_y = y;
  ship_dest_set = 1;
  race_travel_target_x = x;
  race_travel_target_y = y;
  race_travel_target_set = 1;
  cam_focus_x = cam_focus_z = 11.0f;
}

bool ship_on(int32_t x, int32_t y) { return ship_cell_x == x && ship_cell_y == y; }

}  // namespace

void race_world_reset() {
  race_lobby_cell_x = race_lobby_cell_y = 0;
  std::memset(race_lobby_rows, 0, sizeof race_lobby_rows);
  race_lobby_ready = race_lobby_count = 0;
  race_lobby_a = race_lobby_b = race_lobby_c = 0;
  race_lobby_length = 0;
  race_toolbar_shown = race_column_shown = 0;
  race_travel_target_x = race_travel_target_y = race_travel_target_set = 0;
  // The race form's count and option as before it was first opened.
  race_create_count = 0;
  race_create_option = 4;
  race_keepalive_time = -99.0f;
  race_marked_x = race_marked_y = race_marked_flag = 0;
  std::memset(race_schedule, 0, sizeof race_schedule);
  race_schedule_count = 0;
  race_schedule_time = -1.0e9f;
  // The livery the server's last race result gave the account: the next session's account races
  // in its own, or in the colours of its name until its server gives one.
  race_look_choice = 0;
  // The live race the server announced: the next session's server names its own.
  race_live_scheduled = 0;
  race_live_epoch = 0;
  race_live_epoch_tick = 0;
  race_live_cell_x = race_live_cell_y = 0;
  race_schedule_alert = 0;
  race_schedule_alert_time = -1.0e9f;
  std::memset(race_results, 0, sizeof race_results);
  race_results_count = race_results_own = 0;
  race_results_x = race_results_y = 0;
  race_results_time = -1.0e9f;
  race_server_cell_count = race_site_count = 0;
  race_site_time = -1.0e9f;
  race_marker_block_set = 0;
  race_site_poll_time = -99.0f;
}

static bool send_176(int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t b13, int32_t length) {
  if (!race_panel_online() || length < 12 || length > 14) return false;
  uint8_t m[14] = {};
  m[0] = (uint8_t)length;
  m[1] = 0;
  m[2] = 176;
  m[3] = (uint8_t)sub;
  memcpy(m + 4, &x, 4);
  memcpy(m + 8, &y, 4);
  m[12] = (uint8_t)b12;
  m[13] = (uint8_t)b13;
  net_send(m, length);
  return true;
}

void race_send_msg_ex(int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t b13, int32_t length) {
  if (send_176(sub, x, y, b12, b13, length)) race_keepalive_time = game_time;
}

void race_send_msg(int32_t sub, int32_t x, int32_t y) { send_176(sub, x, y, 0, 0, 12); }

void race_send_restart(int32_t cell_x, int32_t cell_y) {
  race_send_msg(1, cell_x, cell_y);
  race_send_msg(7, cell_x, cell_y);
}

void race_keep_alive() {
  if (!race_panel_online()) return;
  bool joined = false;
  for (int32_t i = 0; i < race_schedule_count && i < RACE_SCHEDULE_ROWS; i++)
    if (race_schedule[i].flags & 1) joined = true;
  float interval = world_substate == 12 || joined ? 3.0f : 10.0f;
  float since = game_time - race_keepalive_time;
  if (since > interval || since < 0.0f) race_send_msg_ex(10, ship_cell_x, ship_cell_y, 0, 0, 12);
}

int32_t race_schedule_at(int32_t x, int32_t y) {
  if (!schedule_fresh()) return -1;
  for (int32_t i = 0; i < race_schedule_count && i < RACE_SCHEDULE_ROWS; i++)
    if (race_schedule[i].x == x && race_schedule[i].y == y) return i;
  return -1;
}

int32_t race_schedule_secs_left(int32_t i) {
  if (i < 0 || i >= RACE_SCHEDULE_ROWS) return 0;
  int32_t passed = math_trunc_int(math_fmax(0.0f, game_time - race_schedule_time));
  return math_imax(0, race_schedule[i].seconds - passed);
}

char16_t* race_fmt_mmss(char16_t* out, int32_t seconds) {
  if (seconds < 0) seconds = 0;
  out = fmt_int(out, seconds / 60);
  *out++ = u':';
  *out++ = (char16_t)(u'0' + seconds % 60 / 10);
  *out++ = (char16_t)(u'0' + seconds % 10);
  *out = 0;
  return out;
}

// The form's racer count and second value go out as one byte each (176 sub 8), so the rules
// values that bound them are taken within a byte, from lo up.
static int32_t form_param(int32_t i, int32_t lo) { return math_imax(lo, math_imin(255, race_lobby_param(i))); }

int32_t race_next_create_count(int32_t current) {
  for (int32_t i = 0; i < 5; i++)
    if (RACE_CREATE_COUNTS[i] > current && RACE_CREATE_COUNTS[i] <= form_param(3, 1)) return RACE_CREATE_COUNTS[i];
  return form_param(2, 1);
}

char16_t* race_create_count_text(char16_t* dst, char16_t* end, int32_t count) {
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(dst, end, lang(L_FORM_COUNT)), end, count);
  return wstr_copy_bounded(p, end, lang(k_racer_forms[plural_form(cfg_language, count)]));
}

int32_t race_next_create_option(int32_t current) { return current + 1 > form_param(4, 2) ? 2 : current + 1; }

// 1 when the form's three buttons, count_w, option_w and request_w wide, hold in one row every
// label they can show. Every racer count and option value the buttons step through is measured,
// not only the ones on show, so that the row never breaks while the player steps them.
static bool form_holds_one_row(float count_w, float option_w, float request_w) {
  const float size = 19.0f, h = 50.0f;
  int32_t counts[7] = {form_param(2, 1), form_param(10, 1)}, n = 2;
  for (int32_t i = 0; i < 5; i++)
    if (RACE_CREATE_COUNTS[i] <= form_param(3, 1)) counts[n++] = RACE_CREATE_COUNTS[i];
  for (int32_t i = 0; i < n; i++) {
    Line l;
    l.p = race_create_count_text(l.b, l.end, counts[i]);
    if (!ui_button_holds(count_w, h, l.text(), size)) return false;
  }
  for (int32_t v = 2; v <= form_param(4, 2); v++) {
    Line l;
    l.add(lang(L_FORM_OPTION)).num(v);
    if (!ui_button_holds(option_w, h, l.text(), size)) return false;
  }
  Line l;
  l.add(lang(L_FORM_REQUEST)).num(race_lobby_param(1));
  return ui_button_holds(request_w, h, l.text(), size);
}

void race_open_panel_at(int32_t x, int32_t y) {
  race_lobby_cell_x = x;
  race_lobby_cell_y = y;
  race_lobby_ready = 0;
  race_lobby_count = 0;
  world_substate = 12;
  race_choose_seed(x, y, 0);
  race_keep_seed = online_mode ? 0 : 1;
  float length;
  if (race_track_seed != 0) {
    length = (float)((math_imin(1100, race_make_pieces((uint32_t)race_track_seed)) - 1) * 4 - 12);
  } else {
    race_gen_track(x, y);
    length = race_track_length;
  }
  race_lobby_length = math_trunc_int(length);
  race_send_msg(1, x, y);
  race_send_msg(7, x, y);
  snd_tone(520.0f, 780.0f, 0.1f, 0.14f, WAVEFORM_SINE);
}

void race_go_to_start() {
  if (!race_near_start_found) return;
  int32_t x = race_near_start_x, y = race_near_start_y;
  if (ship_on(x, y)) race_open_panel_at(x, y);
  else send_ship_to(x, y);
}

// The trip the race icon began has reached its start at (tx, ty). A start on uncleared site
// ground: the airship never moves onto such a cell before its battle is won, so the trip's last
// step leaves it on the neighbouring cell with the start's battle dialog open. The start's race
// panel takes the dialog's place there, the airship standing beside the start, as a click on a
// start on the map opens its panel from afar; closed, it leaves the airship where it stands and
// the cell to be fought from the map as before.
static bool trip_reached(int32_t tx, int32_t ty) {
  bool heading_there = ship_dest_x == tx && ship_dest_y == ty;
  bool arrived = ship_on(tx, ty) && (!ship_dest_set || heading_there);
  bool held_at_start = !ship_dest_set && heading_there && world_substate == 1 && world_target_x == tx &&
                       world_target_y == ty;
  return arrived || held_at_start;
}

bool race_trip_panel_due() {
  int32_t tx = race_travel_target_x, ty = race_travel_target_y;
  return race_travel_target_set && trip_reached(tx, ty) && race_is_start_cell(tx, ty);
}

void race_trip_arrival() {
  if (!race_travel_target_set) return;
  int32_t tx = race_travel_target_x, ty = race_travel_target_y;
  bool heading_there = ship_dest_x == tx && ship_dest_y == ty;
  if (ship_dest_set && !heading_there && !ship_on(ship_dest_x, ship_dest_y)) {
    race_travel_target_set = 0;
  } else if (trip_reached(tx, ty)) {
    // The start's panel opens on arrival, not by a click: the frame's click, if one came, is left
    // to what it was made on (the panel takes none in its first frame).
    race_travel_target_set = 0;
    if (race_is_start_cell(tx, ty)) race_open_panel_at(tx, ty);
  } else if (!heading_there) {
    race_travel_target_set = 0;  // stopped short of the start: the trip was called off
  }
}

int32_t race_start_button(float s, float W) {
  race_trip_arrival();
  race_toolbar_shown = race_column_shown = 0;
  if (!race_find_start_near_ship()) return 0;
  race_toolbar_shown = race_column_shown = 1;
  if (ui_icon_button(W - 656.0f, 20.0f, RACE_ICON, lang(L_BUTTON_TIP), 0)) {
    input_click = 0;
    race_go_to_start();
    return 1;
  }
  return 0;
}

float race_schedule_panel(float y, float s, float W, float cx) {
  if (!live_enabled() || !online_mode) return 0.0f;
  // The race panel's width: its three request buttons narrow with a narrowed panel.
  const BottomDialog place = bottom_dialog_place(W, 840.0f);
  const float k = place.narrow() ? math_fmin(1.0f, (place.w - 20.0f) / 820.0f) : 1.0f;
  if (race_schedule_alert != 0 && game_time - race_schedule_alert_time < 6.0f &&
      game_time >= race_schedule_alert_time) {
    int32_t a = math_imin(7, race_schedule_alert);
    if (a >= 1) race_centred(place, cx, y - 30.0f, 18.0f, lang(k_alert_texts[a - 1]), k_alert);
  }
  int32_t e = race_schedule_at(race_lobby_cell_x, race_lobby_cell_y);
  if (e < 0) {
    if (race_create_count == 0) race_create_count = form_param(10, 1);
    // The count, the option and the request in one row, 820 units across; where the narrowed
    // panel would shrink a label in it past reading (5:4), the count and the option share the
    // first row and the request takes the whole of a second one under them.
    const float left = cx - 410.0f * k, across = 820.0f * k;
    float count_x = left, count_w = 190.0f * k, option_x = cx - 210.0f * k, option_w = 150.0f * k;
    float request_x = cx - 50.0f * k, request_y = y + 4.0f, request_w = 460.0f * k, height = 64.0f;
    if (!form_holds_one_row(count_w, option_w, request_w)) {
      count_w = (across - 10.0f) * 190.0f / 340.0f;
      option_x = left + count_w + 10.0f;
      option_w = across - 10.0f - count_w;
      request_x = left, request_y = y + 58.0f, request_w = across;
      height = 118.0f;
    }
    Line count;
    count.p = race_create_count_text(count.b, count.end, race_create_count);
    if (ui_button(count_x, y + 4.0f, count_w, 50.0f, count.text(), 1, 19.0f))
      race_create_count = race_next_create_count(race_create_count);
    Line option;
    option.add(lang(L_FORM_OPTION)).num(race_create_option);
    if (ui_button(option_x, y + 4.0f, option_w, 50.0f, option.text(), 1, 19.0f))
      race_create_option = race_next_create_option(race_create_option);
    Line request;
    request.add(lang(L_FORM_REQUEST)).num(race_lobby_param(1));
    if (ui_button(request_x, request_y, request_w, 50.0f, request.text(), 1, 19.0f))
      race_send_msg_ex(8, race_lobby_cell_x, race_lobby_cell_y, race_create_count, race_create_option, 14);
    return height;
  }
  const RaceScheduleEntry& r = race_schedule[e];
  Line l;
  if (r.flags & 2) l.add(lang(L_OWN_RACE));
  else l.add(lang(L_RACE_OF)).add(r.name);
  if (r.flags & 4) {
    l.add(lang(L_RUNNING));
  } else {
    char16_t t[24];
    race_fmt_mmss(t, race_schedule_secs_left(e));
    l.add(lang(L_STARTS_IN)).add(t);
  }
  l.add(lang(L_NOTICE_RACE)).num(r.count_b).add(u"/").num(r.count_a).add(lang(L_PRIZE)).num(race_lobby_param(1));
  race_centred(place, cx, y, 20.0f, l.text(), k_scheduled);
  if (r.flags & 4) return 40.0f;
  float jw = math_fmin(320.0f, place.w - 40.0f);
  if (r.flags & 1) {
    if (ui_button(cx - jw / 2.0f, y + 34.0f, jw, 50.0f, lang(r.flags & 2 ? L_LEAVE_OWN : L_LEAVE), 1, 21.0f))
      race_send_msg_ex(9, race_lobby_cell_x, race_lobby_cell_y, 0, 0, 13);
  } else if (ui_button(cx - jw / 2.0f, y + 34.0f, jw, 50.0f, lang(L_JOIN), r.count_b < r.count_a, 21.0f)) {
    race_send_msg_ex(9, race_lobby_cell_x, race_lobby_cell_y, 1, 0, 13);
  }
  return 96.0f;
}

bool race_panel_box(float W, float box[4]) {
  if (world_substate != 12) return false;
  const BottomDialog place = bottom_dialog_place(W, 840.0f);
  const float T = panel_top((float)screen_h / ui_scale);
  box[0] = place.X - place.w / 2.0f, box[2] = place.X + place.w / 2.0f;
  box[1] = T, box[3] = T + panel_height();
  return true;
}

UiWindow wui_race_panel_window = {"race panel", [] { return world_substate == 12; }, [] { world_substate = 0; },
                                  nullptr, nullptr, 0, 0};

void race_panel(float s, float W) {
  ui_window_drawn(&wui_race_panel_window);
  race_keep_alive();
  bool live = live_enabled();
  float B = panel_height();
  float T = panel_top((float)screen_h / s);
  // Between the chat and the right-hand column: on the narrower screens the panel is narrowed to
  // the room between them, its lines shrunk and its buttons scaled to its width.
  const BottomDialog place = bottom_dialog_place(W, 840.0f);
  float cx = place.X;
  ui_panel((cx - place.w / 2.0f) * s, T * s, place.w * s, B * s, 0.95f);
  ui_claim_screen();  // no cell of the map behind or beside it is picked while it is open
  bool h = (race_lobby_ready && race_lobby_a != 0) ||
           (race_marked_flag && race_marked_x == race_lobby_cell_x && race_marked_y == race_lobby_cell_y);
  bool seeded = panel_seeded();
  race_centred(place, cx, T + 10.0f, 30.0f, lang(h ? L_TITLE_MARKED : L_TITLE),
          h ? k_title_marked : k_title);
  Line length;
  int32_t len = math_imax(0, race_lobby_length);
  length.add(lang(seeded ? L_LENGTH_SEEDED : L_LENGTH)).num(len / 1000).add(fmt_decimal_mark(cfg_language)).num(len / 100 % 10).add(lang(L_KM));
  if (h) length.add(lang(L_BONUS)).num(race_param(22) / 100);
  race_centred(place, cx, T + 50.0f, 19.0f, length.text(), k_plain);

  bool own_row = false;
  if (!online_mode) {
    race_centred(place, cx, T + 96.0f, 19.0f, lang(seeded ? L_STATUS_SEEDED : L_STATUS_OFFLINE), k_plain);
  } else if (!race_lobby_ready) {
    race_centred(place, cx, T + 96.0f, 19.0f, lang(L_STATUS_WAITING), k_waiting);
  } else if (race_lobby_count == 0) {
    race_centred(place, cx, T + 96.0f, 19.0f, lang(L_STATUS_EMPTY), k_empty);
  } else {
    for (int32_t i = 0; i < race_lobby_count && i < RACE_LOBBY_ROWS; i++) {
      const RaceLobbyRow& r = race_lobby_rows[i];
      Line l;
      l.num(i + 1).add(u". ").add(r.name).add(lang(L_RESULT_SEP));
      result_value(l, r.value, seeded);
      if (r.byte != 0) l.add(lang(L_ROW_BYTE)).num(r.byte);
      bool own = i + 1 == race_lobby_b;
      own_row = own_row || own;
      race_centred(place, cx, T + 86.0f + 30.0f * (float)i, 21.0f, l.text(), own ? k_own : k_other);
    }
  }
  if (race_lobby_ready && race_lobby_c != 0 && race_lobby_b == 0) {
    Line l;
    l.add(lang(L_OWN_BEST));
    result_value(l, race_lobby_c, seeded);
    race_centred(place, cx, T + 246.0f, 19.0f, l.text(), k_plain);
  }
  float block = 0.0f;
  // The block is at most 118 high (the form in two rows), which leaves the buttons 12 units
  // above the panel's bottom.
  if (live) block = math_fmax(64.0f, race_schedule_panel(T + 290.0f, s, W, cx));
  float by = T + 300.0f + block;
  float k = place.narrow() ? math_fmin(1.0f, (place.w - 40.0f) / 660.0f) : 1.0f;
  if (ui_button(cx - 330.0f * k, by, 320.0f * k, 70.0f, lang(L_START), 1, 28.0f)) {
    input_click = 0;
    race_start(race_lobby_cell_x, race_lobby_cell_y);
    return;
  }
  if (ui_button(cx + 10.0f * k, by, 320.0f * k, 70.0f, lang(L_CLOSE), 1, 28.0f)) {
    input_click = 0;
    world_substate = 0;
    return;
  }
}

void race_results_panel(float x, float y, float s) {
  // The live results list at (x, y) pixels: the place (a dash when the server gave none), the
  // name, the time (a dash without one) and the reward; the player's own row highlighted.
  int32_t n = math_imin(race_results_count, RACE_RESULT_ROWS);
  if (n <= 0) return;
  ui_panel(x, y, 420.0f * s, (28.0f * (float)n + 50.0f) * s, 0.92f);
  ui_text(x + 210.0f * s, y + 10.0f * s, 22.0f * s, lang(L_TITLE), 1.0f, 0.9f, 0.5f, 1.0f, 1);
  for (int32_t i = 0; i < n; i++) {
    const RaceResultRow& r = race_results[i];
    Line l;
    if (r.place > 0) l.num(r.place);
    else l.add(u"-");
    l.add(u". ").add(r.name).add(u"  ");
    if (r.time_ms > 0) {
      char16_t t[32];
      race_fmt_time(t, (float)r.time_ms / 1000.0f);
      l.add(t);
    } else {
      l.add(u"-");
    }
    if (r.reward != 0) l.add(u"  +").num(r.reward);
    const float* c = i + 1 == race_results_own ? k_own : k_other;
    ui_text(x + 24.0f * s, y + (28.0f * (float)i + 44.0f) * s, 19.0f * s, l.text(), c[0], c[1], c[2], 1.0f, 0);
  }
}

int32_t race_notice_panel(float s, float W) {
  race_keep_alive();
  float age = game_time - race_results_time;
  // The live results stand left of the right-hand column, 12 units clear of it: the cell panel
  // drawn there after them, whenever a cell is selected or under the mouse, would hide them. They
  // move down with the goal panel where it takes a row of its own under the toolbar.
  float top = 150.0f + wui_goal_top(W) - 16.0f;
  if (race_results_count > 0 && age >= 0.0f && age < 12.0f) race_results_panel((W - 852.0f) * s, top * s, s);
  if (world_substate == 12 || !schedule_fresh()) return 0;
  const RaceScheduleEntry& e = race_schedule[0];
  int32_t left = race_schedule_secs_left(0);
  if (e.flags & 4) return 0;
  if (!(e.flags & 1) && left <= 0) return 0;
  char16_t t[24];
  race_fmt_mmss(t, left);
  Line l;
  l.add(lang(e.flags & 1 ? L_NOTICE_JOINED : L_NOTICE_NEXT)).add(t).add(lang(L_NOTICE_RACE)).num(e.count_b).add(u"/").num(e.count_a);
  float H = (float)screen_h / s;
  // Between the open chat on the left and the radio operator's message on the right, which share
  // its band at the bottom: on a narrow screen it moves aside from the centre, and on a 5:4 one
  // it narrows to the room between them.
  float w = math_fmin(330.0f, W - NOTICE_LEFT - NOTICE_RIGHT);
  float x = math_fmax(NOTICE_LEFT, math_fmin(W / 2.0f - 165.0f, W - NOTICE_RIGHT - w));
  if (ui_button(x, H - 150.0f, w, 46.0f, l.text(), 1, fit_size(l.text(), 17.0f, 12.0f, w - 20.0f))) {
    input_click = 0;
    if (ship_on(e.x, e.y)) race_open_panel_at(e.x, e.y);
    else send_ship_to(e.x, e.y);
    return 1;
  }
  return 0;
}
