// The WORLD screen: the head-up display of the airship world over the 3D map. Every element is
// drawn and hit-tested in one call, in a fixed order; the first panel that takes the click keeps
// it, and nothing after it is clicked, though all is drawn: the order is the priority of the
// click. A view that holds the screen (a modal panel or dialog) ends the frame, so nothing after
// it is drawn. The screen keeps only the selection and the camera's focus; everything it shows
// comes from the world model, the profile and the server's lists.
#include "worldui/world_screen.h"

#include "aircombat/aircombat.h"
#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/profile_msgs.h"
#include "net/recovery_code.h"
#include "net/social.h"
#include "race/course.h"
#include "race/race.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/goals.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/social_panels.h"
#include "worldui/task_panel.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_panels.h"
#include "worldui/worldui.h"

int32_t wui_selected = 0;
int32_t wui_selected_x = 0, wui_selected_y = 0;
float wui_select_time = -9.0f;
int32_t wui_focus_flag = 0;
int32_t wui_details_received = 0;
int32_t wui_screen_held = 0;

void wui_hold_screen() {
  wui_screen_held = 1;
  ui_claim_screen();
}

// The cell whose details were last asked for, and when (game time).
static int32_t s_tracked = 0;
static int32_t s_tracked_x = 0, s_tracked_y = 0;
static float s_last_request = -100.0f;

// Text colours: the usual, a warning (something stops the airship) and an urgent row.
static const float k_normal[3] = {0.86f, 0.93f, 1.0f};
static const float k_warning[3] = {1.0f, 0.5f, 0.35f};
static const float k_urgent[3] = {1.0f, 0.74f, 0.3f};
// The status line's text is lowered to this size at the smallest.
static const float STATUS_SMALLEST = 11.0f;

enum {
  VK_SHIFT = 0x10,
  VK_MENU = 0x12,
  EVENTS_LISTED = 5,
  LINE_UNITS = 1024,  // one built line: a few catalogue texts and numbers, cut beyond
  // A duration: three catalogue words and their numbers.
  DURATION_UNITS = 3 * CATALOG_SLOT_UNITS + 40,
  // A direction: the distance and two catalogue words.
  DIRECTION_UNITS = 2 * CATALOG_SLOT_UNITS + 32,
};

// ---- small helpers -------------------------------------------------------------------------

static void text_at(float x, float y, float size, const char16_t* t, const float* c, float a, int32_t align) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, t, c[0], c[1], c[2], a, align);
}

static float text_width(const char16_t* t, float size) { return ui_text_width(size * ui_scale, t) / ui_scale; }

static int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// The Chebyshev distance between two cells, in 64 bits: the offsets of far cells do not fit 32.
static int64_t world_screen_chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = abs64((int64_t)ax - bx), dy = abs64((int64_t)ay - by);
  return dx > dy ? dx : dy;
}

static int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

static char16_t* put_duration(char16_t* p, char16_t* end, int64_t seconds) {
  char16_t d[DURATION_UNITS];
  fmt_duration(d, clamp32(seconds < 0 ? 0 : seconds));
  return wstr_copy_bounded(p, end, d);
}

// The direction text of the offset from the airship to a cell.
static char16_t* put_direction(char16_t* p, char16_t* end, int32_t x, int32_t y) {
  char16_t d[DIRECTION_UNITS];
  d[0] = 0;
  wui_direction_text(d, clamp32((int64_t)x - ship_cell_x), clamp32((int64_t)y - ship_cell_y));
  return wstr_copy_bounded(p, end, d);
}

static const char16_t* separator() { return net_lang(35958); }

static bool is_connected() { return net_state == NET_ONLINE; }

// How far the goal panel stands below its place between the status line and the toolbar: the
// lines under it keep their places under it.
static float goal_row_drop(float W) { return wui_goal_top(W) - 16.0f; }

// ---- the screen's services ------------------------------------------------------------------

bool wui_in_minimap_area(float px, float py, float scale) { return px < 456.0f * scale && py < 290.0f * scale; }

bool wui_can_land_here() {
  int32_t x = ship_cell_x, y = ship_cell_y;
  return world_cell_class(x, y) == CELL_SITE_GROUND && !world_cell_cleared(x, y) && !world_in_poi_radius(x, y) &&
         !world_cell_is_water(x, y);
}

void wui_open_landing_dialog() {
  if (net_fail_modal || net_sync_block || game_time < world_popup_cooldown_end) return;
  if (!wui_can_land_here()) return;
  if (online_mode && profile_level() == 0 && squad_find_marked() < 0) {
    ui_notify(net_cat(1034));
    return;
  }
  world_target_x = ship_cell_x;
  world_target_y = ship_cell_y;
  ship_dest_set = 0;
  world_substate = 1;
}

void wui_send_point_command(int32_t sub, int32_t value, int32_t x, int32_t y) {
  uint8_t m[16];
  net_send(m, msg_small_group_command(m, sub, value, x, y));
}

// Starts tracking the selected cell when it is not the tracked one: its details are asked at
// once and the old cell's are forgotten. Returns whether the tracked cell changed.
static bool track_selection() {
  if (s_tracked && s_tracked_x == wui_selected_x && s_tracked_y == wui_selected_y) return false;
  s_tracked = 1;
  s_tracked_x = wui_selected_x;
  s_tracked_y = wui_selected_y;
  wui_details_received = 0;
  s_last_request = game_time - 6.0f;  // asked at once
  return true;
}

void wui_cell_details_reset() {
  s_tracked = 0;
  s_tracked_x = s_tracked_y = 0;
  s_last_request = -100.0f;
}

void wui_request_cell_details(int32_t x, int32_t y) {
  if (!wui_selected || world_substate != 0) {
    wui_focus_flag = 0;
    wui_details_received = 0;
    s_tracked = 0;
    return;
  }
  // A new selection closes the details view of the old one.
  if (track_selection()) wui_focus_flag = 0;
  if (!online_mode || !is_connected() || game_time - s_last_request <= 2.0f) return;
  const int32_t values[4] = {wui_selected_x, wui_selected_y, 0, 0};
  uint8_t m[24];
  net_send(m, msg_object_action(m, 8, 0, 0, values));
  s_last_request = game_time;
}

// ---- the right-hand column under the mouse -------------------------------------------------------

// The right-hand column (the cell panel, and online the links and the report button under it)
// as last drawn for a hovered cell, with no cell selected: the cell and the column's bottom
// (units). Under a panel no cell of the map is hovered, so with the mouse on the column drawn for
// the cell behind it the column would lose its cell, then find the map under the mouse again the
// frame after and come back: it would flicker, and what stands under the cell panel would jump
// up and down under the mouse. While the mouse rests on it the column keeps that cell instead.
struct ColumnForHover {
  int32_t drawn;  // the column was last drawn for a hovered cell
  int32_t x, y;
  float bottom;
};
static ColumnForHover s_column = {0, 0, 0, 0.0f};
// This frame the column keeps the cell it was last drawn for.
static int32_t s_column_held = 0;

bool wui_column_hovered_cell(int32_t* x, int32_t* y) {
  if (world_hover_valid) {
    *x = world_hover_x, *y = world_hover_y;
    return true;
  }
  if (!s_column_held) return false;
  *x = s_column.x, *y = s_column.y;
  return true;
}

// Decides at the start of the column whether it keeps the cell it was drawn for: nothing is
// selected or hovered, and the mouse lies on the column as it was drawn.
static void column_hold(float W) {
  float top = (float)WUI_PANEL_TOP;
  // Asked every frame the column has a height: the kit finds the region in the last frame drawn.
  bool over = s_column.bottom > top && ui_mouse_over(W - 420.0f, top, (float)WUI_PANEL_WIDTH, s_column.bottom - top);
  s_column_held = !wui_selected && !world_hover_valid && s_column.drawn && over;
}

// The column has been drawn down to bottom (units) for the cell in question.
static void column_drawn(bool has_cell, int32_t x, int32_t y, float bottom) {
  s_column = ColumnForHover{!wui_selected && has_cell ? 1 : 0, x, y, bottom};
}

// The lowest the column reaches in this frame (units), 0 until it is drawn.
static float s_column_bottom = 0.0f;

void wui_column_hover_reset() {
  s_column = ColumnForHover{0, 0, 0, 0.0f};
  s_column_held = 0;
  s_column_bottom = 0.0f;
}

float wui_right_column_bottom() { return s_column_bottom; }

// The small group's box's height (units), 0 without a group.
static float group_box_height() { return wui_small_group_box_bottom(400.0f) - 400.0f; }

// ---- the camera's focus ------------------------------------------------------------------------

bool wui_focus_target(int32_t* x, int32_t* y) {
  if (!wui_focus_flag) return false;
  *x = wui_selected_x;
  *y = wui_selected_y;
  return true;
}

int32_t wui_focus_cell(int32_t x, int32_t y) {
  int64_t dx = (int64_t)x - ship_cell_x, dy = (int64_t)y - ship_cell_y;
  int64_t d = world_screen_chebyshev(x, y, ship_cell_x, ship_cell_y);
  // Up to 7 cells the camera looks at the cell itself; beyond, at the point 10.5 units away
  // in its direction, so that the view never leaves the generated land around the airship.
  double f = d < 8 ? 1.5 : 10.5 / (double)d;
  // The cell the camera turns to (a chat link, an alert, a list row) becomes the selection and
  // is tracked at once, so its details view stays open and its details are asked for; the
  // focus starts no double click.
  wui_selected = 1;
  wui_selected_x = x;
  wui_selected_y = y;
  wui_select_time = -9.0f;
  track_selection();
  wui_focus_flag = 1;
  cam_focus_x = (float)(11.0 + (double)dx * f);
  cam_focus_z = (float)(11.0 + (double)dy * f);
  return clamp32(d);
}

void wui_camera_focus_release() {
  wui_focus_flag = 0;
  cam_focus_x = cam_focus_z = 11.0f;
}

// ---- the status line, the lines under the toolbar and the events list -------------------------

static char16_t* put_mark(char16_t* p, char16_t* end, int32_t bit) {
  return base_stocks[13] & (1 << bit) ? wstr_copy_bounded(p, end, net_lang(50452)) : p;
}

// The status line's text: fuel, supplies and, with the feature on, the action points.
static void status_text(char16_t (&line)[LINE_UNITS]) {
  bool unlinked = online_mode && !is_connected();
  bool points = online_mode && world_points_enabled;
  char16_t* end = line + LINE_UNITS;
  char16_t* p = wstr_copy_bounded(line, end, net_cat(unlinked ? 1201 : 1202));
  p = fmt_int_bounded(p, end, world_fuel);
  p = wstr_copy_bounded(p, end, u" / ");
  p = fmt_int_bounded(p, end, world_fuel_capacity());
  p = put_mark(p, end, 0);
  p = wstr_copy_bounded(p, end, net_cat(1203));
  p = fmt_int_bounded(p, end, profile_words[PROFILE_CURRENCY3]);
  if (base_supply_cap != 0) {
    p = wstr_copy_bounded(p, end, u" / ");
    p = fmt_int_bounded(p, end, base_supply_cap);
  }
  p = put_mark(p, end, 1);
  if (points) {
    p = wstr_copy_bounded(p, end, net_cat(1204));
    p = fmt_int_bounded(p, end, world_action_points);
    p = wstr_copy_bounded(p, end, u" / ");
    p = fmt_int_bounded(p, end, world_action_point_cap);
    p = put_mark(p, end, 2);
    if (world_flag) wstr_copy_bounded(p, end, net_cat(1205));
  }
}

// The decimal digits of a non-negative value.
static int32_t digits_of(int64_t v) {
  int32_t n = 1;
  for (; v >= 10; v /= 10) n++;
  return n;
}

// The widest digit at the status line's smallest size.
static char16_t widest_digit() {
  char16_t widest = u'0';
  float most = 0.0f;
  for (char16_t d = u'0'; d <= u'9'; d++) {
    const char16_t one[2] = {d, 0};
    float w = text_width(one, STATUS_SMALLEST);
    if (w > most) most = w, widest = d;
  }
  return widest;
}

// Appends n of the digit.
static char16_t* put_digits(char16_t* p, char16_t* end, char16_t digit, int32_t n) {
  for (int32_t i = 0; i < n && p + 1 < end; i++) *p++ = digit;
  *p = 0;
  return p;
}

float wui_status_line_widest() {
  bool points = online_mode && world_points_enabled;
  // The fuel and the points stay within a few digits of their tanks; the supplies hold five.
  int32_t fuel_digits = math_imax(3, digits_of(math_imax(math_imax(0, world_fuel), world_fuel_capacity())));
  int32_t point_digits = math_imax(3, digits_of(math_imax(math_imax(0, world_action_points), world_action_point_cap)));
  int32_t supply_digits = digits_of(PROFILE_CURRENCY3_MAX);
  const char16_t digit = widest_digit();
  char16_t line[LINE_UNITS];
  char16_t* end = line + LINE_UNITS;
  // Online the link can be lost, and the line then starts with its own words.
  const char16_t* lead = net_cat(1202);
  if (online_mode && text_width(net_cat(1201), STATUS_SMALLEST) > text_width(lead, STATUS_SMALLEST)) lead = net_cat(1201);
  char16_t* p = wstr_copy_bounded(line, end, lead);
  p = put_digits(p, end, digit, fuel_digits);
  p = wstr_copy_bounded(p, end, u" / ");
  p = put_digits(p, end, digit, fuel_digits);
  p = wstr_copy_bounded(p, end, net_lang(50452));
  p = wstr_copy_bounded(p, end, net_cat(1203));
  p = put_digits(p, end, digit, supply_digits);
  if (online_mode) {  // the server's cap on the supplies
    p = wstr_copy_bounded(p, end, u" / ");
    p = put_digits(p, end, digit, supply_digits);
  }
  p = wstr_copy_bounded(p, end, net_lang(50452));
  if (points) {
    p = wstr_copy_bounded(p, end, net_cat(1204));
    p = put_digits(p, end, digit, point_digits);
    p = wstr_copy_bounded(p, end, u" / ");
    p = put_digits(p, end, digit, point_digits);
    p = wstr_copy_bounded(p, end, net_lang(50452));
    wstr_copy_bounded(p, end, net_cat(1205));
  }
  return math_fmin(430.0f, text_width(line, STATUS_SMALLEST) + 26.0f);
}

float wui_status_line_width(float W) {
  // The goal panel's left limit as it is with every icon that can come: the panel keeps its
  // width as the race icon comes and goes. Where the goal panel leaves the top row to a line that
  // may come to need more (wui_goal_top), the line takes that width from the start, so that its
  // panel holds still as its text grows.
  float left = 0.0f;
  wui_goal_least_room(W, &left);
  float width = math_fmin(430.0f, left - 30.0f);
  return wui_goal_top(W) > 16.0f ? math_fmax(width, wui_status_line_widest()) : width;
}

static void status_line(float s, float W) {
  float width = wui_status_line_width(W);
  ui_panel(20.0f * s, 20.0f * s, width * s, 32.0f * s, 0.85f);
  char16_t line[LINE_UNITS];
  status_text(line);
  bool unlinked = online_mode && !is_connected();
  bool points = online_mode && world_points_enabled;
  int64_t six_cells = 6 * (int64_t)world_base_fuel_cost();
  bool warn = unlinked || (int64_t)world_fuel_tenths() < six_cells || world_server_managed() ||
              (points && (world_action_points == 0 || world_points_fatigue > 0));
  float size = ui_fit_size(line, 18.0f, width - 26.0f, STATUS_SMALLEST);
  // The glyphs (from a capital's top, 0.28 of the size under the line's top, to a descender's
  // foot at 1.24) stand in the middle of the strip, clear of the bevelled lines of its frame.
  text_at(34.0f, 36.0f - 0.76f * size, size, line, warn ? k_warning : k_normal, 1.0f, 0);
}

// The airship the server designated for the hunt: who, where, and how long it stays so.
static void designated_line(float W) {
  if (!online_mode || !is_connected() || !net_world_status_received || net_world_status[3] == 0) return;
  const uint8_t* r = net_world_status;
  int64_t elapsed = math_trunc_int(math_fmax(0.0f, game_time - net_world_status_time));
  int64_t left = (int64_t)data_read_u32(r + 40) - elapsed;
  if (left < 0) left = 0;
  char16_t nick[12];
  for (int32_t i = 0; i < 12; i++) nick[i] = (char16_t)(r[8 + 2 * i] | r[9 + 2 * i] << 8);
  nick[11] = 0;
  char16_t line[LINE_UNITS];
  char16_t* end = line + LINE_UNITS;
  char16_t* p = wstr_copy_bounded(line, end, net_cat(1208));
  p = wstr_copy_bounded(p, end, nick);
  p = wstr_copy_bounded(p, end, separator());
  if (r[3] == 1) p = put_direction(p, end, (int32_t)data_read_u32(r + 32), (int32_t)data_read_u32(r + 36));
  else p = wstr_copy_bounded(p, end, net_cat(1209));
  p = wstr_copy_bounded(p, end, separator());
  p = fmt_int_bounded(p, end, clamp32(left / 3600));
  p = wstr_copy_bounded(p, end, net_cat(1210));
  p = fmt_int_bounded(p, end, (int32_t)(left / 60 % 60));
  wstr_copy_bounded(p, end, net_cat(1211));
  text_at(W / 2.0f, goal_row_drop(W) + 112.0f, 20.0f, line, k_urgent, 1.0f, 1);
  if (left == 0) net_world_status[3] = 0;
}

// The fuel line while the airship waits for fuel, else the travel line while it travels; the
// line drawn is left in line ("" when none).
static void fuel_and_travel_lines(float W, char16_t (&line)[LINE_UNITS]) {
  // Below the goal's description while the pointer holds it open, never over it.
  float y = math_fmax(goal_row_drop(W) + 144.0f, goal_tip_bottom + 6.0f);
  char16_t* end = line + LINE_UNITS;
  line[0] = 0;
  if (world_fuel_tenths() < world_base_fuel_cost()) {
    int32_t resume = profile_words[PROFILE_TRAVEL_RESUME];
    // The free cell that brings the airship to its destination is its last: the wait that cell
    // started ends with the trip when the airship lands, so none lies ahead while it flies
    // there. (On slow frames that flight outlasts the wait, which would sit at 0 s until then.)
    bool last_cell = ship_dest_set && ship_cell_x == ship_dest_x && ship_cell_y == ship_dest_y;
    char16_t* p;
    if (resume != 0 && !last_cell) {
      // The resume time and the clock are u32 seconds of the game clock: the difference is signed.
      int32_t left = (int32_t)((uint32_t)resume - app_server_clock());
      p = wstr_copy_bounded(line, end, net_cat(1212));
      put_duration(p, end, left > 0 ? left : 0);
    } else {
      p = wstr_copy_bounded(line, end, net_cat(1213));
      world_timer_text(p, end);
    }
    text_at(W / 2.0f, y, 22.0f, line, k_warning, 1.0f, 1);
    return;
  }
  if (!ship_dest_set || world_substate != 0) return;
  int64_t d = world_screen_chebyshev(ship_cell_x, ship_cell_y, ship_dest_x, ship_dest_y);
  if (route_path_len > d) d = route_path_len;
  float o = math_fmax(math_fabs(ship_offset_x), math_fabs(ship_offset_y));
  double per_cell = (double)ship_step_seconds(profile_airship_type()) * world_boost_time_factor(world_boost_active());
  double seconds = per_cell * (double)d + (double)world_step_seconds() * o;
  char16_t* p = wstr_copy_bounded(line, end, net_cat(1214));
  p = fmt_int_bounded(p, end, clamp32(o > 0.02f ? d + 1 : d));
  p = wstr_copy_bounded(p, end, net_cat(1215));
  put_duration(p, end, (seconds > 2.0e9 ? (int64_t)2000000000 : (int64_t)seconds) + 1);
  text_at(W / 2.0f, y, 20.0f, line, k_normal, 1.0f, 1);
}

// The world events nearest the airship, at most five and at most `most`; returns how many rows
// are listed.
static int32_t events_list(int32_t most) {
  int32_t n = math_imax(0, math_imin(world_event_count, WORLD_EVENTS_MAX));
  if (n == 0) return 0;
  // Ordered by distance, nearest first; equal distances keep the list's order.
  int32_t order[WORLD_EVENTS_MAX];
  int64_t dist[WORLD_EVENTS_MAX];
  for (int32_t i = 0; i < n; i++) {
    int64_t d = world_screen_chebyshev(world_events[i].x, world_events[i].y, ship_cell_x, ship_cell_y);
    int32_t j = i;
    while (j > 0 && dist[j - 1] > d) {
      dist[j] = dist[j - 1];
      order[j] = order[j - 1];
      j--;
    }
    dist[j] = d;
    order[j] = i;
  }
  int32_t shown = math_imin(n, math_imin(EVENTS_LISTED, most));
  if (shown <= 0) return 0;
  float y0 = wui_energy_gauge_shown() ? 364.0f : 346.0f;
  float s = ui_scale;
  ui_panel(20.0f * s, (y0 - 8.0f) * s, 430.0f * s, ((float)shown * 25.0f + 40.0f) * s, 0.8f);
  text_at(34.0f, y0, 19.0f, net_cat(1216), k_normal, 1.0f, 0);
  static char16_t rows[EVENTS_LISTED][LINE_UNITS];  // built each frame; kept out of the stack
  bool skull[EVENTS_LISTED];
  float size = 18.0f;
  for (int32_t k = 0; k < shown; k++) {
    const WorldEvent& e = world_events[order[k]];
    char16_t* end = rows[k] + LINE_UNITS;
    char16_t* p = wstr_copy_bounded(rows[k], end, contract_title(e.id, e.kind));
    p = wstr_copy_bounded(p, end, separator());
    p = put_direction(p, end, e.x, e.y);
    p = wstr_copy_bounded(p, end, separator());
    p = fmt_int_bounded(p, end, math_imax(0, e.seconds_left) / 60 + 1);
    wstr_copy_bounded(p, end, net_cat(1211));
    skull[k] = wui_event_has_skull(&e);
    // One size for every row: the widest row decides it.
    size = ui_fit_size(rows[k], size, skull[k] ? 380.0f : 406.0f, 12.0f);
  }
  for (int32_t k = 0; k < shown; k++) {
    float row_y = y0 + 27.0f + 25.0f * (float)k;
    if (skull[k]) wui_skull_mark(43.0f, row_y + 11.0f, 2.0f);
    const WorldEvent& e = world_events[order[k]];
    text_at(skull[k] ? 60.0f : 34.0f, row_y + (18.0f - size) / 2.0f, size, rows[k],
            e.seconds_left > 299 ? k_normal : k_urgent, 1.0f, 0);
  }
  return shown;
}

// ---- the lower half: hint, upgrade timers, notices ----------------------------------------------

static void upgrade_timers(float W, float H) {
  float y = H - 70.0f;
  for (int32_t c = 0; c < 3; c++) {
    const int32_t* slot = world_upgrade_slot(c);
    if (slot[0] <= 0) continue;
    char16_t line[LINE_UNITS];
    char16_t* end = line + LINE_UNITS;
    char16_t* p = wstr_copy_bounded(line, end, net_cat(1250));
    p = wstr_copy_bounded(p, end, base_building_name(slot[0] - 1));
    p = wstr_copy_bounded(p, end, net_cat(1251));
    put_duration(p, end, world_upgrade_seconds_left(c));
    text_at(W / 2.0f, y, 18.0f, line, k_normal, 1.0f, 1);
    y -= 25.0f;
  }
}

// The panels the toolbar drew in this frame, as marks of the frame's laid-out areas (ui_laid_mark):
// the invitation, the panels opened under the icons, the race's live results and the goal panel,
// a panel closed by its own button in this frame too, which shows until the next one.
struct ToolbarPanels {
  int32_t from, to;
};

// A dark band with a centred line of text, fading out over its last second. It takes no click:
// the map behind it keeps its own.
static void notice_band(float W, float y, float height, float size, const char16_t* text, float time) {
  float s = ui_scale;
  float a = math_fmin(1.0f, time);
  float w = text_width(text, size) + 50.0f;
  ui_fill_rect((W - w) / 2.0f * s, y * s, w * s, height * s, 0.0f, 0.0f, 0.0f, 0.8f * a);
  ui_mark_cover((W - w) / 2.0f * s, y * s, w * s, height * s);
  text_at(W / 2.0f, y + 7.0f, size, text, k_normal, a, 1);
}

// Where a band of the text stands from y down: below each panel of the toolbar it would hide,
// 10 units clear, so that a panel opened under an icon keeps its title and its buttons in sight.
// Where it meets none it keeps y.
static float band_top(float W, float y, float height, float size, const char16_t* text, ToolbarPanels panels) {
  float s = ui_scale;
  float w = text_width(text, size) + 50.0f;
  float top = ui_laid_clear_below(panels.from, panels.to, (W - w) / 2.0f * s, y * s, w * s, height * s, 10.0f * s);
  return top == y * s ? y : top / s;
}

// The notice and the result bands. A notice that says word for word what the line under the goal
// panel says is left to the line: the refusal to fly on with an empty tank reads as the fuel line
// does once the wait is cleared while the notice still shows (the airship reached its
// destination, or a dialog holds it), and the same sentence stood twice.
static void notice_lines(float W, const char16_t* line_above, ToolbarPanels panels) {
  // The goal panel, or its description; the bands keep their places under the goal panel and
  // the line under it wherever that panel stands, and go below what the toolbar opened there.
  float drop = goal_row_drop(W);
  float goal_bottom = math_fmax(drop + 142.0f, goal_tip_bottom);
  bool notice = ui_notice_time > 0.0f && !(line_above[0] && wstr_equal(ui_notice_text, line_above));
  float notice_y = 0.0f;
  if (notice) {
    notice_y = band_top(W, math_fmax(drop + 190.0f, goal_bottom + 10.0f), 46.0f, 24.0f, ui_notice_text, panels);
    notice_band(W, notice_y, 46.0f, 24.0f, ui_notice_text, ui_notice_time);
  }
  if (ui_result_time > 0.0f) {
    float y = math_fmax(math_fmax(drop + 242.0f, goal_bottom + 10.0f), notice ? notice_y + 52.0f : 0.0f);
    notice_band(W, band_top(W, y, 42.0f, 22.0f, ui_result_text, panels), 42.0f, 22.0f, ui_result_text, ui_result_time);
  }
}

// ---- the click on the map --------------------------------------------------------------------

static bool engaged_event_runs_on(int32_t x, int32_t y) {
  const NetEngagedEvent& e = net_engaged_event;
  return e.received && e.state == 1 && e.end_time > game_time && e.x == x && e.y == y;
}

static void map_click(float scale) {
  // A click where the last frame showed the interface is the interface's, where no control of it
  // took the click too: the cell, the airship or the squad's label behind a panel is not picked.
  if (ui_pointer_on_interface()) {
    input_click = 0;
    return;
  }
  if (input_click) {
    int32_t hx = world_hover_x, hy = world_hover_y;
    bool hovered = world_hover_valid != 0;
    if (input_keys[VK_MENU] && hovered && world_party_count >= 1) {
      input_click = 0;
      wui_send_point_command(7, 0, hx, hy);
      snd_tone(700.0f, 900.0f, 0.1f, 0.15f, WAVEFORM_SINE);
      return;
    }
    if (input_keys[VK_SHIFT] && hovered && chat_ready) {
      input_click = 0;
      chat_insert_link(hx, hy);
      return;
    }
  }
  if (wui_squad_labels(scale)) return;
  if (!input_click) return;
  int32_t x = world_hover_x, y = world_hover_y;
  bool hovered = world_hover_valid != 0;
  bool explored = hovered && world_cell_explored(x, y);
  if (explored && race_is_start_cell(x, y)) {
    input_click = 0;
    race_open_panel_at(x, y);
    return;
  }
  input_click = 0;
  if (!hovered) return;
  bool own = x == ship_cell_x && y == ship_cell_y;
  const WorldEvent* event = world_event_at(x, y);
  if (own && event) {
    world_engage_event(event);
    return;
  }
  if (!explored && !event && !world_is_goal_home_cell(x, y) && !engaged_event_runs_on(x, y)) return;
  if (wui_selected && x == wui_selected_x && y == wui_selected_y &&
      game_time - wui_select_time < WUI_DOUBLE_CLICK_SECONDS) {
    if (own) {
      if (wui_can_land_here()) wui_open_landing_dialog();
    } else {
      ship_dest_x = x;
      ship_dest_y = y;
      ship_dest_set = 1;
      cam_focus_x = cam_focus_z = 11.0f;
    }
    wui_select_time = -9.0f;
    return;
  }
  wui_selected = 1;
  wui_selected_x = x;
  wui_selected_y = y;
  wui_select_time = game_time;
}

// ---- the views that hold the screen -------------------------------------------------------------

// The details view of the selected cell is open: the camera is turned to it and no dialog shows.
static bool details_view_open() { return wui_focus_flag && wui_selected && world_substate == 0; }

// Esc and a frame that does not draw it close the view: the camera stays where it looks.
UiWindow wui_details_window = {"details view", details_view_open, [] { wui_focus_flag = 0; }, nullptr, nullptr, 0, 0};

// Every view that holds the whole WORLD screen while it shows, by the test of whether it is open:
// the failure dialog, the joint events panel and the away summary over the screen, the form and
// the admin list, the new recovery code, the duel's pop-ups, the approach, the centre message, the
// server's question, the views under the toolbar, the leave confirmation, the details view, the
// dialogs of what the airship met and the race panel, also the one the race icon's trip opens as
// it reaches its start (not the landmark dialog, which leaves the map beside it to the map). Each
// marks its hold as it is drawn, so the pick between two frames finds it from its second frame
// on; one that opened since the frame on the screen began (by a server's message, a key, a step
// of the world, or the click on the map at that frame's end) has not been drawn yet, and the cell
// under the mouse would be lit under it in its first frame.
static bool (*const k_screen_holds[])() = {
    [] { return ui_failure_dialog_shown() != 0; },
    [] { return wui_event_panel_open != 0 || wui_events_summary_open != 0; },
    [] { return wui_admin_open != 0 || ui_report_visible != 0; },
    [] { return acct_code_dialog != 0; },
    wui_duel_popup_up,
    [] { return world_encounter_pending != ENC_NONE; },
    [] { return world_popup_cooldown_end > game_time; },
    [] { return world_event_prompt.active != 0; },
    [] { return online_mode && wui_toolbar_view_open(); },
    [] { return online_mode && world_leave_confirm != 0; },
    details_view_open,
    [] { return world_substate != 0 && world_substate != 10; },
    race_trip_panel_due,
};
// Which of them were open as the frame on the screen began, one bit each.
static uint32_t s_holds_at_frame = 0;

static uint32_t screen_holds_open() {
  uint32_t bits = 0;
  for (uint32_t i = 0; i < sizeof k_screen_holds / sizeof k_screen_holds[0]; i++)
    if (k_screen_holds[i]()) bits |= 1u << i;
  return bits;
}

bool wui_screen_hold_opened() { return (screen_holds_open() & ~s_holds_at_frame) != 0; }

void wui_screen_holds_reset() { s_holds_at_frame = 0; }

// ---- the frame ----------------------------------------------------------------------------------

// The approach before an encounter: its caption, and the screen fading to black at its end.
static void encounter_fade(float W) {
  float f = 0.0f;
  if (world_encounter_pending == ENC_APPROACH) {
    float t = world_encounter.timer;
    f = world_encounter.big ? math_smoothstep(2.0f, 2.5f, t) : math_smoothstep(1.4f, 1.9f, t);
  }
  text_at(W / 2.0f, 150.0f, 34.0f, net_cat(1206), k_normal, 1.0f - f, 1);
  ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 0.0f, 0.0f, 0.0f, f);
  // The approach takes every click: nothing drawn under it answers the mouse (the energy gauge's
  // button goes black with the rest), and no cell of the map lights up.
  ui_click_modal_layer();
}

// The world's centre message while its cool-down runs: the airship stays where it is.
static void centre_message(float W) {
  float s = ui_scale;
  ship_dest_set = 0;
  ui_panel((W / 2.0f - 280.0f) * s, 300.0f * s, 560.0f * s, 100.0f * s, 0.92f);
  // It takes every click while it shows: no cell of the map lights up beside it either.
  ui_claim_screen();
  text_at(W / 2.0f, 320.0f, 24.0f, world_center_text ? world_center_text : u"", k_normal, 1.0f, 1);
  char16_t line[DURATION_UNITS];
  put_duration(line, line + DURATION_UNITS, (int64_t)math_trunc_int(world_popup_cooldown_end - game_time) + 1);
  text_at(W / 2.0f, 360.0f, 20.0f, line, k_normal, 1.0f, 1);
}

// Whether a step's result r ends the frame. A step that took the frame's click ends the click,
// not the frame: what comes after it is drawn as in any other frame, with no click left to take,
// so that nothing of the screen is gone for the frame of a click. A view that holds the screen
// (wui_screen_held), or a step that left the WORLD screen, ends the frame there. *taken notes a
// click taken for the screen's result.
static bool frame_ends(int32_t r, int32_t* taken) {
  if (r == 0) return false;
  if (wui_screen_held || game_state != WORLD) return true;
  input_click = 0;
  *taken = r;
  return false;
}

// The toolbar at the top right, in its order; non-zero when a view in it ends the frame.
static int32_t toolbar_chain(float s, float W, int32_t* taken) {
  int32_t r;
  // The race and queue icons stand right of the goal panel but come after it: their columns are
  // known before it is laid out, so that it leaves them room from the world's first frame on.
  race_column_shown = race_find_start_near_ship();
  air_queue_button_shown = air_queue_offered();
  // The server's question holds the screen while it shows.
  if ((r = wui_event_popup(s, W)) != 0) return r;
  wui_event_panel_button();
  wui_site_list_labels(s, W);
  wui_engaged_event_label(s, W);
  if (ui_icon_button(W - 80.0f, 20.0f, 0, net_cat(1207), 0)) {
    battle_enter_base();
    return 1;
  }
  race_trip_arrival();
  // The social step gives back the places of its own panels as they close.
  if (frame_ends(r = wui_toolbar_group(s, W), taken)) return r;
  if (frame_ends(r = wui_goal_panel(s, W), taken)) return r;
  if (online_mode && frame_ends(r = wui_world_flag_panel(s, W), taken)) return r;
  if (frame_ends(r = wui_autopilot_button(s, W), taken)) return r;
  if (frame_ends(r = wui_own_objects_panel(s, W), taken)) return r;
  if (frame_ends(r = wui_service_panel(s, W), taken)) return r;
  if (frame_ends(r = race_start_button(s, W), taken)) return r;
  if (frame_ends(r = air_queue_panel(s, W), taken)) return r;
  if (frame_ends(r = race_notice_panel(s, W), taken)) return r;
  return 0;
}

// Everything below the toolbar: the lines, the events list, the right column, the chat, the
// adviser, the notices, the dialog and the click on the map.
static int32_t screen_body(float s, float W, float H, int32_t* taken, ToolbarPanels toolbar) {
  designated_line(W);
  char16_t line_above[LINE_UNITS];
  fuel_and_travel_lines(W, line_above);
  // The server's tasks stand under the events list, or in its place; the energy gauge moves both
  // down alike.
  float gauge = wui_energy_gauge_shown() ? 18.0f : 0.0f;
  auto tasks_top = [gauge](int32_t listed) { return (listed ? 394.0f + 25.0f * (float)listed : 346.0f) + gauge; };
  // The open chat takes the left column from H - 490 down: the list then gives its rows to the
  // tasks, so that their rows and claim buttons keep their room above the chat, 10 units clear.
  int32_t most = EVENTS_LISTED;
  float tasks_height = wui_task_panel_height();
  if (chat_ready && chat_open && tasks_height > 0.0f)
    while (most > 0 && tasks_top(most) - 8.0f + tasks_height + 10.0f > H - CHAT_OPEN_TOP) most--;
  int32_t listed = events_list(most);
  int32_t r;
  if (frame_ends(r = wui_task_panel(s, tasks_top(listed)), taken)) return r;

  column_hold(W);
  int32_t hx = 0, hy = 0;
  bool hovered = wui_column_hovered_cell(&hx, &hy);
  bool has_cell = wui_selected || hovered;
  int32_t cx = wui_selected ? wui_selected_x : hx;
  int32_t cy = wui_selected ? wui_selected_y : hy;
  wui_outpost_queue_pump();
  if (!wui_selected || !world_has_base_at(wui_selected_x, wui_selected_y)) wui_outpost_base_tab = 0;
  wui_request_cell_details(cx, cy);

  if (details_view_open()) {
    // The details view: the cell's own actions with the small group's box under them, the pop-up
    // of an airship standing on the cell and the chat, nothing else. The pop-up shows only while
    // the camera is turned to a cell, which is when this view is open: drawn only further down, it
    // could never show. The view takes every click of the map, so no cell lights up or is
    // described under the mouse either.
    ui_claim_screen();
    ui_window_drawn(&wui_details_window);
    column_drawn(false, 0, 0, 0.0f);
    float actions = wui_object_buttons(W - 420.0f, 92.0f, 396.0f, wui_selected_x, wui_selected_y);
    s_column_bottom = group_box_height() > 0.0f ? wui_small_group_box_bottom(actions + 10.0f) : actions;
    if (frame_ends(r = wui_small_group_box(W, actions + 10.0f), taken)) return r;
    if (frame_ends(r = wui_ship_popup(), taken)) return r;
    chat_panel(s, H);
    input_click = 0;
    return 1;
  }

  float below = wui_cell_panel(s, W);
  column_drawn(has_cell, cx, cy, below);
  float actions = has_cell ? wui_object_buttons(W - 420.0f, below, 396.0f, cx, cy) : below;
  if (frame_ends(r = wui_ship_popup(), taken)) return r;
  s_column_bottom = actions;
  if (online_mode) {
    float y = actions > below ? actions : has_cell && world_cell_explored(cx, cy) ? 224.0f : 92.0f;
    // Never over the cell panel: the unexplored cell's panel reaches below the fixed place.
    if (y < below) y = below;
    // The column ends 10 units above the world option's hint line (H - 124), which stands over the
    // world option and Boost buttons: the alert list shows the rows that leave the report button
    // and the small group's box their room under it. The box stands below the report button where
    // the cell shown reaches down past the box's own place: drawn over the column, its buttons
    // would take the clicks on the cell's panel. Where the cell reaches so far down that not even
    // the list's header would stand above the box, the box comes first, under the cell's actions.
    const float lowest = H - 134.0f, group = group_box_height();
    const bool group_first = group > 0.0f && y + 44.0f + 46.0f + group > lowest;
    if (group_first) {
      if (frame_ends(r = wui_small_group_box(W, y), taken)) return r;
      y = wui_small_group_box_bottom(y) + 10.0f;
    }
    const bool group_below = group > 0.0f && !group_first;
    y = wui_alert_list(W - 420.0f, y, 396.0f, lowest - 36.0f - (group_below ? 10.0f + group : 0.0f));
    // The column as drawn takes the box in, so that the mouse on the box keeps the hovered cell's
    // column, and the box, where they stand.
    column_drawn(has_cell, cx, cy, group_below ? wui_small_group_box_bottom(y + 46.0f) : y + 46.0f);
    s_column_bottom = group_below ? wui_small_group_box_bottom(y + 46.0f) : y + 36.0f;
    // Like the links above it, the button owns the clicks on it: the map behind it is not
    // hovered, so it does not move away from under the mouse.
    ui_claim_row_clicks((W - 420.0f) * s, y * s, 396.0f * s, 36.0f * s);
    if (ui_button(W - 420.0f, y, 396.0f, 36.0f, net_cat(1248), 1, 16.0f)) {
      ui_report_open();
      *taken = 1;
    }
    if (group_below && frame_ends(r = wui_small_group_box(W, y + 46.0f), taken)) return r;
  }
  text_at(W / 2.0f, H - 40.0f, 18.0f, net_cat(1249), k_normal, 0.85f, 1);
  chat_panel(s, H);
  upgrade_timers(W, H);
  wui_advisor_draw(s, W, H);
  if (world_substate == 0 && !wui_focus_flag) {
    if (frame_ends(r = wui_world_option_button(s, W, H), taken)) return r;
    if (world_boost_available() && frame_ends(r = wui_boost_button(s, W, H), taken)) return r;
  }
  notice_lines(W, line_above, toolbar);
  int32_t sub = world_substate;
  if (sub == 12) race_panel(s, W);
  else if (sub == 10) wui_poi_dialog(s, W);
  else if (sub != 0) r = wui_object_dialog(s, W);
  if (sub != 0 && sub != 10 && sub != 12) return r;
  map_click(s);
  return 0;
}

int32_t wui_world_screen() {
  float s = ui_scale;
  if (s <= 0.0f) return 0;
  float W = (float)screen_w / s, H = (float)screen_h / s;
  wui_screen_held = 0;
  s_column_bottom = 0.0f;
  s_holds_at_frame = screen_holds_open();
  if (wui_modal_overlay()) return 1;
  if (acct_code_dialog) {
    acct_new_code_dialog(s, W);
    return 1;
  }
  if (wui_duel_popups()) return 1;
  if (world_ambush_timer > 0.0f) input_click = 0;
  wui_map_labels(s, W);
  wui_minimap(s, W);
  status_line(s, W);
  wui_energy_gauge(s);
  if (world_encounter_pending != ENC_NONE) {
    encounter_fade(W);
    input_click = 0;
    return 1;
  }
  if (world_popup_cooldown_end > game_time) {
    centre_message(W);
    input_click = 0;
    return 1;
  }
  int32_t taken = 0;
  ToolbarPanels toolbar = {ui_laid_mark(), 0};
  int32_t r = toolbar_chain(s, W, &taken);
  if (r != 0) return r;
  toolbar.to = ui_laid_mark();
  r = screen_body(s, W, H, &taken, toolbar);
  return r != 0 ? r : taken;
}
