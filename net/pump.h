// Message framing, the small send helpers and the network pump: once per frame the pump sends
// the login when the socket stands, takes at most 20 whole messages out of the receive stream
// for the dispatcher, watches the connect budget and the server's silence, sends the keep-alive,
// resends pending records and makes the periodic sends of the online session.
#pragma once
#include <cstdint>

#include "net/account.h"  // the login message's inputs: the key, the nick, the form
#include "net/outgoing.h"

// The head of every message in both directions: u16 total length (3 or more, head included),
// then the type byte; the payload follows at offset 3. Little-endian and unaligned; read and
// written byte by byte.
struct MsgHeader {
  uint8_t length[2];
  uint8_t type;
};
static_assert(sizeof(MsgHeader) == 3, "the message head is 3 bytes");

enum {
  NET_MSG_MAX = 65535,           // the longest message (its length is a u16)
  NET_MSGS_PER_FRAME = 20,       // messages dispatched per frame at most
  NET_CONNECT_BUDGET_S = 20,     // seconds from the connect to NET_ONLINE
  NET_SILENCE_FAIL_MS = 5000,    // online without a sign of life this long: the link is lost
  NET_KEEPALIVE_AFTER_MS = 3000, // silence after which a keep-alive goes out...
  NET_KEEPALIVE_EVERY_MS = 1000, // ...at most this often
  NET_FRAME_GAP_MS = 1500,       // a main-loop stall longer than this is not silence
  NET_ACK_WAIT_MS = 8000,        // a pending record unacknowledged this long fails the link
  NET_RESEND_GAP_MS = 2800,      // between two pending-record sends
  NET_PROTOCOL = 13,             // the protocol number of the login messages
  NET_WORLD_ACTION_QUEUE = 16,
  NET_CELLS_PER_MSG = 500,
  NET_CELL_MSGS_PER_FRAME = 2,
};


// ---- pump state (main thread) ----
extern uint32_t net_last_rx;        // tick of the last sign of life
extern uint32_t net_last_ping;      // tick of the last keep-alive
extern uint32_t net_pump_tick;      // tick of the pump's last run (0 never)
extern int32_t net_presence_sent;   // last MSG_IN_BATTLE value sent, -1 none since going online
extern float net_ship_timer;        // seconds to the next MSG_SHIP_STATE
extern int32_t net_cells_cursor;    // next owned-cell slot to upload, -1 when all were sent
extern uint8_t net_msg_buf[NET_MSG_MAX];  // the message being dispatched
extern int32_t net_msg_len;

// ---- send-side records ----
extern uint8_t net_world_actions[NET_WORLD_ACTION_QUEUE][20];  // queued MSG_WORLD_ACTION messages
extern int32_t net_world_action_count;
extern uint32_t net_world_actions_owner;  // account_id when they were queued
extern uint8_t net_battle_result[43];     // MSG_WORLD_BATTLE_RESULT, built at a world battle's end
extern int32_t net_battle_result_ready;
extern uint32_t net_hold_until;           // tick until which nothing pending goes out (0 none)
extern int32_t net_status_squad;          // squad size last sent in MSG_STATUS
extern uint32_t net_ship_sent_tick;       // when and where the airship cell last changed
extern int32_t net_ship_sent_x, net_ship_sent_y;
extern int32_t net_event_request_sub;     // the last event-panel request and its game time
extern float net_event_request_time;
extern int32_t net_event_panel_refresh;   // the event panel's refresh counter

// ---- send helpers ----
void net_send_byte(int32_t type, int32_t value);
void net_send_feature_unlock(int32_t bit);
void net_send_status(int32_t kind, uint32_t first, uint32_t second, uint32_t third);
void net_send_world_action(int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t w13, int32_t b15);
void net_flush_world_actions();
// Drops the queued world actions unsent: the account they were queued for may not have them.
void net_world_actions_clear();
void net_send_event_request(int32_t sub, uint32_t first, uint32_t second);
void net_set_event_panel(int32_t open);
void net_send_event_reply(int32_t answer);
int32_t net_is_idle();

// The login message for the current form (MSG_LOGIN, or MSG_SET_PASSWORD_BY_CODE after a
// recovery); out holds at least 51 bytes. Returns its length.
int32_t net_build_login(uint8_t* out);
// Takes the next whole message from the front of the receive stream into net_msg_buf.
// 1 taken, 0 nothing whole yet, -1 a head that announces a length of 2 or less.
int32_t net_take_message();
// Whether a whole message waits at the front of the receive stream: one frame's limit left it
// unread, so the link has not been silent whatever the clock says.
int32_t net_whole_message_waits();

// ---- test seam ----
// While set, net_send keeps each message in net_test_sent (the last one) and counts it instead of
// sending it, so that the messages of the game's screens can be checked without a connection.
extern int32_t net_test_capture;
extern uint8_t net_test_sent[NET_MSG_MAX];
extern int32_t net_test_sent_length;
extern int32_t net_test_sent_count;
