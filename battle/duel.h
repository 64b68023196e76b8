// Duels between two players through the game server, which only pairs them and relays opaque
// payloads. The challenger becomes the host: it runs the whole battle with its own squad as side
// 0 and the opponent's as side 1 and streams the state, the changed cells and the effects; the
// accepter becomes the guest: it shows the host's battle from its own side and sends orders for
// its units. This header holds the duel's state, the messages and payloads with their fixed
// layouts, the roles and the set-up (battle/duel.cpp), and the replication while the battle runs
// (battle/duel_stream.cpp).
#pragma once
#include <cstdint>

#include "battle/unit.h"
#include "net/outgoing.h"

// ---- messages (head: u16 total length, type byte) ----
enum {
  MSG_DUEL_INVITE = 16,  // server to client, exactly 63 bytes: [3] u32 challenger id, [7] nick
  MSG_DUEL_STATE = 17,   // server to client, exactly 7 bytes: [3] status, [4] argument, [5] u16 amount
  MSG_DUEL_DATA = 18,    // server to client, at least 5 bytes: the peer's relayed payload from [3]
};
// The client's duel messages are in the outgoing table (net/outgoing.h): MSG_DUEL_ANSWER (7, [3] 0
// declines, 1 or 2 accepts), MSG_DUEL_RELAY (8, [3..] the payload for the peer) and
// MSG_DUEL_STATUS (9, [3] status 1..4).
enum { DUEL_INVITE_BYTES = 63, DUEL_STATE_MSG_BYTES = 7, DUEL_DATA_MIN_BYTES = 5 };

// The statuses the server sends (MSG_DUEL_STATE [3]).
enum {
  DUEL_ST_PAIRED = 1,      // [4]: the two stance picks
  DUEL_ST_MACHINES = 2,    // a duel against the machines starts
  DUEL_ST_PEER_GONE = 3,   // the opponent left (the host plays on against the machines' AI)
  DUEL_ST_DECLINED = 4,
  DUEL_ST_RESULT = 5,      // [4]: 1 won, 0 lost; [5]: the amount of the second currency
  DUEL_ST_ENDED = 6,
  DUEL_ST_TAKE_OVER = 7,   // the host left: the guest plays on alone
  DUEL_ST_ENCOUNTER = 8,   // an airship encounter instead
};
// The statuses the client sends (MSG_DUEL_STATUS [3]).
enum {
  DUEL_SEND_WON = 1,       // the sender won, or the challenger is not among the known airships
  DUEL_SEND_LOST = 2,      // the sender lost or gave up (host or machines duel)
  DUEL_SEND_GIVE_UP = 3,   // the guest gives up (the host's battle decides the server's result)
  DUEL_SEND_REFUSED = 4,   // the set-up or map was refused, or a pairing wait ran out
};

// ---- the relayed payloads: the first byte is the sub-kind ----
enum {
  DUEL_PAY_SETUP = 1,   // exactly 188 bytes, the accepter's squad (it becomes the guest)
  DUEL_PAY_MAP = 2,     // exactly 2298 bytes, the host's map
  DUEL_PAY_STATE = 3,   // 14 + 74 n bytes, n <= 40: the host's battle
  DUEL_PAY_EFFECTS = 4, // 1 + m bytes: the host's effect stream since the last state
  DUEL_PAY_ORDER = 5,   // exactly 6 bytes: an order of the guest
};
enum {
  DUEL_SETUP_BYTES = 188,
  DUEL_MEMBER_BYTES = 26,
  DUEL_MEMBERS_MAX = 7,
  DUEL_MAP_BYTES = 2298,
  DUEL_STATE_HEAD = 14,
  DUEL_UNIT_STATE_BYTES = 74,
  DUEL_STATE_MAX_BYTES = DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * BATTLE_UNIT_SLOTS,
  DUEL_ORDER_BYTES = 6,
  DUEL_RELAY_MAX_PAYLOAD = 6001,  // an effects payload of a full 6000-byte stream
};
// Offsets of the map payload.
enum {
  DUEL_MAP_LAYER_A = 14,   // kind layer, 26 x 26 row-major
  DUEL_MAP_LAYER_B = 690,  // object layer
  DUEL_MAP_GROUND = 1366,  // zone (ground) layer
  DUEL_MAP_LIGHTS = 2042,  // 8 lights of 32 bytes
};

// ---- roles and waits ----
// The challenge state: 0 none; 1 challenge sent, waiting to be paired; 2 paired as the
// challenger, waiting for the set-up; 3 set-up sent, waiting for the map.
extern int32_t duel_challenge_state;
extern float duel_wait_time;     // seconds left of the current wait (24 after a challenge, 8, 10)
extern float duel_invite_time;   // seconds the incoming invitation stays open (20)
extern uint32_t duel_invite_id;  // the challenging player
enum { DUEL_NICK_UNITS = 12 };
extern char16_t duel_invite_nick[DUEL_NICK_UNITS];    // the challenger's nick, unit 11 always 0
extern char16_t duel_opponent_name[DUEL_NICK_UNITS];  // the name the opponent's units show
// The two stance picks of the pairing: own in bits 0-1, the opponent's in bits 2-3 (each 0..2).
extern uint8_t duel_stances;
// The set-up payload (built as the accepter, received as the challenger) and the roster rows
// that went into it, in order.
extern uint8_t duel_setup[DUEL_SETUP_BYTES];
extern int32_t duel_setup_count;
extern int32_t duel_setup_rows[DUEL_MEMBERS_MAX];
// The squad sizes of host and guest: the host's slots hold its own squad first, then the
// guest's, then any other units.
extern int32_t duel_host_count, duel_guest_count;
// The outcome of a duel against the machines that the connection ended (2), else 0.
extern int32_t duel_outcome;
// Which side of the last duel this client played: 1 host, 2 guest, 0 none (or the machines);
// kept through the result so that both ends can be compared.
extern int32_t duel_role;
// The world interface sent a challenge: the wait for the server's pairing begins (24 s).
void duel_challenge_sent();

// ---- the running duel ----
extern float duel_turn_clock;          // seconds left of the current turn (60 at each turn start)
extern float duel_state_timer;         // host: seconds to the next state (0.08 period)
extern int32_t duel_orders_this_turn;  // host: the guest's orders since its turn began
extern int32_t duel_peer_missed;       // host: the guest's turns run out without an order
extern int32_t duel_host_missed;       // host: its own turns run out
extern int32_t duel_peer_timed_out;    // host: the machines' AI plays side 1
extern int32_t duel_result_phase;      // 0 running; 1 result received; 2 result sent or abandoned
extern int32_t duel_result_sent;       // guest: its result status went out
extern int32_t duel_gave_up;           // the player gave up this duel: its loss stands
extern int32_t duel_host_busy;         // guest: byte 3 of the last state (actions, intro)
extern float duel_order_wait;          // guest: seconds to wait after sending an order
extern float duel_target_x[BATTLE_UNIT_SLOTS], duel_target_z[BATTLE_UNIT_SLOTS];  // guest
extern uint8_t duel_sent_grid_a[676], duel_sent_grid_b[676];  // host: layers A and B as last sent
extern int32_t duel_surrender_prompt;
extern int32_t duel_states_received;   // guest: states applied since the map came

// ---- the index mapping between the two clients' slots ----
int32_t duel_index_from_host(int32_t k);
int32_t duel_index_to_host(int32_t k);

// ---- messages and payloads ----
// Little-endian values of the payloads, at any address.
void duel_put_u32(uint8_t* p, uint32_t v);
void duel_put_f32(uint8_t* p, float v);
float duel_get_f32(const uint8_t* p);
// The dispatcher's handler of types 16, 17 and 18 (declared in net/handlers.h too).
int32_t duel_on_message(const uint8_t* m, int32_t len);
// A payload relayed by the peer: by its first byte; anything of a wrong length or arriving in
// the wrong role is dropped whole.
void duel_on_relay(const uint8_t* payload, int32_t len);
// Sends a payload to the peer (MSG_DUEL_RELAY).
void duel_send_relay(const uint8_t* payload, int32_t len);

// ---- rules and set-up ----
// The FNV-1a fingerprint over every rules value a duel's battle depends on; both clients must
// agree on it.
uint32_t duel_rules_fingerprint();
// Builds the 188-byte set-up of the selected squad into duel_setup.
void duel_build_setup();
// The host's battle: the guest's members as side 1 (battle set-up calls it).
void battle_place_duel_squad();
// Sends the map (and keeps the sent copies of layers A and B; the effect stream and the state
// timer start afresh).
void duel_send_map();
// ((own pick) - (opponent's pick) + 3) mod 3: 0 even, 1 own stance wins, 2 own stance loses.
int32_t duel_stance_outcome(int32_t own, int32_t opponent);
// The host applies the stances: a win gives its units an action point and takes the
// opponents' overwatch; a loss lets side 1 begin and moves the score start to turn 9.
void duel_apply_stances();
// Shows the stance announcement for the host's (guest 0) or the guest's side (guest 1).
void duel_announce_stances(int32_t guest);
// The air combat and the air encounter end (every status except 3 and 7, and a lost
// connection).
void duel_leave_air_modes();

// ---- replication (battle/duel_stream.cpp) ----
void duel_update(float dt);
void duel_send_state();
void duel_on_state(const uint8_t* payload, int32_t len);
void duel_play_effects(const uint8_t* payload, int32_t len);
void duel_on_order(const uint8_t* payload, int32_t len);
void duel_send_order(int32_t code, int32_t unit, int32_t a, int32_t b, int32_t c);
void duel_on_result(int32_t won);
void duel_surrender();
void duel_toggle_surrender_prompt();
int32_t duel_surrender_prompt_open();
// The guest waits for the host: after an order, and while the host plays actions or its intro.
int32_t duel_waiting_for_host();
// The peer still plays its own turns (the machines' AI does not).
int32_t duel_not_forfeited();
// Side 1 is the squad of a player who left the duel (or let its turns run out) and the machines
// now play it: the host's opponent, or the host itself for a guest that plays on alone. That
// squad no longer takes or holds the arena, and the arena decides only for the side left alone.
int32_t duel_side1_left();
// A side's turn begins: 60 seconds, no orders yet.
void duel_reset_turn_clock();
// The host's state of the guest's squad as both clients hold it, hashed (FNV-1a over the
// fields the state carries, in host order): equal on both when the guest mirrors the host.
uint32_t duel_units_hash();
// Clears the replication state (a new duel begins).
void duel_stream_reset();
// Everything of duels as at start-up: no challenge, no duel, no outcome; logging out ends them.
void duel_reset();
