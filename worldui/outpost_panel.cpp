// The panel of one outpost (the player's base in the world, at most three): its values, the
// squad members stationed there, its routes, the search for targets, the home choice, its level
// and its log, and the abandon button. Every action is a MSG_CELL_ACTION request with the
// outpost's slot; stationing, routes and candidates change at once on screen. Beside it the
// outposts' per-frame duties: their alerts told over the radio one at a time, and the cells
// they marked as visited reported back.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/social.h"
#include "sound/voice_lines.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/outposts.h"
#include "worldui/panel_text.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

// Toggled by the search button in own_panel. It lives outside any single outpost, so the list
// stays open when another outpost's panel is drawn.
int32_t wui_outpost_search_open = 0;
// Game time of the last search request. While the list is open, own_panel asks again once 10
// seconds have passed since then.
float wui_outpost_search_time = 0.0f;
int32_t wui_outpost_home = 0;
// While set, own_panel draws the yes/no confirmation in place of the abandon button. It is cleared
// by either answer and when the panel moves to another slot.
int32_t wui_outpost_abandon = 0;
int32_t wui_outpost_base_tab = 0;
WorldCellXY wui_visited_cells[WUI_VISITED_MAX];
// Number of filled entries at the front of wui_visited_cells. wui_outpost_queue_pump sets it back
// to 0 after reporting.
int32_t wui_visited_count = 0;

// The list of candidate cells and the abandoning's confirmation of the own base's panel.
UiWindow wui_outpost_search_window = {"outpost search", [] { return wui_outpost_search_open != 0; },
                                      [] { wui_outpost_search_open = 0; }, nullptr, nullptr, 0, 0};
UiWindow wui_outpost_abandon_window = {"abandoning's confirmation", [] { return wui_outpost_abandon != 0; },
                                       [] { wui_outpost_abandon = 0; }, nullptr, nullptr, 0, 0};

namespace {

// The L_ values are text ids for lang(); plain numbers elsewhere go to cat(), a separate lookup.
// MEMBERS_MAX must agree with the seven-bit mask in wui_outpost_garrison, since both describe the
// same garrison bits.
enum {
  L_OUTPOST = 33644, L_SEP = 33486, L_FOREIGN = 56690,
  L_VALUE1 = 56766, L_VALUE2 = 56802, L_VALUE3 = 56836, L_STOCK = 57002,
  L_LINE7A = 57026, L_LINE7B = 57054, L_LINE7C = 57090, L_GARRISON = 57108,
  L_MEMBER_LEVEL = 57138, L_STATIONED = 57156, L_RECOVERING = 57166, L_BUSY = 57184,
  L_WITHDRAW = 57208, L_STATION = 57224, L_ROUTES_ON = 57240, L_ROUTES_OFF = 57294,
  L_ROUTE_K3 = 57350, L_ROUTE_K2 = 57374, L_ROUTE_OTHER = 57394, L_ROUTE_LEFT = 57418, L_ROUTE_REMOVE = 57438,
  L_SEARCH = 57452, L_HOME_IS = 57468, L_HOME_SET = 57500, L_HOME_NOTICE = 57528,
  L_NO_CANDIDATES = 57600, L_CAND_K0 = 57642, L_CAND_K1 = 57662, L_CAND_OTHER = 57692, L_CAND_TO = 57704,
  L_CAND_TAKEN = 57710, L_CAND_ASSIGN = 57728,
  L_LEVEL_NEXT = 57748, L_LEVEL = 50018, L_LEVEL_V1 = 57764, L_LEVEL_V2 = 57780, L_LEVEL_V3 = 57800,
  L_LEVEL_V4 = 57826, L_LOG = 57844, L_LOG_EMPTY = 57884, L_RESULT3 = 57926, L_RESULT2 = 57952,
  L_RESULT1 = 57968, L_LOG_VALUE = 57984, L_LOG_AGO = 57996, L_HOURS = 50706, L_LOG_MEMBER = 58018,
  L_ABANDON = 58038, L_ABANDON_WARN = 58060,
  L_LIMIT_NOTE_A = 56636, L_LIMIT_NOTE_B = 56678,
  L_ALERT_A = 62284, L_ALERT_B = 62324, L_ALERT_C = 62362,
  MEMBERS_MAX = 7, LOG_SHOWN = 4, RADIO_EVENT_OUTPOST = 19,
};

// An index outside the table gives 0, so callers can pass computed indexes such as 1505 + n
// without a check of their own.
int32_t rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }
bool connected() { return online_mode && net_state == NET_ONLINE; }
// Slot drawn by the last own_panel call; -1 matches no slot, so the first draw also clears the
// abandon confirmation.
int32_t s_last_slot = -1;

// tx and tw are the text column inside the panel, with a margin of 16 units on both sides: a panel
// at x = 100 with w = 400 has tx = 116 and tw = 368.
struct Panel {
  float x, y, w, tx, tw;
};

void line(const Panel& P, float y, float size, const char16_t* t, const float* rgb) {
  text_at(P.tx, y, fit_size(t, size, 11.0f, P.tw), t, rgb, 1.0f, 0);
}

// The outpost slot whose garrison holds roster member i, other than slot; -1 none.
int32_t holder_of(int32_t i, int32_t slot) {
  // Leaving out slot lets the caller tell "stationed here" from "stationed in another outpost". If
  // several garrisons hold the bit, the lowest slot wins.
  for (int32_t k = 0; k < OUTPOSTS_MAX; k++)
    if (k != slot && outposts[k].present && (wui_outpost_garrison(outposts[k]) >> i) & 1u) return k;
  return -1;
}

// How one roster member stands towards the outpost being drawn. panel_height and members both take
// it from member(), so the measured height and the drawn rows agree.
struct Member {
  bool stationed, busy, recovering, shown;
};
Member member(const Outpost& o, int32_t slot, int32_t i) {
  Member m;
  m.stationed = (wui_outpost_garrison(o) >> i) & 1u;
  // Busy means held by another outpost. A member stationed here is not busy, even if another
  // record also has the bit.
  m.busy = !m.stationed && holder_of(i, slot) >= 0;
  m.recovering = squad_recovery_left(i) > 0;
  // Hides just the members chosen for the squad who are in no garrison. A stationed or busy member
  // keeps a row even when selected.
  m.shown = m.stationed || m.busy || !squad_selected[i];
  return m;
}

// Clamps the roster to 0..7 rows, because the garrison bits cover no more than seven members.
int32_t roster_shown() { return squad_count < MEMBERS_MAX ? (squad_count > 0 ? squad_count : 0) : MEMBERS_MAX; }

int32_t candidate_count() {
  int32_t n = net_market_lists.entry6_count;
  // The first clamp keeps the index within the received sites, the second within what the panel
  // shows, and a negative count becomes 0: 9 entries give 6 rows at most.
  if (n > MARKET_SITES_MAX) n = MARKET_SITES_MAX;
  return n < 0 ? 0 : n > WUI_CANDIDATES_MAX ? WUI_CANDIDATES_MAX : n;
}

// The panel's height; compact leaves out the busy and chosen members and the log.
float panel_height(const Outpost& o, int32_t slot, bool compact) {
  // 188 is the offset at which own_panel starts the member rows. The amounts below must match the
  // steps by which members, routes, candidates, level_block and log_block advance y, or the
  // background will not fit its content.
  float h = 188.0f;
  for (int32_t i = 0; i < roster_shown(); i++) {
    Member m = member(o, slot, i);
    // Must stay the same test as the one that skips rows in members().
    if (m.shown && !(compact && (m.busy || (squad_selected[i] && !m.stationed)))) h += 38.0f;
  }
  if (wui_outpost_routes_on()) h += 42.0f + 32.0f * (float)o.route_count;
  h += 42.0f;
  if (wui_outpost_search_open) h += candidate_count() > 0 ? 32.0f * (float)candidate_count() : 30.0f;
  // Same two heights as level_block returns: 100 with a raise on offer, 30 at the top level.
  h += o.level < rule(1497) ? 100.0f : 30.0f;
  if (!compact) h += 30.0f + 24.0f * (float)(o.log_count < LOG_SHOWN ? o.log_count : LOG_SHOWN);
  h += wui_outpost_abandon ? 110.0f : 50.0f;
  return h;
}

Line& outpost_name(Line& l, int32_t slot) {
  l.add(lang(L_OUTPOST));
  // The number is added only when the player has more than one outpost; it is the slot counted
  // from 1.
  if (wui_outpost_count() > 1) l.add(u" ").num(slot + 1);
  return l;
}

// The members' rows from y; the y below them.
float members(const Panel& P, Outpost& o, int32_t slot, float y, bool compact) {
  int32_t n = roster_shown();
  // Both counts are taken before any row is drawn, because the station button of the first row
  // already depends on the whole roster.
  int32_t stationed = 0, free_members = 0;
  for (int32_t i = 0; i < n; i++) {
    if ((wui_outpost_garrison(o) >> i) & 1u) stationed++;
    // A free member is not locked by the roster mask and is in no garrison. Recovering members and
    // those chosen for the squad are counted too.
    if (!((net_roster_lock_mask >> i) & 1u) && !((wui_outpost_garrison(o) >> i) & 1u) && holder_of(i, slot) < 0) free_members++;
  }
  for (int32_t i = 0; i < n; i++) {
    Member m = member(o, slot, i);
    if (!m.shown || (compact && (m.busy || (squad_selected[i] && !m.stationed)))) continue;
    const Unit& u = squad_roster[i];
    // The kind indexes data_unit_types, so a value outside the table falls back to kind 0.
    int32_t kind = u.kind >= 0 && u.kind < UNIT_KIND_COUNT ? u.kind : 0;
    Line l;
    // Levels are stored from 0 and shown from 1, so a stored 4 reads as 5.
    l.add(u.name ? u.name : u"").add(lang(L_SEP)).add(data_unit_types[kind].name).add(lang(L_MEMBER_LEVEL)).num(u.level + 1);
    if (m.stationed) l.add(lang(L_SEP)).add(lang(L_STATIONED)).num(o.members[i]);
    if (m.recovering) l.add(lang(L_RECOVERING));
    if (m.busy) l.add(lang(L_BUSY)).num(holder_of(i, slot) + 1);
    text_at(P.tx, y + 6.0f, fit_size(l.text(), 16.0f, 11.0f, P.tw - 150.0f), l.text(), m.busy ? DIM : NORMAL, 1.0f, 0);
    // A busy member gets no button here; the row shows the number of the outpost holding it
    // instead.
    if (!m.busy) {
      uint32_t bit = 1u << i;
      if (m.stationed) {
        if (ui_button(P.x + P.w - 162.0f, y, 130.0f, 32.0f, lang(L_WITHDRAW), 1, 16.0f)) {
          wui_send_cell_action(3, i, 0, 0);
          // The bit is cleared locally right after the request, so the next frame offers
          // stationing instead of a second withdrawal.
          world_set_base_flags(wui_outpost_garrison(o) & ~bit);
        }
      } else {
        // Needs an active outpost, room in the garrison and a member who is not recovering. Asking
        // for two free members means that one remains outside the garrisons after this one is
        // stationed.
        int32_t enabled = wui_outpost_active(o) && stationed < wui_outpost_garrison_cap(o) && !m.recovering &&
                          free_members >= 2;
        if (ui_button(P.x + P.w - 162.0f, y, 130.0f, 32.0f, lang(L_STATION), enabled, 16.0f)) {
          wui_send_cell_action(2, i, 0, 0);
          world_set_base_flags(wui_outpost_garrison(o) | bit);
          world_unselect_busy_members();
        }
      }
    }
    y += 38.0f;
  }
  return y;
}

float routes(const Panel& P, Outpost& o, float y) {
  int32_t on = wui_outpost_route_flag(o);
  if (ui_button(P.tx, y, P.tw, 34.0f, lang(on ? L_ROUTES_ON : L_ROUTES_OFF), wui_outpost_active(o), 16.0f)) {
    // Sends the new state, not a toggle: 0 when the routes were on, 1 when they were off.
    wui_send_cell_action(9, on ? 0 : 1, 0, 0);
    o.byte_after = (uint8_t)(on ? 0 : 1);
    // Flipped here as well, so the underline drawn below already shows the new state in the frame
    // of the click.
    on = !on;
  }
  // ui_fill_rect and ui_panel are given scaled coordinates, while ui_button and text_at are given
  // interface units.
  float s = ui_scale;
  if (on) ui_fill_rect(P.tx * s, (y + 36.0f) * s, P.tw * s, 3.0f * s, 1.0f, 0.72f, 0.25f, 1.0f);
  y += 42.0f;
  // The count comes from the record, so it is held to the array's size before it is used to index
  // routes.
  int32_t n = o.route_count < 0 ? 0 : o.route_count > OUTPOST_ROUTE_MAX ? OUTPOST_ROUTE_MAX : o.route_count;
  // A route removed leaves the list after the frame of the click, which draws every row.
  int32_t removed = -1;
  for (int32_t i = 0; i < n; i++) {
    const OutpostRoute& r = o.routes[i];
    Line l;
    l.add(lang(r.state >= 3 ? L_ROUTE_K3 : r.state == 2 ? L_ROUTE_K2 : L_ROUTE_OTHER));
    l.p = wui_append_cell(l.p, l.end, r.x, r.y);
    l.add(lang(L_ROUTE_LEFT));
    // A route whose end has passed shows 0:00 until it leaves the list.
    float left = r.end_time - game_time;
    l.p = wui_append_min_sec(l.p, l.end, left > 0.0f ? (int32_t)left : 0);
    text_at(P.tx, y + 6.0f, fit_size(l.text(), 15.0f, 11.0f, P.tw - 120.0f), l.text(), NORMAL, 1.0f, 0);
    if (ui_button(P.x + P.w - 126.0f, y, 110.0f, 28.0f, lang(L_ROUTE_REMOVE), 1, 14.0f)) {
      // Sub-command 8 serves both directions: value 1 removes the route to this cell, while
      // candidates() sends value 0 to assign one.
      wui_send_cell_action(8, 1, r.x, r.y);
      removed = i;
    }
    y += 32.0f;
  }
  if (removed >= 0) {
    // Closes the gap and keeps the order: with n = 3 and removed = 1, routes[2] moves to routes[1]
    // and the count becomes 2.
    for (int32_t j = removed + 1; j < n; j++) o.routes[j - 1] = o.routes[j];
    o.route_count = n - 1;
  }
  return y;
}

// The search's candidates from y; the y below them.
float candidates(const Panel& P, const Outpost& o, int32_t slot, float y) {
  int32_t n = candidate_count();
  if (n == 0) {
    line(P, y + 4.0f, 15.0f, lang(L_NO_CANDIDATES), DIM);
    return y + 30.0f;
  }
  // Once the outpost has as many routes as rule 2654 allows, the assign buttons are still drawn
  // but disabled.
  int32_t route_room = o.route_count < rule(2654);
  for (int32_t i = 0; i < n; i++) {
    uint8_t* e = net_market_lists.entries6[i];
    // The entry is packed, so its fields are read by byte offset: the cell at 0 and 4, the kind at
    // 8, the target cell at 9 and 13, and the assigned outpost's slot at 17.
    int32_t cx = msg_i32(e, 0), cy = msg_i32(e, 4), kind = e[8], tx = msg_i32(e, 9), ty = msg_i32(e, 13);
    int32_t assigned = e[17];
    Line l;
    l.add(lang(kind == 0 ? L_CAND_K0 : kind == 1 ? L_CAND_K1 : L_CAND_OTHER));
    l.p = wui_append_cell(l.p, l.end, cx, cy);
    l.add(lang(L_CAND_TO));
    l.p = wui_append_cell(l.p, l.end, tx, ty);
    // 255 marks an entry that no outpost has. Any other value is a slot, shown plus one.
    bool taken = assigned != 255;
    if (taken) l.add(lang(L_CAND_TAKEN)).num(assigned + 1);
    text_at(P.tx, y + 6.0f, fit_size(l.text(), 15.0f, 11.0f, taken ? P.tw : P.tw - 120.0f), l.text(), taken ? DIM : NORMAL,
            1.0f, 0);
    if (!taken && ui_button(P.x + P.w - 126.0f, y, 110.0f, 28.0f, lang(L_CAND_ASSIGN),
                            wui_outpost_active(o) && route_room, 14.0f)) {
      // The request names the target cell, not the entry's first cell. The route itself is not
      // added to o.routes here.
      wui_send_cell_action(8, 0, tx, ty);
      // Writing the slot into the received entry marks it as taken, so its button is gone in the
      // next frame and cannot send the request again.
      e[17] = (uint8_t)slot;
    }
    y += 32.0f;
  }
  return y;
}

float level_block(const Panel& P, const Outpost& o, float y) {
  int32_t top = rule(1497);
  int32_t L = o.level;
  // At the top level there is nothing to buy: one line replaces the costs, the values and the
  // button.
  if (L >= top) {
    line(P, y, 17.0f, cat(2136), DIM);
    return y + 30.0f;
  }
  Line c;
  c.add(lang(L_LEVEL_NEXT)).num(L + 1).add(u": ");
  // Writes the costs behind the heading and returns 1 when the player holds all of them, which is
  // what enables the button below.
  int32_t affordable = wui_object_cost_text(c.p, c.end, WUI_KIND_OUTPOST, L + 1);
  line(P, y, 16.0f, c.text(), NORMAL);
  // Each shown value has its own run of rules indexed by the next level. At level 2, n is 3 and
  // rules 1508, 1513, 1518 and 1523 are read.
  int32_t n = L + 1 < 1 ? 1 : L + 1 > top ? top : L + 1;
  Line v;
  v.add(lang(L_LEVEL)).num(L + 1).add(lang(L_LEVEL_V1)).num(rule(1505 + n)).add(lang(L_LEVEL_V2)).num(rule(1510 + n));
  v.add(lang(L_LEVEL_V3)).num(rule(1515 + n)).add(lang(L_LEVEL_V4)).num(rule(1520 + n)).add(cat(1211));
  line(P, y + 26.0f, 15.0f, v.text(), DIM);
  if (ui_button(P.tx, y + 54.0f, P.tw, 38.0f, cat(1424), affordable && wui_outpost_active(o), 18.0f))
    wui_send_cell_action(4, L + 1, 0, 0);
  return y + 100.0f;
}

float log_block(const Panel& P, const Outpost& o, float y) {
  int32_t n = o.log_count < 0 ? 0 : o.log_count > OUTPOST_LOG_MAX ? OUTPOST_LOG_MAX : o.log_count;
  line(P, y, 17.0f, lang(n > 0 ? L_LOG : L_LOG_EMPTY), TITLE);
  y += 30.0f;
  for (int32_t i = 0; i < n && i < LOG_SHOWN; i++) {
    const uint8_t* e = o.log[i];
    // A log entry is read by byte offset: cell at 0 and 4, age at 8, a value at 12, the member at
    // 13, the result at 14 and two 16-bit amounts at 15 and 17.
    int32_t result = e[14], member_byte = e[13];
    Line l;
    l.p = wui_append_cell(l.p, l.end, msg_i32(e, 0), msg_i32(e, 4));
    if (result >= 3) l.add(lang(L_RESULT3));
    else if (result == 2) l.add(lang(L_RESULT2));
    else if (result == 1) l.add(lang(L_RESULT1));
    l.add(lang(L_LOG_VALUE)).num(e[12]).add(u" ").add(lang(L_STATIONED)).num(msg_u16(e, 15)).add(u"$ +").num(msg_u16(e, 17));
    // The entry holds its age in seconds when the record arrived, so the time since then is added:
    // 1500 s on arrival, seen 300 s later, gives 1800 s and reads as 30 minutes. Double keeps
    // whole seconds exact for large ages, which float would not.
    double age = (double)game_time - o.arrival + (double)msg_u32(e, 8);
    if (age < 0.0) age = 0.0;
    l.add(lang(L_LOG_AGO));
    if (age < 3600.0) l.num((int32_t)(age / 60.0)).add(cat(1211));
    else l.num((int32_t)(age / 3600.0 > 1e9 ? 1e9 : age / 3600.0)).add(lang(L_HOURS));
    // The member is a roster index. One beyond the current roster, or without a name, leaves the
    // name out.
    if (member_byte < MEMBERS_MAX && member_byte < squad_count && squad_roster[member_byte].name)
      l.add(lang(L_LOG_MEMBER)).add(squad_roster[member_byte].name);
    line(P, y, 14.0f, l.text(), NORMAL);
    y += 24.0f;
  }
  return y;
}

// The own base's panel; *drawn is the height it was drawn with.
void own_panel(const Panel& P, int32_t slot, int32_t base_tab, float* drawn) {
  // Must come before any button: wui_send_cell_action takes the slot from world_base_selected, so
  // requests would otherwise name whichever outpost was selected before.
  world_select_base(slot);
  // A confirmation opened for one outpost must not carry over to the next one shown, where a
  // single press would then abandon it.
  if (slot != s_last_slot) wui_outpost_abandon = 0;
  s_last_slot = slot;
  Outpost& o = outposts[slot];
  float H = (float)screen_h / ui_scale;
  // Compact is chosen when the full panel would reach into the lowest 150 units of the screen.
  // wui_outpost_panel repeats this test for the height it returns.
  bool compact = P.y + panel_height(o, slot, false) > H - 150.0f;
  float height = panel_height(o, slot, compact);
  // The search opens and closes by its button further down: the frame of the click still draws
  // the panel's rows as they were, inside the panel drawn to the height it began with, and the
  // candidates show (or go) from the next frame.
  const bool search_shown = wui_outpost_search_open != 0;
  float s = ui_scale;
  ui_panel(P.x * s, P.y * s, P.w * s, height * s, 0.9f);
  *drawn = height;
  float y = P.y;
  Line t;
  outpost_name(t, slot).add(cat(2129)).num(o.level);
  t.p = wui_append_cell(t.p, t.end, o.x, o.y);
  line(P, y + 14.0f, 22.0f, t.text(), TITLE);
  int32_t active = wui_outpost_active(o);
  line(P, y + 48.0f, 17.0f, cat(active ? 2131 : 2132), active ? GOOD : WARN);
  Line v;
  v.add(lang(L_VALUE1)).num(wui_outpost_value(o, 0)).add(lang(L_VALUE2)).num(wui_outpost_value(o, 1));
  v.add(lang(L_VALUE3)).num(wui_outpost_value(o, 2));
  line(P, y + 76.0f, 16.0f, v.text(), NORMAL);
  Line st;
  // The countdown is shown only while the stock is below its capacity and someone is stationed.
  if (wui_outpost_stock(o) < wui_outpost_stock_cap(o) && wui_outpost_garrison(o) != 0) {
    // Adding 0.999 before the cut to whole seconds rounds up: 59.2 s left shows 1:00, and 0:00
    // appears only when the time is practically over.
    float left = o.expiry - game_time + 0.999f;
    st.p = wui_append_min_sec(st.p, st.end, left > 0.0f ? (int32_t)left : 0);
    st.add(u" ");
  }
  st.add(lang(L_STOCK)).num(wui_outpost_stock(o)).add(u" / ").num(wui_outpost_stock_cap(o));
  line(P, y + 102.0f, 16.0f, st.text(), NORMAL);
  Line l7;
  l7.add(lang(L_LINE7A)).num(rule(1526)).add(lang(L_LINE7B)).num(wui_outpost_value(o, 3)).add(lang(L_LINE7C));
  line(P, y + 128.0f, 16.0f, l7.text(), DIM);
  int32_t stationed = 0;
  for (int32_t i = 0; i < MEMBERS_MAX; i++) stationed += (wui_outpost_garrison(o) >> i) & 1u;
  Line g;
  g.add(lang(L_GARRISON)).num(stationed).add(u" / ").num(wui_outpost_garrison_cap(o));
  line(P, y + 158.0f, 19.0f, g.text(), TITLE);
  y = members(P, o, slot, y + 188.0f, compact);

  if (wui_outpost_routes_on()) y = routes(P, o, y);

  // Two equal buttons with a gap of 16 fill the text column: with w = 400, half is 176 and 176 +
  // 16 + 176 = 368, which is tw.
  float half = (P.w - 48.0f) / 2.0f;
  if (ui_button(P.tx, y, half, 34.0f, lang(L_SEARCH), 1, 16.0f)) {
    // Opening asks for candidates at once and starts the 10-second interval; closing sends
    // nothing.
    wui_outpost_search_open = !wui_outpost_search_open;
    if (wui_outpost_search_open) {
      wui_send_cell_action(10, 0, 0, 0);
      wui_outpost_search_time = game_time;
    }
  } else if (wui_outpost_search_open && game_time - wui_outpost_search_time >= 10.0f) {
    wui_send_cell_action(10, 0, 0, 0);
    wui_outpost_search_time = game_time;
  }
  if (search_shown) ui_fill_rect(P.tx * s, (y + 36.0f) * s, half * s, 3.0f * s, 1.0f, 0.72f, 0.25f, 1.0f);
  bool home = wui_outpost_home == slot + 1;
  // Needs an active outpost with room for another route. The same test applies to clearing the
  // home, since both use this button.
  int32_t home_enabled = active && o.route_count < rule(2654);
  if (ui_button(P.tx + half + 16.0f, y, half, 34.0f, lang(home ? L_HOME_IS : L_HOME_SET), home_enabled, 16.0f)) {
    // Pressing the button on the current home clears it; on another outpost it replaces the old
    // home, as there is one value for all of them.
    wui_outpost_home = home ? 0 : slot + 1;
    ui_notify(lang(L_HOME_NOTICE));
    // When a home is set from the base's page, the page's selection is dropped, the game switches
    // to the world and the ship is sent to the outpost. The return skips the rest of the panel for
    // this frame.
    if (wui_outpost_home && base_tab) {
      wui_tab_outpost = 0;
      battle_enter_world();
      wui_move_ship_to(o.x, o.y);
      return;
    }
  }
  y += 42.0f;
  if (search_shown) {
    ui_window_drawn(&wui_outpost_search_window);
    y = candidates(P, o, slot, y);
  }
  y = level_block(P, o, y);
  if (!compact) y = log_block(P, o, y);

  if (!wui_outpost_abandon) {
    // The first press sends nothing. It only sets the flag, and the confirmation is drawn from the
    // next frame.
    if (ui_button(P.tx, y + 6.0f, P.tw, 36.0f, lang(L_ABANDON), 1, 16.0f)) wui_outpost_abandon = 1;
    return;
  }
  ui_window_drawn(&wui_outpost_abandon_window);
  line(P, y + 6.0f, 16.0f, lang(L_ABANDON_WARN), WARN);
  if (ui_button(P.tx, y + 40.0f, half, 38.0f, cat(2333), 1, 17.0f)) {
    // Only this answer sends the abandon request, with the outpost's cell. The local record is
    // left as it is.
    wui_send_cell_action(5, 0, o.x, o.y);
    wui_outpost_abandon = 0;
  }
  if (ui_button(P.tx + half + 16.0f, y + 40.0f, half, 38.0f, cat(2334), 1, 17.0f)) wui_outpost_abandon = 0;
}

}  // namespace

// ---- the record's fields ---------------------------------------------------------------------
// The eight bytes [5..12] of a base record: [5] active, [6] the stationed members' bits,
// [7] how many may be stationed, [8] the range (the first shown value), [9] and [10] the stock
// and its capacity, [11] and [12] the third and fourth shown values; [14] the second shown value;
// the route flag is the byte after the two limits of the full record.

int32_t wui_outpost_active(const Outpost& o) { return o.bytes[0] != 0; }
// The mask drops the eighth bit, so callers can shift by 0..6 and count bits without meeting a
// member that cannot exist.
uint32_t wui_outpost_garrison(const Outpost& o) { return o.bytes[1] & 0x7Fu; }
int32_t wui_outpost_garrison_cap(const Outpost& o) { return o.bytes[2] > MEMBERS_MAX ? (int32_t)MEMBERS_MAX : (int32_t)o.bytes[2]; }
// The shown order differs from the record's order: n = 1 comes from byte14, outside the eight
// bytes. Any n other than 0..2 gives the fourth value.
int32_t wui_outpost_value(const Outpost& o, int32_t n) {
  switch (n) {
    case 0: return o.bytes[3];
    case 1: return o.byte14;
    case 2: return o.bytes[6];
    default: return o.bytes[7];
  }
}
int32_t wui_outpost_stock(const Outpost& o) { return o.bytes[4]; }
int32_t wui_outpost_stock_cap(const Outpost& o) { return o.bytes[5]; }
int32_t wui_outpost_route_flag(const Outpost& o) { return o.byte_after != 0; }
// Both the rule and a full record are needed, because the route data belongs to the full record.
int32_t wui_outpost_routes_on() { return rule(2650) > 0 && market_full_records; }

// Minutes are not split into hours: 65 gives 1:05 and 3725 gives 62:05. Negative input counts as
// 0.
char16_t* wui_append_min_sec(char16_t* dst, char16_t* end, int32_t seconds) {
  if (seconds < 0) seconds = 0;
  char16_t* p = fmt_int_bounded(dst, end, seconds / 60);
  p = wstr_copy_bounded(p, end, seconds % 60 < 10 ? u":0" : u":");
  return fmt_int_bounded(p, end, seconds % 60);
}

char16_t* wui_outpost_limit_note(char16_t* dst, char16_t* end) {
  int32_t L = wui_outpost_limit();
  // The note applies when the outposts have reached the current limit and the second limit is
  // still higher. The price is rule 2648 for a limit of 1 and rule 2649 for 2; a price below 1
  // also leaves the text unchanged.
  if (wui_outpost_count() < L || L >= wui_outpost_limit2() || L > 2 || rule(2647 + L) < 1) return dst;
  char16_t* p = wstr_copy_bounded(dst, end, lang(L_LIMIT_NOTE_A));
  p = fmt_int_bounded(p, end, rule(2647 + L));
  return wstr_copy_bounded(p, end, lang(L_LIMIT_NOTE_B));
}

void wui_send_cell_action(int32_t sub, int32_t value, int32_t a, int32_t b) {
  // Offline, the request is dropped without a sign to the caller. A caller that clears state after
  // sending has to check connected() itself, as wui_outpost_queue_pump does.
  if (!connected()) return;
  uint8_t m[16];
  net_send(m, msg_cell_action(m, sub, value, world_base_selected, a, b));
}

// A cell already waiting is not added twice, and once WUI_VISITED_MAX cells are waiting further
// ones are dropped.
void wui_outpost_visited_add(int32_t x, int32_t y) {
  for (int32_t i = 0; i < wui_visited_count; i++)
    if (wui_visited_cells[i].x == x && wui_visited_cells[i].y == y) return;
  if (wui_visited_count < WUI_VISITED_MAX) wui_visited_cells[wui_visited_count++] = WorldCellXY{x, y};
}

float wui_outpost_panel(float x, float y, float width, int32_t outpost, int32_t cell_x, int32_t cell_y, int32_t base_tab) {
  // The given slot is used only if its outpost still stands on the given cell; otherwise the slot
  // is looked up by the cell. This keeps a stale slot number from showing, and acting on, a
  // different outpost.
  int32_t slot = outpost >= 0 && outpost < OUTPOSTS_MAX && outposts[outpost].present && outposts[outpost].x == cell_x &&
                         outposts[outpost].y == cell_y
                     ? outpost
                     : world_base_index_at(cell_x, cell_y);
  Panel P{x, y, width, x + 16.0f, width - 32.0f};
  // No own outpost on this cell: a short panel with the title and one line, and no buttons. The
  // returned 112 is its height of 104 plus the gap of 8.
  if (slot < 0 || slot >= OUTPOSTS_MAX || !outposts[slot].present) {
    float s = ui_scale;
    ui_panel(x * s, y * s, width * s, 104.0f * s, 0.9f);
    Line t;
    t.add(lang(L_OUTPOST)).add(cat(2129)).num(world_base_kind_at(cell_x, cell_y));
    t.p = wui_append_cell(t.p, t.end, cell_x, cell_y);
    line(P, y + 14.0f, 22.0f, t.text(), TITLE);
    line(P, y + 54.0f, 17.0f, lang(L_FOREIGN), DIM);
    return y + 112.0f;
  }
  float drawn = 0.0f;
  own_panel(P, slot, base_tab, &drawn);
  // The height is measured again after drawing, because a button in own_panel may have changed the
  // rows, the search or the confirmation.
  const Outpost& o = outposts[slot];
  float H = (float)screen_h / ui_scale;
  bool compact = y + panel_height(o, slot, false) > H - 150.0f;
  // The search and the abandoning's confirmation open and close by the panel's own buttons: what
  // stands under the panel moves to its new height from the next frame on.
  return y + panel_height(o, slot, compact) + 8.0f;
}

// Meant to be called repeatedly: each call tells at most one alert, and whatever cannot be handled
// yet stays queued for a later call.
void wui_outpost_queue_pump() {
  if (market_notice_count > 0 && wmode && game_state == WORLD) {
    // A base number outside the slots falls back to 0, so the text names outpost 1.
    int32_t base = market_notice_base[0] < OUTPOSTS_MAX ? market_notice_base[0] : 0;
    int32_t x = market_notice_x[0], y = market_notice_y[0];
    float left = market_notice_end[0] - game_time;
    char16_t* end = voice_radio_detail + VOICE_RADIO_DETAIL_UNITS;
    // Each step continues at the end of the previous one and shares the same limit, so a long text
    // is cut at the buffer's end.
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(voice_radio_detail, end, lang(L_ALERT_A)), end, base + 1);
    p = fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_ALERT_B)), end, x);
    p = fmt_int_bounded(wstr_copy_bounded(p, end, u", "), end, y);
    // Whole minutes plus one, so the text does not say 0: 90 s left gives 2, and an alert already
    // past its end gives 1.
    p = fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_ALERT_C)), end, (int32_t)((left > 0.0f ? left : 0.0f) / 60.0f) + 1);
    wstr_copy_bounded(p, end, cat(1211));
    // The name row and the detail text are globals set for this one message. Both are reset after
    // the call, so that later radio messages do not pick them up.
    voice_radio_name_row = market_notice_byte[0] <= 3 ? market_notice_byte[0] : -1;
    int32_t told = voice_radio_message(RADIO_EVENT_OUTPOST, 1, x, y, 1);
    voice_radio_name_row = -1;
    // The notice leaves the queue only when voice_radio_message returns nonzero; otherwise the
    // same one is tried again on the next call.
    if (told) market_notice_pop();
    voice_radio_detail[0] = 0;
  }
  // The connection is checked here because the list is emptied after sending, and an offline send
  // would lose the cells.
  if (wui_visited_count > 0 && connected() && wmode && (game_state == BASE || game_state == WORLD)) {
    bool changed = false;
    for (int32_t i = 0; i < wui_visited_count; i++) {
      OwnedCell* r = world_cell_record(wui_visited_cells[i].x, wui_visited_cells[i].y, 1);
      // Cells without a record, or already marked, change nothing. The world block is flagged for
      // upload once, however many cells were newly marked.
      if (r && !r->visited) {
        r->visited = 1;
        changed = true;
      }
    }
    if (changed) world_block_upload_pending = 1;
    // The request carries the number of waiting cells, including those that were already marked.
    wui_send_cell_action(7, wui_visited_count, 0, 0);
    wui_visited_count = 0;
  }
}
