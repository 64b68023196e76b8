// Encounters, world events and site requests: the battle start's request and query to the
// server, and the handlers of the answers, the points of interest, the server's route, the world
// event prompts, the co-operative event lists, the online battle's counters and the engaged
// world event. An answer that does not match the request still outstanding changes nothing.
#include "net/encounters.h"

#include <cstdio>
#include <cstring>

#include "app/game_state.h"
#include "app/log.h"
#include "app/update.h"
#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/app_main.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/start.h"
#include "core/rng.h"
#include "core/text.h"
#include "factory/run.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "worldui/poi_dialog.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/world_calls.h"
#include "net/world_lists.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "squad/airship.h"
#include "squad/goals.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/world.h"
#include "worldui/event_panel.h"

// The start request last sent. The reply is started from this record, while battle_request_sent
// says whether a reply is still awaited.
NetEncounterRequest net_encounter_request;
// A kind of 0 means that no query is out; net_on_encounter_answer then drops whatever arrives.
NetEncounterQuery net_encounter_query;
NetEncounterReply net_encounter_reply;
NetDeferredStart net_deferred_start;
// Start requests abandoned while their replies were still on the way; on_encounter_reply counts
// them down.
int32_t net_requests_given_up = 0;
// 0 when no site entry is asked for; 2 expects answer code 4, any other value expects code 1.
int32_t poi_request = 0;
int32_t poi_request_x = 0, poi_request_y = 0;
NetSiteSession net_site_session;
uint8_t world_pois[WORLD_POIS_MAX][WORLD_POI_BYTES];
int32_t world_poi_count = 0;
float world_pois_time = 0.0f;
uint8_t net_poi_details_head[2];
uint8_t net_poi_details[POI_DETAIL_ROWS][POI_DETAIL_BYTES];
int32_t net_poi_detail_count = 0;
int32_t net_poi_details_received = 0;
uint8_t net_four_bytes[4];
uint8_t net_four_levels[4];
WorldEventPrompt world_event_prompt;
uint32_t net_world_event_id = 0;
CoopEventRow coop_events[COOP_EVENTS_MAX];
int32_t coop_event_count = 0;
int32_t coop_event_own = -1;
CoopCalledEvent coop_called_event;
EventLeaderboard event_leaderboard = {0, {}, {}, 0, 0, 0, -1};
NetTimer net_timer = {0, 255, 0.0f, 0, 0};
NetBattleCounters net_battle_counters;
NetTimedValue net_timed_value;
NetEngagedEvent net_engaged_event;
ServerRoute server_route;
float server_route_next_time = 0.0f;
int32_t ship_path_active = 0;

enum {
  ANSWER_BYTES = 16,
  REPLY_BYTES = 24,
  SITE_ENTRY_BYTES = 20,
  SITE_CLAIMED_BYTES = 35,
  ENGAGED_EVENT_BYTES = 96,
  COUNTERS_BYTES = 24,
  TIMED_VALUE_BYTES = 16,
  REVEAL_RADIUS_MAX = 12,
  ROUTE_STEP_MIN_MS = 300,
  ENGAGED_CELL_LIMIT = 32000,
  ENGAGED_SECONDS_MAX = 86400,
  // Amounts are compared with this as unsigned values before the cast, so a huge value from the
  // server cannot turn negative.
  AMOUNT_MAX = 9999999,
  EVENT_LIST_NOTICE_FIRST = 2125,  // the four notices of the event list, [5] = 2..5
};

// ---- the battle start's request ----

static void send_encounter_start(int32_t kind, int32_t x, int32_t y) {
  uint8_t m[20] = {};
  msg_put_u16(m, 20);
  m[2] = MSG_ENCOUNTER_START;
  // Kind 9 travels as 17, but the request record keeps 9, so the reply starts the battle with the
  // kind the game asked for.
  m[3] = (uint8_t)(kind == 9 ? 17 : kind);
  msg_put_u32(m + 4, (uint32_t)x);
  msg_put_u32(m + 8, (uint32_t)y);
  uint32_t extra = 0;
  if (kind == 6) {
    uint32_t id = 0;
    // Only kind 6 carries an event id, and only while an event is engaged; otherwise bytes 12 to
    // 15 are 0.
    if (world_engaged_event(&id)) {
      extra = id;
      if (contract_is_special(id, 10)) m[17] |= 1;
    }
  }
  msg_put_u32(m + 12, extra);
  // One bit for each selected roster place: places 0 and 2 give 1 | 4 = 5.
  uint8_t members = 0;
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++)
    if (squad_selected[i]) members |= (uint8_t)(1u << i);
  m[16] = members;
  net_send(m, 20);
}

static void send_encounter_query(int32_t kind, int32_t x, int32_t y) {
  // No zero fill is needed here, since the length, type, kind and two coordinates cover all 12
  // bytes.
  uint8_t m[12];
  msg_put_u16(m, 12);
  m[2] = MSG_ENCOUNTER_QUERY;
  m[3] = (uint8_t)kind;
  msg_put_u32(m + 4, (uint32_t)x);
  msg_put_u32(m + 8, (uint32_t)y);
  net_send(m, 12);
}

// A permission won by a kind 11 request covers kinds 11 and 4 at any cell. Any other permission
// holds just for the same kind at the same cell.
int32_t net_battle_permitted(int32_t kind, int32_t x, int32_t y) {
  if (!battle_reply_ok) return 0;
  const NetEncounterRequest& q = net_encounter_request;
  if (q.kind == 11) return kind == 11 || kind == 4;
  return q.kind == kind && q.x == x && q.y == y;
}

// The permission in hand and the query asked on it go: the start they were for no longer waits.
static void give_up_permission() {
  battle_reply_ok = 0;
  // With the kind at 0, a late answer to this query fails the match in net_on_encounter_answer and
  // starts nothing.
  net_encounter_query.kind = 0;
  battle_query_ok = 0;
  battle_retry_waiting = 0;
}

// Works in steps: 1 comes back only when the server's permission fits this kind and the current
// battle cell and, for kinds 1, 2 and 15, the query has been granted too. Otherwise it sends what
// is missing, or waits, and returns 0; the answer handlers then call battle_start or battle_retry.
int32_t net_battle_permission(int32_t kind, int32_t flag) {
  int32_t x = battle_cell_x, y = battle_cell_y;
  // A permission for another kind or cell must go first, or this start would run on it.
  if (battle_reply_ok && !net_battle_permitted(kind, x, y)) give_up_permission();
  if (!battle_reply_ok) {
    if (net_pending_count > 0) {
      // Records from an earlier event wait for the server: the start waits for them.
      if (net_deferred_start.active) return 0;
      // Keeps the start with the battle cell, the ship's cell and the time. Later calls return
      // above while it is active, so the first deferred start is not overwritten.
      net_deferred_start = NetDeferredStart{1, kind, flag, x, y, ship_cell_x, ship_cell_y, plat_tick_count()};
      ui_notify(net_cat(2573));
      return 0;
    }
    if (battle_request_sent) return 0;  // one request at a time
    battle_request_sent = 1;
    // Filled before sending, because the reply handler takes kind, value and cell from here and
    // not from the message.
    net_encounter_request = NetEncounterRequest{kind, flag, x, y};
    send_encounter_start(kind, x, y);
    return 0;
  }
  if ((kind == 1 || kind == 2 || kind == 15) && !battle_query_ok) {
    uint32_t now = plat_tick_count();
    // A query still unanswered is sent again only after NET_QUERY_GAP_MS. The unsigned difference
    // survives the tick counter's wrap: sent at 0xFFFFFF00 and now 0x100 gives 512.
    if (net_encounter_query.kind != 0 && now - net_encounter_query.sent_tick < NET_QUERY_GAP_MS) return 0;
    net_encounter_query = NetEncounterQuery{kind, flag, x, y, now};
    send_encounter_query(kind, x, y);
    return 0;
  }
  return 1;
}

void net_engagement_request(int32_t value, int32_t x, int32_t y) {
  // Even a fitting permission is dropped, so an engagement is always put to the server with a
  // request of its own.
  if (battle_reply_ok) give_up_permission();
  if (battle_request_sent) return;
  battle_request_sent = 1;
  // The server's answer finds the engagement by this record.
  net_encounter_request = NetEncounterRequest{11, value, x, y};
  send_encounter_start(11, x, y);
}

void net_encounter_abandon() {
  // The reply to a request already sent will still arrive, and on_encounter_reply has no field to
  // tell whose it is. So it is counted: after one abandoned and one new request, the first reply
  // takes the count from 1 to 0 and the second is used.
  if (battle_request_sent) net_requests_given_up++;
  battle_request_sent = 0;
  give_up_permission();
}

// ---- MSG_ENCOUNTER_ANSWER (135) and MSG_ENCOUNTER_REPLY (146) ----

// A battle or encounter the server allows starts only from the world: an answer that arrives
// while a battle or mode runs never starts a second one. A retry asked on the end screen starts
// from there, and only from there: its answer after the player has left is dropped.
static bool may_start_battle(bool retry) {
  if (retry) return game_state == WIN || game_state == LOSE;
  return game_state == WORLD;
}

// Takes the mark of a retry that waits for this answer.
static bool take_retry() {
  bool retry = battle_retry_waiting != 0;
  // Cleared whether or not the battle then starts, so one mark serves one answer.
  battle_retry_waiting = 0;
  return retry;
}

int32_t net_on_encounter_answer(const uint8_t* m, int32_t len) {
  if (len != ANSWER_BYTES) return 1;
  NetEncounterQuery& q = net_encounter_query;
  int32_t x = msg_i32(m, 4), y = msg_i32(m, 8);
  // The answer must repeat the kind and the cell of the query. One that does not leaves the query
  // waiting.
  if (q.kind == 0 || m[3] != q.kind || x != q.x || y != q.y) return 1;
  // q refers to the global record, so kind and value are copied before it is cleared and before a
  // start can fill it with a new query.
  int32_t kind = q.kind, value = q.value;
  q.kind = 0;
  bool retry = take_retry();
  if (!m[12] || !may_start_battle(retry)) {
    // Nothing starts: the permission of the reply that this query followed goes with it, so
    // that the next start, a retry included, asks the server with a request of its own.
    battle_reply_ok = 0;
    return 1;
  }
  battle_query_mods[0] = (int8_t)m[13];
  battle_query_mods[1] = (int8_t)m[14];  // both modifiers are signed percents: 0xEC lowers by 20
  battle_query_delta = m[15];
  // Set before the start, since net_battle_permission checks the permission against the battle
  // cell. If the cell had moved in the meantime, the permission would be given up there.
  battle_cell_x = x;
  battle_cell_y = y;
  battle_query_ok = 1;
  if (retry) battle_retry();
  else battle_start(kind, value);
  return 1;
}

static int32_t on_encounter_reply(const uint8_t* m, int32_t len) {
  if (len != REPLY_BYTES) return 1;
  if (net_requests_given_up > 0) {
    // The reply of the oldest request given up: it starts nothing, and the request still out (if
    // any) waits for the next reply.
    net_requests_given_up--;
    return 1;
  }
  if (!battle_request_sent) return 1;
  // Freed on a refusal too; otherwise net_battle_permission would wait for this request forever
  // and send no other.
  battle_request_sent = 0;
  bool retry = take_retry();
  // A refusal, or a reply that finds the player elsewhere, returns before net_encounter_reply is
  // touched, so the earlier reply's values stay.
  if (!m[4] || !may_start_battle(retry)) return 1;
  NetEncounterReply& r = net_encounter_reply;
  r.byte5 = m[5];
  r.byte6 = m[6];
  r.value20 = msg_u32(m, 20);
  r.session_held = r.token_held = 1;
  // Sent at half its value so that one byte reaches beyond 255: 50 means 100 percent, 75 means
  // 150.
  r.boss_percent = 2 * m[7];
  std::memcpy(r.session, m + 8, 8);
  r.tick = plat_tick_count();
  r.byte16 = m[16];
  r.objective_points = m[17];
  r.level_delta = (int8_t)m[18];
  r.flags = m[19];
  r.running = 1;
  const NetEncounterRequest& q = net_encounter_request;
  // The player may have picked another cell while waiting; the battle belongs to the one the
  // request named.
  battle_cell_x = q.x;
  battle_cell_y = q.y;
  if (retry) {
    // The retry runs again with the permission in hand and replays the battle from its start.
    battle_reply_ok = 1;
    battle_retry();
  } else if (q.kind == 11) {
    // The server let the engagement go ahead: it starts here now instead of asking again.
    battle_reply_ok = 1;
    world_engage_ship(q.value);
    // A kind 11 permission fits any cell, so leaving it set would let a later engagement through
    // without asking.
    battle_reply_ok = 0;
  } else {
    battle_reply_ok = 1;
    // For kinds 1, 2 and 15 this permission is only the first half: net_battle_permission still
    // wants the query granted before it returns 1.
    battle_start(q.kind, q.value);
  }
  return 1;
}

// ---- the first group's encounter and snapshot handler (146, 143, 145, 148) ----

int32_t net_on_encounter_snapshot(const uint8_t* m, int32_t len) {
  // Answers 1 for its four types even when the content is dropped, which ends the dispatcher's
  // search; 0 passes the message to the next handler of the group.
  switch (m[2]) {
    case 146: return on_encounter_reply(m, len);
    case 143: net_on_site_snapshot(m, len); return 1;
    case 145: net_on_base_snapshot(m, len); return 1;
    case 148: net_on_lantern_list(m, len); return 1;
    default: return 0;
  }
}

// ---- site entry, points of interest ----

static int32_t on_site_entry_reply(const uint8_t* m, int32_t len) {
  if (len != SITE_ENTRY_BYTES || !poi_request) return 1;
  // A reply for another cell is ignored and the request stays open.
  if (msg_i32(m, 4) != poi_request_x || msg_i32(m, 8) != poi_request_y) return 1;
  if (m[3] == 0) {
    poi_request = 0;
    ui_notify(net_cat(2455));
    return 1;
  }
  int32_t wanted = poi_request == 2 ? 4 : 1;
  // The entry needs the world and an open site dialog. Otherwise nothing starts, and poi_request
  // stays set.
  if (m[3] != wanted || game_state != WORLD || wui_poi_dialog_index < 0) return 1;
  // The fourth value is bit 3 of byte 19, so 0x08 gives 1; the last one records that the request
  // was of the second sort.
  net_site_session = NetSiteSession{msg_u32(m, 12), m[16], m[17], m[18], (m[19] >> 3) & 1, poi_request == 2};
  // The factory run's own record of the site: a new one may be reported again.
  fac_site_session = SiteSession{poi_request_x, poi_request_y, 1, m[19], msg_u32(m, 12), 1};
  fac_reported = 0;
  world_site_member = poi_soldier;  // the soldier the dialog sent in
  poi_request = 0;
  world_begin_encounter(14, 0);
  return 1;
}

static int32_t on_poi_list(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  // The length must match the count exactly: 3 entries make 76 bytes. The copy below relies on
  // rows of 24 bytes, so WORLD_POI_BYTES has to agree with it.
  if (n > WORLD_POIS_MAX || len != 4 + 24 * n) return 1;
  std::memcpy(world_pois, m + 4, (size_t)(24 * n));
  world_poi_count = n;
  // The times inside the entries count from this moment; on_site_claimed uses it to work out the
  // list's age.
  world_pois_time = game_time;
  // A shorter list may no longer hold the row the dialog points at, and an index past its end
  // would read an old entry.
  if (wui_poi_dialog_index >= n) wui_poi_dialog_index = -1;
  return 1;
}

static int32_t on_reveal_cells(const uint8_t* m, int32_t len) {
  if (len < 4 || (len - 4) % 9 != 0) return 1;
  // Each entry is x, y and a radius in 9 bytes. All radii are checked before the first cell
  // changes, so a bad list has no partial effect.
  int32_t n = (len - 4) / 9;
  const uint8_t* e0 = m + 4;
  for (int32_t i = 0; i < n; i++)
    if (e0[9 * i + 8] > REVEAL_RADIUS_MAX) return 1;
  // Every cleared record inside any entry's square is cleared no more.
  bool changed = false;
  for (int32_t s = 0; s < WORLD_CELL_SLOTS && n > 0; s++) {
    OwnedCell& c = world_cells[s];
    if (!c.in_use || !c.cleared) continue;
    for (int32_t i = 0; i < n; i++) {
      const uint8_t* e = e0 + 9 * i;
      // 64-bit differences cannot overflow, whatever coordinates the server sends. The borders
      // belong to the square, so radius 2 covers 5 by 5 cells.
      int64_t dx = (int64_t)c.x - msg_i32(e, 0), dy = (int64_t)c.y - msg_i32(e, 4), r = e[8];
      if (dx < -r || dx > r || dy < -r || dy > r) continue;
      c.cleared = 0;
      changed = true;
      break;
    }
  }
  // The upload is asked for only if a record really changed.
  if (changed) world_block_upload_pending = 1;
  // Has to return here, as an empty list has no last entry for the notice below to name.
  if (n == 0) {
    ui_notify(net_cat(2458));
    return 1;
  }
  const uint8_t* last = e0 + 9 * (n - 1);
  int32_t x = msg_i32(last, 0), y = msg_i32(last, 4);
  // The text line is the fallback for when the voice message answers 0.
  if (!voice_radio_message(14, 0, x, y, 1))
    MsgLine().add(net_cat(2456)).num(x).add(u", ").num(y).add(net_cat(2457)).num(last[8]).show();
  return 1;
}

static int32_t on_site_claimed(const uint8_t* m, int32_t len) {
  if (len != SITE_CLAIMED_BYTES) return 1;
  int32_t x = msg_i32(m, 3), y = msg_i32(m, 7);
  int32_t found = -1;
  for (int32_t i = 0; i < world_poi_count && found < 0; i++)
    if (msg_i32(world_pois[i], 0) == x && msg_i32(world_pois[i], 4) == y) found = i;
  if (found >= 0) {
    uint8_t* r = world_pois[found];
    // Sets bits 0 and 1 of byte 11 and leaves its other bits alone.
    r[11] |= 3;
    float since = game_time - world_pois_time;
    // Entry times count from the arrival of the list, so its age is added to give the full 86400
    // from now: a list 100 seconds old stores 86500. A negative age counts as 0.
    msg_put_u32(r + 12, (uint32_t)(int32_t)(since > 0.0f ? since : 0.0f) + 86400u);
    if (!voice_radio_message(13, 0, x, y, 1))
      MsgLine().add(net_cat(2459)).server_text(m + 11, 11).add(u" [").num(x).add(u", ").num(y).add(u"]").show();
  } else {
    ui_notify(net_cat(2460));
  }
  snd_tone(330.0f, 660.0f, 0.5f, 0.2f, WAVEFORM_SINE);
  return 1;
}

static int32_t on_poi_details(const uint8_t* m, int32_t len) {
  if (len < 6) return 1;
  int32_t n = m[5];
  if (n > POI_DETAIL_ROWS || len != 6 + 12 * n) return 1;
  net_poi_details_head[0] = m[3];
  net_poi_details_head[1] = m[4];
  std::memcpy(net_poi_details, m + 6, (size_t)(12 * n));
  net_poi_detail_count = n;
  net_poi_details_received = 1;
  return 1;
}

// 0 until details have arrived; from then on it is the first head byte of the latest ones.
int32_t world_poi_member_mask() { return net_poi_details_received ? net_poi_details_head[0] : 0; }

// ---- co-operative events ----

static int32_t on_event_participants(const uint8_t* m, int32_t len) {
  if (len < 7) return 1;
  int32_t n = m[5];
  // Two lengths are valid: 2 entries make 57 bytes, or 61 with a rank at the end.
  bool ranked = len == 25 * n + 11;
  if (len != 25 * n + 7 && !ranked) return 1;
  EventLeaderboard& b = event_leaderboard;
  b.head3 = m[3];
  b.head4 = m[4];
  b.head6 = m[6];
  // Only the copy is limited. The length check and the position of the rank use n as sent, because
  // the rank follows all the entries, kept or not.
  b.count = n < EVENT_LEADERS_MAX ? n : EVENT_LEADERS_MAX;
  for (int32_t i = 0; i < b.count; i++) {
    const uint8_t* e = m + 7 + 25 * i;
    b.scores[i] = e[0];
    msg_copy_nick(b.nicks[i], e + 1);
    b.nicks[i][12] = 0;
  }
  // The top bit is masked off so that a rank is never negative and -1 can stand for no rank.
  b.rank = ranked ? (int32_t)(int32_t)(msg_u32(m, 7 + 25 * n) & 0x7FFFFFFFu) : -1;
  return 1;
}

// The list as it arrived: each listed event's members and ready bits in the list's order, so
// that an event the player is not in still shows who waits in it.
static void log_event_list(int32_t n) {
  // 16 bytes hold the two labels. An event needs at most 5 more, as its count is at most 4 and its
  // ready bits at most 15, commas included; 8 leaves room for the end mark.
  char line[16 + 8 * COOP_EVENTS_MAX];
  int32_t at = 0;
  for (int32_t k = 0; k < 2 && n > 0; k++) {
    at += std::snprintf(line + at, sizeof line - (size_t)at, k == 0 ? " members=" : " ready=");
    for (int32_t i = 0; i < n; i++)
      at += std::snprintf(line + at, sizeof line - (size_t)at, i == 0 ? "%d" : ",%d",
                          k == 0 ? coop_events[i].count : coop_events[i].ready);
  }
  line[at] = 0;
  log_printf("EVENT list n=%d own=%d%s", n, coop_event_own, line);
}

static int32_t on_event_list(const uint8_t* m, int32_t len) {
  if (len < 6) return 1;
  int32_t n = m[3];
  if (n > COOP_EVENTS_MAX || len != 6 + COOP_EVENT_WIRE_BYTES * n) return 1;
  for (int32_t i = 0; i < n; i++)
    if ((m[6 + COOP_EVENT_WIRE_BYTES * i + 9] & 15) > 4) return 1;  // more than four members
  // Runs only after every entry has passed the member check, so a refused list leaves the old rows
  // whole.
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 6 + COOP_EVENT_WIRE_BYTES * i;
    CoopEventRow& r = coop_events[i];
    r.x = msg_i32(e, 0);
    r.y = msg_i32(e, 4);
    r.difficulty = e[8];
    // One byte holds both: 0x53 means 3 members, with ready bits 5 for the first and third.
    r.count = e[9] & 15;
    r.ready = e[9] >> 4;
    for (int32_t k = 0; k < 4; k++) {
      msg_copy_nick(r.nicks[k], e + 10 + 24 * k);
      r.nicks[k][12] = 0;
    }
  }
  coop_event_count = n;
  // An index outside the list means the player is in none of its events.
  coop_event_own = m[4] < n ? m[4] : -1;
  log_event_list(n);
  // Byte 5 picks the notice: 2 shows text 2125, 3 shows 2126, and values outside 2 to 5 show
  // nothing.
  if (m[5] >= 2 && m[5] < 6) ui_notify(net_cat(EVENT_LIST_NOTICE_FIRST + m[5] - 2));
  return 1;
}

static int32_t on_event_list2(const uint8_t* m, int32_t len) {
  if (len < 24) return 1;
  int32_t n = m[3];
  if (n < 1 || n > 4 || len != 28 * n + 24) return 1;
  CoopCalledEvent& c = coop_called_event;
  c.count = n;
  c.difficulty = m[4];
  c.x = msg_i32(m, 6);
  c.y = msg_i32(m, 10);
  c.id = msg_u32(m, 14);
  c.value = msg_u32(m, 18);
  c.end_time = game_time + (float)msg_u16(m, 22);
  for (int32_t i = 0; i < 4; i++) {
    // Entries are 28 bytes from offset 24, with the name 4 bytes into each. Names past n are
    // emptied so that none remain from an earlier call.
    if (i < n) msg_copy_nick(c.nicks[i], m + 28 + 28 * i);
    else c.nicks[i][0] = 0;
    c.nicks[i][12] = 0;
  }
  coop_event_own = -1;
  log_printf("EVENT called id=%u cell %d %d players=%d difficulty %d", c.id, c.x, c.y, n, c.difficulty);
  // A new call: the events tab, and the battle not joined yet.
  wui_event_tab = 0;
  wui_event_joined = 0;
  net_set_event_panel(1);
  ui_notify(net_cat(2501));
  snd_tone(523.0f, 784.0f, 0.5f, 0.3f, WAVEFORM_SINE);
  // snd_delay shifts the second tone by half a second and is put back, or later sounds would be
  // delayed as well.
  float saved = snd_delay;
  snd_delay = saved + 0.5f;
  snd_tone(784.0f, 1046.0f, 0.4f, 0.25f, WAVEFORM_SINE);
  snd_delay = saved;
  return 1;
}

// ---- type 189 of 10 bytes: the timer (the dispatcher's world entry step hands it over) ----

int32_t net_on_timer(const uint8_t* m, int32_t len) {
  if (len != 10) return 0;
  net_timer.a = m[3];
  net_timer.b = m[4];
  net_timer.expiry = game_time + (float)msg_u32(m, 5);
  net_timer.received = 1;
  net_timer.finish_sent = 0;
  return 1;
}

int32_t net_on_world_request(const uint8_t* m, int32_t len) {
  switch (m[2]) {
    case 81: return on_poi_list(m, len);
    case 82: return on_reveal_cells(m, len);
    case 83: return on_site_claimed(m, len);
    case 84: return on_poi_details(m, len);
    case 85:
      if (len == 11) {
        std::memcpy(net_four_bytes, m + 3, 4);
        // Levels above 3 are stored as 3.
        for (int32_t i = 0; i < 4; i++) net_four_levels[i] = (uint8_t)(m[7 + i] > 3 ? 3 : m[7 + i]);
      }
      return 1;
    case 86:
      if (len == 9) {
        // The raw bytes are kept as sent, while the module row below gets them limited to
        // AIRSHIP_MODULE_MAX. AIRSHIP_MODULES must not exceed 6, the number of bytes the message
        // has after its head.
        std::memcpy(net_ship_stats2, m + 3, 6);
        for (int32_t s = 0; s < AIRSHIP_MODULES; s++)
          base_airship_modules[6][s] = (uint8_t)(m[3 + s] > (int32_t)AIRSHIP_MODULE_MAX ? (int32_t)AIRSHIP_MODULE_MAX : m[3 + s]);
      }
      return 1;
    case 113: return on_event_participants(m, len);
    case 123: return on_site_entry_reply(m, len);
    case 161: return on_event_list(m, len);
    case 162: return on_event_list2(m, len);
    case 167: case 168: case 169: return fac_on_message(m, len);
    case 189:
      // The dispatcher offers the 10-byte form to net_on_world_entry first, so it gets here only
      // if that handler did not take it.
      if (len == 10) return net_on_timer(m, len);
      return fac_on_rival_setup(m, len);
    default: return 0;
  }
}

// ---- MSG_COUNTERS (131) ----

int32_t net_on_counters(const uint8_t* m, int32_t len) {
  if (len != COUNTERS_BYTES) return 1;
  // Counters outside an online battle or its end screen are dropped, so they cannot overwrite the
  // report of another one.
  bool in_battle = online_mode && wmode && (game_state == PLAY || game_state == WIN || game_state == LOSE);
  if (!in_battle || (m[3] != 1 && m[3] != 2)) return 1;
  NetBattleCounters& c = net_battle_counters;
  c.kind = m[3];
  for (int32_t i = 0; i < 3; i++) {
    uint32_t v = msg_u32(m, 4 + 4 * i);
    c.values[i] = v > (uint32_t)AMOUNT_MAX ? (int32_t)AMOUNT_MAX : (int32_t)v;
    c.small[i] = (int32_t)msg_u16(m, 16 + 2 * i);
  }
  c.received = 1;
  // The counters are the battle's report on its end screen: the server's answer to the report of
  // an engagement comes while that screen is still up, and says what the server paid for it.
  WorldBattleReport& r = world_battle_report;
  r.shown = 1;
  r.kind = c.kind;
  for (int32_t i = 0; i < 3; i++) r.rewards[i] = c.values[i], r.further[i] = c.small[i];
  return 1;
}

// ---- MSG_SERVER_ROUTE (107) ----

int32_t net_on_server_route(const uint8_t* m, int32_t len) {
  if (len < 6) return 1;
  int32_t n = m[3];
  if (n < 1 || n > SERVER_ROUTE_MAX || len != 6 + 8 * n) return 1;
  ServerRoute& r = server_route;
  int32_t step = (int32_t)msg_u16(m, 4);
  // Steps shorter than 300 ms are lengthened, so a sent 50 becomes 300.
  r.step_ms = step < ROUTE_STEP_MIN_MS ? ROUTE_STEP_MIN_MS : step;
  for (int32_t i = 0; i < n; i++) r.cells[i] = WorldCellXY{msg_i32(m, 6 + 8 * i), msg_i32(m, 10 + 8 * i)};
  r.count = n;
  r.next = 0;
  // The first step of the route is due at once.
  server_route_next_time = game_time;
  ship_path_active = 1;
  // The route replaces the player's own destination and any arrival still waiting to be handled.
  ship_dest_set = 0;
  ship_arrival_pending = 0;
  MsgLine().add(net_cat(1032)).num(n).add(catalog_cells_unit(n, 1033)).show();
  snd_tone(90.0f, 260.0f, 0.8f, 0.35f, WAVEFORM_SAW);
  return 1;
}

// ---- MSG_TIMED_VALUE (199) ----

int32_t net_on_timed_value(const uint8_t* m, int32_t len) {
  if (len != TIMED_VALUE_BYTES || m[4] > 100) return 1;
  NetTimedValue& v = net_timed_value;
  v.kind = m[3];
  v.percent = m[4];
  v.value = m[5];
  v.x = msg_i32(m, 8);
  v.y = msg_i32(m, 12);
  v.received = 1;
  if (v.kind == 1 || v.kind == 2) {
    MsgLine().add(net_lang(67462)).num(v.value).add(net_lang(67514)).num(v.percent).add(u"%").show();
    cam_shake = v.kind == 2 ? 0.9f : 0.45f;
    snd_noise(0.4f, 600.0f, 80.0f, 0.3f);
    snd_tone(180.0f, 90.0f, 0.35f, 0.25f, WAVEFORM_SAW);
    if (v.kind == 2) {
      // The airship is pulled to the cell.
      battle_cell_x = v.x;
      battle_cell_y = v.y;
      v.pull = 1;
      v.origin_x = ship_cell_x;
      v.origin_y = ship_cell_y;
    }
  } else if (v.kind == 3) {
    snd_tone(500.0f, 800.0f, 0.2f, 0.15f, WAVEFORM_SINE);
  }
  return 1;
}

// ---- MSG_WORLD_EVENT (186) ----

uint32_t net_site_session_value() { return net_site_session.value; }
void net_factory_session_clear() { net_site_session.value = 0; }

void net_world_event_answered() { world_event_prompt.active = 0; }

static void new_prompt(const uint8_t* m) {
  WorldEventPrompt& p = world_event_prompt;
  // The reply must go out before the fields below are overwritten, while the prompt still
  // describes the event being turned down.
  if (p.active) net_send_event_reply(0);
  // The time to answer is held between 3 and 30 seconds.
  int32_t seconds = m[5] < 3 ? 3 : m[5] > 30 ? 30 : m[5];
  p.active = 1;
  p.kind = m[4];
  p.duration = seconds;
  p.default_option = m[6] == 1 ? 1 : 2;
  p.event_id = msg_u32(m, 8);
  p.x = msg_i32(m, 12);
  p.y = msg_i32(m, 16);
  p.value1 = (int32_t)msg_u16(m, 20);
  p.value2 = (int32_t)msg_u16(m, 22);
  p.start_time = game_time;
  // Adding 1 or 2 modulo 3 never repeats the last variant: after 2 comes 0 or 1.
  p.variant = (p.variant + (rng_fx_next() < 0.5f ? 1 : 2)) % 3;
  net_world_event_id = p.event_id;
  if (world_popup_blocked()) {
    // When no popup may open, the event is answered with 0 straight away and no sound is played.
    net_send_event_reply(0);
    return;
  }
  snd_radio_beep();
  if (p.kind == 3) {
    snd_noise(1.2f, 400.0f, 40.0f, 0.5f);
    p.flash_end = game_time + 0.5f;
  } else {
    snd_tone(660.0f, 990.0f, 0.3f, 0.2f, WAVEFORM_SINE);
  }
}

static void event_outcome(const uint8_t* m) {
  WorldEventPrompt& p = world_event_prompt;
  uint32_t id = msg_u32(m, 12);
  int32_t outcome = m[5], count = m[6];
  int32_t seconds = (int32_t)msg_u16(m, 8);
  // An outcome for another event still shows its text, but the prompt's cell is used only when the
  // ids match.
  bool ours = p.event_id == id;
  if (ours && p.active) p.active = 0;
  char16_t text[UI_NOTICE_MAX + 1];
  char16_t *q = text, *end = text + UI_NOTICE_MAX + 1;
  text[0] = 0;
  switch (outcome) {
    case 1:
      if (ours) {
        // The player's destination is put aside before the distress call's cell replaces it;
        // outcome 2 or 3 brings it back.
        p.saved_dest_set = ship_dest_set;
        p.saved_dest_x = ship_dest_x;
        p.saved_dest_y = ship_dest_y;
        ship_dest_set = 1;
        ship_dest_x = p.x;
        ship_dest_y = p.y;
        p.sos = 1;
        p.sos_x = p.x;
        p.sos_y = p.y;
        p.sos_end = game_time + (float)seconds;
        p.countdown_end = game_time + (float)seconds;
      }
      wstr_copy_bounded(q, end, net_lang(67024));
      break;
    case 2:
    case 7:
      q = wstr_copy_bounded(q, end, net_lang(outcome == 2 ? 67072 : 67266));
      // The inner call appends the label and returns where it ended, and the number goes there; a
      // count of 0 leaves both out.
      if (count) fmt_int_bounded(wstr_copy_bounded(q, end, net_lang(67112)), end, count);
      if (outcome == 2) snd_tone(520.0f, 1040.0f, 0.4f, 0.25f, WAVEFORM_SINE);
      break;
    case 3: wstr_copy_bounded(q, end, net_lang(67136)); break;
    case 4:
      if (ours) {
        battle_cell_x = p.x;
        battle_cell_y = p.y;
      }
      ship_dest_set = 0;
      break;
    case 5:
      cam_shake = 0.6f;
      fmt_int_bounded(wstr_copy_bounded(q, end, net_lang(67182)), end, seconds);
      break;
    case 6: wstr_copy_bounded(q, end, net_lang(67236)); break;
    case 8:
      cam_shake = 0.8f;
      p.storm_end = game_time + 8.0f;
      snd_noise(1.0f, 900.0f, 60.0f, 0.4f);
      snd_tone(900.0f, 300.0f, 0.6f, 0.25f, WAVEFORM_SAW);
      wstr_copy_bounded(q, end, net_lang(67294));
      break;
    default: break;
  }
  if ((outcome == 2 || outcome == 3) && p.saved_dest_set) {
    // A saved destination the ship has already reached is not set again. The saved mark is cleared
    // either way, so it is used once.
    if (p.saved_dest_x != ship_cell_x || p.saved_dest_y != ship_cell_y) {
      ship_dest_set = 1;
      ship_dest_x = p.saved_dest_x;
      ship_dest_y = p.saved_dest_y;
    }
    p.saved_dest_set = 0;
  }
  if (outcome != 4 && text[0]) ui_notify(text);
}

int32_t net_on_world_event(const uint8_t* m, int32_t len) {
  if (len < 16) return 1;
  // A prompt needs exactly 24 bytes and a kind from 1 to 4, an outcome exactly 16; anything else
  // is taken without effect.
  if (m[3] == 1 && len == 24 && m[4] >= 1 && m[4] <= 4) new_prompt(m);
  else if (m[3] == 2 && len == 16) event_outcome(m);
  return 1;
}

// ---- MSG_ENGAGED_EVENT (188) ----

static int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t net_on_engaged_event(const uint8_t* m, int32_t len) {
  // 0 lets the dispatcher go on to its next handler, while a message of this type with a wrong
  // length is taken and dropped.
  if (m[2] != 188) return 0;
  if (len != ENGAGED_EVENT_BYTES) return 1;
  NetEngagedEvent& e = net_engaged_event;
  e.state = m[3] > 3 ? 0 : m[3];
  e.byte4 = m[4];
  e.byte5 = m[5] > 6 ? 6 : m[5];
  int32_t scale = (int32_t)msg_u16(m, 6);
  // 0 stands for the plain 100; other values are held to 100 to 400, so 50 becomes 100 and 900
  // becomes 400.
  e.scale = scale == 0 ? 100 : clamp_i(scale, 100, 400);
  e.id = msg_u32(m, 8);
  e.x = msg_i32(m, 12);
  e.y = msg_i32(m, 16);
  uint32_t left = msg_u32(m, 20);
  e.end_time = game_time + (float)(left > (uint32_t)ENGAGED_SECONDS_MAX ? (uint32_t)ENGAGED_SECONDS_MAX : left);
  uint32_t amount = msg_u32(m, 24);
  e.amount = amount > (uint32_t)AMOUNT_MAX ? (int32_t)AMOUNT_MAX : (int32_t)amount;
  e.byte28 = m[28];
  e.value30 = (int32_t)msg_u16(m, 30);
  std::memcpy(e.bytes32, m + 32, 4);
  e.percent = m[36] > 100 ? 100 : m[36];
  for (int32_t i = 0; i < 16; i++) e.name[i] = (char16_t)msg_u16(m, 40 + 2 * i);
  // The sender need not end the name, so the last of the 16 units is always the end mark and 15
  // remain for text.
  e.name[15] = 0;
  msg_copy_nick(e.nick, m + 72);
  // A cell beyond the limit switches the event off through its state; the other fields are still
  // stored.
  if (e.x > ENGAGED_CELL_LIMIT || e.x < -ENGAGED_CELL_LIMIT || e.y > ENGAGED_CELL_LIMIT || e.y < -ENGAGED_CELL_LIMIT)
    e.state = 0;
  e.received = 1;
  if (game_state == WORLD && (m[37] == 1 || m[37] == 2)) {
    MsgLine().add(net_lang(m[37] == 1 ? 60538 : 60554)).server_text(m + 40, 15).show();
    if (m[37] == 1) snd_tone(330.0f, 660.0f, 0.35f, 0.25f, WAVEFORM_SINE);
    else snd_tone(700.0f, 1100.0f, 0.35f, 0.25f, WAVEFORM_SINE);
  }
  return 1;
}

// ---- MSG_AIR_ENCOUNTER (56) ----

uint8_t air_enc[78];
int32_t air_enc_received = 0;
uint32_t air_enc_id = 0;

// The message is kept whole and the enemy's id taken when no encounter runs; the report then
// starts the encounter or plays its step, and the real-time combat follows it.
int32_t net_on_air_encounter(const uint8_t* m, int32_t len) {
  if (len != 78) return 1;
  // Read before air_enc_on_report, which needs to know whether an encounter ran before this
  // message.
  int32_t was_active = air_enc_active;
  // The id stays that of the message that found no encounter running, even if later steps carry
  // another.
  if (!was_active) air_enc_id = msg_u32(m, 74);
  std::memcpy(air_enc, m, 78);
  air_enc_received = 1;
  air_enc_on_report(m, was_active);
  air_enc_sync_combat(m);
  return 1;
}

// ---- the connection's life ----

int32_t net_encounter_pending() { return battle_request_sent || net_encounter_query.kind != 0 ? 1 : 0; }

// Forgets the start request, its permission, the site request and the deferred start. The query
// and its granted answer are left to net_requests_on_close.
void net_requests_clear() {
  poi_request = 0;
  battle_request_sent = 0;
  net_requests_given_up = 0;
  battle_reply_ok = 0;
  battle_retry_waiting = 0;
  net_encounter_reply = NetEncounterReply{};
  net_deferred_start.active = 0;
}

void net_requests_on_close() {
  // Cleared so that an answer on a later connection cannot match a query sent on this one.
  net_encounter_query.kind = 0;
  net_requests_given_up = 0;  // their replies never come
  battle_query_ok = 0;
  net_timed_value.received = 0;
}
