// The points of interest of the online world (see poi_dialog.h): the information box and the
// entry dialog. The entry is a request to the server; its reply (net/encounters.cpp) starts the
// factory run or refuses, and a request the server leaves unanswered is dropped after a while.
#include "worldui/poi_dialog.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/world_calls.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/scene/world_reads.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_poi_dialog_index = -1;
int32_t poi_page = 0;
float poi_request_time = 0.0f;
uint8_t poi_request_record[POI_RECORD_BYTES];
int32_t poi_soldier = -1;
char16_t poi_remarks[2][POI_REMARK_UNITS];
int32_t poi_factory_run = 0;

namespace {

// Language-block texts (byte positions): the mark between a soldier's name and his remark, the
// closing mark after it and the separator of the two status lines.
enum { L_REMARK_OPEN = 67590, L_REMARK_CLOSE = 22860, L_SEPARATOR = 35958 };
enum { NAME_SLOT_LIMIT = 24, PARTICIPANTS_SHOWN = 4 };
const char16_t* const k_grade_names[POI_GRADE_MAX + 1] = {u"", u"I", u"II", u"III", u"IV"};
const float k_poi_dialog_gold[3] = {1.0f, 0.82f, 0.35f};
const float k_red[3] = {1.0f, 0.4f, 0.35f};
const float k_poi_dialog_amber[3] = {1.0f, 0.75f, 0.25f};
const float k_hint[3] = {1.0f, 0.55f, 0.35f};

bool valid_poi(int32_t i) { return i >= 0 && i < world_poi_count && i < WORLD_POIS_MAX; }
const uint8_t* record(int32_t i) { return world_pois[i]; }
bool is_open(const uint8_t* r) { return r[8] != 0; }
bool online() { return online_mode && net_state == NET_ONLINE; }

// A roster member who can go: selected for battle and not recovering.
bool ready(int32_t i) {
  return i >= 0 && i < squad_count && i < SQUAD_SELECT_FLAGS && squad_selected[i] && squad_recovery_left(i) == 0;
}
int32_t first_ready_soldier() {
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++)
    if (ready(i)) return i;
  return -1;
}
const char16_t* soldier_name(int32_t i) {
  const char16_t* n = i >= 0 && i < SQUAD_ROSTER_MAX ? squad_roster[i].name : nullptr;
  return n ? n : u"";
}
const char16_t* slot_name(int32_t slot) {
  int32_t s = slot < NAME_SLOT_LIMIT ? slot : slot & 15;
  const char16_t* n = squad_name_table[s];
  return n ? n : u"";
}

// The seconds left of a count that runs from the list's arrival, written as a duration.
Line& time_left(Line& l, const uint8_t* r, int32_t at) {
  float left = (float)msg_i32(r, at) - (game_time - world_pois_time);
  return l.duration(left > 0.0f ? (int32_t)math_fmin(left, 2.0e9f) : 0);
}

// Sends the entry request (sub 1 alone, sub 4 together) for the point of interest on show.
void send_entry(int32_t sub) {
  const uint8_t* r = record(wui_poi_dialog_index);
  std::memcpy(poi_request_record, r, POI_RECORD_BYTES);
  poi_request_time = game_time;
  poi_request_x = msg_i32(r, 0);
  poi_request_y = msg_i32(r, 4);
  int32_t word = 0;
  if (sub == 1) {
    const Unit& u = squad_roster[poi_soldier];
    word = ((u.kind & 0xFF) << 8) | (u.name_index & 0xFF);
  }
  net_send_world_action(sub, poi_request_x, poi_request_y, poi_soldier, word, 0);
}

void drop_request() { poi_request = 0; }

// The soldiers' buttons: as wide as row_w units shared by per_row of them allows, 130 at most.
float soldier_button_width(int32_t row_w, int32_t per_row) { return (float)math_imin(130, row_w / per_row - 6); }
// 1 when every soldier's name of the first n holds on a button bw wide.
bool names_hold(int32_t n, float bw) {
  for (int32_t i = 0; i < n; i++)
    if (!ui_button_holds(bw, 34.0f, soldier_name(i), 16.0f)) return false;
  return true;
}

// The soldiers' buttons follow their label; a narrowed dialog starts them right after it. They
// stand in one row, or, where a name would shrink past reading in it (seven soldiers on a 5:4
// screen), in two: then the lines and buttons under the row move down by the second row's 40
// units, on both pages, so that the buttons stand where they stood on the page before.
struct SoldierRows {
  float label_x, row_x;  // the label's and the first button's left, in units
  int32_t n, per_row;    // the soldiers shown and how many a row holds
  float bw;              // a button's width
  float drop;            // 40 with a second row, else 0
};
SoldierRows soldier_rows(const BottomDialog& place) {
  const float C = place.X, w = place.w;
  SoldierRows r;
  r.label_x = place.narrow() ? C - w / 2.0f + 16.0f : C - 334.0f;
  r.row_x = place.narrow() ? r.label_x + width_of(16.0f, cat(2482)) + 10.0f : C - 236.0f;
  const int32_t row_w = place.narrow() ? math_trunc_int(C + w / 2.0f - 16.0f - r.row_x) : 560;
  r.n = math_imin(squad_count, SQUAD_ROSTER_MAX);
  r.per_row = math_imax(1, r.n);
  if (r.n > 1 && !names_hold(r.n, soldier_button_width(row_w, r.n))) r.per_row = (r.n + 1) / 2;
  r.bw = soldier_button_width(row_w, r.per_row);
  r.drop = r.n > r.per_row ? 40.0f : 0.0f;
  return r;
}

// The panel stands 584 units down; a joint site's takes the joint entry's row as well.
const float PANEL_TOP = 584.0f;
float panel_height(const uint8_t* r, const SoldierRows& rows) { return ((r[11] & 16) ? 330.0f : 256.0f) + rows.drop; }

}  // namespace

// ---- the point-of-interest facts ----------------------------------------------------------------

int32_t wui_poi_grade(int32_t poi) {
  if (!valid_poi(poi) || !is_open(record(poi))) return 0;
  return math_imax(1, math_imin(POI_GRADE_MAX, record(poi)[11] >> 5));
}

char16_t* wui_poi_grade_text(char16_t* dst, char16_t* end, int32_t poi) {
  int32_t g = wui_poi_grade(poi);
  char16_t* p = wstr_copy_bounded(dst, end, cat(2471));
  p = wstr_copy_bounded(p, end, k_grade_names[g]);
  if (g > 1) {
    p = wstr_copy_bounded(p, end, cat(2472));
    int64_t percent = (int64_t)(g - 1) * data_rules[1129];
    p = fmt_int_bounded(p, end, percent > INT32_MAX ? INT32_MAX : percent < INT32_MIN ? INT32_MIN : (int32_t)percent);
    p = wstr_copy_bounded(p, end, u"%");
  }
  return p;
}

void wui_poi_grade_colour(int32_t poi, float rgb[3]) {
  static const float k_gb[POI_GRADE_MAX + 1][2] = {{0.85f, 0.4f}, {0.85f, 0.4f}, {0.72f, 0.3f}, {0.55f, 0.25f}, {0.38f, 0.25f}};
  int32_t g = wui_poi_grade(poi);
  rgb[0] = 1.0f;
  rgb[1] = k_gb[g][0];
  rgb[2] = k_gb[g][1];
}

void wui_poi_status(int32_t poi, char16_t* line1, char16_t* line2) {
  line1[0] = line2[0] = 0;
  if (!valid_poi(poi)) return;
  const uint8_t* r = record(poi);
  const uint8_t flags = r[11];
  Line a, b;
  if (!is_open(r)) {
    a.add(cat(2461));
    b.add(cat(2462));
  } else if (flags & 2) {
    a.add(cat(2463));
    if (flags & 1) time_left(b.add(cat(2464)), r, 16);
    else b.add(cat(2465));
  } else if (flags & 1) {
    a.add(cat(2466));
    time_left(b.add(cat(2467)), r, 16);
  } else {
    a.add(cat(2468)).num(r[9]);
    if (r[10] != 0) a.add(cat(2469)).num(r[10]);
    time_left(b.add(cat(2470)), r, 12);
  }
  wstr_copy(line1, a.text());
  wstr_copy(line2, b.text());
}

char16_t* wui_soldier_remark(char16_t* dst, char16_t* end, int32_t soldier, int32_t topic) {
  if (dst >= end) return dst;
  *dst = 0;
  if (soldier < 0 || soldier >= SQUAD_ROSTER_MAX || topic < 0) return dst;
  int32_t v = voice_soldier_variant(&squad_roster[soldier]) & 3;
  int32_t r = math_imin(2, (int32_t)(rng_fx_next() * 3.0f));  // a cosmetic pick, not the battle's draws
  char16_t* p = wstr_copy_bounded(dst, end, soldier_name(soldier));
  // Before the server's texts arrive the remark is empty: the name stands alone, without the
  // marks that would quote nothing.
  const char16_t* remark = cat(2575 + 3 * (4 * topic + v) + r);
  if (!remark || !*remark) return p;
  p = wstr_copy_bounded(p, end, lang(L_REMARK_OPEN));
  p = wstr_copy_bounded(p, end, remark);
  return wstr_copy_bounded(p, end, lang(L_REMARK_CLOSE));
}

void wui_poi_choose(int32_t i) {
  poi_soldier = i;
  poi_remarks[0][0] = poi_remarks[1][0] = 0;
  if (i < 0) return;
  wui_soldier_remark(poi_remarks[0], poi_remarks[0] + POI_REMARK_UNITS, i, 0);
  int32_t other = squad_pick_other_ready(i);
  if (other >= 0) wui_soldier_remark(poi_remarks[1], poi_remarks[1] + POI_REMARK_UNITS, other, 1);
}

bool wui_poi_dialog_box(float W, float box[4]) {
  if (world_substate != 10 || !valid_poi(wui_poi_dialog_index)) return false;
  const BottomDialog place = bottom_dialog_place(W, 900.0f);
  box[0] = place.X - place.w / 2.0f, box[2] = place.X + place.w / 2.0f;
  box[1] = PANEL_TOP, box[3] = PANEL_TOP + panel_height(record(wui_poi_dialog_index), soldier_rows(place));
  return true;
}

bool world_poi_target(int32_t* x, int32_t* y) {
  if (world_substate != 10 || !valid_poi(wui_poi_dialog_index)) return false;
  *x = msg_i32(record(wui_poi_dialog_index), 0);
  *y = msg_i32(record(wui_poi_dialog_index), 4);
  return true;
}

// ---- the information box ------------------------------------------------------------------------

void wui_poi_info(int32_t poi, float scale, float width) {
  if (!valid_poi(poi)) return;
  const float W = width, tx = W - 404.0f;
  const bool open = is_open(record(poi));
  ui_panel((W - 420.0f) * scale, 92.0f * scale, 396.0f * scale, 154.0f * scale, 0.9f);
  text_at(tx, 98.0f, 25.0f, cat(open ? 2473 : 2474), k_poi_dialog_gold, 1.0f, 0);
  char16_t a[WUI_TEXT_UNITS], b[WUI_TEXT_UNITS];
  wui_poi_status(poi, a, b);
  text_at(tx, 134.0f, 18.0f, a, NORMAL, 1.0f, 0);
  text_at(tx, 162.0f, 18.0f, b, NORMAL, 1.0f, 0);
  if (open) {
    char16_t g[WUI_TEXT_UNITS];
    wui_poi_grade_text(g, g + WUI_TEXT_UNITS, poi);
    // The grade reads as a sentence here: its first letter is made a capital.
    if ((g[0] >= u'a' && g[0] <= u'z') || (g[0] >= 0x0430 && g[0] <= 0x044F)) g[0] = (char16_t)(g[0] - 0x20);
    float rgb[3];
    wui_poi_grade_colour(poi, rgb);
    text_at(tx, 196.0f, 17.0f, g, rgb, 1.0f, 0);
  } else {
    text_at(tx, 196.0f, 16.0f, cat(2475), DIM, 1.0f, 0);
  }
}

// ---- the dialog ---------------------------------------------------------------------------------

// The dialog closes as its Close button does: its request to the server is dropped.
static void poi_close() {
  drop_request();
  world_substate = 0;
  wui_poi_dialog_index = -1;
  poi_page = 0;
}

// Esc is the dialog's Back, or its Close on the first page.
static int32_t poi_key(int32_t vk) {
  if (vk != 0x1B) return 0;
  if (poi_page == 1) poi_page = 0;
  else poi_close();
  return 1;
}

UiWindow wui_poi_window = {"point of interest", [] { return world_substate == 10; }, poi_close, poi_key, nullptr, 0, 0};

int32_t wui_poi_dialog(float scale, float width) {
  ui_window_drawn(&wui_poi_window);
  const float s = scale;
  // Between the chat and the right-hand column: on the narrower screens the dialog is narrowed to
  // the room between them, its lines shrunk and its buttons scaled to its width.
  const BottomDialog place = bottom_dialog_place(width, 900.0f);
  const float C = place.X, w = place.w;
  const float k = place.narrow() ? math_fmin(1.0f, (w - 40.0f) / 640.0f) : 1.0f;
  auto centred = [&](float x, float y, float size, const char16_t* t, const float* rgb) {
    if (place.narrow()) size = fit_size(t, size, 10.0f, w - 24.0f);
    text_at(x, y, size, t, rgb, 1.0f, 1);
  };
  // A dialog opened anew starts on the squad page: a confirmation belongs to the visit it was
  // asked in, never to a later one.
  static float s_drawn_at = -1.0f;
  if (game_time - s_drawn_at > 0.5f || game_time < s_drawn_at) poi_page = 0;
  s_drawn_at = game_time;
  // 1. A request the server left unanswered is dropped.
  if (poi_request && (game_state != WORLD || !online() || game_time - poi_request_time > (float)data_rules[508])) {
    drop_request();
    ui_notify(cat(2476));
  }
  // 2. The list no longer holds the point of interest: the dialog closes.
  if (!valid_poi(wui_poi_dialog_index)) {
    world_substate = 0;
    wui_poi_dialog_index = -1;
    poi_page = 0;
    return 0;
  }
  const uint8_t* r = record(wui_poi_dialog_index);
  const uint8_t flags = r[11];
  const bool open = is_open(r);
  // 3. A soldier who can no longer go is unchosen; a site that is not open takes the first ready.
  if (poi_soldier >= 0 && !ready(poi_soldier)) wui_poi_choose(-1);
  if (!open && poi_soldier < 0) {
    int32_t first = first_ready_soldier();
    if (first >= 0) wui_poi_choose(first);
  }
  const bool joint = flags & 16;
  const SoldierRows rows = soldier_rows(place);
  const float label_x = rows.label_x, row_x = rows.row_x, bw = rows.bw, drop = rows.drop;
  const int32_t n = rows.n, per_row = rows.per_row;
  // 4-6. Panel, title and the status text.
  const float panel_h = panel_height(r, rows);
  ui_panel((C - w / 2.0f) * s, PANEL_TOP * s, w * s, panel_h * s, 0.94f);
  if (open) {
    Line t;
    char16_t g[WUI_TEXT_UNITS];
    wui_poi_grade_text(g, g + WUI_TEXT_UNITS, wui_poi_dialog_index);
    t.add(cat(2477)).add(g);
    float rgb[3];
    wui_poi_grade_colour(wui_poi_dialog_index, rgb);
    centred(C, 592.0f, 26.0f, t.text(), rgb);
  } else {
    centred(C, 592.0f, 26.0f, cat(2474), k_poi_dialog_gold);
  }
  const char16_t* S = cat(!open ? 2480 : (flags & 8) ? 2479 : 2478);
  int32_t acted = 0;

  if (poi_page == 1) {
    // 7. The confirmation page.
    centred(C, 634.0f, 18.0f, poi_remarks[0], NORMAL);
    centred(C, 664.0f, 17.0f, poi_remarks[1], DIM);
    centred(C, 700.0f, 18.0f, S, k_red);
    centred(C, 728.0f, 17.0f, cat(2481), NORMAL);
  } else {
    // 8. The squad page.
    char16_t a[WUI_TEXT_UNITS], b[WUI_TEXT_UNITS];
    wui_poi_status(wui_poi_dialog_index, a, b);
    Line st;
    st.add(a).add(lang(L_SEPARATOR)).add(b);
    centred(C, 628.0f, 17.0f, st.text(), NORMAL);
    centred(C, 652.0f, 16.0f, S, open ? k_red : INFO);
    text_at(label_x, 688.0f, 16.0f, cat(2482), NORMAL, 1.0f, 0);
    const int32_t mask = world_poi_member_mask();
    for (int32_t i = 0; i < n; i++) {
      const float x = row_x + (float)(i % per_row) * (bw + 6.0f), y = 680.0f + 40.0f * (float)(i / per_row);
      if (i == poi_soldier) ui_fill_rect((x - 3.0f) * s, (y - 3.0f) * s, (bw + 6.0f) * s, 40.0f * s, k_poi_dialog_amber[0], k_poi_dialog_amber[1], k_poi_dialog_amber[2], 1.0f);
      if (ui_button(x, y, bw, 34.0f, soldier_name(i), ready(i), 16.0f)) {
        wui_poi_choose(i);
        snd_tone(520.0f, 700.0f, 0.12f, 0.15f, WAVEFORM_SINE);
        acted = 1;
      }
      if (mask & (1 << i)) ui_fill_rect((x + bw - 10.0f) * s, (y + 3.0f) * s, 7.0f * s, 7.0f * s, GOOD[0], GOOD[1], GOOD[2], 1.0f);
    }
    centred(C, 724.0f + drop, 17.0f, poi_soldier >= 0 ? poi_remarks[0] : cat(2483), NORMAL);
  }

  // 9. Who else entered.
  const int32_t count = net_poi_details_received ? math_imin(net_poi_detail_count, POI_DETAIL_ROWS) : 0;
  if (open && count > 0) {
    Line p;
    p.add(cat(2484));
    const int32_t first = math_imax(0, count - PARTICIPANTS_SHOWN);
    for (int32_t i = first; i < count; i++) {
      if (i > first) p.add(u", ");
      p.add(slot_name(net_poi_details[i][0]));
    }
    if (count > PARTICIPANTS_SHOWN) p.add(cat(2485)).num(count - PARTICIPANTS_SHOWN);
    centred(C, 816.0f + drop, 14.0f, p.text(), DIM);
  }
  // 10. The hint.
  const bool any_ready = first_ready_soldier() >= 0;
  if (!any_ready) centred(C, 816.0f + drop, 15.0f, cat(2486), k_hint);
  else if (!online()) centred(C, 816.0f + drop, 15.0f, cat(2487), k_hint);
  else if ((flags & 6) == 0) centred(C, 816.0f + drop, 15.0f, cat(open ? 2488 : 2489), k_hint);

  const bool free_to_ask = !poi_factory_run && net_world_action_count == 0 && !poi_request && online() && poi_soldier >= 0;
  // 11. The joint entry and how many wait for it.
  if (joint) {
    if (wui_dialog_button(C - 320.0f * k, 842.0f + drop, 290.0f * k, cat(2490), free_to_ask)) {
      poi_request = 2;
      send_entry(4);
      acted = 1;
    }
    Line l;
    l.add(cat(2491)).num(math_imax(1, event_leaderboard.count)).add(cat(2421)).num(event_leaderboard.head3);
    l.add(cat(2492)).num(event_leaderboard.head4);
    text_at(C + 30.0f * k, 850.0f + drop, place.narrow() ? fit_size(l.text(), 15.0f, 10.0f, w / 2.0f - 30.0f * k - 16.0f) : 15.0f,
            l.text(), NORMAL, 1.0f, 0);
  }
  // 12. Enter (or, on an open site, first the confirmation page).
  if (wui_dialog_button(C - 320.0f * k, 756.0f + drop, 290.0f * k, cat(poi_page == 1 ? 2493 : 2494), free_to_ask && (flags & 6) == 4)) {
    acted = 1;
    if (poi_page == 0 && open) {
      poi_page = 1;
    } else {
      char16_t remark[POI_REMARK_UNITS];
      wui_soldier_remark(remark, remark + POI_REMARK_UNITS, poi_soldier, 2);
      ui_notify(remark);
      poi_request = 1;
      send_entry(1);
    }
  }
  // 13. Back, or close.
  if (wui_dialog_button(C + 30.0f * k, 756.0f + drop, 290.0f * k, cat(poi_page == 1 ? 2495 : 2496), 1)) {
    acted = 1;
    if (poi_page == 1) poi_page = 0;
    else poi_close();
  }
  // A click on the dialog goes no further than the dialog.
  if (ui_mouse_over(C - w / 2.0f, PANEL_TOP, w, panel_h) && input_click) input_click = 0;
  return acted;
}
