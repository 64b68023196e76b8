// Encounters, world events and site requests: the server decides whether a battle, an encounter,
// a site entry or a world event happens. The battle start asks (net_battle_permission), these
// handlers take the answers when they match the request still outstanding, keep the session
// values the server hands out and start what was allowed; they also take the points of interest,
// the server's route, the world event prompts, the co-operative event lists, the running
// counters of an online battle and the engaged world event.
#pragma once
#include <cstdint>

// ---- the battle start's request to the server ----
// Called by battle_start online for the kinds that need the server's permission: 1 when the
// battle may start now (the reply to a request for this kind and cell, and for kinds 1, 2 and 15
// the answer to the query, has come); otherwise it sends the request or the query, or defers the
// start while pending records wait, and returns 0. A permission asked for another battle goes:
// the start it was for waits no longer, and its query's answer starts nothing.
int32_t net_battle_permission(int32_t kind, int32_t flag);
// The engagement of another airship (kind 11) on its cell asks the server, unless a request is
// out; a permission in hand for another battle goes first. The reply boards the airship.
void net_engagement_request(int32_t value, int32_t x, int32_t y);
// Gives up the request and the query still outstanding, and a permission not yet used, for a
// start that no longer waits for them (a battle left after its retry asked): the next start
// sends its own at once, and what was given up starts nothing when its answer comes. A late
// answer to the query is dropped (it names its kind and cell). The reply names nothing, but the
// connection keeps the order of messages: a request given up stays counted until its reply comes
// (or the connection closes), and the replies that arrive while any is counted are theirs.
void net_encounter_abandon();
// Requests given up whose replies have not come yet; the next replies are theirs, oldest first.
extern int32_t net_requests_given_up;
// Whether the permission in hand (battle_reply_ok) is the one asked for a start of this kind on
// this cell: a permission belongs to the battle its request named. The engagement's (kind 11)
// lets its boarding battle (kind 4) start wherever the engaged airship now is; it is held only
// while the reply that brought it boards.
int32_t net_battle_permitted(int32_t kind, int32_t x, int32_t y);
enum { NET_BATTLE_REQUEST_KINDS = 0x9256, NET_QUERY_GAP_MS = 10000 };
// The request sent (MSG_ENCOUNTER_START; outstanding while battle_request_sent is set), and
// while battle_reply_ok is set the one its accepted reply answered.
struct NetEncounterRequest {
  int32_t kind, value;  // kind 11 is the engagement of another airship
  int32_t x, y;
};
extern NetEncounterRequest net_encounter_request;
// The query sent (MSG_ENCOUNTER_QUERY): kind 0 when none is outstanding.
struct NetEncounterQuery {
  int32_t kind, value;
  int32_t x, y;
  uint32_t sent_tick;
};
extern NetEncounterQuery net_encounter_query;
// The accepted reply's values (MSG_ENCOUNTER_REPLY) that the battle set-up and the world event
// report read. The reply hands out two tokens: the 8-byte session (the move token), given back
// in MSG_WORLD_EVENT_REPORT by the next report, and the u32 battle token, written into the next
// battle report's pending record; each is held until the report that uses it. [5] and [6] are
// the two hold values of that report: seconds for a won battle and tenths of a second a kill.
struct NetEncounterReply {
  uint8_t session[8];  // the move token
  uint32_t tick;       // when it came: the base of the report's hold
  int32_t byte5, byte6;
  uint32_t value20;    // the battle token
  int32_t session_held, token_held;
  int32_t boss_percent;  // [7] x 2
  int32_t byte16, objective_points, level_delta, flags;
  int32_t running;       // the encounter it allowed runs
};
extern NetEncounterReply net_encounter_reply;
// A start deferred while pending records wait: kind, flag, target and airship cells, tick.
struct NetDeferredStart {
  int32_t active;
  int32_t kind, flag;
  int32_t x, y, ship_x, ship_y;
  uint32_t tick;
};
extern NetDeferredStart net_deferred_start;

// ---- site entry (the point-of-interest dialog's request) ----
// 0 none, 1 solo, 2 joint; with its cell.
extern int32_t poi_request;
extern int32_t poi_request_x, poi_request_y;
// The site mode the server allowed (MSG_SITE_ENTRY_REPLY).
struct NetSiteSession {
  uint32_t value;  // carried by every MSG_WORLD_ACTION
  int32_t byte16, byte17, byte18, bit3;
  int32_t joint;
};
extern NetSiteSession net_site_session;

// ---- points of interest ----
enum { POI_DETAIL_ROWS = 30, POI_DETAIL_BYTES = 12 };
extern uint8_t net_poi_details_head[2];
extern uint8_t net_poi_details[POI_DETAIL_ROWS][POI_DETAIL_BYTES];
extern int32_t net_poi_detail_count;
extern int32_t net_poi_details_received;
// MSG_FOUR_LEVELS (85).
extern uint8_t net_four_bytes[4];
extern uint8_t net_four_levels[4];

// ---- the world event prompt (read and answered by the world event popup) ----
struct WorldEventPrompt {
  int32_t active;
  int32_t kind;       // 1..4
  int32_t duration;   // 3..30 s
  int32_t default_option;  // 1 or 2
  uint32_t event_id;
  int32_t x, y;
  float start_time;
  int32_t variant;    // 0..2
  int32_t value1, value2;
  // Follow-up state of the outcome messages.
  int32_t sos, sos_x, sos_y;
  float sos_end;
  int32_t saved_dest_set, saved_dest_x, saved_dest_y;
  float countdown_end, flash_end, storm_end;
  int32_t raid;
  // What the world's travel guard reads: a notice flag of the question (cleared 5 s after it was
  // set) and the game time before which travel waits.
  int32_t notice;
  float notice_time;
  float hold_until;
};
extern WorldEventPrompt world_event_prompt;

// ---- the co-operative events (read by the event panel) ----
enum { COOP_EVENTS_MAX = 30, COOP_EVENT_WIRE_BYTES = 106, EVENT_LEADERS_MAX = 10 };
struct CoopEventRow {
  int32_t x, y;         // wire [0] and [4] (the event's id and value as the server writes them)
  uint8_t difficulty;   // 1..4
  uint8_t count;        // 0..4 members
  uint8_t ready;        // bit k: member k is ready
  char16_t nicks[4][13];
};
extern CoopEventRow coop_events[COOP_EVENTS_MAX];
extern int32_t coop_event_count;
extern int32_t coop_event_own;  // the player's own event, -1 none
struct CoopCalledEvent {
  int32_t count;  // 1..4 participants, 0 none
  int32_t difficulty;
  int32_t x, y;
  uint32_t id, value;
  float end_time;
  char16_t nicks[4][13];
};
extern CoopCalledEvent coop_called_event;
struct EventLeaderboard {
  int32_t count;
  uint8_t scores[EVENT_LEADERS_MAX];
  char16_t nicks[EVENT_LEADERS_MAX][13];
  int32_t head3, head4, head6;  // the header bytes (the own score among them)
  int32_t rank;                 // the player's own rank, -1 when not sent
};
extern EventLeaderboard event_leaderboard;

// ---- running values ----
// MSG_TIMER (189 of 10 bytes): two bytes and an expiry.
// For the claims of world object kinds: a = the unlocked kinds' bits, b = the kind being
// unlocked (7 or more: none), the expiry its end; finish_sent is set once the client asked the
// server to finish that claim, and every new message clears it.
struct NetTimer {
  int32_t a, b;
  float expiry;  // game time
  int32_t received;
  int32_t finish_sent;
};
extern NetTimer net_timer;
// MSG_COUNTERS (131): only while an online battle runs.
struct NetBattleCounters {
  int32_t kind;  // 1 or 2
  int32_t values[3];
  int32_t small[3];
  int32_t received;
};
extern NetBattleCounters net_battle_counters;
// MSG_TIMED_VALUE (199).
struct NetTimedValue {
  int32_t kind, percent, value, x, y;
  int32_t received;
  // Kind 2 pulls the airship to (x, y) from this origin.
  int32_t pull, origin_x, origin_y;
};
extern NetTimedValue net_timed_value;
// MSG_ENGAGED_EVENT (188): the engaged world event.
struct NetEngagedEvent {
  int32_t state;        // 0..3
  int32_t byte4, byte5; // byte5 at most 6
  int32_t scale;        // 100..400
  uint32_t id;
  int32_t x, y;
  float end_time;       // game time when its seconds run out
  int32_t amount;       // at most 9999999
  int32_t byte28, value30;
  uint8_t bytes32[4];
  int32_t percent;      // at most 100
  char16_t name[16];
  char16_t nick[12];
  int32_t received;
};
extern NetEngagedEvent net_engaged_event;
// MSG_SERVER_ROUTE's step clock: when the next cell of the route is flown (the travel reads it).
extern float server_route_next_time;

// Type 189 of 10 bytes: the timer (the dispatcher's world entry step hands it over). 1 taken.
int32_t net_on_timer(const uint8_t* m, int32_t len);
