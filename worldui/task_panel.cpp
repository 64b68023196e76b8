// The server task panel on the WORLD screen's left side (see task_panel.h). The server keeps the
// tasks and their progress; the panel only claims rewards, and marks a claim as sent so that the
// button stays disabled until the server's next block says the task is done.
#include "worldui/task_panel.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/msg_read.h"
#include "net/social.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/world_hud.h"
#include "worldui/worldui.h"

using namespace wpanel;

namespace {

// TASK_BONUS is the claim index that follows the task rows 0..2. It goes to the server and into
// the claimed mask the same way as a row's index, so it sets bit 3.
enum { TASK_RING_MAX = 14, TASK_TEXT_WIDTH = 270, TASK_BONUS = 3 };
const char16_t* const k_grade_names[4] = {u"I", u"II", u"III", u"IV"};

// Where each task can be done, refreshed when the airship changes cell or a second has passed.
struct TaskTargets {
  int32_t valid;
  int32_t ship_x, ship_y;
  float time;
  int32_t count;
  int32_t kinds[TASKS_MAX];  // the tasks they were found for (a new block finds them again)
  // x and y of a slot hold a usable cell only while its found entry is non-zero; a failed search
  // leaves the old coordinates in place.
  int32_t found[TASKS_MAX];
  int32_t x[TASKS_MAX], y[TASKS_MAX];
};
TaskTargets s_targets;

// The larger of the two axis distances, so a diagonal step counts as one: 3 cells west and 2 north
// is a distance of 3. The rings of ring_target measure the same way.
int64_t distance(int32_t x, int32_t y) {
  int64_t dx = axis_delta(x, ship_cell_x), dy = axis_delta(y, ship_cell_y);
  return math_imax((int32_t)(dx < 0 ? -dx : dx), (int32_t)(dy < 0 ? -dy : dy));
}

// Keeps (x, y) when it is nearer than the best so far (a tie keeps the first).
void consider(int32_t x, int32_t y, bool* found, int64_t* best, int32_t* ox, int32_t* oy) {
  int64_t d = distance(x, y);
  if (*found && d >= *best) return;
  *found = true;
  *best = d;
  *ox = x;
  *oy = y;
}

// The first explored cell on the rings 1..14 around the airship that the kind can be done on.
bool ring_target(int32_t kind, int32_t* ox, int32_t* oy) {
  // Rings grow outward, so the first hit is also a nearest one. Within a ring the lowest y wins,
  // then the lowest x.
  for (int32_t ring = 1; ring <= TASK_RING_MAX; ring++)
    for (int32_t dy = -ring; dy <= ring; dy++)
      for (int32_t dx = -ring; dx <= ring; dx++) {
        // Keeps only the ring's border, since smaller rings covered the inside: ring 2 walks 25
        // cells and tests 16. The airship's own cell is never tested.
        if (dx != -ring && dx != ring && dy != -ring && dy != ring) continue;
        // Added as unsigned so that a position near the end of the int32 range wraps instead of
        // overflowing a signed value.
        int32_t x = (int32_t)((uint32_t)ship_cell_x + (uint32_t)dx), y = (int32_t)((uint32_t)ship_cell_y + (uint32_t)dy);
        if (!world_cell_explored(x, y)) continue;
        int32_t c = world_cell_class(x, y);
        bool fits = kind == 5 ? c == CELL_BUILDING && !world_is_own_id(world_cell_owner(x, y))
                              : c == CELL_SITE_GROUND && !world_cell_cleared(x, y);
        if (fits) return *ox = x, *oy = y, true;
      }
  return false;
}

// Picks the search by task kind: kinds 2, 3 and 4 take the nearest entry of a server list at any
// distance, while 0, 1 and 5 scan the cells close to the airship. On false, ox and oy are left
// unwritten.
bool find_target(int32_t kind, int32_t* ox, int32_t* oy) {
  bool found = false;
  int64_t best = 0;
  switch (kind) {
    case 2:
      for (int32_t i = 0; i < world_event_count && i < WORLD_EVENTS_MAX; i++)
        consider(world_events[i].x, world_events[i].y, &found, &best, ox, oy);
      return found;
    case 3:
    case 4:
      for (int32_t i = 0; i < world_poi_count && i < WORLD_POIS_MAX; i++) {
        const uint8_t* p = world_pois[i];
        // An entry whose byte 8 is zero counts for neither kind; kind 3 also passes over entries
        // with bit 1 of byte 11 set.
        if (p[8] == 0 || (kind == 3 && (p[11] & 2))) continue;
        consider(msg_i32(p, 0), msg_i32(p, 4), &found, &best, ox, oy);
      }
      return found;
    case 0:
    case 1:
    case 5: return ring_target(kind, ox, oy);
    default: return false;
  }
}

void refresh_targets() {
  TaskTargets& t = s_targets;
  const NetTaskPanel& P = net_task_panel;
  // The game_time >= t.time test matters when the clock has jumped back: the age would be
  // negative, pass the one-second test and keep old targets until the clock caught up.
  bool same = t.valid && t.ship_x == ship_cell_x && t.ship_y == ship_cell_y && game_time - t.time <= 1.0f && game_time >= t.time &&
              t.count == P.count;
  for (int32_t i = 0; same && i < P.count && i < TASKS_MAX; i++) same = t.kinds[i] == P.tasks[i].kind;
  if (same) return;
  t.valid = 1;
  t.count = P.count;
  for (int32_t i = 0; i < TASKS_MAX; i++) t.kinds[i] = i < P.count ? P.tasks[i].kind : -1;
  t.ship_x = ship_cell_x;
  t.ship_y = ship_cell_y;
  t.time = game_time;
  for (int32_t i = 0; i < TASKS_MAX; i++)
    t.found[i] = i < P.count && find_target(P.tasks[i].kind, &t.x[i], &t.y[i]);
}

const float k_row_done[3] = {0.5f, 0.8f, 0.55f};
const float k_row_ready[3] = {1.0f, 1.0f, 0.7f};
const float k_row_open[3] = {1.0f, 0.9f, 0.6f};
const float k_title[3] = {1.0f, 0.8f, 0.3f};
const float k_count[3] = {0.62f, 0.85f, 1.0f};
const float k_gold[3] = {1.0f, 0.82f, 0.35f};
const float k_grey_blue[3] = {0.55f, 0.62f, 0.75f};

// Claims a row (its index) or the set bonus (TASK_BONUS). Index 2 sets bit value 4 in claimed,
// which the button's enabled test reads from the next frame on.
void send_claim(int32_t index) {
  uint8_t m[4];
  net_send(m, msg_byte(m, MSG_TASK_ACTION, index));
  net_task_panel.claimed |= 1 << index;
}

}  // namespace

// Searches afresh instead of reading s_targets, so the answer does not depend on the panel having
// been drawn. x and y are written only when it returns true.
bool wui_task_target(int32_t task, int32_t* x, int32_t* y) {
  if (task < 0 || task >= net_task_panel.count || task >= TASKS_MAX) return false;
  return find_target(net_task_panel.tasks[task].kind, x, y);
}

// Writes the task's wording and returns its end, so a caller can append more. An invalid task
// gives an empty text, and nothing is written when dst has already reached limit.
char16_t* wui_task_text(char16_t* dst, char16_t* limit, int32_t task, int32_t with_count) {
  if (dst >= limit) return dst;
  *dst = 0;
  if (task < 0 || task >= net_task_panel.count || task >= TASKS_MAX) return dst;
  const ServerTask& k = net_task_panel.tasks[task];
  // Kinds above 7 share the text of kind 7, which keeps the catalogue index within 2267..2274.
  int32_t kind = k.kind > 7 ? 7 : k.kind;
  int32_t target = k.values[1];
  char16_t* p = wstr_copy_bounded(dst, limit, cat(2267 + kind));
  if (kind == 3) {
    // Clamped to 1..4 because it indexes k_grade_names: a value of 0 shows "I+" and 9 shows "IV+".
    int32_t grade = math_imax(1, math_imin(4, net_task_panel.value12));
    p = wstr_copy_bounded(p, limit, k_grade_names[grade - 1]);
    p = wstr_copy_bounded(p, limit, u"+");
  } else if (kind == 4) {
    // Kind 4 shows its number whatever with_count says; the other kinds show a count only on
    // request and from 2 upward.
    p = wstr_copy_bounded(p, limit, u" ");
    p = fmt_int_bounded(p, limit, target);
  } else if (with_count && target >= 2) {
    p = wstr_copy_bounded(p, limit, u": ");
    p = fmt_int_bounded(p, limit, target);
  }
  return p;
}

// Draws a tick from eight squares, two steps down and then five up. Each is a fifth of size wide
// but moves by an eighth (4 against 2.5 units at size 20), so they overlap without gaps.
void wui_draw_tick(float x, float y, float size, float r, float g, float b) {
  static const int8_t k_steps[8][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 1}};
  float s = ui_scale, side = size * 0.2f, step = size * 0.125f;
  for (int32_t i = 0; i < 8; i++)
    ui_fill_rect((x + k_steps[i][0] * step) * s, (y + k_steps[i][1] * step) * s, side * s, side * s, r, g, b, 1.0f);
}

// Zero means no panel, and wui_task_panel relies on that. Three rows give 90 + 96 = 186 units, or
// 166 once flag 8 is set, when a single line replaces the two under the rows.
float wui_task_panel_height() {
  const NetTaskPanel& P = net_task_panel;
  const int32_t n = math_imin(P.count, TASKS_MAX);
  if (!online_mode || n <= 0) return 0.0f;
  return (float)n * 30.0f + (P.flags & 8 ? 76.0f : 96.0f);
}

int32_t wui_task_panel(float scale, float y0) {
  const NetTaskPanel& P = net_task_panel;
  const int32_t n = math_imin(P.count, TASKS_MAX);
  const float height = wui_task_panel_height();
  // Past this point there is at least one task, which the reward line's use of tasks[0] needs.
  if (height <= 0.0f) return 0;
  const bool set_done = P.flags & 8;
  refresh_targets();
  const float s = scale;
  ui_panel(20.0f * s, (y0 - 8.0f) * s, 430.0f * s, height * s, 0.9f);
  text_at(34.0f, y0, 19.0f, cat(2266), k_title, 1.0f, 0);

  // A row's claim or its turn to the target's cell takes the click; the rows after it and the
  // lines under them stay drawn in that frame.
  int32_t used = 0;
  for (int32_t i = 0; i < n; i++) {
    const ServerTask& k = P.tasks[i];
    const float y = y0 + 30.0f + 30.0f * (float)i;
    const bool finished = P.flags & (1 << i);
    const int32_t progress = k.values[0], target = k.values[1];
    const bool reached = progress >= target;
    // A row with a target takes the click left of its claim button, the rows one under the other.
    const float row_w = reached ? 294.0f : 300.0f;
    // With the claim button showing, the row ends at 20 + 294 = 314, the button's left edge, so
    // one click cannot both claim and move the view.
    const bool hovered = s_targets.found[i] && !finished && ui_mouse_in(20.0f, y - 4.0f, row_w, 30.0f);
    if (hovered) {
      ui_fill_rect(26.0f * s, (y - 4.0f) * s, 418.0f * s, 28.0f * s, 0.16f, 0.12f, 0.05f, 0.85f);
      ui_hover = 1;
    }
    char16_t text[WUI_TEXT_UNITS];
    wui_task_text(text, text + WUI_TEXT_UNITS, i, 1);
    float size = fit_size(text, 17.0f, 12.0f, (float)TASK_TEXT_WIDTH);
    // The offset follows the fitted size so that shrunken text stays centred on the row: it starts
    // at y + 2.65 for size 17 and y + 5.4 for size 12.
    text_at(34.0f, y + 12.0f - 0.55f * size, size, text, finished ? k_row_done : reached ? k_row_ready : k_row_open, 1.0f, 0);
    if (finished) {
      wui_draw_tick(410.0f, y + 1.0f, 20.0f, 0.45f, 1.0f, 0.55f);
    } else if (!reached) {
      Line l;
      l.num(progress).add(u" / ").num(target);
      text_at(434.0f, y + 2.0f, 17.0f, l.text(), k_count, 1.0f, 2);
    } else if (ui_button(314.0f, y - 2.0f, 124.0f, 26.0f, cat(1131), !(P.claimed & (1 << i)), 14.0f)) {
      send_claim(i);
      used = 1;
    }
    if (hovered && input_click) {
      // Consumes the click so that code reading input_click later in the frame does not act on it
      // too.
      input_click = 0;
      wui_focus_cell(s_targets.x[i], s_targets.y[i]);
      used = 1;
    }
  }

  const float y = y0 + 30.0f + 30.0f * (float)n;
  ui_fill_rect(32.0f * s, (y + 2.0f) * s, 406.0f * s, 1.0f * s, 0.82f, 0.62f, 0.27f, 0.35f);
  if (set_done) {
    float left = P.expiry - game_time;
    Line l;
    l.add(cat(2277)).duration(left > 0.0f ? (int32_t)left : 0);
    text_at(34.0f, y + 8.0f, 15.0f, l.text(), GOOD, 1.0f, 0);
    return used;
  }
  Line reward;
  // The line under the rows takes its two amounts from the first task alone.
  reward.add(cat(1129)).num(P.tasks[0].values[3]).add(cat(1130)).num(P.tasks[0].values[2]);
  text_at(34.0f, y + 8.0f, 15.0f, reward.text(), NORMAL, 1.0f, 0);
  // Bits 0..2 are the finished flags of three rows. Flags of 7 offer the bonus; with bit 3 added
  // (15) the function has already returned above with the countdown.
  const bool all_done = (P.flags & 7) == 7;
  Line bonus;
  bonus.add(cat(2275)).num(P.value10).add(cat(2276));
  text_at(34.0f, y + 27.0f, 15.0f, bonus.text(), all_done ? k_gold : k_grey_blue, 1.0f, 0);
  if (all_done && ui_button(314.0f, y + 20.0f, 124.0f, 26.0f, cat(1131), !(P.claimed & (1 << TASK_BONUS)), 14.0f)) {
    send_claim(TASK_BONUS);
    return 1;
  }
  return used;
}
