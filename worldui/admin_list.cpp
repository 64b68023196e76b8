// The admin list and the modal overlay. Players with moderation rights open, from the base
// screen, a list of players with their state and counters and a list of reports, and act on
// them; the server decides who has the rights. While the admin list or the bug-report form is
// open, every screen's frame first calls the overlay, which dims the screen, draws the form or
// the list and swallows the click.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/social.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "worldui/panel_text.h"
#include "worldui/trade_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

// The rows are drawn from net_admin_state, which the server's answers fill, while wui_admin_view
// keeps the tab, the page asked for on each tab and the armed button. Opening the list, changing
// the tab or turning a page sends a request through wui_send_msg116 and goes on drawing what
// net_admin_state holds. wui_modal_overlay is the way in from a frame: it checks the connection,
// dims and claims the screen, draws the form or the list, and clears the click last. Positions are
// in layout units, which ui_scale turns into window pixels.
int32_t wui_admin_open = 0;
int32_t wui_admin_dialog = 0;
AdminView wui_admin_view;

namespace {

enum {
  ACTION_PLAYERS = 1,
  ACTION_SET_STATE = 2,
  ACTION_CLEAR_STATE = 3,
  ACTION_FOURTH = 4,
  ACTION_REPORTS = 5,
  ACTION_OPEN_REPORT = 6,
  REPORT_TEXT_UNITS = 40,
  DETAIL_LINE_UNITS = 128,
};
const float CONFIRM_S = 3.0f;

// A player entry as the server sends it (47 bytes).
struct AdminPlayer {
  uint32_t id;
  int32_t time_value;
  int32_t c, d;
  const uint8_t* nick;  // 12 units, the last one 0
  // In flags, bit 0 means online, bit 1 chooses between the set and the clear action, and bit 2
  // disables that button.
  uint8_t flags, tag;
  int32_t a, b, e;
};
// Reads fields at fixed, partly unaligned byte offsets; the u16 at 45 ends the 47 bytes. nick
// points into r, so the result must not outlive the row it was read from.
AdminPlayer player_entry(const uint8_t* r) {
  return AdminPlayer{msg_u32(r, 0), msg_i32(r, 29), msg_i32(r, 36), msg_i32(r, 40), r + 4, r[28], r[33],
                     (int32_t)msg_u16(r, 34), r[44], (int32_t)msg_u16(r, 45)};
}

// Scales here, so callers pass layout units and must not multiply by ui_scale themselves.
void fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}
void text(float x, float y, float size, const char16_t* t, const float* rgb, int32_t align = 0) {
  text_at(x, y, size, t, rgb, 1.0f, align);
}
void add_server_text(Line& l, const uint8_t* units, int32_t n) { l.p = msg_append_server_text(l.p, l.end, units, n); }
// Clamped before the cast: -1 as an unsigned number would be more than four billion seconds.
void add_duration(Line& l, int32_t seconds) { l.p = msg_duration_text(l.p, l.end, (uint32_t)math_imax(0, seconds)); }

// The header's values: two counters, the report count, and each tab's page and page count.
int32_t head_u16(int32_t at) { return (int32_t)msg_u16(net_admin_state.page_head, at); }
// The page shown is the one the server answered with, not the one in wui_admin_view.page, so the
// arrows count from the page received.
int32_t tab_page(int32_t tab) { return tab == 0 ? net_admin_state.page_head[4] : net_admin_state.list2_head[0]; }
int32_t tab_pages(int32_t tab) { return tab == 0 ? net_admin_state.page_head[5] : net_admin_state.list2_head[1]; }
int32_t report_count() { return head_u16(6); }

// Closing the dialog here makes a click on a tab also leave a report's details.
void open_tab(int32_t tab, int32_t page) {
  wui_admin_view.tab = tab;
  wui_admin_view.page[tab] = page;
  wui_admin_dialog = 0;
  wui_send_msg116(tab == 0 ? ACTION_PLAYERS : ACTION_REPORTS, page);
}

void players_tab(float C) {
  const NetAdmin& a = net_admin_state;
  // Keeps the loop inside the array whatever the count says.
  int32_t n = math_imin(a.count, ADMIN_ENTRIES_MAX);
  for (int32_t k = 0; k < n; k++) {
    AdminPlayer p = player_entry(a.entries[k]);
    float y = 230.0f + 62.0f * (float)k;
    fill(C - 570.0f, y, 1140.0f, 60.0f, 0.05f, 0.08f, 0.12f, 0.85f);
    bool online = p.flags & 1;
    fill(C - 562.0f, y + 22.0f, 10.0f, 10.0f, online ? 0.35f : 0.18f, online ? 1.0f : 0.22f, online ? 0.45f : 0.26f, 1.0f);
    Line nick;
    add_server_text(nick, p.nick, 11);
    text(C - 542.0f, y + 5.0f, 20.0f, nick.text(), TITLE);
    Line tags;
    if (p.flags & 4) tags.add(cat(1946));
    if (p.flags & 2) tags.add(cat(1947));
    if (p.tag) tags.add(cat(1948)).num(p.tag);
    // Placed 16 units after the name's measured width, so a long name pushes the tags to the right
    // instead of running under them.
    text(C - 542.0f + width_of(20.0f, nick.text()) + 16.0f, y + 8.0f, 16.0f, tags.text(), WARN);
    Line info;
    if (online) info.add(cat(1949));
    else add_duration(info.add(cat(1950)), p.time_value);
    info.add(cat(1951)).num(p.a).add(cat(1952)).num(p.b).add(cat(1953)).num(p.c);
    info.add(cat(1897)).num(p.d).add(cat(1954)).num(p.e);
    text(C - 542.0f, y + 24.0f, 13.0f, info.text(), NORMAL);
    // Matched by id, not by row, so the text stays with its player when a new page moves the rows.
    if (a.text_id == p.id && a.text[0]) {
      Line second;
      second.add(a.text);
      text(C - 542.0f, y + 43.0f, 13.0f, second.text(), DIM);
    }
    bool state = p.flags & 2;
    // The bit changes the action along with the label. An armed button is remembered by action and
    // id, so if the server's answer flips the bit between two clicks, the second click arms the
    // new action and does not send it.
    wui_admin_confirm_button(C + 246.0f, y + 11.0f, 150.0f, state ? ACTION_CLEAR_STATE : ACTION_SET_STATE, (int32_t)p.id,
                             cat(state ? 1955 : 1956), !(p.flags & 4));
    wui_admin_confirm_button(C + 406.0f, y + 11.0f, 150.0f, ACTION_FOURTH, (int32_t)p.id, cat(1957), 1);
  }
  if (n == 0) text(C - 566.0f, 900.0f, 14.0f, cat(1961), DIM);
}

void reports_tab(float C) {
  const NetAdmin& a = net_admin_state;
  int32_t n = math_imin(a.list2_count, ADMIN_LIST2_MAX);
  for (int32_t k = 0; k < n; k++) {
    const uint8_t* r = a.list2[k];
    uint32_t id = msg_u32(r, 0);
    float y = 230.0f + 76.0f * (float)k;
    fill(C - 570.0f, y, 1140.0f, 70.0f, 0.05f, 0.08f, 0.12f, 0.85f);
    Line head;
    // Without the top bit the number shown cannot turn negative: 0x80000001 appears as #1. The
    // button below sends the whole id.
    head.add(u"#").num((int32_t)(id & 0x7FFFFFFFu)).add(cat(r[8] ? 1922 : 1923));
    add_server_text(head, r + 9, 11);
    head.add(lang(35958));
    add_duration(head, msg_i32(r, 4));
    text(C - 558.0f, y + 6.0f, 18.0f, head.text(), TITLE);
    // The text, and the ending mark when it fills its whole field (it was cut).
    Line body;
    add_server_text(body, r + 33, REPORT_TEXT_UNITS);
    // The last of the 40 units is at 33 + 2 * 39 = 111.
    if (msg_u16(r, 33 + 2 * (REPORT_TEXT_UNITS - 1)) != 0) body.add(lang(56564));
    text(C - 558.0f, y + 38.0f, 16.0f, body.text(), NORMAL);
    // The list stays whole in that frame: the report opens when the server's details come.
    if (ui_button(C + 406.0f, y + 18.0f, 150.0f, 34.0f, cat(1959), 1, 14.0f)) {
      // Cleared before asking, since the detail view opens on this flag and the dialog flag
      // together; left set, it would show the previous report's texts.
      net_admin_state.detail_received = 0;
      wui_admin_dialog = 1;
      wui_send_msg116(ACTION_OPEN_REPORT, (int32_t)id);
    }
  }
  if (n == 0) text(C - 566.0f, 900.0f, 14.0f, cat(1960), DIM);
}

void detail_view(float C) {
  NetAdmin& a = net_admin_state;
  text(C - 566.0f, 230.0f, 19.0f, a.detail_line, TITLE);
  const float* c = NORMAL;
  float y = ui_text_wrapped(C - 566.0f, 264.0f, 1120.0f, 14.0f, a.detail_texts, c[0], c[1], c[2]);
  text(C - 566.0f, y + 14.0f, 15.0f, cat(1958), INFO);
  // The second text, one line per line break, each cut at 128 units.
  const char16_t* t = a.detail_texts + math_imin(a.detail_first_units, ADMIN_DETAIL_UNITS) + 1;
  const char16_t* stop = a.detail_texts + ADMIN_DETAIL_UNITS + 2;
  float ly = y + 36.0f;
  while (t < stop && *t && ly < 870.0f) {
    char16_t line[DETAIL_LINE_UNITS + 1];
    int32_t n = 0;
    while (t < stop && *t && *t != u'\n') {
      // Units past the 128th are read but dropped, so the rest of a long line does not spill into
      // the next one.
      if (n < DETAIL_LINE_UNITS) line[n++] = *t;
      t++;
    }
    line[n] = 0;
    text(C - 566.0f, ly, 14.0f, line, DIM);
    ly += 21.0f;
    // Steps over one break, so an empty line still takes its 21 units of height.
    if (t < stop && *t == u'\n') t++;
  }
  if (ui_button(C - 570.0f, 890.0f, 160.0f, 50.0f, cat(1382), 1, 18.0f)) wui_admin_dialog = 0;
}

}  // namespace

// What value means depends on the action: a page for the two lists, a player id or a report id for
// the others.
void wui_send_msg116(int32_t action, int32_t value) {
  uint8_t m[8];
  msg_admin_list(m, action, value);
  net_send(m, 8);
}

void wui_admin_list_open() {
  wui_admin_open = 1;
  wui_admin_view = AdminView{};
  open_tab(0, 0);
}

// Two clicks are needed: the first arms the button for CONFIRM_S, the second sends. Clicked at
// game time 10, it is armed until 13; a click at 14 arms it again until 17. A single pair of
// action and value is remembered, so arming one button disarms another. Both clicks return 1, so
// the result does not tell whether anything was sent.
int32_t wui_admin_confirm_button(float x, float y, float w, int32_t action, int32_t value, const char16_t* label,
                                 int32_t enabled) {
  AdminView& v = wui_admin_view;
  bool armed = v.pending_action == action && v.pending_value == value && game_time <= v.pending_until;
  if (!ui_button(x, y, w, 34.0f, armed ? cat(1940) : label, enabled, 14.0f)) return 0;
  if (armed) {
    wui_send_msg116(action, value);
    // No action has the number 0, so this disarms the button and a third click has to arm it
    // again.
    v.pending_action = 0;
  } else {
    v.pending_action = action;
    v.pending_value = value;
    v.pending_until = game_time + CONFIRM_S;
  }
  return 1;
}

// Every key is the list's while it shows; Esc closes the sub-dialog, then the list.
static int32_t admin_key(int32_t vk) {
  if (vk != 0x1B) return 1;
  if (wui_admin_dialog) wui_admin_dialog = 0;
  else wui_admin_open = 0;
  return 1;
}

UiWindow wui_admin_window = {"admin list", [] { return wui_admin_open != 0; },
                             [] { wui_admin_open = wui_admin_dialog = 0; }, admin_key,
                             [](int32_t) { return 1; }, 0, 0};

void wui_admin_list(float scale, float width) {
  ui_window_drawn(&wui_admin_window);
  float C = width / 2.0f;
  ui_panel((C - 590.0f) * scale, 120.0f * scale, 1180.0f * scale, 820.0f * scale, 0.97f);
  text(C - 570.0f, 132.0f, 28.0f, cat(1941), TITLE);
  Line counters;
  counters.add(cat(1942)).num(head_u16(0)).add(cat(1943)).num(head_u16(2));
  text(C - 430.0f, 140.0f, 19.0f, counters.text(), NORMAL);
  if (ui_button(C + 460.0f, 132.0f, 114.0f, 34.0f, cat(1338), 1, 16.0f)) {
    wui_admin_open = 0;
    wui_admin_dialog = 0;
    return;
  }
  for (int32_t j = 0; j < 2; j++) {
    Line label;
    label.add(cat(j == 0 ? 1945 : 1944));
    if (j == 1) label.num(report_count());
    float x = C - 570.0f + 248.0f * (float)j;
    if (ui_button(x, 178.0f, 240.0f, 38.0f, label.text(), 1, 17.0f)) open_tab(j, 0);
    if (wui_admin_view.tab == j) fill(x, 214.0f, 240.0f, 3.0f, 1.0f, 0.78f, 0.3f, 1.0f);
  }
  // Read after the tab buttons, so a tab clicked in this frame is drawn at once.
  int32_t tab = wui_admin_view.tab;
  if (tab == 1 && wui_admin_dialog && net_admin_state.detail_received) {
    detail_view(C);
    return;
  }
  if (tab == 0) players_tab(C);
  else reports_tab(C);
  int32_t page = tab_page(tab), pages = tab_pages(tab);
  // Pages count from 0: with 3 pages the right arrow works on pages 0 and 1.
  if (pages > 1) {
    if (ui_button(C - 60.0f, 894.0f, 50.0f, 32.0f, u"<", page > 0, 18.0f)) open_tab(tab, page - 1);
    if (ui_button(C + 10.0f, 894.0f, 50.0f, 32.0f, u">", page + 1 < pages, 18.0f)) open_tab(tab, page + 1);
  }
}

int32_t wui_modal_overlay() {
  if (!wui_admin_open && !ui_report_visible) return 0;
  // Without a connection both windows close, and the 0 leaves the frame undimmed and its click
  // untouched.
  if (!online_mode || net_state == NET_OFFLINE) {
    wui_admin_open = wui_admin_dialog = 0;
    ui_report_visible = 0;
    return 0;
  }
  ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 0.0f, 0.01f, 0.02f, 0.55f);
  // The width in layout units, by which the panel centres itself: 1920 pixels at a scale of 1.5
  // give 1280.
  float W = (float)screen_w / ui_scale;
  // The form and the list take every click while they show.
  ui_claim_screen();
  if (ui_report_visible) ui_report_form(ui_scale, W);
  else wui_admin_list(ui_scale, W);
  input_click = 0;
  return 1;
}
