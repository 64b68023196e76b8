// Server sites, world objects and cell lists: the handlers that fill the growable site array, the
// bonus entries, the world objects and the cell lists of net/server_tables.h, and the radio
// alerts the site events raise for the adviser.
#pragma once
#include <cstdint>

// The radio alert queue the adviser reads (at most 8; a ninth drops the oldest).
enum { RADIO_ALERTS_MAX = 8 };
struct RadioAlert {
  int32_t kind;  // 0..3, or 4 and more
  int32_t byte;  // its low two bits select the name row
  int32_t x1, y1, x2, y2;
};
extern RadioAlert radio_alerts[RADIO_ALERTS_MAX];
extern int32_t radio_alert_count;
void net_push_alert(int32_t kind, int32_t byte, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The timed notice (MSG_TIMED_NOTICE).
struct NetTimedNotice {
  int32_t code;  // 1..7
  const char16_t* text;
  float start, end;  // game time
  int32_t timed;     // codes 1, 5, 6 and 7 start a timed state
};
extern NetTimedNotice net_timed_notice;
// The catalogue slots of the notices of the server's messages without a text of their own: the
// timed notices 1..7, the counter notices 1..5, the event list's four, the object notices'
// reasons 1..8 (entry 0 of each unused).
extern const int16_t net_timed_notice_slots[8];
extern const int16_t net_object_reason_slots[9];

// Site events about cells whose land is not built wait, in the server's order, until the
// generation scheduler has built it; the frame's step answers those that are ready.
int32_t net_site_events_waiting();
void net_site_events_step();
// What a new connection forgets of the site lists being received (and the waiting site events).
void net_server_lists_reset();
// What a login from the account screen clears: the lists, requests and flags of the world
// messages of an earlier session.
void net_session_reset();
