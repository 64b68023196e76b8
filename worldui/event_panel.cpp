// The co-operative event panel: a modal panel at the top centre with two tabs. The events tab
// lists the open events (up to four players fight one together) with their join, leave and
// ready buttons, and above them the event the party has been called to; the leaderboard tab
// ranks the players by score. The frame draws the interface without its click, then this panel,
// so only the panel hears the click while it is open.
#include "worldui/event_panel.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "factory/coop.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

// Draws the joint events panel from the tables coop_called_event, coop_events and
// event_leaderboard, which it reads afresh each frame. Its list and join buttons leave those
// tables alone and only send requests, so a row changes once the tables do. A running called event
// moves the list down, leaves room for fewer rows and disables their buttons; height, page count
// and drawing therefore all take their measure from wui_event_active and wui_event_rows_per_page.
// wui_event_panel claims the click layer before its first control and clears the click on each way
// out.
int32_t wui_event_panel_open = 0;
int32_t wui_event_tab = 0;
int32_t wui_event_page = 0;
// Set when a join request goes out; it disables the join button and swaps its label, so one call
// is not answered twice. Nothing in this panel clears it, and closing and reopening the panel
// leaves it set.
int32_t wui_event_joined = 0;
// Roster index of the soldier sent with the last join request, -1 before the first.
int32_t wui_event_join_slot = -1;

static const float REFRESH_SECONDS = 15.0f;
static const float MAX_HEIGHT = 660.0f;
enum { JOIN_LABEL = 14990 * 2 };  // the called event's join button before joining (byte position)

// ---- queries ----

static const float k_difficulty[4][3] = {{1.0f, 0.85f, 0.4f}, {1.0f, 0.72f, 0.3f}, {1.0f, 0.55f, 0.25f}, {1.0f, 0.38f, 0.25f}};
static const char16_t* const k_difficulty_name[4] = {u"I", u"II", u"III", u"IV"};

// Keeps the index into the two four-entry tables within 0..3 whatever difficulty a row carries: 0
// reads as I, 7 as IV.
static int32_t clamp_difficulty(int32_t d) { return d < 1 ? 1 : d > 4 ? 4 : d; }
const float* wui_event_difficulty_colour(int32_t d) { return k_difficulty[clamp_difficulty(d) - 1]; }
const char16_t* wui_event_difficulty_name(int32_t d) { return k_difficulty_name[clamp_difficulty(d) - 1]; }

// The call lapses by the clock alone, with no message needed: once game_time reaches end_time the
// box disappears, the list moves up and its buttons work again.
bool wui_event_active() { return coop_called_event.count > 0 && coop_called_event.end_time > game_time; }

static bool event_panel_connected() { return online_mode && net_state == NET_ONLINE; }

// Returns the lowest roster index that is both selected and out of recovery, or -1. The loop stops
// at the smallest of the squad size, the roster size and the number of selection flags, so neither
// array is read past its end.
int32_t wui_first_ready_soldier() {
  int32_t n = math_imin(squad_count, SQUAD_ROSTER_MAX);
  for (int32_t i = 0; i < n && i < SQUAD_SELECT_FLAGS; i++)
    if (squad_selected[i] && squad_recovery_left(i) == 0) return i;
  return -1;
}

// Finds the player's place in an event by comparing nicks; the result is the bit number to test in
// the row's ready mask. The empty-nick test keeps a player without a name from matching an unnamed
// place. A bad row and a nick that is not found both give 0, so 0 alone does not prove membership.
int32_t wui_event_own_slot(int32_t row) {
  if (row < 0 || row >= coop_event_count) return 0;
  const CoopEventRow& r = coop_events[row];
  int32_t n = math_imin(r.count, 4);
  for (int32_t k = 0; k < n; k++)
    if (acct_nick[0] && wstr_equal(r.nicks[k], acct_nick)) return k;
  return 0;
}

// Distance from the panel's top edge, which lies at 110, to the first row. It must agree with the
// y that wui_event_panel starts the list at: 110 + 236 = 346 below the called event's box, 110 +
// 112 = 222 without it.
static float list_top() { return wui_event_active() ? 236.0f : 112.0f; }

// Rows are 66 units apart and must end by 604: (604 - 112) / 66 gives 7 rows, and (604 - 236) / 66
// gives 5 while an event is called.
int32_t wui_event_rows_per_page() { return (int32_t)((604.0f - list_top()) / 66.0f); }

// Rounds up, so 8 events at 7 a page make 2 pages. An empty list gives 0 pages, which the caller
// has to allow for when it limits the page number.
static int32_t page_count() {
  int32_t v = wui_event_rows_per_page();
  return (coop_event_count + v - 1) / v;
}

// True when the player ranks below the last listed entry; the leaderboard then gets one extra row
// for them.
static bool rank_beyond() { return event_leaderboard.rank > event_leaderboard.count; }

int32_t wui_event_leaderboard_rows() { return event_leaderboard.count + (rank_beyond() ? 1 : 0); }

// Height the content asks for, before the limit. An empty list still counts as one row, which
// leaves room for its message, and the larger margin of 56 holds the page buttons. Seven rows with
// page buttons need 462 + 112 + 56 = 630, so the events tab stays under MAX_HEIGHT; the
// leaderboard passes it from 15 rows on (662).
float wui_event_panel_height() {
  if (wui_event_tab == 1) return (float)wui_event_leaderboard_rows() * 30.0f + 212.0f;
  int32_t shown = math_imax(1, math_imin(coop_event_count, wui_event_rows_per_page()));
  return (float)shown * 66.0f + list_top() + (page_count() > 1 ? 56.0f : 14.0f);
}

// ---- actions ----

static void send_request(int32_t a, int32_t first, int32_t second) {
  net_send_event_request(a, (uint32_t)first, (uint32_t)second);
}

// Answers the call with the first ready soldier. Without one it only notifies the player and
// changes no state, so the button can be tried again. Otherwise the request carries the event id,
// the roster slot and three bytes describing the soldier, and only then are the joined and waiting
// flags set.
void wui_event_join() {
  int32_t slot = wui_first_ready_soldier();
  if (slot < 0) {
    ui_notify(lang(67720));
    log_printf("EVENT join without a ready soldier");
    return;
  }
  const Unit& u = squad_roster[slot];
  uint8_t soldier[3] = {(uint8_t)u.name_index, (uint8_t)u.kind, (uint8_t)u.weapon};
  uint8_t m[12];
  msg_coop_request(m, 1, coop_called_event.id, slot, soldier);
  net_send(m, 12);
  wui_event_joined = 1;
  wui_event_join_slot = slot;
  fac_coop_waiting = 1;  // the server's level start (or refusal) answers it
  log_printf("EVENT join id=%u soldier %d", coop_called_event.id, slot);
}

void wui_event_panel_button() {
  bool world = game_state == WORLD;
  float W = (float)screen_w / ui_scale;
  int32_t badge = 0;
  // The badge counts the players of the called event while it runs, otherwise those of the
  // player's own event; the range check covers an own index that points at no row.
  if (wui_event_active()) badge = coop_called_event.count;
  else if (coop_event_own >= 0 && coop_event_own < coop_event_count) badge = coop_events[coop_event_own].count;
  if (!ui_icon_button(world ? W - 464.0f : W - 80.0f, world ? 20.0f : 4.0f, 6, cat(2516), badge)) return;
  wui_event_panel_open = !wui_event_panel_open;
  // Only opening goes on from here: it returns to the first page and asks for a fresh list at once
  // instead of waiting for the refresh interval. The tab stays as it was left.
  if (!wui_event_panel_open) return;
  wui_event_page = 0;
  if (event_panel_connected()) send_request(0, 1, 0);
}

// ---- the direction text ----

char16_t* wui_direction_text(char16_t* dst, int32_t dx, int32_t dy) {
  // Widened to 64 bits before negating, because the negative of INT32_MIN does not fit in 32 bits.
  // The distance is the larger of the two axes, not their sum: (3, -5) is 5 cells. The function
  // gets no end pointer, so dst must have room for the number, the unit and the direction.
  int64_t ax = dx < 0 ? -(int64_t)dx : dx, ay = dy < 0 ? -(int64_t)dy : dy;
  int64_t d = ax > ay ? ax : ay;
  if (d == 0) return wstr_copy(dst, cat(1103));
  dst = fmt_int(dst, (int32_t)(d > 0x7FFFFFFF ? 0x7FFFFFFF : d));
  // One cell reads in the singular, the blank that the catalogue's unit ends with after it.
  if (d == 1) dst = wstr_copy(wstr_copy(dst, catalog_cells_unit(1, 1104)), u" ");
  else dst = wstr_copy(dst, cat(1104));
  int32_t slot;
  // An axis counts as a straight direction when the other is less than half of it; anything else
  // is a diagonal. (10, -4) has 8 < 10 and takes 1106, while (10, 5) has 10 < 10 false and takes
  // the diagonal 1110. For diagonals a dx of zero or less adds 1 and such a dy adds 2, so (-3, -3)
  // gives 1113.
  if (2 * ay < ax) slot = dx <= 0 ? 1107 : 1106;
  else if (2 * ax < ay) slot = dy <= 0 ? 1109 : 1108;
  else slot = 1110 + (dx <= 0 ? 1 : 0) + (dy <= 0 ? 2 : 0);
  return wstr_copy(dst, cat(slot));
}

// ---- drawing ----

static void event_panel_fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}

static const float k_accent[3] = {1.0f, 0.72f, 0.3f};

void wui_event_leaderboard(float x, float y, float width) {
  const EventLeaderboard& b = event_leaderboard;
  float right = x + width - 24.0f;
  text_at(x + 24.0f, y, 16.0f, cat(2502), DIM, 1.0f, 0);
  text_at(right, y, 16.0f, cat(2503), DIM, 1.0f, 2);
  if (b.count == 0 && !rank_beyond()) {
    text_at(x + 24.0f, y + 30.0f, 18.0f, cat(2504), NORMAL, 1.0f, 0);
  }
  int32_t rows = wui_event_leaderboard_rows();
  for (int32_t i = 0; i < rows; i++) {
    float ry = y + 27.0f + 30.0f * (float)i;
    // The row past the listed entries is the player's own, filled from acct_nick, rank and head3,
    // since the arrays hold no entry for it.
    bool extra = i >= b.count;
    const char16_t* nick = extra ? acct_nick : b.nicks[i];
    bool own = extra || (acct_nick[0] && wstr_equal(nick, acct_nick));
    event_panel_fill(x + 16.0f, ry, width - 32.0f, 28.0f, own ? 0.35f : 0.12f, own ? 0.3f : 0.15f, own ? 0.15f : 0.2f, own ? 0.8f : 0.6f);
    Line rank, score;
    rank.num(extra ? b.rank : i + 1);
    score.num(extra ? b.head3 : b.scores[i]);
    const float* c = own ? TITLE : NORMAL;
    text_at(x + 24.0f, ry + 2.0f, 18.0f, rank.text(), c, 1.0f, 0);
    text_at(x + 100.0f, ry + 2.0f, 18.0f, nick, c, 1.0f, 0);
    text_at(right, ry + 2.0f, 18.0f, score.text(), c, 1.0f, 2);
  }
  Line own;
  own.add(cat(2505));
  // A negative rank means there is none to show: the rank and its text are left out and only the
  // score follows.
  if (b.rank >= 0) own.num(b.rank).add(cat(2506));
  own.add(cat(2507)).num(b.head3);
  text_at(x + 24.0f, y + 36.0f + 30.0f * (float)rows, 16.0f, own.text(), INFO, 1.0f, 0);
}

// The called event's box, drawn whole also in the frame its join button is clicked in.
static void called_event_box(float X) {
  const CoopCalledEvent& c = coop_called_event;
  event_panel_fill(X - 414.0f, 222.0f, 828.0f, 112.0f, 0.2f, 0.14f, 0.06f, 0.85f);
  event_panel_fill(X - 414.0f, 222.0f, 828.0f, 2.0f, k_accent[0], k_accent[1], k_accent[2], 1.0f);
  event_panel_fill(X - 414.0f, 331.0f, 828.0f, 2.0f, k_accent[0], k_accent[1], k_accent[2], 1.0f);
  text_at(X - 398.0f, 232.0f, 26.0f, lang(67598), TITLE, 1.0f, 0);
  // Joining needs a connection, no earlier join and the base or world state; the box itself is
  // drawn regardless, with the button disabled.
  bool can_join = event_panel_connected() && !wui_event_joined && (game_state == BASE || game_state == WORLD);
  if (ui_button(X + 140.0f, 260.0f, 260.0f, 34.0f, wui_event_joined ? lang(67628) : lang(JOIN_LABEL), can_join, 17.0f))
    wui_event_join();
  int32_t left = math_imax(0, math_trunc_int(c.end_time - game_time));
  Line time;
  // Pads the seconds to two digits: 65 seconds left reads 1:05.
  time.num(left / 60).add(left % 60 < 10 ? u":0" : u":").num(left % 60);
  text_at(X + 398.0f, 236.0f, 20.0f, time.text(), NORMAL, 1.0f, 2);
  // A place the server left without a name is left out, and with it its separator.
  Line nicks;
  bool any = false;
  for (int32_t i = 0; i < math_imin(c.count, 4); i++) {
    if (!c.nicks[i][0]) continue;
    if (any) nicks.add(lang(35958));
    nicks.add(c.nicks[i]);
    any = true;
  }
  text_at(X - 398.0f, 268.0f, 19.0f, nicks.text(), NORMAL, 1.0f, 0);
  Line where;
  where.add(cat(2511)).num(c.x).add(u", ").num(c.y).add(lang(35958));
  where.direction(axis_delta(c.x, ship_cell_x), axis_delta(c.y, ship_cell_y));
  text_at(X - 398.0f, 298.0f, 17.0f, where.text(), DIM, 1.0f, 0);
  Line diff;
  diff.add(cat(2471)).add(wui_event_difficulty_name(c.difficulty));
  text_at(X + 398.0f, 298.0f, 18.0f, diff.text(), wui_event_difficulty_colour(c.difficulty), 1.0f, 2);
}

// One row of the events list at y, drawn whole also in the frame one of its buttons sends a
// request in.
static void event_row(float X, float y, int32_t i, int32_t above, bool called) {
  const CoopEventRow& r = coop_events[i];
  bool own = i == coop_event_own;
  int32_t count = math_imin(r.count, 4);
  const float* dc = wui_event_difficulty_colour(r.difficulty);
  event_panel_fill(X - 414.0f, y, 828.0f, 60.0f, own ? 0.24f : 0.12f, own ? 0.2f : 0.15f, own ? 0.1f : 0.2f, own ? 0.85f : 0.65f);
  event_panel_fill(X - 414.0f, y, 5.0f, 60.0f, dc[0], dc[1], dc[2], 1.0f);
  Line cell;
  cell.add(cat(2511)).num(r.x).add(u", ").num(r.y);
  text_at(X - 396.0f, y + 6.0f, 19.0f, cell.text(), NORMAL, 1.0f, 0);
  Line dir;
  dir.direction(axis_delta(r.x, ship_cell_x), axis_delta(r.y, ship_cell_y));
  text_at(X - 180.0f, y + 9.0f, 15.0f, dir.text(), DIM, 1.0f, 0);
  Line nicks;
  bool named = false;
  for (int32_t k = 0; k < count; k++) {
    if (!r.nicks[k][0]) continue;
    if (named) nicks.add(u", ");
    nicks.add(r.nicks[k]);
    named = true;
  }
  text_at(X - 396.0f, y + 34.0f, 15.0f, nicks.text(), DIM, 1.0f, 0);
  Line diff;
  diff.add(cat(2471)).add(wui_event_difficulty_name(r.difficulty));
  text_at(X + 100.0f, y + 8.0f, 17.0f, diff.text(), dc, 1.0f, 2);
  int32_t ready = 0;
  // Counts the set bits among the four places' ready flags; a mask of 5 (binary 101) gives 2.
  for (int32_t k = 0; k < 4; k++) ready += (r.ready >> k) & 1;
  Line members;
  members.num(count).add(u" / 4");
  if (r.ready) members.add(lang(67668)).num(ready);
  text_at(X + 100.0f, y + 32.0f, 17.0f, members.text(), count ? NORMAL : GREY, 1.0f, 2);

  // While a call is running the list can be read but not acted on: joining, leaving and the ready
  // button are all disabled.
  bool free_hand = event_panel_connected() && !called;
  // The ready button appears only on the player's own event, with at least one other member and a
  // difficulty below the rule value.
  bool ready_button = own && count > 1 && r.difficulty < data_rules[1186];
  if (ready_button) {
    int32_t slot = wui_event_own_slot(i);
    const char16_t* label = (r.ready >> slot) & 1 ? lang(67690) : lang(67708);
    // Requests name an event by its cell, not by its row number, so they do not depend on the
    // order of the list.
    if (ui_button(X + 130.0f, y + 10.0f, 126.0f, 40.0f, label, free_hand, 16.0f)) send_request(3, r.x, r.y);
  }
  // Blanks after the label keep the labels of one page apart.
  Line label;
  label.add(cat(own ? 2515 : 2514));
  for (int32_t k = 0; k < math_imin(above, 12); k++) label.add(u" ");
  // Leaving is possible however full the event is; joining needs one of the four places free.
  bool enabled = free_hand && (own || count <= 3);
  // Both layouts end at X + 400: 264 + 136 beside the ready button, 130 + 270 when the button has
  // the whole width.
  float bx = ready_button ? X + 430.0f - 166.0f : X + 430.0f - 300.0f;
  float bw = ready_button ? 136.0f : 270.0f;
  if (ui_button(bx, y + 10.0f, bw, 40.0f, label.text(), enabled, ready_button ? 15.0f : 17.0f))
    send_request(own ? 2 : 1, r.x, r.y);
}

// The panel lies over the screen and takes every key (Esc closes it). A co-operative call opens it
// in whatever state the player is: it is kept until the world or the base draws it.
UiWindow wui_event_panel_window = {"joint events panel", [] { return wui_event_panel_open != 0; },
                                   [] { wui_event_panel_open = 0; }, nullptr, nullptr,
                                   UI_WINDOW_KEPT | UI_WINDOW_MODAL, 0};

void wui_event_panel() {
  float s = ui_scale;
  float W = (float)screen_w / s;
  float X = W / 2.0f;
  float h = wui_event_panel_height();
  float shown_h = math_fmin(h, MAX_HEIGHT);
  // The interface beneath was drawn without the click: the panel's layer lies over it.
  ui_click_modal_layer();
  ui_window_drawn(&wui_event_panel_window);
  bool over = ui_mouse_over(X - 430.0f, 110.0f, 860.0f, shown_h) != 0;
  // A click outside the panel closes it. The click is cleared so that nothing drawn later takes it
  // too.
  if (ui_window_click(&wui_event_panel_window) && !over) {
    wui_event_panel_open = 0;
    input_click = 0;
    return;
  }
  // Repeats the list request while the events tab is showing, at most once the last request is
  // over 15 seconds old; the leaderboard tab sends none.
  if (event_panel_connected() && wui_event_tab == 0 && game_time - net_event_request_time > REFRESH_SECONDS)
    send_request(0, 1, wui_event_tab);

  ui_panel((X - 430.0f) * s, 110.0f * s, 860.0f * s, shown_h * s, 0.96f);
  event_panel_fill(X - 430.0f, 110.0f, 860.0f, 4.0f, k_accent[0], k_accent[1], k_accent[2], 1.0f);
  text_at(X - 410.0f, 122.0f, 30.0f, cat(2508), TITLE, 1.0f, 0);
  if (ui_button(X + 290.0f, 120.0f, 124.0f, 34.0f, cat(1338), 1, 15.0f)) {
    wui_event_panel_open = 0;
    input_click = 0;
    return;
  }
  for (int32_t i = 0; i < 2; i++) {
    float tx = X - 410.0f + 248.0f * (float)i;
    if (ui_button(tx, 168.0f, 240.0f, 38.0f, cat(i ? 2490 : 2509), 1, 17.0f)) {
      wui_event_tab = i;
      wui_event_page = 0;
    }
    if (wui_event_tab == i) event_panel_fill(tx, 204.0f, 240.0f, 3.0f, k_accent[0], k_accent[1], k_accent[2], 1.0f);
  }

  if (wui_event_tab == 1) {
    wui_event_leaderboard(X - 430.0f, 228.0f, 860.0f);
  } else {
    bool called = wui_event_active();
    if (called) called_event_box(X);
    float y = called ? 346.0f : 222.0f;
    int32_t v = wui_event_rows_per_page();
    int32_t pages = page_count();
    // The page count can drop under the page being viewed. With 11 events a running call gives 3
    // pages of 5, and when it lapses 2 pages of 7, so page index 2 becomes 1. With no events the
    // index becomes 0 rather than -1.
    if (wui_event_page >= pages) wui_event_page = math_imax(0, pages - 1);
    if (coop_event_count == 0) {
      text_at(X, called ? 386.0f : 262.0f, 19.0f, cat(event_panel_connected() ? 2512 : 2513), DIM, 1.0f, 1);
    }
    int32_t first = wui_event_page * v;
    for (int32_t i = first; i < coop_event_count && i < first + v; i++) {
      event_row(X, y, i, i - first, called);
      y += 66.0f;
    }
    if (pages > 1) {
      // Comes after the rows, so a new page shows from the next frame. The enabled conditions keep
      // the index between 0 and pages - 1.
      if (ui_button(X - 60.0f, shown_h + 62.0f, 50.0f, 34.0f, u"<", wui_event_page > 0, 18.0f)) wui_event_page--;
      if (ui_button(X + 10.0f, shown_h + 62.0f, 50.0f, 34.0f, u">", wui_event_page + 1 < pages, 18.0f)) wui_event_page++;
    }
  }
  // Drops the click even if no control took it, so a click on the panel's empty area goes no
  // further.
  input_click = 0;
}
