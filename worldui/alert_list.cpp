// The alert list of the WORLD screen's right-hand column: the alerts the server raised about
// cells (the first four of its pending item list) and the server sites that can be attacked now,
// under a header that folds them away. A click on an entry turns the camera to it; two buttons
// lead into the base screen's outposts and sites tabs.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "net/msg_read.h"
#include "net/server_tables.h"
#include "squad/base.h"
#include "ui/ui.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/holdings.h"
#include "worldui/panel_text.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t alerts_open = 0;
WuiScanRecord wui_scan_records[WUI_SCAN_RECORDS_MAX];
int32_t wui_scan_record_count = 0;

namespace {

enum {
  SITES_COUNTED = 4000,
  ALERTS_SHOWN = 4,
  // Texts of this list without a place of their own in the language block (unit positions).
  T_SITE_AFTER = 11940,      // after the direction to the site
  T_SITE_MARKED = 11944,     // the site's weak point is marked on the map
  T_SITE_WEAK_POINT = 11968, // before the direction to the weak point
  T_ALERT_SUFFIX = 11984,    // four suffixes by bits 2-3 of the alert's kind: 11984, 11985, 11996, 12012
};
const int32_t k_suffixes[4] = {T_ALERT_SUFFIX, 11985, 11996, 12012};

const char16_t* unit_text(int32_t unit) { return net_lang(2 * unit); }

// A row of the list owns the clicks on it, as a panel does, though none is drawn under it: the map
// behind it is neither hovered nor clicked. The rows stand under the cell panel, which describes
// the hovered cell: had the cell behind a row been hovered, the row would move away from under
// the mouse.
void row_of_list(float x, float y, float w, float h) {
  float s = ui_scale;
  ui_claim_row_clicks(x * s, y * s, w * s, h * s);
}

int64_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = (int64_t)ax - bx, dy = (int64_t)ay - by;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

// The capitalised name of a site kind (the low two bits of its kind byte).
void add_kind_name(Line& l, int32_t kind) {
  char16_t* at = l.p;
  l.add(net_cat(857 + (kind & 3)));
  wui_capitalise(at);
}

// Within 7 cells the camera looks at the cell itself; farther, it turns toward it.
void turn_to(int32_t x, int32_t y) {
  if (chebyshev(x, y, ship_cell_x, ship_cell_y) <= 7) wui_focus_cell(x, y);
  else wui_look_at_cell(x, y);
}

int32_t sites_listed() { return server_sites ? math_imin(math_imax(0, server_site_count), SITES_COUNTED) : 0; }

}  // namespace

void wui_capitalise(char16_t* text) {
  if (text[0] >= 0x0430 && text[0] <= 0x044F) text[0] = (char16_t)(text[0] - 32);
}

WuiScanRecord* wui_scan_record_at(int32_t x, int32_t y) {
  int32_t n = math_imin(math_imax(0, wui_scan_record_count), WUI_SCAN_RECORDS_MAX);
  for (int32_t i = 0; i < n; i++)
    if (wui_scan_records[i].x == x && wui_scan_records[i].y == y) return &wui_scan_records[i];
  return nullptr;
}

int32_t wui_count_active_sites() {
  int32_t n = sites_listed(), count = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t px, py, mark;
    if (world_site_active_part(&server_sites[i], &px, &py, &mark)) count++;
  }
  return count;
}

char16_t* wui_site_row_text(char16_t* dst, char16_t* end, const ServerSite* site, int32_t px, int32_t py,
                            int32_t mark) {
  char16_t* p = wstr_copy_bounded(dst, end, net_cat(857 + (site->kind & 3)));
  wui_capitalise(dst);
  p = wstr_copy_bounded(p, end, u" (");
  char16_t d[2 * CATALOG_SLOT_UNITS + 32];
  d[0] = 0;
  wui_direction_text(d, axis_delta(site->x, ship_cell_x), axis_delta(site->y, ship_cell_y));
  p = wstr_copy_bounded(p, end, d);
  p = wstr_copy_bounded(p, end, unit_text(T_SITE_AFTER));
  if (mark) return wstr_copy_bounded(p, end, unit_text(T_SITE_MARKED));
  p = wstr_copy_bounded(p, end, unit_text(T_SITE_WEAK_POINT));
  d[0] = 0;
  wui_direction_text(d, axis_delta(px, ship_cell_x), axis_delta(py, ship_cell_y));
  return wstr_copy_bounded(p, end, d);
}

float wui_alert_list(float x, float y, float width, float bottom) {
  int32_t S = wui_count_active_sites();
  int32_t K = math_imin(math_imax(0, server_pending_item_count), SERVER_PENDING_ITEMS_MAX);
  int32_t a = math_imin(K, ALERTS_SHOWN);
  int32_t site_rows = a == 0 ? 6 : 7 - a;
  if (S == 0 && K == 0) {
    alerts_open = 0;
    return y;
  }
  // Only what ends above the bottom is drawn, so that what stands under the list keeps its room:
  // the header, then, open, the site buttons and as many rows as fit with the line that counts
  // the ones left out; the site rows give way first, then the alerts.
  if (y + 44.0f > bottom) return y;
  Line head;
  if (S > 0) head.add(net_lang(55244)).num(S);
  if (S > 0 && K > 0) head.add(net_lang(35958));
  if (K > 0) head.add(net_lang(55262)).num(K);
  row_of_list(x, y, width, 36.0f);
  if (ui_button(x, y, width, 36.0f, head.text(), 1, 16.0f)) alerts_open = !alerts_open;
  y += 44.0f;
  if (!alerts_open) return y;
  float buttons = S > 0 ? 44.0f : 0.0f;
  int32_t sites_wanted = math_imin(S, site_rows), rows = a + sites_wanted;
  auto room_for = [&](int32_t r) {
    int32_t left = a + S - r;
    return y + buttons + 36.0f * (float)r + (left > 0 ? 24.0f : 0.0f) <= bottom;
  };
  while (rows > 0 && !room_for(rows)) rows--;
  if (!room_for(rows)) return y;
  int32_t alerts_listed = math_imin(a, rows);
  site_rows = rows - alerts_listed;

  if (S > 0) {
    float half = (width - 8.0f) / 2.0f;
    row_of_list(x, y, width, 36.0f);
    if (ui_button(x, y, half, 36.0f, net_lang(51536), 1, 16.0f)) {
      battle_enter_base();
      base_tab = BASE_TAB_OUTPOSTS;
      wui_tab_object = -1;
      wui_tab_page = 0;
      wui_highlight_request = WuiHighlightRequest{1, WUI_HIGHLIGHT_CARD, 0, game_time + 6.0f};
    }
    if (ui_button(x + width - half, y, half, 36.0f, net_lang(55278), 1, 16.0f)) {
      battle_enter_base();
      base_tab = BASE_TAB_SHIPYARD;
    }
    y += 44.0f;
  }

  for (int32_t i = 0; i < alerts_listed; i++) {
    const ServerPendingItem& e = server_pending_items[i];
    WuiScanRecord* scan = wui_scan_record_at(e.x, e.y);
    Line main;
    main.p = ui_append_color_code(main.p, 1);
    add_kind_name(main, e.kind);
    main.p = ui_append_color_code(main.p, 2);
    float main_width = width;
    row_of_list(x, y, width, 32.0f);
    if (scan && (scan->state != WUI_SCAN_IDLE || scan->value != 0)) {
      main_width = width - 130.0f;
      Line side;
      bool idle = scan->state == WUI_SCAN_IDLE;
      if (idle) {
        side.add(net_lang(55400)).num(scan->value).add(u"%");
      } else {
        float left = math_fmax(0.0f, scan->end_time - game_time);
        int32_t seconds = left > 3.6e8f ? 360000000 : math_trunc_int(left);
        if ((float)seconds < left) seconds++;  // 0.2 s left shows a second, never 0
        side.add(net_lang(55416));
        side.p = wui_append_min_sec(side.p, side.end, seconds);
      }
      if (ui_button(x + width - 124.0f, y, 124.0f, 32.0f, side.text(), idle ? 1 : 0, 14.0f)) {
        wui_send_cell_action(11, 0, e.x, e.y);
        scan->state = scan->next_state;
        scan->end_time = game_time + 60.0f;
      }
      main.add(net_lang(35958)).direction(axis_delta(e.x, ship_cell_x), axis_delta(e.y, ship_cell_y));
    } else {
      main.add(net_lang((e.kind & 3) == 2 ? 55362 : 55380));
      main.direction(axis_delta(e.x, ship_cell_x), axis_delta(e.y, ship_cell_y));
      main.add(unit_text(k_suffixes[(e.kind >> 2) & 3]));
    }
    if (ui_button(x, y, main_width, 32.0f, main.text(), 1, 14.0f)) turn_to(e.x, e.y);
    y += 36.0f;
  }

  int32_t shown = 0, n = sites_listed();
  for (int32_t i = 0; i < n && shown < site_rows; i++) {
    int32_t px, py, mark;
    const ServerSite* site = &server_sites[i];
    if (!world_site_active_part(site, &px, &py, &mark)) continue;
    Line row;
    row.p = wui_site_row_text(row.p, row.end, site, px, py, mark);
    row_of_list(x, y, width, 32.0f);
    if (ui_button(x, y, width, 32.0f, row.text(), 1, 14.0f)) {
      if (mark) wui_look_at_cell(px, py);
      else wui_focus_cell(px, py);
      wui_look_until = game_time + 10.0f;
    }
    y += 36.0f;
    shown++;
  }
  if (a - alerts_listed + S - shown > 0) {
    Line more;
    more.add(net_lang(55432)).num(a - alerts_listed + S - shown);
    text_at(x + 8.0f, y, 14.0f, more.text(), DIM, 1.0f, 0);
    y += 24.0f;
  }
  return y;
}
