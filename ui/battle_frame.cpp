// The battle frame over the 3D battle in PLAY: the units' labels with the cursor's tips, the
// mission panel, the squad list with its two toggles, the action bar of the selected soldier with
// its order cards, the target panel while aiming, the order-mode hints and the banners.
#include "app/app_main.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/actions.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "battle/setup.h"
#include "net/net.h"
#include "scene/scene.h"
#include "squad/campaign_base.h"
#include "squad/goals.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/gfx.h"
#include "scene/fx.h"
#include "squad/squad.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"

// ---- layout of the action bar ----------------------------------------------------------------

float ui_hud_pitch() {
  float wu = (float)screen_w / ui_scale;
  return math_fmin(158.0f, (wu - 624.0f) / 7.0f);
}

float ui_hud_row_left() {
  float wu = (float)screen_w / ui_scale, d = ui_hud_pitch();
  return math_clamp(wu / 2.0f - 3.5f * d, 326.0f, wu - 298.0f - 7.0f * d);
}

void ui_hud_button_rect(int32_t id, float* x, float* y, float* w, float* h) {
  float s = ui_scale, wu = (float)screen_w / s, H = (float)screen_h;
  float d = ui_hud_pitch(), f = ui_hud_row_left();
  float g = math_fmax(wu - 340.0f, 7.0f * d + f + 2.0f);
  switch (id) {
    case 6: *x = g * s, *y = H - 212.0f * s, *w = (wu - 20.0f - g) * s, *h = 196.0f * s; return;
    case 7:
    case 8: *x = (float)screen_w / 2 - 130.0f * s, *y = H - 172.0f * s, *w = 260.0f * s, *h = 60.0f * s; return;
    case 10: *x = (float)screen_w / 2 + 160.0f * s, *y = H - 172.0f * s, *w = 200.0f * s, *h = 60.0f * s; return;
    case 11:
    case 12:
      *x = (f + d - 71.0f) * s, *w = 380.0f * s, *h = 56.0f * s;
      *y = H - 92.0f * s - (id == 11 ? 132.0f : 70.0f) * s;
      return;
    case 13:
      // Over the row's first cards, left of the objective's button in the middle: a screen
      // narrower than 1456 units (4:3 and squarer) leaves less than its 260 units between them,
      // and it narrows to keep the cards' gap of 8.
      *x = (f + 4.0f) * s, *y = H - 172.0f * s, *h = 60.0f * s;
      *w = math_fmin(260.0f, wu / 2.0f - 130.0f - 8.0f - (f + 4.0f)) * s;
      return;
    default: break;
  }
  float k = id == 9 ? 6.0f : (float)id;
  *x = (k * d + f + 4.0f) * s, *y = H - 92.0f * s, *w = (d - 8.0f) * s, *h = 74.0f * s;
}

// ---- head-up display pieces ----------------------------------------------------------------

void battle_hud_card_frame(float x, float y, float w, float h, int32_t flag, int32_t hover, int32_t lit) {
  float s = ui_scale, d = hover ? 2.0f * s : 0.0f;
  ui_fill_rect(x + 5 * s, y + 6 * s, w, h, 0, 0, 0, hover ? 0.2f : 0.45f);
  float X = x + d, Y = y + d;
  ui_fill_rect(X, Y, w, h, 0.03f, 0.07f, 0.1f, 0.92f);
  float a, b;
  if (lit && flag) ui_fill_rect(X, Y, w, h / 2, 0.14f, 0.3f, 0.38f, 0.55f), a = 0.8f, b = 0.45f;
  else if (lit) ui_fill_rect(X, Y, w, h / 2, 0.105f, 0.225f, 0.285f, 0.55f), a = 0.6f, b = 0.3375f;
  else ui_fill_rect(X, Y, w, h / 2, 0.063f, 0.135f, 0.171f, 0.55f), a = 0.36f, b = 0.2025f;
  if (hover) ui_fill_rect(X, Y, w, h, 0.1f, 0.5f, 0.65f, 0.45f);
  else if (lit && flag) ui_fill_rect(X, Y, w, h, 0.1f, 0.4f, 0.5f, 0.35f);
  ui_fill_rect(X, Y, w, 3 * s, 0.55f, 0.9f, 1.0f, hover ? 0.35f : a);
  ui_fill_rect(X, Y, 2 * s, h, 0.4f, 0.75f, 0.85f, hover ? 0.2f : b);
  ui_fill_rect(X, Y + h - 3 * s, w, 3 * s, 0, 0, 0, 0.7f);
  ui_fill_rect(X + w - 2 * s, Y, 2 * s, h, 0, 0, 0, 0.55f);
}

void battle_hud_pips(float x, float y, int32_t filled, int32_t count, float step, float h, int32_t red) {
  float s = ui_scale;
  for (int32_t i = 0; i < count; i++) {
    if (i < filled) {
      if (red) ui_fill_rect(x + i * step, y, step - 1.5f * s, h, 1.0f, 0.25f, 0.15f, 0.95f);
      else ui_fill_rect(x + i * step, y, step - 1.5f * s, h, 0.25f, 0.9f, 1.0f, 0.95f);
    } else {
      ui_fill_rect(x + i * step, y, step - 1.5f * s, h, 0.12f, 0.13f, 0.15f, 0.85f);
    }
  }
}

float ui_fit_size(const char16_t* text, float size, float width, float floor) {
  // Measured in pixels, compared in units: on a screen below 1080 lines a text measured in
  // pixels looks narrower than it is and would keep a size that runs past its room.
  float s = ui_scale;
  while (size > floor && ui_text_width(size * s, text) > width * s) size -= 0.5f;
  return size;
}

// ---- small text builders -------------------------------------------------------------------

char16_t* ui_put_text(char16_t* p, char16_t* end, const char16_t* t) {
  while (t && *t && p < end - 1) *p++ = *t++;
  *p = 0;
  return p;
}

char16_t* ui_put_int(char16_t* p, char16_t* end, int32_t v) {
  char16_t digits[12];
  int32_t n = 0;
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do digits[n++] = (char16_t)(u'0' + u % 10); while ((u /= 10) && n < 11);
  if (v < 0 && p < end - 1) *p++ = u'-';
  while (n > 0 && p < end - 1) *p++ = digits[--n];
  *p = 0;
  return p;
}

// ---- near misses between the frame's pieces ---------------------------------------------------

// A box on the screen in pixels, corners (x0, y0) and (x1, y1).
struct ScreenBox {
  float x0, y0, x1, y1;
};

static bool boxes_meet(const ScreenBox& a, const ScreenBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The pieces of the frame that take the clicks where they stand this frame, in pixels: at the
// top right the squad list's rows, its auto-play button and its option toggle; at the bottom the
// bar's strip, the unit panel, the weapon boxes, each card over the bar with the band under it
// and the target panel. Two of them that stand less far apart than a card over the bar is tall
// read as one block, and a click between them is a near miss of one of them: it gives no order
// on the field behind. Farther apart, the battle shows between them and takes its clicks.
static const float k_near_miss = 60.0f;  // units
enum { FRAME_PIECES_MAX = BATTLE_UNIT_SLOTS + 16 };
static ScreenBox s_pieces[FRAME_PIECES_MAX];
static int32_t s_piece_count = 0;

static void frame_piece(float x, float y, float w, float h) {
  if (s_piece_count < FRAME_PIECES_MAX) s_pieces[s_piece_count++] = ScreenBox{x, y, x + w, y + h};
}

// Whether a third piece stands across the whole space between two pieces (the box gap): the two
// spaces beside it, between it and each of the two, are claimed as their own pairs' and hold the
// whole of this one, which would cross their borders.
static bool gap_crossed(const ScreenBox& gap, int32_t i, int32_t j, bool side_by_side) {
  for (int32_t k = 0; k < s_piece_count; k++) {
    if (k == i || k == j) continue;
    const ScreenBox& c = s_pieces[k];
    bool across = side_by_side ? c.y0 <= gap.y0 && c.y1 >= gap.y1 && c.x0 >= gap.x0 && c.x1 <= gap.x1
                               : c.x0 <= gap.x0 && c.x1 >= gap.x1 && c.y0 >= gap.y0 && c.y1 <= gap.y1;
    if (across) return true;
  }
  return false;
}

// Claims the space between each two pieces that stand near each other, side by side (over the
// height they share) or one over the other (over the width they share).
static void claim_near_misses() {
  float near = k_near_miss * ui_scale;
  for (int32_t i = 0; i < s_piece_count; i++)
    for (int32_t j = i + 1; j < s_piece_count; j++) {
      const ScreenBox &a = s_pieces[i], &b = s_pieces[j];
      float left = math_fmin(a.x1, b.x1), right = math_fmax(a.x0, b.x0);
      float top = math_fmin(a.y1, b.y1), bottom = math_fmax(a.y0, b.y0);
      // right > left: apart side by side; bottom > top: apart one over the other.
      if (right > left && right - left < near && bottom < top &&
          !gap_crossed(ScreenBox{left, bottom, right, top}, i, j, true))
        ui_claim_row_clicks(left, bottom, right - left, top - bottom);
      if (bottom > top && bottom - top < near && right < left &&
          !gap_crossed(ScreenBox{right, top, left, bottom}, i, j, false))
        ui_claim_row_clicks(right, top, left - right, bottom - top);
    }
}

// ---- mission panel and squad list ----------------------------------------------------------

// The objective's description under the panel, by objective type 0..14; while the signal flare
// is on, the flare's own (the goal the objective line names then).
enum { OBJECTIVE_TEXT_FIRST = 2060, OBJECTIVE_TEXT_PITCH = 55, OBJECTIVE_TEXT_FLARE = 21030 };

static char16_t* put_turns_left(char16_t* p, char16_t* end, int32_t until) {
  p = ui_put_text(p, end, data_text + 16109);
  return ui_put_int(p, end, math_imax(0, until - battle_turn + 1));
}

static char16_t* put_points(char16_t* p, char16_t* end) {
  int32_t taken = 0;
  for (int32_t i = 0; i < battle_point_count && i < BATTLE_POINTS_MAX; i++) taken += battle_points[i].taken != 0;
  p = ui_put_int(p, end, taken);
  p = ui_put_text(p, end, u"/");
  return ui_put_int(p, end, battle_point_count);
}

static bool machines_alerted() {
  for (int32_t i = 0; i < battle_unit_count; i++)
    if (battle_units[i].alive && battle_units[i].side != 0 && battle_units[i].alerted) return true;
  return false;
}

// The objective part of the panel's second line.
static void objective_part(char16_t* p, char16_t* end) {
  auto text = [&](int32_t at) { p = ui_put_text(p, end, data_text + at); };
  if (battle_flare) return text(18951);
  switch (battle_obj) {
    case 0:
      if (battle_score_mode) text(battle_duel == 2 || battle_duel == 5 ? 19024 : 19057);
      else text(19091);
      return;
    case 1: text(19134), p = put_points(p, end), p = put_turns_left(p, end, battle_turn_limit); return;
    case 2:
      if (battle_vip_unit >= 0) text(19223);
      else if (battle_mission_type() == 19 && battle_point_count > 0 && !battle_points[0].taken) text(19153);
      else text(battle_has_mission() ? 19176 : 19193);
      return;
    case 4: text(19113); return;
    case 5: text(19145), p = put_points(p, end), p = put_turns_left(p, end, battle_turn_limit); return;
    case 6: text(19302), p = put_turns_left(p, end, battle_turn_limit); return;
    case 7: text(19267); return;
    case 8:
      if (battle_extract_turn != 0) text(19412), p = put_turns_left(p, end, battle_extract_turn);
      else text(19433), p = put_points(p, end);
      return;
    case 9: text(19321); return;
    case 10:
      if (battle_turn < 5) text(19359), p = ui_put_int(p, end, 5 - battle_turn);
      else text(19396), p = put_turns_left(p, end, battle_turn_limit);
      return;
    case 11:
      text(19451), p = ui_put_int(p, end, battle_held_turns), p = ui_put_text(p, end, u"/6");
      p = put_turns_left(p, end, battle_turn_limit);
      return;
    case 12: text(battle_exit_unit >= 0 ? 16064 : 16090); return;
    case 13: text(machines_alerted() || battle_alarm ? 19091 : 19457); return;
    case 14: text(19249), p = put_turns_left(p, end, battle_turn_limit); return;
    case 15: mission_status_text(p, end); return;
    default: text(19491), p = put_turns_left(p, end, battle_turn_limit); return;
  }
}

// The mission panel's two lines, their sizes and the panel's width in units, laid out before the
// units' labels are drawn so that the labels can keep off the panel.
struct MissionPanel {
  char16_t title[128], line[256];
  float title_size, line_size, width;
  float block_w, block_h;  // the panel with the lines under it and the report button, in units from (20, 20)
  // The block's pieces (units): the panel, the map's line, the description's lines and the report
  // button, each where it is drawn.
  ScreenBox pieces[4];
  int32_t piece_count;
  float columns_top;       // the top (units) of the squad list's columns after the first
};

static const char16_t* mission_description() {
  if (battle_obj < 0 || battle_obj >= 15) return nullptr;
  return data_text + (battle_flare ? OBJECTIVE_TEXT_FLARE : OBJECTIVE_TEXT_FIRST + OBJECTIVE_TEXT_PITCH * battle_obj);
}

static void mission_panel_layout(float wu, MissionPanel* m) {
  float s = ui_scale;
  char16_t* p;
  char16_t *title = m->title, *line = m->line;
  if (online_mode) {
    p = ui_put_text(title, title + 128, data_text + 18869);
  } else {
    p = ui_put_text(title, title + 128, data_text + (base_offer_chosen > 0 ? 18878 : 18892));
    p = ui_put_int(p, title + 128, base_campaign_level);
    p = ui_put_text(p, title + 128, data_text + 17979);
  }
  ui_put_text(p, title + 128, battle_mission_title());
  p = ui_put_text(line, line + 256, data_text + 18902);
  p = ui_put_int(p, line + 256, battle_turn);
  p = ui_put_text(p, line + 256, data_text + 17979);
  if (battle_vip_rule) {
    p = ui_put_text(p, line + 256, data_text + 18907);
    p = ui_put_int(p, line + 256, battle_vip_progress);
    p = ui_put_text(p, line + 256, u"/");
    p = ui_put_int(p, line + 256, battle_vip_needed);
    p = ui_put_text(p, line + 256, data_text + 18943);
  }
  objective_part(p, line + 256);
  bool op = battle_obj == 15;
  // The texts start 14 units in; on the right the panel keeps 20 units past their end, so that
  // the corner rivets (reaching 11 units in) stand 9 units clear of the longest line at any width.
  const float room = wu - 310 - 34;
  float ts = ui_fit_size(title, 26, op ? 450 : room, 15);
  float ls = ui_fit_size(line, 20, op ? 450 : room, 13);
  if (op) ls = ui_fit_size(line, ls, room, 13);
  float widest = math_fmax(ui_text_width(ts * s, title), ui_text_width(ls * s, line)) / s;
  m->title_size = ts, m->line_size = ls, m->width = math_clamp(widest + 34, 480, wu - 310);
  // Under the panel: the map's name, the objective's description and, online, the report button.
  float map_w = ui_text_width(19 * s, battle_map_name()) / s;
  float right = math_fmax(m->width, 14 + map_w), bottom = 121;
  float description_foot = 0;
  m->piece_count = 0;
  m->pieces[m->piece_count++] = ScreenBox{20, 20, 20 + m->width, 90};
  m->pieces[m->piece_count++] = ScreenBox{34, 98, 34 + map_w, 98 + 1.2f * 19};
  if (const char16_t* desc = mission_description()) {
    right = math_fmax(right, 14 + math_fmin(wu - 340, ui_text_width(17 * s, desc) / s));
    ui_wrap_measure_only = 1;
    description_foot = ui_text_wrapped(34, 118, wu - 340, 17, desc, 0, 0, 0);
    ui_wrap_measure_only = 0;
    bottom = math_fmax(bottom, description_foot);
    // The last line's foot: the returned y is a line's step (1.35 of the size) below its top.
    m->pieces[m->piece_count++] = ScreenBox{34, 118, 34 + ui_wrap_widest, description_foot - 0.15f * 17};
  }
  // The squad list's later columns stand below the lowest the block reaches in this battle (its
  // report button's foot at 178 online), 12 units clear, whatever the turn's line says, so that
  // the rows do not move as the mission panel's lines change or the report button comes and goes.
  m->columns_top = math_fmax(178, description_foot) + 12;
  if (online_mode && !ui_report_visible && !ui_menu_open && !battle_hold) {
    bottom = math_fmax(bottom, 178);
    m->pieces[m->piece_count++] = ScreenBox{20, 152, 256, 178};
  }
  m->block_w = right, m->block_h = bottom - 20;
}

static void mission_panel(float wu, const MissionPanel& m) {
  float s = ui_scale, ts = m.title_size, ls = m.line_size;
  ui_panel(20 * s, 20 * s, m.width * s, 70 * s, 0.6f);
  ui_text(34 * s, (28 + (26 - ts) / 2) * s, ts * s, m.title, 0.6f, 0.95f, 1.0f, 1, 0);
  ui_text(34 * s, (58 + (20 - ls) / 2) * s, ls * s, m.line, 0.8f, 0.85f, 0.9f, 1, 0);
  ui_text(34 * s, 98 * s, 19 * s, battle_map_name(), 0.65f, 0.75f, 0.8f, 1, 0);
  if (const char16_t* desc = mission_description()) {
    ui_text_wrapped(34, 118, wu - 340, 17, desc, 0.65f, 0.95f, 0.8f);
  } else {
    mission_hud_markers();
  }
  base_event_chips(34, 150, 0);
}

// The squad list stands in columns from the right edge, 260 units apart. The first holds at most
// UI_SQUAD_FIRST_COLUMN_ROWS rows with the two toggles under them, all above the unit panel at the
// bottom right (868 units from the top); a longer list goes on in the columns to its left, each
// from below the mission panel's block (its map line, description and report button) down to the
// same foot, so that every row stays whole on the screen.
constexpr float SQUAD_COLUMN_STEP = 260.0f;
constexpr float SQUAD_ROW_STEP = 68.0f;
constexpr float SQUAD_LIST_FOOT = 860.0f;  // the rows' lowest edge, 8 units above the unit panel
constexpr int32_t LATER_ROWS_MAX = (int32_t)BATTLE_UNIT_SLOTS - (int32_t)UI_SQUAD_FIRST_COLUMN_ROWS;

// The target panel while aiming, centred over the bar (pixels).
static ScreenBox target_panel_box() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  return ScreenBox{W / 2 - 270 * s, H - 350 * s, W / 2 + 270 * s, H - 182 * s};
}

// Where the rows after the first column stand (units, their top left), in the list's order, as
// this frame lays them out.
static float s_later_x[LATER_ROWS_MAX], s_later_y[LATER_ROWS_MAX];

// The later columns' places, each 250 x 60, from top (the mission block's foot) down to the foot,
// in the columns on the screen. The middle of the screen holds, at one time or another, what the
// rows must not stand under or over, and their places stay where they are whatever shows: at the
// bottom the target panel while aiming, with the orders' hints centred under it (narrower than
// the panel) and over it the firing line's preview (its three cells' lines 220 units apart), and
// the overwatch's two choices; higher up the pause overlay's title, the line under it and its
// report button, over the dimmed battle. The rows take the places clear of both first, column by
// column from the right, then those under the pause overlay, then those at the bottom; past the
// screen's left edge the columns go on as far as the rest needs.
static void later_columns_layout(float wu, float top) {
  float s = ui_scale, C = wu / 2, hu = (float)screen_h / s;
  ScreenBox bottom[3];
  bottom[0] = target_panel_box();
  bottom[0].y1 = (float)screen_h;
  // The preview's lines, 18 units high, stand at H - 414 and H - 390.
  bottom[1] = ScreenBox{(C - 340) * s, (hu - 414) * s, (C + 340) * s, (hu - 390 + 22) * s};
  float x, y, w, h, x2, y2, w2, h2;
  ui_hud_button_rect(11, &x, &y, &w, &h);
  ui_hud_button_rect(12, &x2, &y2, &w2, &h2);
  bottom[2] = ScreenBox{math_fmin(x, x2), y, math_fmax(x + w, x2 + w2), y2 + h2};
  float pause_units[3][4];
  ui_pause_overlay_boxes(pause_units);
  ScreenBox pause[3];
  for (int32_t i = 0; i < 3; i++)
    pause[i] = ScreenBox{pause_units[i][0] * s, pause_units[i][1] * s, pause_units[i][2] * s, pause_units[i][3] * s};
  // 0: clear of both, 1: under the pause overlay, 2: at the bottom.
  auto kind = [&](float rx, float ry) {
    ScreenBox row{rx * s, ry * s, (rx + 250) * s, (ry + 60) * s};
    for (const ScreenBox& b : bottom)
      if (boxes_meet(row, b)) return 2;
    for (const ScreenBox& b : pause)
      if (boxes_meet(row, b)) return 1;
    return 0;
  };
  int32_t per = math_imax(1, (int32_t)((SQUAD_LIST_FOOT - 60.0f - top) / SQUAD_ROW_STEP) + 1);
  int32_t columns = math_imax(0, (int32_t)((wu - 290.0f) / SQUAD_COLUMN_STEP));  // each from x 20 or more
  int32_t n = 0;
  for (int32_t wanted = 0; wanted <= 2; wanted++)
    for (int32_t c = 1; c <= columns && n < LATER_ROWS_MAX; c++)
      for (int32_t j = 0; j < per && n < LATER_ROWS_MAX; j++) {
        float rx = wu - 270 - SQUAD_COLUMN_STEP * (float)c, ry = top + SQUAD_ROW_STEP * (float)j;
        if (kind(rx, ry) == wanted) s_later_x[n] = rx, s_later_y[n++] = ry;
      }
  for (int32_t k = 0; n < LATER_ROWS_MAX; k++, n++) {
    s_later_x[n] = wu - 270 - SQUAD_COLUMN_STEP * (float)(columns + 1 + k / per);
    s_later_y[n] = top + SQUAD_ROW_STEP * (float)(k % per);
  }
}

int32_t ui_squad_first_column_rows(int32_t rows) { return math_imin(rows, UI_SQUAD_FIRST_COLUMN_ROWS); }

// Where the k-th listed unit's row stands (units, its top left).
static void squad_row_place(float wu, int32_t k, float* x, float* y) {
  if (k < UI_SQUAD_FIRST_COLUMN_ROWS) {
    *x = wu - 270, *y = 20.0f + SQUAD_ROW_STEP * (float)k;
    return;
  }
  int32_t later = math_imin(k - UI_SQUAD_FIRST_COLUMN_ROWS, LATER_ROWS_MAX - 1);
  *x = s_later_x[later], *y = s_later_y[later];
}

// The k-th listed unit's row as a box on the screen (pixels).
static ScreenBox squad_row_box(float wu, int32_t k) {
  float s = ui_scale, x, y;
  squad_row_place(wu, k, &x, &y);
  return ScreenBox{x * s, y * s, (x + 250) * s, (y + 60) * s};
}

// Returns the number of listed units.
static int32_t squad_list(float wu) {
  float s = ui_scale;
  int32_t k = 0;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit& u = battle_units[i];
    if (u.side != 0) continue;
    float x, y;
    squad_row_place(wu, k, &x, &y);
    bool selected = i == battle_selected_unit;
    ui_panel(x * s, y * s, 250 * s, 60 * s, selected ? 0.85f : 0.5f);
    frame_piece(x * s, y * s, 250 * s, 60 * s);
    if (selected) ui_fill_rect(x * s, y * s, 4 * s, 60 * s, 0.3f, 0.95f, 1.0f, 1);
    if (u.name) ui_text((x + 12) * s, (y + 5) * s, 21 * s, u.name, 1, 1, 1, u.alive ? 1.0f : 0.35f, 0);
    if (u.alive) {
      ui_hover_tooltip(u.kind, &u, x * s, y * s, 250 * s, 60 * s);
      float pw = math_fmin(9.0f, 170.0f / (float)math_imax(1, u.max_hp)) * s;
      battle_hud_pips((x + 12) * s, (y + 38) * s, u.hp, u.max_hp, pw, 8 * s, 0);
      for (int32_t a = 0; a < u.ap; a++)
        ui_fill_rect((x + 226 - 18.0f * a) * s, (y + 37) * s, 13 * s, 13 * s, 1.0f, 0.75f, 0.2f, 1);
    }
    k++;
  }
  return k;
}

void ui_battle_loot_toggle() {
  cfg_option_b2 = !cfg_option_b2;
  cfg_save();
  ui_show_banner(data_text + (cfg_option_b2 ? 19695 : 19774));
  ui_banner_time = 6.0f;
}

// A button of the squad list's column (units): a piece of the column, which holds the battle's
// pick where it stands as the list's rows do, so that the cell behind lights under no button. 1 on
// the frame it takes the click.
static int32_t column_button(float x, float y, float w, float h, const char16_t* label, float size,
                             UiSite site = UI_HERE) {
  float s = ui_scale;
  int32_t pressed = ui_button(x, y, w, h, label, 1, size, site);
  ui_claim_row_clicks(x * s, y * s, w * s, h * s);
  frame_piece(x * s, y * s, w * s, h * s);
  return pressed;
}

// Returns whether the two buttons are shown.
static bool toggles(float wu, int32_t r) {
  float s = ui_scale;
  if (battle_duel || battle_intro_timer > 0.0f || battle_result_countdown > 0) return false;
  // They stand under the first column; the click on either is taken as the frame draws it.
  r = ui_squad_first_column_rows(r);
  if (column_button(wu - 270, 68.0f * r + 24, 250, 40, data_text + (battle_auto_play ? 19611 : 19630), 17))
    battle_auto_play = !battle_auto_play;
  if (column_button(wu - 270, 68.0f * r + 70, 250, 28, data_text + (cfg_option_b2 ? 19644 : 19670), 14))
    ui_battle_loot_toggle();
  if (battle_auto_play) {
    float a = 0.6f + 0.4f * math_sin(4.0f * game_time);
    ui_fill_rect((wu - 270) * s, (68.0f * r + 62) * s, 250 * s, 3 * s, 0.3f, 1.0f, 0.5f, a);
    ui_text((float)screen_w / 2, 150 * s, 20 * s, data_text + 19856, 0.5f, 1.0f, 0.7f, 1, 1);
  }
  return true;
}

void ui_pause_language_place(float* x, float* y) {
  int32_t rows = 0;
  for (int32_t i = 0; i < battle_unit_count; i++) rows += battle_units[i].side == 0;
  // 12 units under the option toggle at the first column's foot (68 r + 70, 28 high): at most
  // 858 units down, on the screen at every count.
  *x = (float)screen_w / ui_scale - 180.0f;
  *y = 68.0f * (float)ui_squad_first_column_rows(rows) + 110.0f;
}

// ---- action bar ----------------------------------------------------------------------------

static const int32_t k_slot_label[5] = {19910, 16911, 19916, 19925, 19934};
static const int32_t k_slot_desc[7] = {5600, 5630, 5660, 5690, 5720, 0, 5750};

// The hovered card's description (null for none) and the top (pixels) of the highest piece over the
// bar's cards, as the bar lays them out this frame.
static const char16_t* s_card_description = nullptr;
static float s_over_bar_top = 0.0f;

static int32_t slot_pressed(int32_t id) {
  int32_t m = battle_order_mode, sub = battle_order_sub;
  switch (id) {
    case 0: return m == 1 && sub == 0;
    case 1: return battle_overwatch_menu != 0;
    case 4: return m == 2 && sub == 0;
    case 5: return m == 3 || m == 5 || ((m == 1 || m == 2) && sub != 0);
    default: return 0;
  }
}

// A card of the bar or over it is a control on its rectangle: the pick between frames finds the
// card the last frame showed under the pointer (battle_hover_slot), which gives its order.
static void card_control(int32_t id, UiSite site = UI_HERE) {
  float x, y, w, h;
  ui_hud_button_rect(id, &x, &y, &w, &h);
  ui_mouse_in_one_of_px(x, y, w, h, (uint32_t)(id + 1), site);
}

static void order_card(int32_t id, const Unit& u) {
  float s = ui_scale, x, y, w, h;
  ui_hud_button_rect(id, &x, &y, &w, &h);
  card_control(id);
  int32_t hovered = battle_hover_slot == id, pressed = slot_pressed(id);
  int32_t available = battle_order_available(id);
  battle_hud_card_frame(x, y, w, h, pressed, hovered, available);
  if (pressed) x += 2 * s, y += 2 * s;
  float alpha = available ? 1.0f : 0.35f;
  const UnitType& type = data_unit_types[u.kind < 0 || u.kind >= UNIT_KIND_COUNT ? 0 : u.kind];
  const char16_t* label = id == 5 ? (type.text ? type.text : u"") : data_text + (id == 9 ? 19950 : k_slot_label[id]);
  float size = 22;
  if (ui_text_width(22 * s, label) > w - 12 * s) size = ui_fit_size(label, 18, (w - 8 * s) / s, 11);
  ui_text(x + w / 2, y + (12 + 0.6f * math_fmax(0.0f, 18 - size)) * s, size * s, label, 1, 1, 1, alpha, 1);
  char16_t line[64];
  char16_t* p = line;
  if (id == 9) p = ui_put_text(p, line + 64, u"Enter");
  else p = ui_put_int(p, line + 64, id + 1);
  if (id == 0 || id == 3) {
    p = ui_put_text(p, line + 64, data_text + 17979);
    p = ui_put_int(p, line + 64, u.ammo);
    p = ui_put_text(p, line + 64, u"/");
    p = ui_put_int(p, line + 64, unit_ammo_max(&u));
  } else if (id == 4) {
    p = ui_put_text(p, line + 64, data_text + 20582);
    p = ui_put_int(p, line + 64, u.grenades);
  } else if (id == 5) {
    if (u.cooldown > 0) {
      p = ui_put_text(p, line + 64, data_text + 20589);
      p = ui_put_int(p, line + 64, u.cooldown);
    } else if (u.kind >= 3 && u.kind <= 17) {
      p = ui_put_text(p, line + 64, data_text + 20582);
      p = ui_put_int(p, line + 64, u.charges);
    }
  }
  float ls = ui_fit_size(line, 18, (w - 8 * s) / s, 11);
  ui_text(x + w / 2, y + (43 + 0.6f * (18 - ls)) * s, ls * s, line, 0.4f, 0.85f, 1.0f, alpha, 1);
  // The hovered card's description is drawn once the cards over the bar are laid out, above them.
  if (hovered && battle_order_mode != 1 && k_slot_desc[id == 9 ? 6 : id]) s_card_description = data_text + k_slot_desc[id == 9 ? 6 : id];
}

// The description of the hovered card, centred 40 units above the highest thing standing over the
// bar's cards (the bar itself, a card over the bar, the overwatch choice), and above the armed
// order's hint where that stands in the way (hint_top its line's top, pixels; negative for none).
static void card_description(float hint_top) {
  if (!s_card_description) return;
  float s = ui_scale, size = 22 * s, y = s_over_bar_top - 40 * s;
  if (hint_top >= 0.0f && hint_top < y + 1.2f * size && y < hint_top + 1.2f * 24 * s) y = hint_top - 4 * s - 1.2f * size;
  ui_text((float)screen_w / 2, y, size, s_card_description, 0.85f, 0.95f, 1.0f, 1, 1);
}

static void band_card(int32_t id, float r, float g, float b, float alpha) {
  float s = ui_scale, x, y, w, h;
  ui_hud_button_rect(id, &x, &y, &w, &h);
  ui_fill_rect(x, y + 3 * s, w - 2 * s, h - 6 * s, r, g, b, alpha);
}

// ---- the cards over the bar -----------------------------------------------------------------

// A card over the bar (pixels) takes the band down to the bar as its own: a click just under it
// stays with it.
static void card_over_bar(float x, float y, float w, float h, UiSite site = UI_HERE) {
  float bx, by, bw, bh;
  ui_hud_button_rect(0, &bx, &by, &bw, &bh);
  h = math_fmax(h, by - y);
  s_over_bar_top = math_fmin(s_over_bar_top, y);
  ui_claim_row_clicks(x, y, w, h, site);
  frame_piece(x, y, w, h);
}

// The overwatch choice takes 1 and 2 as its answers; Esc closes it, as it closes an armed order.
static int32_t overwatch_key(int32_t vk) {
  if (vk != '1' && vk != '2') return 0;
  battle_order_key(vk == '1' ? 11 : 12);
  return 1;
}

UiWindow ui_overwatch_window = {"overwatch choice", [] { return battle_overwatch_menu != 0; },
                                [] { battle_overwatch_menu = 0; }, overwatch_key, nullptr, 0, 0};
UiWindow ui_order_window = {"armed order", [] { return battle_order_mode != 0; }, [] { battle_order_mode = 0; },
                            nullptr, nullptr, 0, 0};

// The overwatch's two choices, one over the other: one column over the bar, the gap between them
// and the band under them its own.
static void overwatch_choice() {
  ui_window_drawn(&ui_overwatch_window);
  float s = ui_scale, x, y, w, h, top = 0.0f;
  for (int32_t id = 11; id <= 12; id++) {
    ui_hud_button_rect(id, &x, &y, &w, &h);
    card_control(id);
    if (id == 11) top = y;
    battle_hud_card_frame(x, y, w, h, 0, battle_hover_slot == id, 1);
    ui_text(x + 14 * s, y + 8 * s, 22 * s, data_text + (id == 11 ? 20601 : 20618), 1, 1, 1, 1, 0);
    ui_text(x + w - 14 * s, y + 8 * s, 22 * s, id == 11 ? u"1" : u"2", 0.4f, 0.85f, 1.0f, 1, 2);
    ui_text(x + 14 * s, y + 33 * s, 15 * s, data_text + (id == 11 ? 20632 : 20673), 0.7f, 0.85f, 0.9f, 1, 0);
  }
  card_over_bar(x, top, w, y + h - top);
}

static void barrage_card() {
  float s = ui_scale, x, y, w, h;
  int32_t lit = battle_hover_slot == 10 || battle_order_mode == 4;
  band_card(10, 0.6f, 0.3f, 0.03f, lit ? 0.6f : 0.35f);
  ui_hud_button_rect(10, &x, &y, &w, &h);
  card_control(10);
  ui_text(x + w / 2, y + 16 * s, 24 * s, data_text + 20716, 1, 1, 1, 1, 1);
  card_over_bar(x, y, w, h);
}

static void perk_card(int32_t perk) {
  float s = ui_scale, x, y, w, h;
  int32_t available = battle_order_available(13);
  int32_t lit = battle_hover_slot == 13 || battle_order_mode == 6;
  band_card(13, 0.1f, 0.35f, 0.55f, !available ? 0.12f : lit ? 0.6f : 0.38f);
  ui_hud_button_rect(13, &x, &y, &w, &h);
  card_control(13);
  char16_t name[96];
  ui_put_text(ui_put_text(name, name + 96, unit_perk_name(perk)), name + 96, data_text + 20731);
  float size = ui_fit_size(name, 22, w / s - 12, 14);
  ui_text(x + w / 2, y + (6 + (22 - size) / 2) * s, size * s, name, 1, 1, 1, available ? 1.0f : 0.45f, 1);
  ui_text(x + w / 2, y + 34 * s, 15 * s, data_text + 20750, 0.4f, 0.85f, 1.0f, available ? 1.0f : 0.5f, 1);
  if (battle_hover_slot == 13) {
    char16_t text[512];
    unit_perk_text(text, text + 512, perk);
    ui_text((float)screen_w / 2, y - 34 * s, 20 * s, text, 0.85f, 0.95f, 1.0f, 1, 1);
  }
  card_over_bar(x, y, w, h);
}

static void objective_card() {
  float s = ui_scale, x, y, w, h;
  band_card(8, 0.05f, 0.5f, 0.42f, battle_hover_slot == 8 ? 0.6f : 0.38f);
  ui_hud_button_rect(8, &x, &y, &w, &h);
  card_control(8);
  bool hack = battle_obj == 1 || (battle_mission_type() == 19 && battle_point_count > 0 && !battle_points[0].taken);
  int32_t at = hack ? 20778 : battle_obj == 5 ? 20790 : battle_obj == 8 ? 20808 : battle_obj == 12 ? 15573 : 20823;
  const char16_t* title = battle_obj == 15 ? mission_stage_title() : data_text + at;
  ui_text(x + w / 2, y + 14 * s, 26 * s, title, 1, 1, 1, 1, 1);
  card_over_bar(x, y, w, h);
}

static void action_bar(const Unit& u) {
  float s = ui_scale, x, y, w, h;
  // The strip of the order cards, from the first card's left to the last one's right, is the
  // bar's: a click in a gap between two cards gives no order on the field behind it.
  float x0, y0, last_x, last_w;
  ui_hud_button_rect(0, &x0, &y0, &w, &h);
  s_card_description = nullptr;
  s_over_bar_top = y0;
  ui_hud_button_rect(9, &last_x, &y, &last_w, &h);
  ui_claim_row_clicks(x0, y0, last_x + last_w - x0, h);
  frame_piece(x0, y0, last_x + last_w - x0, h);
  for (int32_t id : {0, 1, 2, 3, 4, 5, 9}) order_card(id, u);
  if (battle_overwatch_menu) overwatch_choice();
  if (unit_kind_is_soldier(u.kind)) {
    battle_hud_unit_panel(battle_selected_unit);
    battle_hud_weapons(battle_selected_unit);
    frame_piece(20 * s, (float)screen_h - 146 * s, 296 * s, 128 * s);  // the unit panel as it lays it out
    ui_hud_button_rect(6, &x, &y, &w, &h);
    card_control(6);
    frame_piece(x, y, w, h);
  }
  if (battle_barrage_calls > 0 && battle_order_mode != 1) barrage_card();
  // The objective and perk cards stand where the overwatch choice does: they wait for its answer.
  int32_t perk = unit_selected_perk();
  if (battle_order_mode != 1 && !battle_overwatch_menu && unit_perk_param(perk, 0) == 1) perk_card(perk);
  if (battle_order_mode != 1 && !battle_overwatch_menu && mission_point_next_to(battle_selected_unit) >= 0)
    objective_card();
}

// ---- target panel --------------------------------------------------------------------------

// The damage one attack of the shooter would do to the target after armour, for the weapon's
// lowest and highest roll (the ambush shot always takes the highest).
static void damage_range(int32_t shooter, int32_t target, int32_t* lo, int32_t* hi) {
  const Unit& S = battle_units[shooter];
  int32_t a = 0, b = 0;
  if (S.weapon >= 0 && S.weapon < ITEM_TYPE_COUNT) a = data_item_types[S.weapon].damage_min, b = data_item_types[S.weapon].damage_max;
  if (S.kind == 28) a = data_rules[1157], b = data_rules[1158];
  else if (S.kind == 31) a = data_rules[1172], b = data_rules[1173];
  if (unit_weapon_upgrade_level(&S) == 2) b++;
  if (b < a) b = a;
  if (battle_ambush_ready(shooter, target, 0)) a = b = unit_weapon_damage(&S);
  int32_t n = unit_shots_per_attack(&S);
  double factor = n > 1 ? (double)n * unit_per_shot_factor(&S) : 1.0;
  int32_t armour = math_imax(0, battle_armor_vs(shooter, target) - unit_armor_piercing(&S));
  *lo = math_imax(1, (int32_t)(battle_attack_damage(shooter, target, a, 0, 0, 0) * factor) - armour);
  *hi = math_imax(1, (int32_t)(battle_attack_damage(shooter, target, b, 0, 0, 0) * factor) - armour);
}

static char16_t* put_damage(char16_t* p, char16_t* end, int32_t shooter, int32_t target) {
  int32_t lo, hi;
  damage_range(shooter, target, &lo, &hi);
  p = ui_put_int(p, end, lo);
  p = ui_put_text(p, end, u"-");
  return ui_put_int(p, end, hi);
}

// A spread weapon's line also hits the two cells beside the target: each unit there that the
// shooter's side knows of, with its own chance and damage.
static void fire_line_preview(const Unit& u) {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  const Unit& t = battle_units[battle_target_unit];
  int32_t cells[6];
  bmap_fire_line_cells(u.cell_x, u.cell_y, t.cell_x, t.cell_y, cells);
  static const int32_t k_header[3] = {21219, 21225, 21232};
  for (int32_t i = 0; i < 3; i++) {
    int32_t v = unit_at_cell(cells[2 * i], cells[2 * i + 1]);
    if (v < 0 || v >= battle_unit_count || v == battle_selected_unit || !battle_units[v].alive) continue;
    const Unit& victim = battle_units[v];
    bool own = victim.side == u.side;
    if (!own && !unit_seen_by_side(u.side, &victim)) continue;
    float x = W / 2 + (220.0f * (float)i - 220.0f) * s;
    float r = 1.0f, g = own ? 0.2f : 0.7f, b = 0.2f;
    ui_text(x, H - 414 * s, 18 * s, data_text + k_header[i], r, g, b, 1, 1);
    int32_t chance = math_imax(0, battle_hit_chance(battle_selected_unit, u.cell_x, u.cell_y, v, nullptr, 0, 0, i != 0));
    char16_t line[128];
    char16_t* p = line;
    *p = 0;
    if (own) p = ui_put_text(p, line + 128, data_text + 21212);
    p = ui_put_int(p, line + 128, chance);
    p = ui_put_text(p, line + 128, u"%  ");
    if (chance != 0) put_damage(p, line + 128, battle_selected_unit, v);
    else ui_put_text(p, line + 128, unit_blocked_reason(&u, &victim));
    ui_text(x, H - 390 * s, 18 * s, line, r, g, b, 1, 1);
  }
}

static void target_panel(const Unit& u) {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  const Unit& t = battle_units[battle_target_unit];
  bool hack = battle_order_sub == 3;
  int32_t chance = hack ? unit_hack_chance(&u, &t)
                        : battle_hit_chance(battle_selected_unit, u.cell_x, u.cell_y, battle_target_unit, nullptr, 0, 0, 0);
  chance = math_imax(0, chance);
  bool ambush = !hack && unit_can_attack(&u, u.cell_x, u.cell_y, &t) &&
                battle_ambush_ready(battle_selected_unit, battle_target_unit, 0);
  const ScreenBox box = target_panel_box();
  float x = box.x0, y = box.y0;
  ui_panel(x, y, 540 * s, 168 * s, 0.82f);
  frame_piece(x, y, 540 * s, 168 * s);
  char16_t name[96];
  char16_t* p = ui_put_text(name, name + 96, t.name ? t.name : data_unit_types[t.kind].name);
  if (t.level) ui_put_text(p, name + 96, data_text + 20840);
  if (t.level) ui_text(x + 20 * s, y + 12 * s, 26 * s, name, 1.0f, 0.75f, 0.2f, 1, 0);
  else ui_text(x + 20 * s, y + 12 * s, 26 * s, name, 1.0f, 0.5f, 0.4f, 1, 0);
  float pw = math_fmin(9.0f, 170.0f / (float)math_imax(1, t.max_hp)) * s;
  battle_hud_pips(x + 20 * s, y + 50 * s, t.hp, t.max_hp, pw, 10 * s, t.side != 0);
  char16_t line[64];
  p = ui_put_text(line, line + 64, data_text + 5780);
  ui_put_int(p, line + 64, -battle_cover_modifier(battle_selected_unit, u.cell_x, u.cell_y, battle_target_unit, t.cell_x, t.cell_y));
  ui_text(x + 20 * s, y + 74 * s, 20 * s, line, 1.0f, 0.8f, 0.2f, 1, 0);
  put_damage(line, line + 64, battle_selected_unit, battle_target_unit);
  ui_text(x + 20 * s, y + 104 * s, 20 * s, line, 0.9f, 0.9f, 0.9f, 1, 0);
  if (ambush) ui_text(x + 20 * s, y + 134 * s, 18 * s, data_text + (chance == 100 ? 20849 : 20879), 1.0f, 0.8f, 0.5f, 1, 0);
  ui_put_text(ui_put_int(line, line + 64, chance), line + 64, u"%");
  float cr = chance > 65 ? 0.4f : 1.0f, cg = chance > 65 ? 0.95f : chance > 35 ? 0.95f : 0.35f;
  ui_text(W / 2 + 250 * s, H - 342 * s, 62 * s, line, cr, cg, 0.3f, 1, 2);
  float bx, by, bw, bh;
  ui_hud_button_rect(7, &bx, &by, &bw, &bh);
  card_control(7);
  int32_t hovered = battle_hover_slot == 7;
  ui_fill_rect(bx, by, bw, bh, 0.7f, 0.12f, 0.06f, hovered ? 0.7f : 0.45f);
  ui_text(bx + bw / 2, by + 12 * s, 32 * s, data_text + 21239, 1, 1, 1, 1, 1);
  card_over_bar(bx, by, bw, bh);
  if (!hack && item_weapon_special(&u)) fire_line_preview(u);
}

// The hints of the throw, the heal and the deployment stand over the bar's cards, at the height of
// the cards over the bar: where one of those stands under the line (the objective's, the
// barrage's, the perk's, laid out by the bar since its mark), the line goes up to the barrage's
// hint, clear of them.
static float low_hint_y(int32_t bar_mark, const char16_t* text) {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h, w = ui_text_width(24 * s, text);
  if (ui_laid_clear(bar_mark, W / 2 - w / 2, H - 170 * s, w, 1.2f * 24 * s)) return H - 170 * s;
  return H - 210 * s;
}

// The armed order's hint; returns its line's top (pixels), negative for none.
static float mode_hint(const Unit& u, int32_t bar_mark) {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  const char16_t* low = battle_order_mode == 5   ? data_text + (u.kind == 19 ? 21255 : 21298)
                        : battle_order_mode == 2 ? data_text + 21384
                        : battle_order_mode == 3 ? data_text + 21621
                                                 : nullptr;
  float low_y = low ? low_hint_y(bar_mark, low) : 0.0f;
  switch (battle_order_mode) {
    case 5: ui_text(W / 2, low_y, 24 * s, low, 0.4f, 1.0f, 0.85f, 1, 1); return low_y;
    case 4: ui_text(W / 2, H - 210 * s, 24 * s, data_text + 21342, 1.0f, 0.7f, 0.3f, 1, 1); return H - 210 * s;
    case 2: ui_text(W / 2, low_y, 24 * s, low, 1.0f, 0.7f, 0.3f, 1, 1); return low_y;
    case 6: {
      int32_t perk = unit_selected_perk();
      int32_t at = perk == 3 ? 21429 : perk == 4 ? 21525 : perk == 5 ? 21475 : 21567;
      ui_text(W / 2, H - 230 * s, 24 * s, data_text + at, 0.5f, 0.85f, 1.0f, 1, 1);
      return H - 230 * s;
    }
    case 3: ui_text(W / 2, low_y, 24 * s, low, 0.4f, 1.0f, 0.6f, 1, 1); return low_y;
    default: return -1.0f;
  }
}

// ---- unit labels ---------------------------------------------------------------------------

// The label sits at the top of the unit's model, a little under the anchor of the unit's speech
// bubble, so that a bubble (3.2 s) covers the label's status word as little as it can.
static const float k_label_over_model = 0.0f;

// The panels the frame draws this frame: the mission panel with the lines and the button under
// it, and each row of the squad list, each piece its own box (the block's lines are as long as
// their texts, the list's columns stand apart, with the battle in view between them). They are
// drawn translucent, over the labels: a label showing through one would read as written on it.
// The block as a whole (s_mission_box) is what the cursor's tips keep clear of.
static ScreenBox s_mission_box;
static ScreenBox s_mission_pieces[4];
static int32_t s_mission_piece_count = 0;
static ScreenBox s_row_boxes[BATTLE_UNIT_SLOTS];
static int32_t s_row_count = 0;

int32_t ui_battle_panels_cover(float x0, float y0, float x1, float y1) {
  ScreenBox b{x0, y0, x1, y1};
  for (int32_t k = 0; k < s_mission_piece_count; k++)
    if (boxes_meet(b, s_mission_pieces[k])) return 1;
  for (int32_t k = 0; k < s_row_count; k++)
    if (boxes_meet(b, s_row_boxes[k])) return 1;
  return 0;
}

// ---- texts over the units --------------------------------------------------------------------

// The cursor tips and blocked reasons placed over the units this frame, each with its text, so
// that the next one keeps clear of them: machines side by side would stack theirs into one
// unreadable line.
struct OverText {
  ScreenBox box;
  const char16_t* text;
};
static OverText s_over_texts[2 * BATTLE_UNIT_SLOTS];
static int32_t s_over_text_count = 0;

// The cursor tips of the frame, kept while the labels are drawn and placed after the panels and
// buttons: the tip answers where the cursor points, so it shows whole also for a unit whose label
// a panel leaves out.
struct CursorTip {
  float x, y;  // centre of the top edge as the unit's label places it, pixels
  char16_t text[128];
};
static CursorTip s_tips[BATTLE_UNIT_SLOTS];
static int32_t s_tip_count = 0;

// Places a text of the given size centred on *x with its top at *y, moving it the least way that
// keeps it clear of the texts placed so far and of the boxes given (and inside the screen when
// asked): the position goes back through x and y, and the text joins the placed ones. Returns 0,
// placing nothing, when the same text already stands where this one would meet it: the one shown
// says it for both units.
static int32_t over_text_place(const char16_t* text, float size, float* x, float* y, const ScreenBox* keep_off,
                               int32_t keep_off_count, bool inside) {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h, gap = 2 * s, w = ui_text_width(size, text);
  ScreenBox at{*x - w / 2, *y, *x + w / 2, *y + 1.25f * size};
  if (inside) {
    float edge = 4 * s, dx = 0.0f, dy = 0.0f;
    if (at.x1 > W - edge) dx = W - edge - at.x1;
    if (at.x0 + dx < edge) dx = edge - at.x0;
    if (at.y1 > H - edge) dy = H - edge - at.y1;
    if (at.y0 + dy < edge) dy = edge - at.y0;
    at = ScreenBox{at.x0 + dx, at.y0 + dy, at.x1 + dx, at.y1 + dy};
  }
  int32_t placed = s_over_text_count;
  for (int32_t i = 0; i < placed; i++)
    if (boxes_meet(at, s_over_texts[i].box) && wstr_equal(text, s_over_texts[i].text)) return 0;
  auto obstacle = [&](int32_t k) -> const ScreenBox& {
    return k < keep_off_count ? keep_off[k] : s_over_texts[k - keep_off_count].box;
  };
  int32_t obstacles = keep_off_count + placed;
  auto clear = [&](const ScreenBox& b) {
    if (inside && (b.x0 < 0.0f || b.y0 < 0.0f || b.x1 > W || b.y1 > H)) return false;
    for (int32_t k = 0; k < obstacles; k++)
      if (boxes_meet(b, obstacle(k))) return false;
    return true;
  };
  ScreenBox best = at;
  if (!clear(at)) {
    // Beside each box it meets: to its left or right, above or below it; the nearest place
    // that meets nothing wins. Where none is free there, beside any of the boxes (past a text
    // placed beside the one it meets: two machines' tips over the bar); where none is free at
    // all the text stays where it was.
    float best_d = -1.0f;
    for (int32_t k = 0; k < 2 * obstacles; k++) {
      if (k == obstacles && best_d >= 0.0f) break;
      const ScreenBox& o = obstacle(k % obstacles);
      if (k < obstacles && !boxes_meet(at, o)) continue;
      const float moves[4][2] = {{o.x0 - gap - at.x1, 0.0f}, {o.x1 + gap - at.x0, 0.0f}, {0.0f, o.y0 - gap - at.y1},
                                 {0.0f, o.y1 + gap - at.y0}};
      for (const float* m : moves) {
        ScreenBox b{at.x0 + m[0], at.y0 + m[1], at.x1 + m[0], at.y1 + m[1]};
        float d = m[0] * m[0] + m[1] * m[1];
        if ((best_d < 0.0f || d < best_d) && clear(b)) best = b, best_d = d;
      }
    }
  }
  if (s_over_text_count < 2 * BATTLE_UNIT_SLOTS) s_over_texts[s_over_text_count++] = OverText{best, text};
  *x = (best.x0 + best.x1) / 2, *y = best.y0;
  return 1;
}

// Draws the cursor tips kept this frame, each whole: inside the screen and clear of the panels
// and buttons drawn before them (the mission panel, the squad list's first column with its two
// toggles and each row of its later columns and, while it shows, the action bar) and of the texts
// over the other units.
static void cursor_tips(float wu, int32_t rows, bool toggles_shown, bool action_bar_shown) {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  ScreenBox keep_off[BATTLE_UNIT_SLOTS + 3];
  int32_t n = 0, first = ui_squad_first_column_rows(rows);
  keep_off[n++] = s_mission_box;
  if (first > 0 || toggles_shown) {
    float foot = SQUAD_ROW_STEP * (float)first + (toggles_shown ? 98 : 12);
    keep_off[n++] = ScreenBox{(wu - 270) * s, 20 * s, (wu - 20) * s, foot * s};
  }
  for (int32_t k = first; k < s_row_count; k++) keep_off[n++] = s_row_boxes[k];
  if (action_bar_shown) {
    // The bar's highest part: the weapon boxes, or the overwatch choice above the cards.
    float x, y, w, h;
    ui_hud_button_rect(battle_overwatch_menu ? 11 : 6, &x, &y, &w, &h);
    keep_off[n++] = ScreenBox{0.0f, y, W, H};
  }
  for (int32_t i = 0; i < s_tip_count; i++) {
    const CursorTip& t = s_tips[i];
    float w = ui_text_width(18 * s, t.text);
    // A unit far off the screen leaves its tip there.
    if (t.x + w / 2 < 0.0f || t.x - w / 2 > W || t.y + 1.25f * 18 * s < 0.0f || t.y > H) continue;
    float x = t.x, y = t.y;
    if (over_text_place(t.text, 18 * s, &x, &y, keep_off, n, true))
      ui_text(x, y, 18 * s, t.text, 1.0f, 0.85f, 0.4f, 1, 1);
  }
}

static void unit_label(int32_t i, int32_t tip_slot) {
  const Unit& u = battle_units[i];
  float s = ui_scale, X, Y;
  int32_t kind = u.kind < 0 || u.kind > UNIT_KIND_MAX ? 0 : u.kind;
  Vec3 at{u.pos_x, bmap_ground_height(u.pos_x, u.pos_z) + unit_kind_height[kind] + k_label_over_model, u.pos_z};
  if (!gfx_project(at, &X, &Y)) return;
  if (u.side != 0 && tip_slot >= 0 && s_tip_count < BATTLE_UNIT_SLOTS) {
    CursorTip& t = s_tips[s_tip_count];
    if (battle_hud_cursor_tip(tip_slot, battle_hover_x, battle_hover_y, i, t.text, t.text + 128))
      t.x = X, t.y = Y - 48 * s, s_tip_count++;
  }
  // The label's extent: the pip bar with its backing and the name or status word over it; one
  // that meets a panel is left out whole.
  float pw = math_fmin(9.0f, 170.0f / (float)math_imax(1, u.max_hp)) * s, total = (float)u.max_hp * pw;
  bool status = u.overwatch || u.hunker || (u.side != 0 && !u.alerted);
  float name_y = Y - 24 * s - (u.overwatch || u.hunker ? 18 * s : 0.0f);
  const char16_t* name = wmode && u.side != 0 && battle_special_mode && battle_enemy_name ? battle_enemy_name
                         : wmode && online_mode && u.side == 0                              ? u.name
                                                                                            : nullptr;
  float half = math_fmax(total / 2 + 3 * s, name ? ui_text_width(16 * s, name) / 2 : 0.0f);
  float top = name ? name_y : status ? Y - 24 * s : Y - 3 * s;
  if (ui_battle_panels_cover(X - half, top, X + half, Y + 12 * s)) return;
  if (scene_is_target(&u)) {
    const char16_t* reason = unit_blocked_reason(&battle_units[battle_selected_unit], &u);
    float x = X, y = Y;
    if (reason && reason[0] && over_text_place(reason, 18 * s, &x, &y, nullptr, 0, false))
      ui_text(x, y, 18 * s, reason, 1.0f, 0.4f, 0.25f, 1, 1);
    return;
  }
  float x0 = X - total / 2;
  if (name && u.side != 0) ui_text(X, name_y, 16 * s, name, 1.0f, 0.5f, 0.4f, 1, 1);
  else if (name) ui_text(X, name_y, 16 * s, name, 0.4f, 1.0f, 0.8f, 1, 1);
  ui_fill_rect(x0 - 3 * s, Y - 3 * s, total + 5 * s, 13 * s, 0, 0, 0, 0.55f);
  battle_hud_pips(x0, Y, u.hp, u.max_hp, pw, 7 * s, u.side != 0);
  if (u.side != 0 && u.level != 0) ui_fill_rect(x0 - 3 * s, Y + 9 * s, total + 5 * s, 2.5f * s, 1.0f, 0.75f, 0.2f, 1);
  if (u.overwatch) {
    if (unit_hold_fire[i]) ui_text(X, Y - 24 * s, 17 * s, data_text + 18856, 1.0f, 0.75f, 0.3f, 1, 1);
    else ui_text(X, Y - 24 * s, 17 * s, data_text + 961, 0.4f, 0.9f, 1.0f, 1, 1);
  } else if (u.hunker) {
    ui_text(X, Y - 24 * s, 17 * s, data_text + 18863, 0.5f, 1.0f, 0.6f, 1, 1);
  } else if (u.side != 0 && !u.alerted) {
    ui_text(X, Y - 24 * s, 17 * s, u"?", 1.0f, 0.9f, 0.3f, 1, 1);
  }
}

static void unit_labels() {
  int32_t sel = battle_selected_unit;
  bool selected = sel >= 0 && sel < battle_unit_count && battle_units[sel].alive;
  // The cursor tip shows over the machines only while the player could give the order (not in the
  // deployment, where a click on a machine gives none, nor while the squad plays itself).
  int32_t tip_slot = battle_orders_allowed() && battle_order_mode == 0 && selected && battle_hover_slot < 0 ? sel : -1;
  s_over_text_count = s_tip_count = 0;
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit& u = battle_units[i];
    if (u.alive && unit_visible_to_player(&u)) unit_label(i, tip_slot);
  }
}

// The rising texts over the battle (damage numbers, notices), fading over their last half second.
// Only the pool's first fx_text_count are alive: the slots past them hold texts that have gone
// (copies the ageing moved down, or a battle's numbers that a new battle's start let go).
static void floating_texts() {
  float s = ui_scale;
  int32_t n = math_imin(math_imax(0, fx_text_count), (int32_t)FX_TEXTS);
  for (int32_t i = 0; i < n; i++) {
    const FloatingText& t = fx_text_pool[i];
    if (t.life <= 0.0f || !t.text[0]) continue;
    float x, y;
    if (!gfx_project(Vec3{t.x, t.y, t.z}, &x, &y)) continue;
    ui_text(x, y, 30 * s, t.text, t.r, t.g, t.b, math_fmin(1.0f, 2.0f * t.life), 1);
  }
}

void ui_battle_frame() {
  float s = ui_scale, wu = (float)screen_w / s;
  static MissionPanel mission;
  mission_panel_layout(wu, &mission);
  later_columns_layout(wu, mission.columns_top);
  int32_t rows = 0;
  for (int32_t i = 0; i < battle_unit_count; i++) rows += battle_units[i].side == 0;
  s_mission_box = ScreenBox{20 * s, 20 * s, (20 + mission.block_w) * s, (20 + mission.block_h) * s};
  s_mission_piece_count = mission.piece_count;
  for (int32_t k = 0; k < s_mission_piece_count; k++) {
    const ScreenBox& p = mission.pieces[k];
    s_mission_pieces[k] = ScreenBox{p.x0 * s, p.y0 * s, p.x1 * s, p.y1 * s};
  }
  s_row_count = math_imin(rows, BATTLE_UNIT_SLOTS);
  for (int32_t k = 0; k < s_row_count; k++) s_row_boxes[k] = squad_row_box(wu, k);
  s_piece_count = 0;
  unit_labels();
  floating_texts();
  battle_radio_bubbles(s);
  mission_panel(wu, mission);
  if (!ui_menu_open && !battle_hold && online_mode && !ui_report_visible) {
    // The report button stands alone under the mission panel; like the column's buttons it holds
    // the battle's pick where it stands, so that no cell lights up behind it.
    ui_report_button(20, 152);
    ui_claim_row_clicks(ui_report_button_rect[0], ui_report_button_rect[1], ui_report_button_rect[2],
                        ui_report_button_rect[3]);
  }
  int32_t r = squad_list(wu);
  bool toggles_shown = toggles(wu, r);
  int32_t sel = battle_selected_unit;
  bool bar = !ui_menu_open && battle_orders_allowed() && sel >= 0 && sel < battle_unit_count &&
             battle_units[sel].alive && battle_units[sel].side == 0;
  cursor_tips(wu, r, toggles_shown, bar);
  if (bar) {
    const Unit& u = battle_units[sel];
    // An armed order is drawn with the bar (its pressed card, its target panel or hint): under the
    // overwatch choice, which the bar draws over it.
    if (battle_order_mode != 0) ui_window_drawn(&ui_order_window);
    int32_t bar_mark = ui_laid_mark();
    action_bar(u);
    // The overwatch choice opened again while aiming or with another order armed stands where
    // the target panel and the orders' hints do: they wait for its answer (Esc closes it and
    // brings them back; the armed order's keys still carry it out).
    bool aimed = battle_order_mode == 1 && battle_target_unit >= 0 && battle_target_unit < battle_unit_count;
    float hint_top = -1.0f;
    if (!battle_overwatch_menu && aimed) target_panel(u);
    else if (!battle_overwatch_menu) hint_top = mode_hint(u, bar_mark);
    card_description(hint_top);
  }
  claim_near_misses();
  ui_draw_banners();
}
